/*
 * Implements the older configuration facade as thin forwards to the shared RemoteConfiguration,
 * each tagged with the older facade, plus two static builders that also feed the in-code defaults.
 */
#include "app_config.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmorant {

using Facade = RemoteConfiguration::Facade;

AppConfig::AppConfig(std::shared_ptr<RemoteConfiguration> configuration)
    : m_configuration(std::move(configuration))
{}

AppConfig &AppConfig::sharedInstance()
{
    // Built on the first call around the process-wide RemoteConfiguration, so this facade and
    // AppConfigSwift read one service and one pair of mode flags.
    static AppConfig instance(RemoteConfiguration::shared());
    return instance;
}

bool AppConfig::useDefaultConfig() const
{
    return m_configuration->useDefaultConfig(Facade::older);
}

std::optional<platform::RemoteConfigValue> AppConfig::getObjectForKey(const QString &key) const
{
    return m_configuration->value(Facade::older, key);
}

std::optional<QJsonValue> AppConfig::getJSONObjectForKey(const QString &key, bool isMutable) const
{
    Q_UNUSED(isMutable)
    return m_configuration->json(Facade::older, key);
}

QStringList AppConfig::getMenu()
{
    return {QStringLiteral("Followers"), QStringLiteral("Following"), QStringLiteral("WordCloud"),
            QStringLiteral("Dashboard")};
}

QString AppConfig::getDashboardConfigurationItemWithExcludedWidgets(const QStringList &excludedWidgets)
{
    // The output keeps this order, and excluded names that are not in this list are ignored.
    static const QStringList allWidgets {
        QStringLiteral("ScoreMeter"), QStringLiteral("Score"),           QStringLiteral("UserComparison"),
        QStringLiteral("Followers"),  QStringLiteral("TopContentItems"), QStringLiteral("ContentItems"),
        QStringLiteral("Engagement"), QStringLiteral("BestTimeToPost"),  QStringLiteral("Hashtags"),
    };
    QJsonArray widgets;
    // Excluding ScoreMeter, Score, UserComparison and TopContentItems, as the registered default
    // does, leaves Followers, ContentItems, Engagement, BestTimeToPost and Hashtags. An empty
    // exclusion list keeps all nine.
    for (const QString &widget : allWidgets) {
        if (!excludedWidgets.contains(widget))
            widgets.append(widget);
    }
    return QString::fromUtf8(QJsonDocument(widgets).toJson(QJsonDocument::Indented));
}

} // namespace velmorant
