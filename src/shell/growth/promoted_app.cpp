/*
 * Decides whether, and which, of the maker's other apps to promote, and opens apps named by links.
 * showPromotedApp first honours a promoted-app deep link. Otherwise, for a signed-in user, it
 * gathers the remote promoted list, the installed apps, the session count and the session each app
 * was last promoted in. choosePromotedApp then picks an app using the remote schedule, and its
 * details pop-up is shown. Only then is the session recorded. All services come from
 * GrowthServices::shared(). openApp launches an app, else shows its details, else goes to its
 * store page.
 */
#include "promoted_app.h"

#include "app_details_view_controller.h"
#include "core/config/app_config_swift.h"
#include "core/statistics/statistics_helper.h"
#include "core/utils/utils.h"
#include "growth_services.h"
#include "promotion_schedule.h"
#include "shell/catalogue/app_manager.h"
#include "shell/deeplinks/deep_link_manager.h"

#include <QJsonArray>
#include <limits>

namespace velmorant {

namespace {
const QString kDeepLinkSource = QStringLiteral("deepLink");

// The schedule as the newer facade gives it, read in document order: the value's text, else, outside
// default mode, the registered default's. Only text that is no JSON document (a bare value included) falls
// back to the default; a document of the wrong shape, in the value or in the default, leaves no schedule, so
// the promotion takes its fallback.
std::optional<PromotionSchedule> readSchedule(const RemoteConfiguration &configuration)
{
    const QString key = AppConfigSwift::Parameter(AppConfigSwift::Parameter::promotedAppPositions).rawValue();
    const auto read = [](const std::optional<platform::RemoteConfigValue> &value) {
        return value && value->text() ? PromotionSchedule::read(value->text()->toUtf8())
                                      : PromotionScheduleReading();
    };
    PromotionScheduleReading remote = read(configuration.value(RemoteConfiguration::Facade::newer, key));
    if (remote.isDocument)
        return std::move(remote.schedule);
    if (configuration.useDefaultConfig(RemoteConfiguration::Facade::newer))
        return std::nullopt;
    return read(configuration.service()->defaultValue(key)).schedule;
}

bool showDetails(const std::shared_ptr<App> &app, const QString &source)
{
    // A null controller and a refused show both give false; no dismission handler is passed.
    auto details = AppDetailsViewController::instantiate();
    return details && details->showWithApp(app, source, {});
}
} // namespace

QHash<QString, qint64> PromotedApp::promotedApps()
{
    QHash<QString, qint64> sessions;
    const QVariant stored = Utils::getPersistentVariable(promotedAppsKey);
    // Anything other than a stored map, including nothing stored at all, reads as no promotions
    // recorded.
    if (stored.typeId() != QMetaType::QVariantMap)
        return sessions;
    const QVariantMap map = stored.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        bool ok = false;
        const qint64 session = it.value().toLongLong(&ok);
        // Entries that are not integers, or that fall outside 0 to the qint32 maximum, are dropped
        // rather than clamped.
        if (ok && session >= 0 && session <= std::numeric_limits<qint32>::max())
            sessions.insert(it.key(), session);
    }
    return sessions;
}

bool PromotedApp::showPromotedApp(const UserFlowManager::Node &node)
{
    DeepLinkManager &links = DeepLinkManager::shared();
    // When the link names an app the catalogue knows, that app is opened with the deepLink source
    // and the milestone is not considered. Otherwise the regular promotion below runs.
    if (links.getNextPathComponentWithAllowedElements({DeepLinkManager::promotedAppHead})) {
        if (const std::optional<QString> appId = links.getNextPathComponent()) {
            if (auto app = GrowthServices::shared().catalogue->getAppById(*appId)) {
                openApp(app, std::nullopt, kDeepLinkSource);
                return true;
            }
        }
    }

    const GrowthServices &services = GrowthServices::shared();
    if (!services.isUserLoggedInToCurrentPlatform())
        return false;

    const AppConfigSwift config(services.configuration);
    const std::optional<QJsonValue> list
        = config.remoteParameterJSON(AppConfigSwift::Parameter::promotedApps);
    if (!list || !list->isArray())
        return false;
    PromotionState state;
    QHash<QString, std::shared_ptr<App>> apps;
    for (const QJsonValue &entry : list->toArray()) {
        // A single non-string entry rejects the whole list. Ids the catalogue does not know are
        // skipped, so state.promoted keeps the remote order of known apps only.
        if (!entry.isString())
            return false;
        if (auto app = GrowthServices::shared().catalogue->getAppById(entry.toString())) {
            state.promoted.append(app->appId());
            apps.insert(app->appId(), app);
            if (app->isInstalled())
                state.installed.insert(app->appId());
        }
    }
    state.session = StatisticsHelper::sessionCount();
    state.lastPromotedSession = promotedApps();

    const std::optional<QString> chosen
        = choosePromotedApp(node.rawValue(), state, readSchedule(*services.configuration));
    if (!chosen)
        return false;
    // The promotion counts only once its pop-up is really on screen.
    if (!showDetails(apps.value(*chosen), node.rawValue()))
        return false;
    // The raw stored map is read again and rewritten whole, so entries that promotedApps()
    // filtered out are kept. The chosen app's entry is overwritten with the current session.
    QVariantMap stored = Utils::getPersistentVariable(promotedAppsKey).toMap();
    stored.insert(*chosen, state.session);
    Utils::setPersistentVariable(promotedAppsKey, stored);
    return true;
}

void PromotedApp::openApp(const std::shared_ptr<App> &app, std::optional<AppFeature> feature,
                          const QString &source)
{
    // A null app does nothing, and an app that opens itself ends the call. Otherwise an app with a
    // title or description gets the details pop-up, and one with neither goes straight to its
    // store page.
    if (!app || app->open(feature))
        return;
    if (app->appTitle() || app->appDescription()) {
        showDetails(app, source);
        return;
    }
    app->downloadFromTheAppStoreWithSource(source);
}

} // namespace velmorant
