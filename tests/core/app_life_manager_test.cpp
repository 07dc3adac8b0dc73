/*
 * Drives AppLifeManager through start-up, notification permission, logging of pushes and quick
 * actions, and a full data reset. It uses the fakes from app_fakes.h together with a virtual
 * clock, recording analytics and a recording URL opener. Before each test the fixture resets the
 * shared statistics helpers, user defaults and file helper, then builds the manager from fake
 * dependencies that share one CallLog, so a test can check the order of calls across store,
 * caches, user session and deep links. start() spins the event loop because start-up runs off the
 * main thread and reports back on it. The reset test fills a home folder with files that belong to
 * the app and files that do not, and checks that only the app's own folders are emptied and that
 * the exit waits for the website data removal.
 */
#include "app_fakes.h"
#include "core/app/app_data.h"
#include "core/app/app_delegate.h"
#include "core/app/app_life_manager.h"
#include "core/errors/app_error.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/file_helper.h"
#include "core/utils/utils.h"
#include "platform/backend/backend.h"
#include "platform/keychain/in_memory_keychain.h"
#include "platform/settings/user_defaults.h"
#include "support/http_test_server.h"
#include "support/recording_analytics.h"
#include "support/recording_url_opener.h"
#include "support/temp_home.h"
#include "support/virtual_scheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using namespace velmorant;
using namespace std::chrono_literals;
using platform::UserDefaults;
namespace Status = platform::NotificationAuthorizationStatus;
namespace Option = platform::NotificationAuthorizationOption;

namespace {

class AppLifeManagerTest : public ::testing::Test
{
protected:
    // Shared singletons are reset before the manager is built, so both its construction and the
    // test see fresh defaults and statistics.
    AppLifeManagerTest()
    {
        StatisticsHelper::resetSharedInstanceForTesting();
        StatisticsHelperSwift::resetSharedInstanceForTesting();
        UserDefaults::resetStandardForTesting();
        FileHelper::resetSharedForTesting();

        AppLifeManager::Dependencies dependencies;
        dependencies.configuration = configuration;
        dependencies.store = store;
        dependencies.catalogue = catalogue;
        dependencies.deepLinks = deepLinks;
        dependencies.appUser = std::make_shared<test::RecordingAppUser>(log);
        dependencies.caches = std::make_shared<test::RecordingCaches>(log);
        manager = std::make_shared<AppLifeManager>(std::move(dependencies));
    }
    // Reset again so that the next test does not see this test's defaults or file paths.
    ~AppLifeManagerTest() override
    {
        UserDefaults::resetStandardForTesting();
        FileHelper::resetSharedForTesting();
    }

    /// Runs the start-up routine to its end and gives its outcome, checking that it ended on the main thread.
    platform::OptionalError start()
    {
        bool done = false;
        platform::OptionalError outcome;
        // The completion must arrive on the main thread. Spinning the event loop lets a completion
        // posted back from the worker thread get through.
        manager->startApplication([&](platform::OptionalError error) {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            outcome = std::move(error);
            done = true;
        });
        // EXPECT rather than ASSERT, so a start that never finishes is reported and the outcome so
        // far is still returned.
        EXPECT_TRUE(test::processEventsUntil([&] { return done; }));
        return outcome;
    }

    /// Leaves the configuration's default mode with the given fetched values.
    void fetchConfiguration(const QHash<QString, QString> &values)
    {
        configService->setValue(QStringLiteral("remoteConfigAppVersion"), QStringLiteral("99"));
        for (auto it = values.begin(); it != values.end(); ++it)
            configService->setValue(it.key(), it.value());
        // The fake completes the fetch synchronously, so the given values are active as soon as
        // this call returns. The empty completion ignores the outcome.
        configuration->fetchAndActivate([](platform::OptionalError) {});
    }

    QList<test::AnalyticsCall> events(const QString &name) { return analytics.usage().eventsNamed(name); }

    // Members are built in declaration order, so the scoped installs are in place before the
    // constructor body builds the manager. The manager, declared last, is destroyed first, before
    // the installs restore the previous services.
    test::ScopedVirtualClock clock;
    test::ScopedRecordingAnalytics analytics;
    test::ScopedRecordingUrlOpener opener;
    test::ScopedInstall<platform::NotificationCenter, test::FakeNotificationCenter> center;
    test::ScopedInstall<platform::Application, test::RecordingApplication> application;
    test::ScopedInstall<platform::WebsiteDataStore, test::HeldWebsiteDataStore> websiteData;
    test::ScopedInstall<platform::Keychain, platform::InMemoryKeychain> keychain;
    test::CallLog log;
    std::shared_ptr<test::FakeRemoteConfigService> configService
        = std::make_shared<test::FakeRemoteConfigService>();
    // The configuration is built on the fake service, so fetches and values come from the test.
    std::shared_ptr<RemoteConfiguration> configuration
        = std::make_shared<RemoteConfiguration>(configService, QStringLiteral("1.0.0"));
    std::shared_ptr<test::FakeStoreStack> store = std::make_shared<test::FakeStoreStack>(&log);
    std::shared_ptr<test::FakeCatalogueProbe> catalogue = std::make_shared<test::FakeCatalogueProbe>();
    std::shared_ptr<test::RecordingDeepLinks> deepLinks = std::make_shared<test::RecordingDeepLinks>(log);
    std::shared_ptr<AppLifeManager> manager;
};

} // namespace

// ---- Start-up routine

TEST_F(AppLifeManagerTest, StartUpRunsOffTheMainThreadWithoutHoldingItAndEndsOnIt)
{
    // Closing the gate holds setupStore on its worker thread, so the test can see set-up has begun
    // while the completion has not yet run.
    store->closeGate();
    bool done = false;
    manager->startApplication([&](platform::OptionalError error) {
        EXPECT_FALSE(error);
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        done = true;
    });
    // The main thread goes on while the store is still being set up.
    ASSERT_TRUE(test::processEventsUntil([&] { return store->setupCount() == 1; }));
    EXPECT_NE(store->setupThread(), qApp->thread());
    EXPECT_FALSE(done);
    store->openGate();
    EXPECT_TRUE(test::processEventsUntil([&] { return done; }));
    // The store path comes from AppData and sits in a Velmorant folder under the app's data
    // location.
    EXPECT_EQ(store->path(), AppData::storePath());
    EXPECT_TRUE(store->path().endsWith(QStringLiteral("/Velmorant/Velmorant.sqlite")));
    // One fetch and a prepared user session show that start-up went on past the store to the
    // configuration and the user.
    EXPECT_EQ(configService->fetchCount(), 1);
    EXPECT_TRUE(log.calls().contains(QStringLiteral("appUser.prepare")));
}

TEST_F(AppLifeManagerTest, StartUpFailsWithTheStoreErrorAndFetchesNothing)
{
    // The store's database error is passed back unchanged. Zero fetches show that the
    // configuration step comes only after the store.
    store->answer(Utils::errorDatabase());
    const platform::OptionalError error = start();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 134060);
    EXPECT_EQ(error->domain, QStringLiteral("com.kelvor"));
    EXPECT_EQ(configService->fetchCount(), 0);
}

TEST_F(AppLifeManagerTest, StartUpWithoutAStoreFailsRatherThanRunningWithoutOne)
{
    // Without a store, start-up reports the same database code as a failed store.
    AppLifeManager::Dependencies dependencies;
    dependencies.configuration = configuration;
    manager = std::make_shared<AppLifeManager>(std::move(dependencies));
    const platform::OptionalError error = start();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 134060);
}

TEST_F(AppLifeManagerTest, StartUpFailsWithTheConfigurationsOutcomeWhenTheFetchFails)
{
    // A fetch failure with a connection code is reported as the app's own no-connection error
    // rather than the raw error, and the user session is not prepared.
    configService->failFetches(
        platform::Error {platform::UrlErrorDomain, -1009, QStringLiteral("offline"), {}});
    const platform::OptionalError error = start();
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, makeError(AppErrorKind::noInternetConnection));
    EXPECT_FALSE(log.calls().contains(QStringLiteral("appUser.prepare")));
}

TEST_F(AppLifeManagerTest, MeasurementCollectionWaitsForTheConsent)
{
    catalogue->installed = {QStringLiteral("5830416279"), QStringLiteral("1562093847")};

    // Before consent, start-up leaves measurement off and sends no installed-apps report.
    ASSERT_FALSE(start());
    EXPECT_FALSE(analytics.measurement().isCollectionEnabled());
    EXPECT_TRUE(events(QStringLiteral("a_installedApps")).isEmpty());

    // Logging the consent event is what turns collection on at the next start.
    StatisticsHelperSwift::log(StatisticsHelperSwift::Event::custom(QStringLiteral("a_consentAcceptButton")));
    ASSERT_FALSE(start());
    EXPECT_TRUE(analytics.measurement().isCollectionEnabled());
    // The report runs beside the start-up, which does not wait for it.
    EXPECT_TRUE(
        test::processEventsUntil([&] { return !events(QStringLiteral("a_installedApps")).isEmpty(); }));
    const auto installed = events(QStringLiteral("a_installedApps"));
    ASSERT_EQ(installed.size(), 1);
    // Only installed ids are reported, each as a parameter named id plus the id, with the value
    // Yes. A known id that is not installed is left out.
    EXPECT_EQ(installed.first().parameters.value(QStringLiteral("id5830416279")), QStringLiteral("Yes"));
    EXPECT_EQ(installed.first().parameters.value(QStringLiteral("id1562093847")), QStringLiteral("Yes"));
    EXPECT_FALSE(installed.first().parameters.contains(QStringLiteral("id5830462714")));
}

TEST_F(AppLifeManagerTest, TheConsentsInstalledAppsReportAsksOffTheMainThread)
{
    catalogue->installed = {QStringLiteral("5830462714")};
    // statsActivated is static, so the manager is installed as the shared instance first; the
    // previous instance is put back at the end.
    const auto previous = AppLifeManager::install(manager);
    AppLifeManager::statsActivated();
    EXPECT_TRUE(
        test::processEventsUntil([&] { return !events(QStringLiteral("a_installedApps")).isEmpty(); }));
    // The probe records the thread it was asked on, and that must not be the main thread.
    EXPECT_NE(catalogue->askedOn.load(), qApp->thread());
    AppLifeManager::install(previous);
}

TEST_F(AppLifeManagerTest, InstalledAppsReportSkipsTheCurrentAppAndSendsNothingWithoutAFind)
{
    // The only installed app is the current one, so there is nothing to report, and no event is
    // sent at all rather than an empty one.
    catalogue->current = QStringLiteral("5830416279");
    catalogue->installed = {QStringLiteral("5830416279")};
    manager->logInstalledApps();
    EXPECT_TRUE(events(QStringLiteral("a_installedApps")).isEmpty());
}

TEST_F(AppLifeManagerTest, StartUpMigratesTheOldRegistrationFlagAndRecordsTheSystemsSetting)
{
    // A stored false under the old flag becomes a recorded denied status and the old key is
    // removed, even though the system reports not determined.
    UserDefaults::standard().set(AppLifeManager::userRegisteredForNotificationsKey, false);
    center->settingsStatus = Status::notDetermined;
    ASSERT_FALSE(start());
    EXPECT_EQ(manager->notificationAuthStatus(), Status::denied);
    EXPECT_FALSE(UserDefaults::standard().contains(AppLifeManager::userRegisteredForNotificationsKey));

    // With the old flag gone, the next start records what the system reports.
    center->settingsStatus = Status::authorized;
    ASSERT_FALSE(start());
    EXPECT_EQ(manager->notificationAuthStatus(), Status::authorized);
}

// ---- Notification permission

TEST_F(AppLifeManagerTest, RecordingAChangedStatusReportsItOnce)
{
    // Denied is set first to give a known previous status; its events are cleared so that only the
    // change is counted.
    manager->setNotificationAuthStatus(Status::denied);
    analytics.usage().clear();

    manager->setNotificationAuthStatus(Status::authorized);
    const auto authorization = events(QStringLiteral("a_notificationAuthorization"));
    ASSERT_EQ(authorization.size(), 1);
    EXPECT_EQ(authorization.first().parameters.value(QStringLiteral("Status")), QStringLiteral("Authorized"));
    EXPECT_EQ(authorization.first().parameters.value(QStringLiteral("Previous")), QStringLiteral("Denied"));
    const auto granted = events(QStringLiteral("a_notificationAuthGranted"));
    ASSERT_EQ(granted.size(), 1);
    EXPECT_EQ(granted.first().parameters.value(QStringLiteral("Previous")), QStringLiteral("Denied"));

    analytics.usage().clear();
    // Repeating the same status sends nothing, and notDetermined does not replace a recorded
    // status.
    manager->setNotificationAuthStatus(Status::authorized);
    manager->setNotificationAuthStatus(Status::notDetermined);
    EXPECT_TRUE(analytics.usage().events().isEmpty());
    EXPECT_EQ(manager->notificationAuthStatus(), Status::authorized);
}

TEST_F(AppLifeManagerTest, UnknownStatusesAreKeptAsTheyComeAndNamedNotDetermined)
{
    // ephemeral is stored as given but reported under the not-determined name.
    manager->setNotificationAuthStatus(Status::ephemeral);
    EXPECT_EQ(manager->notificationAuthStatus(), Status::ephemeral);
    EXPECT_EQ(events(QStringLiteral("a_notificationAuthorization"))
                  .first()
                  .parameters.value(QStringLiteral("Status")),
              QStringLiteral("Not determined"));

    // A value stored as a string is not read as a status, so the getter answers notDetermined.
    UserDefaults::standard().set(AppLifeManager::notificationAuthStatusKey, QStringLiteral("2"));
    EXPECT_EQ(manager->notificationAuthStatus(), Status::notDetermined);
}

TEST_F(AppLifeManagerTest, TheAnswerToARequestIsRecorded)
{
    struct Case
    {
        bool granted;
        bool failed;
        bool provisional;
        int status;
    };
    // In these cases, provisional wins over both a grant and a failure. Otherwise a grant records
    // authorized, and a refusal or an error records denied.
    const Case cases[] = {
        {true, false, false, Status::authorized}, {false, false, false, Status::denied},
        {false, true, false, Status::denied},     {true, false, true, Status::provisional},
        {false, true, true, Status::provisional},
    };
    for (const Case &c : cases) {
        // The recorded status is removed before each case, so every case starts unrecorded.
        UserDefaults::standard().remove(AppLifeManager::notificationAuthStatusKey);
        const platform::OptionalError error = c.failed
            ? platform::OptionalError(platform::Error {QStringLiteral("x"), 1, {}, {}})
            : std::nullopt;
        manager->didRequestNotificationAuthorization(c.granted, error, c.provisional);
        EXPECT_EQ(manager->notificationAuthStatus(), c.status) << c.granted << c.failed << c.provisional;
    }
}

TEST_F(AppLifeManagerTest, GoingToTheBackgroundAsksQuietlyOnlyAfterAUseAndWithoutARecordedStatus)
{
    // Without a successful use, entering the background requests nothing.
    manager->applicationDidEnterBackground();
    EXPECT_TRUE(center->requestedOptions.isEmpty());

    StatisticsHelper::appSuccessfullyUsed();
    // With one recorded use and an app delegate set, the request asks for badge, sound, alert and
    // provisional, and the app's delegate also becomes the notification centre's delegate.
    auto delegate = std::make_shared<AppDelegate>(AppDelegate::Receivers {});
    application->setDelegate(delegate);
    manager->applicationDidEnterBackground();
    EXPECT_EQ(center->requestedOptions,
              QList<int> {Option::badge | Option::sound | Option::alert | Option::provisional});
    EXPECT_EQ(center->requestedOptions.first(), 71);
    EXPECT_EQ(center->delegate(), delegate);
    EXPECT_EQ(application->registrations, 1);
    EXPECT_EQ(manager->notificationAuthStatus(), Status::provisional);

    // Once a status is recorded, entering the background again does not ask a second time.
    manager->applicationDidEnterBackground();
    EXPECT_EQ(center->requestedOptions.size(), 1);
    // The delegate is cleared so that the installed application does not keep it past the test.
    application->setDelegate(nullptr);
}

// ---- Pushes and quick actions

TEST_F(AppLifeManagerTest, APushIsLoggedWithItsIdAndTheRecordedStatus)
{
    // Each push is logged with the recorded status. Id is present only when the payload has a
    // notificationId.
    manager->setNotificationAuthStatus(Status::provisional);
    manager->applicationDidReceiveRemoteNotificationWithUserInfo({{QStringLiteral("notificationId"), 12}});
    manager->applicationDidReceiveRemoteNotificationWithUserInfo(
        {{QStringLiteral("deepLink"), QStringLiteral("x")}});
    const auto opened = events(QStringLiteral("a_notificationOpen"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0).parameters.value(QStringLiteral("Id")).toInt(), 12);
    EXPECT_EQ(opened.at(0).parameters.value(QStringLiteral("Auth status")), QStringLiteral("Provisional"));
    EXPECT_FALSE(opened.at(1).parameters.contains(QStringLiteral("Id")));
    EXPECT_EQ(opened.at(1).parameters.value(QStringLiteral("Auth status")), QStringLiteral("Provisional"));
}

TEST_F(AppLifeManagerTest, QuickActionsAreLoggedAndTheAppsOwnBecomeDeepLinks)
{
    struct Case
    {
        QString type;
        bool customDefault;
        QStringList calls;
    };
    // Types are matched case-sensitively: the lower-case variant and unknown types are logged but
    // give no deep link. The ZodIzevod target follows the isCustomZodIzevodDefault configuration
    // value.
    const Case cases[] = {
        {QStringLiteral("Velmorant"), false, {"deepLinks.pending doviridadi://velmorant"}},
        {QStringLiteral("BestTimeToPost"), false, {"deepLinks.pending doviridadi://besttimetopost"}},
        {QStringLiteral("ZodIzevod"), false, {"deepLinks.pending doviridadi://velmorant/zodizevod"}},
        {QStringLiteral("ZodIzevod"), true, {"deepLinks.pending doviridadi://velmorant/customfanmatrix"}},
        {QStringLiteral("velmorant"), false, {}},
        {QStringLiteral("Dashboard"), false, {}},
    };
    for (const Case &c : cases) {
        // Configuration, log and analytics are reset for each case, so each case's calls stand
        // alone.
        fetchConfiguration(
            {{QStringLiteral("isCustomZodIzevodDefault"), c.customDefault ? "true" : "false"}});
        log.clear();
        analytics.usage().clear();
        manager->performActionForApplicationShortcut({c.type, c.type, {}});
        EXPECT_EQ(log.calls(), c.calls) << c.type.toStdString();
        const auto logged = events(QStringLiteral("a_applicationShortcut"));
        ASSERT_EQ(logged.size(), 1);
        EXPECT_EQ(logged.first().parameters.value(QStringLiteral("Type")), c.type);
    }
}

// ---- Reset

namespace {
// Creates the parent folders first. An ASSERT inside this void helper returns only from the
// helper, not from the test.
void writeFile(const QString &path, const QByteArray &content = "data")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Maps every file under root, hidden ones included, to its content, so a later comparison catches
// changed files as well as deleted ones.
QHash<QString, QByteArray> filesUnder(const QString &root)
{
    QHash<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be read is recorded with empty content.
        files.insert(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return files;
}

// A missing folder does not count as empty, so the reset must leave each emptied folder in place.
bool isEmptyFolder(const QString &path)
{
    return QDir(path).exists() && QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}
} // namespace

TEST_F(AppLifeManagerTest, ResetEmptiesOnlyTheAppsOwnDataAndEndsTheProcessAfterTheWebsiteData)
{
    const FileHelper &files = FileHelper::shared();
    ASSERT_TRUE(files.isValid());
    const QString home = test::testHome();
    // Files go into the app's documents, support, cache and backend folders, and outside the app
    // into the user's documents and another app's data.
    writeFile(files.documentsPath() + QStringLiteral("/picture.png"));
    writeFile(files.documentsPath() + QStringLiteral("/folder/inner.txt"));
    writeFile(files.applicationSupportPath() + QStringLiteral("/Velmorant.sqlite"));
    writeFile(files.applicationSupportPath() + QStringLiteral("/Velmorant.sqlite-wal"));
    writeFile(files.applicationCachePath() + QStringLiteral("/ProfilePictures/42.png"), "picture");
    const QString backend = platform::Backend::folder();
    writeFile(backend + QStringLiteral("/auth.json"), "{\"uid\":\"u1\"}");
    writeFile(backend + QStringLiteral("/database.sqlite"));
    writeFile(home + QStringLiteral("/Documents/letter.txt"), "the user's own");
    writeFile(home + QStringLiteral("/.local/share/other-app/data.txt"), "another app's");
    UserDefaults::standard().set(QStringLiteral("statistics.useCount"), 3);
    keychain->set(QStringLiteral("twitterToken"), QStringLiteral("secret"));
    application->setShortcutItems({{QStringLiteral("Velmorant"), QStringLiteral("Top fans"), {}}});

    // kept is every file under the test home except those in the folders the reset should empty
    // and the user-defaults file. The cache picture stays in kept, because the fake caches only
    // log their clearing.
    QHash<QString, QByteArray> kept = filesUnder(home);
    for (const QString &path : kept.keys()) {
        if (path.startsWith(files.documentsPath() + u'/')
            || path.startsWith(files.applicationSupportPath() + u'/') || path.startsWith(backend + u'/')
            || path.startsWith(UserDefaults::standard().filePath()))
            kept.remove(path);
    }

    manager->resetAllData();

    // Clean-up order: the store first, then the URL cache, image memory and image disk, and the
    // user logout last.
    EXPECT_EQ(log.calls(),
              (QStringList {"store.cleanUp", "caches.urls", "caches.imageMemory", "caches.imageDisk",
                            "appUser.logout"}));
    EXPECT_TRUE(isEmptyFolder(files.documentsPath()));
    EXPECT_TRUE(isEmptyFolder(files.applicationSupportPath()));
    EXPECT_TRUE(isEmptyFolder(backend));
    EXPECT_TRUE(UserDefaults::standard().keys().isEmpty());
    // Resetting the shared defaults and reading them again checks that they are still empty for a
    // fresh instance.
    UserDefaults::resetStandardForTesting();
    EXPECT_TRUE(UserDefaults::standard().keys().isEmpty());
    EXPECT_TRUE(keychain->contents().empty());
    EXPECT_TRUE(application->shortcutItems().isEmpty());
    const QHash<QString, QByteArray> after = filesUnder(home);
    for (auto it = kept.begin(); it != kept.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();

    // The exit waits for the website data, however long that takes, and comes 2.0 s after it.
    clock->advance(10s);
    EXPECT_TRUE(application->exitRequests.isEmpty());
    ASSERT_TRUE(websiteData->pending);
    // Completing the removal starts the 2.0 s wait. At 1999 ms there is still no exit, and the
    // last 1 ms brings exit status 0.
    websiteData->pending();
    clock->advance(1999ms);
    EXPECT_TRUE(application->exitRequests.isEmpty());
    clock->advance(1ms);
    EXPECT_EQ(application->exitRequests, QList<int> {0});
}
