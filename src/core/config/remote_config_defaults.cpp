/*
 * Holds the in-code defaults as an ordered list built once, and flattens them into the
 * key-to-value hash the remote-configuration service takes. Several values come from AppConfig's
 * static builders and from DeploymentSettings. The list therefore depends on those functions but
 * on no AppConfig instance, so RemoteConfiguration's constructor can use it without creating
 * either facade.
 */
#include "remote_config_defaults.h"

#include "app_config.h"
#include "deployment_settings.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmorant {

namespace {
// Produces indented JSON text of a string array, the same form AppConfig gives for the dashboard
// widgets.
QString prettyJSON(const QStringList &list)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Indented));
}
} // namespace

const QList<RemoteConfigDefault> &remoteConfigDefaults()
{
    // Built on the first call and kept for the process, so the DeploymentSettings values are read
    // only once.
    static const QList<RemoteConfigDefault> defaults = [] {
        const QString empty;
        // Each entry's QVariant type is what the service receives. Some numbers are ints or
        // doubles, such as ratings of 4.5, and some are texts, such as "10" for
        // publishMediaMaxTagCount; JSON parameters are texts holding JSON. Keys are free text:
        // entries such as TOSVersion or supportEmail are not in the parameter list, and listed
        // parameters such as configVersion have no entry, so only the service answers them.
        // publishFanMediaTextStructure holds %name@ references that AppConfigSwift expands, and
        // dashboardElements holds the five widgets left after four exclusions.
        return QList<RemoteConfigDefault> {
            {QStringLiteral("earliestCompatibleAppVersion"), empty},
            {QStringLiteral("TOSVersion"), QStringLiteral("1.0.2")},
            {QStringLiteral("menu"), prettyJSON(AppConfig::getMenu())},
            {QStringLiteral("menuAppLinkId"), QStringLiteral("5830416279")},
            {QStringLiteral("menuAppLinkFirstSession"), 1},
            {QStringLiteral("menuAppLinkTipSessions"), QStringLiteral("[1,3]")},
            {QStringLiteral("firstTimeoutPeriod"), 60},
            {QStringLiteral("secondTimeoutPeriod"), 20},
            {QStringLiteral("profileDefaultPictureUrl"), DeploymentSettings::profileDefaultPictureUrl()},
            {QStringLiteral("spamScoreThreshold"), 2},
            {QStringLiteral("dashboardElements"),
             AppConfig::getDashboardConfigurationItemWithExcludedWidgets(
                 {QStringLiteral("ScoreMeter"), QStringLiteral("Score"), QStringLiteral("UserComparison"),
                  QStringLiteral("TopContentItems")})},
            {QStringLiteral("dashboardSocialScoreFormula"),
             QStringLiteral("score * 100000 / contentItemCount / followerCount")},
            {QStringLiteral("dashboardNormalizedSocialScoreFormula"), QStringLiteral("1 - 100 / (x + 100)")},
            {QStringLiteral("publishMediaMaxTagCount"), QStringLiteral("10")},
            {QStringLiteral("publishMediaProgressMaxTime"), 24},
            {QStringLiteral("publishMediaUrlPhoto"), DeploymentSettings::publishMediaUrlPhoto()},
            {QStringLiteral("publishMediaUrlVideo"), DeploymentSettings::publishMediaUrlVideo()},
            {QStringLiteral("isPublishMediaDirectPublicationEnabled"), true},
            {QStringLiteral("publishFanMediaTextStructure"), QStringLiteral("%text@ %hashtags@ %CTA@")},
            {QStringLiteral("publishFanMediaUrlVariant"), QStringLiteral("Via")},
            {QStringLiteral("publishFanMediaCTAVariant"), QStringLiteral("Retweet")},
            {QStringLiteral("isShareableContentAutomatic"), true},
            {QStringLiteral("shareableContentHoursBefore"), 6},
            {QStringLiteral("shareableContentHoursAfter"), 6},
            {QStringLiteral("standardZodIzevod"), QStringLiteral(R"({"preset":"Standard"})")},
            {QStringLiteral("zodIzevodMediaTypes"), QStringLiteral("[0,1]")},
            {QStringLiteral("isZodIzevodCountLabelVisible"), false},
            {QStringLiteral("isCustomZodIzevodDefault"), true},
            {QStringLiteral("standardWordCloud"), QStringLiteral(R"({"preset":"Standard"})")},
            {QStringLiteral("pushNotificationsSessions"), QStringLiteral("[1,4]")},
            {QStringLiteral("isPushNotificationsPopupEnabled"), false},
            {QStringLiteral("isAppShortcutEnabled"), true},
            {QStringLiteral("isRateAppEnabled"), false},
            {QStringLiteral("rateAppIntervalDays"), 1},
            {QStringLiteral("shareAppURL"), DeploymentSettings::shareAppURL()},
            {QStringLiteral("shareAppModalAfterFanMediaPublishedSessions"), QStringLiteral("[1,5]")},
            {QStringLiteral("isFanPagePopupEnabled"), false},
            {QStringLiteral("twitterFanPageUsername"), QStringLiteral("corvanthe")},
            {QStringLiteral("twitterFanPageID"), DeploymentSettings::twitterFanPageID()},
            {QStringLiteral("promotedApps"), empty},
            {QStringLiteral("promotedAppPositions"),
             QStringLiteral(R"({"startupEnd": {"2":0,"3":1,"5":0,"7":1}})")},
            {QStringLiteral("promotedAppButton"), empty},
            {QStringLiteral("promotedAppButtonSessions"), QStringLiteral("[1,2,3,4,5]")},
            {QStringLiteral("automaticPopupDelay"), 5},
            {QStringLiteral("supportEmail"), DeploymentSettings::supportEmail()},
            {QStringLiteral("showErrorDescription"), true},
            {QStringLiteral("sessionTimeoutInterval"), 60},
            {QStringLiteral("app_5830416279_downloads"), 1400000},
            {QStringLiteral("app_5830416279_rating"), 4.5},
            {QStringLiteral("app_5830462714_rating"), 4.6},
            {QStringLiteral("isDebugModeEnabled"), false},
            {QStringLiteral("isAppDetailsButtonGeneric"), false},
            {QStringLiteral("isPublishVideoTimeCounterVisible"), false},
            {QStringLiteral("isZodIzevodBackgroundDark"), true},
        };
    }();
    return defaults;
}

// Builds a new hash on every call from the cached list.
QHash<QString, QVariant> remoteConfigDefaultsDictionary()
{
    QHash<QString, QVariant> dictionary;
    // A repeated key would keep the value of its later entry, because insert replaces the earlier
    // one.
    for (const RemoteConfigDefault &entry : remoteConfigDefaults())
        dictionary.insert(entry.key, entry.value);
    return dictionary;
}

} // namespace velmorant
