/*
 * Runs the app's start-up, the tracking of notification permission, the reactions to lifecycle
 * events and the full data reset through one process-wide manager. The manager sits in a global
 * shared pointer behind a mutex: install swaps in a configured one and returns the previous one,
 * and sharedPointer creates one with empty dependencies on first use, in which case each step that
 * needs a dependency is skipped. Start-up hops across background tasks and reports its result on
 * the main queue. The permission status is persisted and each change is logged with its previous
 * value.
 */
#include "app_life_manager.h"

#include "app_data.h"
#include "core/app_store/app_store_version_check.h"
#include "core/config/app_config_swift.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/statistics/statistics_manager.h"
#include "core/utils/file_helper.h"
#include "core/utils/keychain_helper.h"
#include "core/utils/utils.h"
#include "core/utils/utils_swift.h"
#include "platform/app/notification_center.h"
#include "platform/app/website_data_store.h"
#include "platform/backend/backend.h"
#include "platform/dispatch/dispatch_queue.h"
#include "platform/foundation/bundle_info.h"
#include "platform/settings/user_defaults.h"

#include <QMetaType>

namespace velmorant {

using platform::NotificationCenter;
using Event = StatisticsHelperSwift::Event;
using EventCustom = StatisticsManager::EventCustom;
namespace AuthStatus = platform::NotificationAuthorizationStatus;

namespace {
// Guards only the reading and swapping of g_lifeManager, not the manager's own calls.
std::mutex g_lifeManagerMutex;
std::shared_ptr<AppLifeManager> g_lifeManager;

// The deep-link scheme of the app's own links.
const QString kLinkPrefix = QStringLiteral("doviridadi://");
constexpr double kExitDelaySeconds = 2.0;

void log(const QString &fullName, const QVariantMap &parameters)
{
    StatisticsHelperSwift::log(Event::custom(fullName), false, parameters);
}

QString userEventName(EventCustom::EventUser event)
{
    return EventCustom::user(event).name();
}

// Only integer types count, so a stored string or double reads as not determined.
bool isWholeNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}
} // namespace

AppLifeManager::AppLifeManager(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
{
}

std::shared_ptr<AppLifeManager> AppLifeManager::sharedPointer()
{
    std::lock_guard lock(g_lifeManagerMutex);
    // Created lazily so that shared() always has a manager; a later install replaces it for new
    // callers, while holders of the old pointer keep it alive.
    if (!g_lifeManager)
        g_lifeManager = std::make_shared<AppLifeManager>(Dependencies {});
    return g_lifeManager;
}

AppLifeManager &AppLifeManager::shared()
{
    return *sharedPointer();
}

std::shared_ptr<AppLifeManager> AppLifeManager::install(std::shared_ptr<AppLifeManager> manager)
{
    std::lock_guard lock(g_lifeManagerMutex);
    // The caller gets back the previous manager, which is null when nothing was installed or
    // created before.
    std::swap(g_lifeManager, manager);
    return manager;
}

const QStringList &AppLifeManager::installedAppsList()
{
    static const QStringList ids {QStringLiteral("5830416279"), QStringLiteral("5830462714"),
                                  QStringLiteral("1562093847")};
    return ids;
}

std::shared_ptr<RemoteConfiguration> AppLifeManager::configuration() const
{
    return m_dependencies.configuration ? m_dependencies.configuration : RemoteConfiguration::shared();
}

// ---- Start-up

void AppLifeManager::startApplication(StartCompletion completion)
{
    // Every outcome goes through finish, which posts to the main queue, so completion runs on the
    // main thread whichever background step ends the start-up.
    auto finish = [completion = std::move(completion)](platform::OptionalError error) {
        platform::MainQueue::async([completion, error = std::move(error)] {
            if (completion)
                completion(error);
        });
    };
    // self keeps this manager alive through the whole chain of background steps, even if another
    // manager is installed meanwhile.
    platform::DispatchQueue::runInBackground([self = shared_from_this(), finish] {
        // Statistics are activated only if the consent button's event has been logged at least
        // once.
        if (StatisticsHelperSwift::getCountOfEvent(
                Event::custom(userEventName(EventCustom::EventUser::consentAcceptButton)))
            > 0) {
            StatisticsHelper::activate();
            // The report asks the main thread about each app, and the main thread is busy drawing the
            // launch's first screens: the start-up goes on without waiting for the answers.
            platform::DispatchQueue::runInBackground([self] { self->logInstalledApps(); });
        }
        // A store failure ends start-up before the version checks and the configuration fetch; the
        // error goes to completion.
        if (platform::OptionalError error = AppData::setupStore(self->m_dependencies.store.get())) {
            finish(std::move(error));
            return;
        }
        AppStoreVersionCheck::recordAppStoreLocaleAtStartUp();
        AppStoreVersionCheck::checkAppStoreLatestVersion();
        // A failed fetch also ends start-up; on success the remaining set-up runs on another
        // background task before completion hears of success.
        AppConfigSwift(self->configuration()).fetchWithTimeout([self, finish](platform::OptionalError error) {
            if (error) {
                finish(std::move(error));
                return;
            }
            platform::DispatchQueue::runInBackground([self, finish] {
                self->finishStartup();
                finish(std::nullopt);
            });
        });
    });
}

void AppLifeManager::finishStartup()
{
    if (m_dependencies.appUser)
        m_dependencies.appUser->prepare();

    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QVariant registered = defaults.value(userRegisteredForNotificationsKey);
    // A Bool under userRegisteredForNotificationsKey is converted, true to authorized and false to
    // denied, and the key is removed, so later launches skip this.
    if (registered.typeId() == QMetaType::Bool) {
        setNotificationAuthStatus(registered.toBool() ? AuthStatus::authorized : AuthStatus::denied);
        defaults.remove(userRegisteredForNotificationsKey);
        defaults.synchronize();
    }

    // The system's current setting is read next and stored, logging a change only if it differs
    // from the converted value.
    NotificationCenter::shared().getNotificationSettings(
        [self = shared_from_this()](int status) { self->setNotificationAuthStatus(status); });
}

void AppLifeManager::statsActivated()
{
    // Whether an app is installed is asked of the system through a child process: never on the main
    // thread the consent screen calls from.
    platform::DispatchQueue::runInBackground([manager = sharedPointer()] { manager->logInstalledApps(); });
}

void AppLifeManager::logInstalledApps()
{
    AppCatalogueProbe *catalogue = m_dependencies.catalogue.get();
    if (!catalogue)
        return;
    const QString currentAppId = catalogue->currentAppId();
    QVariantMap parameters;
    // The running app is skipped and an unknown answer counts as not installed; each installed app
    // adds "id" plus its id, set to true, so two installed apps give two parameters and none logs
    // nothing.
    for (const QString &appId : installedAppsList()) {
        if (appId == currentAppId)
            continue;
        if (catalogue->isAppInstalled(appId).value_or(false))
            parameters.insert(QStringLiteral("id") + appId, true);
    }
    if (!parameters.isEmpty())
        log(EventCustom::app(EventCustom::EventApp::installedApps).name(), parameters);
}

// ---- Notification permission

int AppLifeManager::notificationAuthStatus() const
{
    const QVariant value = Utils::getPersistentVariable(notificationAuthStatusKey);
    return isWholeNumber(value) ? value.toInt() : AuthStatus::notDetermined;
}

void AppLifeManager::setNotificationAuthStatus(int status)
{
    // notDetermined is never stored, so a known status is never set back to it here.
    if (status == AuthStatus::notDetermined)
        return;
    int previous = AuthStatus::notDetermined;
    {
        // The read, compare and write happen under the mutex so that two concurrent callers cannot
        // both log the same change; logging happens after it is released.
        std::lock_guard lock(m_statusMutex);
        previous = notificationAuthStatus();
        if (status == previous)
            return;
        UtilsSwift::setPersistentVariable(notificationAuthStatusKey, QVariant(status));
    }
    const QString previousText = notificationAuthStatusText(previous);
    log(userEventName(EventCustom::EventUser::notificationAuthorization),
        {{QStringLiteral("Status"), notificationAuthStatusText(status)},
         {QStringLiteral("Previous"), previousText}});
    // A grant logs a second event: going from Denied to Authorized logs the change and then the
    // grant, with Previous set to "Denied".
    if (status == AuthStatus::authorized)
        log(userEventName(EventCustom::EventUser::notificationAuthGranted),
            {{QStringLiteral("Previous"), previousText}});
}

QString AppLifeManager::notificationAuthStatusText(int status)
{
    switch (status) {
    case AuthStatus::denied:
        return QStringLiteral("Denied");
    case AuthStatus::authorized:
        return QStringLiteral("Authorized");
    case AuthStatus::provisional:
        return QStringLiteral("Provisional");
    default:
        return QStringLiteral("Not determined");
    }
}

void AppLifeManager::requestNotificationAuthorization(bool provisional)
{
    namespace Option = platform::NotificationAuthorizationOption;
    const int options
        = Option::badge | Option::sound | Option::alert | (provisional ? Option::provisional : 0);
    NotificationCenter &center = NotificationCenter::shared();
    center.requestAuthorizationWithOptions(
        options, [self = shared_from_this(), provisional](bool granted, platform::OptionalError error) {
            self->didRequestNotificationAuthorization(granted, error, provisional);
        });
    platform::Application &application = platform::Application::shared();
    // The center's delegate is set only when the application's delegate also implements
    // NotificationCenterDelegate, as AppDelegate does.
    if (auto delegate
        = std::dynamic_pointer_cast<platform::NotificationCenterDelegate>(application.delegatePointer()))
        center.setDelegate(delegate);
    // Registration for remote notifications is requested right after the request is sent, without
    // waiting for the answer.
    application.registerForRemoteNotifications();
}

void AppLifeManager::didRequestNotificationAuthorization(bool granted, const platform::OptionalError &,
                                                         bool provisional)
{
    // A quiet request is never shown to the user, so whatever its answer the permission is provisional.
    if (provisional)
        setNotificationAuthStatus(AuthStatus::provisional);
    else
        setNotificationAuthStatus(granted ? AuthStatus::authorized : AuthStatus::denied);
}

// ---- Lifecycle events

void AppLifeManager::applicationDidEnterBackground()
{
    // Quiet permission is asked for on entering the background only after at least one use and
    // while no status is known, so once any status is stored this is not repeated.
    if (StatisticsHelper::useCount() > 0 && notificationAuthStatus() == AuthStatus::notDetermined)
        requestNotificationAuthorization(true);
}

void AppLifeManager::applicationDidReceiveRemoteNotificationWithUserInfo(const QVariantMap &payload)
{
    QVariantMap parameters;
    // The id is copied only when the payload has one; the current permission status is always
    // added.
    if (payload.contains(QStringLiteral("notificationId")))
        parameters.insert(QStringLiteral("Id"), payload.value(QStringLiteral("notificationId")));
    parameters.insert(QStringLiteral("Auth status"), notificationAuthStatusText(notificationAuthStatus()));
    StatisticsHelperSwift::log(Event::Case::notificationOpen, false, parameters);
}

void AppLifeManager::performActionForApplicationShortcut(const platform::ShortcutItem &shortcutItem)
{
    log(userEventName(EventCustom::EventUser::applicationShortcut),
        {{QStringLiteral("Type"), shortcutItem.type}});
    QString path;
    // Only these three types lead to a link; any other type is logged above and then ignored.
    if (shortcutItem.type == QLatin1String("Velmorant")) {
        path = QStringLiteral("Velmorant");
    } else if (shortcutItem.type == QLatin1String("BestTimeToPost")) {
        path = QStringLiteral("BestTimeToPost");
    } else if (shortcutItem.type == QLatin1String("ZodIzevod")) {
        const bool custom = AppConfigSwift(configuration())
                                .remoteParameterValue(AppConfigSwift::Parameter::isCustomZodIzevodDefault)
                                .boolValue();
        path = QStringLiteral("Velmorant/")
            + (custom ? QStringLiteral("customfanmatrix") : QStringLiteral("zodizevod"));
    } else {
        return;
    }
    const QUrl url(kLinkPrefix + path, QUrl::StrictMode);
    // The part right after "//" parses as the host ("Velmorant" here); an invalid or hostless URL
    // is dropped, and so is any URL when no deep-link receiver was given.
    if (url.isValid() && !url.host().isEmpty() && m_dependencies.deepLinks)
        m_dependencies.deepLinks->setPendingUrl(url);
}

void AppLifeManager::setApplicationShortcutsWithFanCount(int)
{
}

// ---- Reset

void AppLifeManager::resetAllData()
{
    // The store is cleaned up before application support, which holds its file, is emptied.
    if (m_dependencies.store)
        m_dependencies.store->cleanUp();

    const FileHelper &files = FileHelper::shared();
    FileHelper::deleteContentsOfDirectory(files.documentsPath());
    FileHelper::deleteContentsOfDirectory(files.applicationSupportPath());

    if (m_dependencies.caches) {
        m_dependencies.caches->removeAllCachedResponses();
        m_dependencies.caches->clearImageMemory();
        m_dependencies.caches->clearImageDisk();
    }

    platform::Application::shared().setShortcutItems({});

    if (m_dependencies.appUser)
        m_dependencies.appUser->logout();
    // The embedded backend keeps its user, database and configuration in a folder of its own beside the
    // app's: signed out above, its data goes too.
    FileHelper::deleteContentsOfDirectory(platform::Backend::folder());

    if (!platform::BundleInfo::bundleIdentifier().isEmpty())
        platform::UserDefaults::standard().removeAll();

    KeychainHelper::removeAllKeys();

    // The exit is requested only after website data removal completes, followed by a further delay
    // on the main queue, with exit code 0.
    platform::WebsiteDataStore::shared().removeAllWebsiteData([] {
        platform::MainQueue::asyncAfter(platform::seconds(kExitDelaySeconds),
                                        [] { platform::Application::shared().requestExit(0); });
    });
}

} // namespace velmorant
