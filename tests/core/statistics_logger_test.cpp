/*
 * Tests for the statistics logging layer. Most tests drive the static StatisticsHelperSwift,
 * StatisticsHelper and StatisticsManager entry points, then inspect what the recording analytics
 * fake received: which names pass the prefix and length rules, once-per-run suppression,
 * boolean-to-text parameters and the fields of the standard error event. Other tests check the
 * exact catalogue of event names, the download records kept through a pluggable
 * DownloadRecordStore, and the path from the remote-configuration logger into the statistics. The
 * last test checks what the local file-based services write once collection is switched on. The
 * fixture resets the shared instances and user defaults before and after each test.
 */
#include "core/config/config_event_logger.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_launch.h"
#include "core/statistics/statistics_manager.h"
#include "platform/analytics/local_measurement_service.h"
#include "platform/analytics/local_usage_analytics_service.h"
#include "platform/settings/user_defaults.h"
#include "platform/store/database.h"
#include "support/fake_url_scheme_probe.h"
#include "support/recording_analytics.h"
#include "support/recording_url_opener.h"
#include "support/temp_home.h"
#include "support/virtual_scheduler.h"

#include <QFile>
#include <gtest/gtest.h>
#include <thread>

using namespace velmorant;
using namespace std::chrono_literals;
using platform::UserDefaults;
using Event = StatisticsHelperSwift::Event;
using EventCustom = StatisticsManager::EventCustom;

namespace {

// Each member is a scoped fake that stays in place for one test: a virtual clock, recording
// analytics, a recording URL opener and a URL scheme probe.
class StatisticsLoggerTest : public ::testing::Test
{
protected:
    // Resetting in both SetUp and TearDown means a test starts clean even if an earlier test
    // failed partway, and leaves nothing behind for later suites.
    void SetUp() override { restart(); }
    void TearDown() override { restart(); }

    // Tests also call this partway through to imitate a new process, because once-per-run and
    // start-up state lives in these shared instances.
    void restart()
    {
        StatisticsHelper::resetSharedInstanceForTesting();
        StatisticsHelperSwift::resetSharedInstanceForTesting();
        UserDefaults::resetStandardForTesting();
    }

    // Gives the recorded usage event names in send order, so a test can compare the whole
    // sequence, including order and duplicates, in one check.
    QStringList usageNames() const
    {
        QStringList names;
        for (const auto &call : analytics.usage().events())
            names << call.name;
        return names;
    }

    test::ScopedVirtualClock clock;
    // Mutable so the const usageNames can reach the recorder's calls.
    mutable test::ScopedRecordingAnalytics analytics;
    test::ScopedRecordingUrlOpener opener;
    test::ScopedFakeUrlSchemeProbe probe;
};

} // namespace

TEST_F(StatisticsLoggerTest, NamesUpToFortyCharactersAreSentAndLongerOnesDropped)
{
    // "a_" plus 38 characters is exactly 40 characters, and the next line is 41, so the pair sits
    // on the length limit.
    const QString forty = QStringLiteral("a_") + QString(38, u'x');
    const QString fortyOne = QStringLiteral("a_") + QString(39, u'x');
    StatisticsHelperSwift::log(Event::custom(forty));
    StatisticsHelperSwift::log(Event::custom(fortyOne));
    EXPECT_EQ(usageNames(), QStringList {forty});
    // The dropped 41-character name is also not counted, so rejection happens before counting.
    EXPECT_EQ(StatisticsHelperSwift::getCountOfEvent(Event::custom(forty)), 1);
    EXPECT_EQ(StatisticsHelperSwift::getCountOfEvent(Event::custom(fortyOne)), 0);
}

TEST_F(StatisticsLoggerTest, EventsAreRoutedByTheirPrefix)
{
    struct Case
    {
        QString name;
        bool sent;
    };
    // Only the a_, e_ and v_ prefixes reach usage analytics. "ab_x" shows the prefix must be a
    // letter followed by an underscore, and "a" and the empty name have no prefix at all.
    const Case cases[] = {
        {QStringLiteral("a_tap"), true},    {QStringLiteral("e_fail"), true},
        {QStringLiteral("v_home"), true},   {QStringLiteral("t_timed"), false},
        {QStringLiteral("q_other"), false}, {QStringLiteral("ab_x"), false},
        {QStringLiteral("a"), false},       {QString(), false},
    };
    QStringList expected;
    for (const Case &c : cases) {
        StatisticsHelperSwift::log(Event::custom(c.name));
        if (c.sent)
            expected << c.name;
    }
    EXPECT_EQ(usageNames(), expected);
    // A t_ event is neither sent nor counted by the older helper.
    EXPECT_EQ(StatisticsHelper::getCountOfEvent(QStringLiteral("t_timed")), 0);
}

TEST_F(StatisticsLoggerTest, OncePerRunEventsAreSentOncePerProcess)
{
    const Event userProfile = Event::custom(EventCustom::app(EventCustom::EventApp::userProfile).name());
    StatisticsHelperSwift::log(userProfile, true);
    StatisticsHelperSwift::log(userProfile, true);
    // Passing true as the second argument makes the second identical call in the same run a no-op.
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_userProfile")).size(), 1);

    restart();
    StatisticsHelperSwift::log(userProfile, true);
    StatisticsHelperSwift::log(userProfile, true);
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_userProfile")).size(), 2);
    // Four calls across two runs count as 2, one per run, so the suppressed repeats are not
    // counted either.
    EXPECT_EQ(StatisticsHelperSwift::getCountOfEvent(userProfile), 2);

    // Racing threads still let one through.
    restart();
    // Clearing the recorder makes the next check count only the events from the threaded race.
    analytics.usage().clear();
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([&] { StatisticsHelperSwift::log(userProfile, true); });
    for (auto &worker : workers)
        worker.join();
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_userProfile")).size(), 1);
}

TEST_F(StatisticsLoggerTest, BooleanParametersBecomeYesOrNo)
{
    // The map mixes two booleans with an integer 1 to show that only real bools are converted to
    // text.
    StatisticsHelperSwift::log(Event::custom(QStringLiteral("a_switch")), false,
                               QVariantMap {{QStringLiteral("on"), true},
                                            {QStringLiteral("off"), false},
                                            {QStringLiteral("one"), 1}});
    const QVariantMap parameters
        = analytics.usage().eventsNamed(QStringLiteral("a_switch")).value(0).parameters;
    EXPECT_EQ(parameters.value(QStringLiteral("on")), QStringLiteral("Yes"));
    EXPECT_EQ(parameters.value(QStringLiteral("off")), QStringLiteral("No"));
    // The integer keeps its Int type and is not turned into "Yes".
    EXPECT_EQ(parameters.value(QStringLiteral("one")).typeId(), QMetaType::Int);
}

TEST_F(StatisticsLoggerTest, StandardErrorEventCarriesWhatIsKnown)
{
    // With every optional argument empty, the event still carries the managed flag, times_number
    // and Session, as the first expectation below shows.
    StatisticsHelperSwift::logError(std::nullopt, std::nullopt, std::nullopt, false);
    // The description is 99 'd' characters followed by one emoji.
    platform::Error error {
        QStringLiteral("com.kelvor"), -1001, QString(99, u'd') + QStringLiteral("\U0001F600"), {}};
    StatisticsHelperSwift::logError(error, QStringLiteral("Followers"), QStringLiteral("download"), true);
    // A failure reason added to userInfo shows up as its own "Failure reason" parameter on the
    // next error event.
    error.userInfo.insert(platform::Error::FailureReasonKey, QStringLiteral("timed out"));
    StatisticsHelperSwift::logError(error, std::nullopt, std::nullopt, true);

    const auto events = analytics.usage().eventsNamed(QStringLiteral("e_error"));
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].parameters,
              (QVariantMap {{QStringLiteral("Is managed"), QStringLiteral("No")},
                            {QStringLiteral("times_number"), 1},
                            {QStringLiteral("Session"), 0}}));
    EXPECT_EQ(events[1].parameters.value(QStringLiteral("Code")), -1001);
    // The expected description is the 99 'd' characters without the trailing emoji.
    EXPECT_EQ(events[1].parameters.value(QStringLiteral("Description")), QString(99, u'd'));
    EXPECT_EQ(events[1].parameters.value(QStringLiteral("Source")), QStringLiteral("Followers"));
    EXPECT_EQ(events[1].parameters.value(QStringLiteral("Notes")), QStringLiteral("download"));
    EXPECT_EQ(events[1].parameters.value(QStringLiteral("Is managed")), QStringLiteral("Yes"));
    EXPECT_FALSE(events[1].parameters.contains(QStringLiteral("Failure reason")));
    EXPECT_EQ(events[2].parameters.value(QStringLiteral("Failure reason")), QStringLiteral("timed out"));
    // A source passed as nullopt leaves the "Source" key out entirely, rather than storing an
    // empty value.
    EXPECT_FALSE(events[2].parameters.contains(QStringLiteral("Source")));
    // Error events are not counted through the newer logger.
    EXPECT_EQ(StatisticsHelperSwift::getCountOfEvent(Event::Case::error), 0);
}

TEST(StatisticsCatalogue, StandardAndCatalogueEventsHaveTheirExactNames)
{
    using C = Event::Case;
    // Each standard case is paired with its full wire name, which starts with the routing prefix.
    // Custom events keep the name they were given.
    const std::pair<Event, const char *> standard[] = {
        {C::notificationOpen, "a_notificationOpen"},
        {C::rateApp, "v_rateApp"},
        {C::error, "e_error"},
        {C::noInternetConnection, "e_noInternetConnection"},
        {C::remoteConfigFetchTimeout, "e_remoteConfigFetchTimeout"},
        {C::remoteConfigRequestLimit, "e_remoteConfigRequestLimit"},
        {C::authentication, "e_authentication"},
        {C::noPermissions, "e_noPermissions"},
        {Event::custom(QStringLiteral("a_own")), "a_own"},
    };
    for (const auto &[event, name] : standard)
        EXPECT_EQ(event.name(), QLatin1String(name));

    using V = EventCustom::EventView;
    using U = EventCustom::EventUser;
    using A = EventCustom::EventApp;
    using E = EventCustom::EventError;
    QStringList names;
    // The user and app loops walk integer values from 0 up to the last enumerator, so they rely on
    // those enums being contiguous from zero. The expected string lists names in enum order.
    for (V v : {V::rateAppAlert, V::zodIzevodContent, V::wordCloudContent})
        names << EventCustom::view(v).name();
    for (int u = 0; u <= int(U::wordCloudPublishButton); ++u)
        names << EventCustom::user(U(u)).name();
    for (int a = 0; a <= int(A::wordCloudSentToApplication); ++a)
        names << EventCustom::app(A(a)).name();
    for (E e : {E::loadingApplicationQuit, E::shareApp, E::zodIzevodTweet, E::wordCloudTweet})
        names << EventCustom::error(e).name();
    // viewCustom and userCustom add the v_ and a_ prefixes to a free-form raw name.
    names << EventCustom::viewCustom(QStringLiteral("own")).name()
          << EventCustom::userCustom(QStringLiteral("own")).name();

    const QStringList expected
        = QString::fromLatin1(
              "v_rateAppAlert v_zodIzevodContent v_wordCloudContent "
              "a_applicationShortcut a_consentAcceptButton a_appLaunchMessageButton a_menuLinkedApp "
              "a_menuPlatforms "
              "a_notificationAuthRequestButton a_notificationAuthorization a_notificationAuthGranted "
              "a_settingsOpenTOSButton a_settingsEmailUsButton a_settingsResetButton a_shareAppPublishButton "
              "a_appDetailsOpenButton a_twitterFanPageButton a_rateAppRateButton a_rateAppCancelButton "
              "a_velmorantZodIzevodButton a_zodIzevodPlayButton a_zodIzevodSoundButton "
              "a_zodIzevodSelectVariant "
              "a_zodIzevodHelpButton a_zodIzevodChangeType a_zodIzevodPublishButton a_wordCloudHelpButton "
              "a_wordCloudRefreshButton a_wordCloudSelectVariant a_wordCloudPublishButton "
              "a_installedApps a_notification a_settingsShareAppCompleted a_shareAppSentToApplication "
              "a_userProfile "
              "a_zodIzevodVideoReadyForPublication a_zodIzevodPublished a_zodIzevodSentToApplication "
              "a_wordCloudPublished a_wordCloudSentToApplication "
              "e_loadingApplicationQuit e_shareApp e_zodIzevodTweet e_wordCloudTweet v_own a_own")
              .split(u' ');
    EXPECT_EQ(names, expected);

    // fromRawValue maps a bare raw name back to its enumerator. Later checks show the match is
    // case-sensitive and that an empty string gives nullopt.
    EXPECT_EQ(EventCustom::fromRawValue<U>(QStringLiteral("settingsResetButton")), U::settingsResetButton);
    EXPECT_EQ(EventCustom::fromRawValue<A>(QStringLiteral("wordCloudSentToApplication")),
              A::wordCloudSentToApplication);
    EXPECT_EQ(EventCustom::fromRawValue<E>(QStringLiteral("SHAREAPP")), std::nullopt);
    EXPECT_EQ(EventCustom::fromRawValue<V>(QString()), std::nullopt);
}

namespace {

// The store's records as a small table: what a save block adds through its context and the main thread reads.
class DownloadRecordTable final : public DownloadRecordStore
{
public:
    // Keeps the context pointer so the test can confirm that records were added through the
    // Database it passed in.
    void addRecord(platform::Database &context, const DownloadRecord &record) override
    {
        rows.append(Row {record, record.date, &context});
    }
    // Returns matching stored dates in insertion order, including nullopt ones. A missing
    // profileId matches every profile. The test's expected results show that StatisticsManager
    // then drops the empty dates and sorts newest first.
    QList<std::optional<QDateTime>> recordDates(qint16 eventType,
                                                std::optional<qint64> profileId) const override
    {
        QList<std::optional<QDateTime>> dates;
        for (const Row &row : rows) {
            if (row.record.eventType == eventType
                && (!profileId || row.record.referenceProfileId == profileId))
                dates.append(row.storedDate);
        }
        return dates;
    }

    struct Row
    {
        DownloadRecord record;
        // Kept apart from record.date so a test can insert a row whose stored date is empty.
        std::optional<QDateTime> storedDate;
        const platform::Database *context = nullptr;
    };
    QList<Row> rows;
};

} // namespace

TEST(StatisticsDownloadRecords, RecordsCarryTheOutcomeAndAreReadNewestFirst)
{
    test::ScopedVirtualClock clock;
    auto table = std::make_shared<DownloadRecordTable>();
    // install returns the store it replaces, and the test puts that store back at the end.
    const auto previous = DownloadRecordStore::install(table);
    const auto context = platform::Database::open(test::testHome() + QStringLiteral("/records.sqlite"),
                                                  platform::Database::Mode::ReadWrite);
    const QDateTime base = clock->now();

    StatisticsManager::recordRelationshipDownload(*context, 1, base.addDays(-2), true);
    StatisticsManager::recordRelationshipDownload(*context, 1, base.addDays(-1), false);
    // No date and no outcome: the expectations show the date becomes the virtual clock's now and
    // the error field stays empty.
    StatisticsManager::recordRelationshipDownload(*context, 2, std::nullopt, std::nullopt);
    StatisticsManager::recordRelationshipDownload(*context, std::nullopt, base.addDays(-3), std::nullopt);
    // This row has event type 21, like the rows recorded above, but no stored date, so it is left
    // out of every date list below.
    table->rows.append({{1, 21, {}, {}}, std::nullopt, nullptr}); // stored without a date
    table->rows.append({{1, 5, base.addDays(1), {}}, base.addDays(1), nullptr}); // another event type

    ASSERT_EQ(table->rows.size(), 6);
    // A true outcome is stored as error 88 and a false outcome as error 1, according to these
    // expectations.
    EXPECT_EQ(table->rows[0].record.error, std::optional<qint16>(88));
    EXPECT_EQ(table->rows[1].record.error, std::optional<qint16>(1));
    EXPECT_EQ(table->rows[2].record.error, std::nullopt);
    EXPECT_EQ(table->rows[2].record.date, base);
    EXPECT_EQ(table->rows[3].record.referenceProfileId, std::nullopt);
    EXPECT_EQ(table->rows[0].record.eventType, 21);
    EXPECT_EQ(table->rows[0].context, context.get());

    // Rows were inserted as -2, -1, now, -3 days, yet come back newest first. The record with no
    // profile is included only when no profile filter is given.
    EXPECT_EQ(StatisticsManager::relationshipDownloadDates(std::nullopt),
              (QList<QDateTime> {base, base.addDays(-1), base.addDays(-2), base.addDays(-3)}));
    EXPECT_EQ(StatisticsManager::relationshipDownloadDates(1),
              (QList<QDateTime> {base.addDays(-1), base.addDays(-2)}));
    EXPECT_TRUE(StatisticsManager::relationshipDownloadDates(3).isEmpty());

    DownloadRecordStore::install(previous);
    // After the previous store is reinstalled, queries no longer see this table's rows.
    EXPECT_TRUE(StatisticsManager::relationshipDownloadDates(std::nullopt).isEmpty());
}

TEST_F(StatisticsLoggerTest, TheRemoteConfigurationLogsThroughTheStatistics)
{
    // Installing nullptr replaces the current logger, so installStatistics can install its own
    // shared logger for this test.
    const auto previous = ConfigEventLogger::install(nullptr);
    installStatistics(QString()); // no folder: only the configuration's logging is connected
    const auto logger = ConfigEventLogger::shared();
    // The common parameter is added to every event logged while it is set.
    logger->setEventCommonParameterObject(QStringLiteral("42"), QStringLiteral("Config version"));
    logger->log(QStringLiteral("e_remoteConfigFetchTimeout"), {{QStringLiteral("Timeout"), 15}});
    // Errors sent through the configuration logger come out as the standard e_error event, with
    // the code and source carried over.
    logger->logError({QStringLiteral("velmorant.remoteconfig"), 8002, QStringLiteral("throttled"), {}},
                     QStringLiteral("splashScreen"), QStringLiteral("Remote config request limit"), true);
    // Setting an empty QVariant removes the common parameter, so the third event, logged
    // afterwards, must lack it.
    logger->setEventCommonParameterObject(QVariant(), QStringLiteral("Config version"));
    StatisticsHelper::logActionEvent(QStringLiteral("after"));

    const auto events = analytics.usage().events();
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].name, QStringLiteral("e_remoteConfigFetchTimeout"));
    EXPECT_EQ(events[0].parameters.value(QStringLiteral("Timeout")), 15);
    EXPECT_EQ(events[0].parameters.value(QStringLiteral("Config version")), QStringLiteral("42"));
    EXPECT_EQ(events[1].name, QStringLiteral("e_error"));
    EXPECT_EQ(events[1].parameters.value(QStringLiteral("Code")), 8002);
    EXPECT_EQ(events[1].parameters.value(QStringLiteral("Source")), QStringLiteral("splashScreen"));
    EXPECT_FALSE(events[2].parameters.contains(QStringLiteral("Config version")));
    ConfigEventLogger::install(previous);
}

TEST_F(StatisticsLoggerTest, LocalServicesKeepTheStartUpEventsWithoutTheKey)
{
    const QString folder = test::testHome() + QStringLiteral("/Analytics");
    const QString usageFile = folder + u'/' + platform::LocalUsageAnalyticsService::fileName;
    const QString measurementFile = folder + u'/' + platform::LocalMeasurementService::fileName;
    // Only its absence from the written file is checked.
    const QByteArray key = "local-usage-key-0f9e";
    // The current environment value is saved so it can be restored once the test ends.
    const QByteArray savedKey = qgetenv("VELMORANT_USAGE_ANALYTICS_API_KEY");
    const auto previousLogger = ConfigEventLogger::shared();

    // Without the key setting the usage file stays empty.
    qunsetenv("VELMORANT_USAGE_ANALYTICS_API_KEY");
    // Without the key variable no usage file is created, even after the launch call.
    installStatistics(folder);
    StatisticsHelper::applicationDidFinishLaunchingWithOptions({});
    EXPECT_FALSE(QFile::exists(usageFile));

    // A restart before the second install imitates a fresh process that now has the key set.
    restart();
    qputenv("VELMORANT_USAGE_ANALYTICS_API_KEY", key);
    installStatistics(folder);
    StatisticsHelper::applicationDidFinishLaunchingWithOptions({});
    // Running the virtual clock's pending work before activate lets the scheduled start-up steps
    // finish. The measurement expectations show its collection came on only after the launch
    // events.
    clock->runPending();
    StatisticsHelper::activate();
    StatisticsHelper::applicationDidEnterBackground();

    QFile usage(usageFile);
    ASSERT_TRUE(usage.open(QIODevice::ReadOnly));
    const QByteArray usageLines = usage.readAll();
    // Events are written as JSON text with a "name" field. The usage file keeps both start-up
    // events but never the key itself.
    EXPECT_TRUE(usageLines.contains("\"name\":\"App Launches\""));
    EXPECT_TRUE(usageLines.contains("\"name\":\"a_sessionStart\""));
    EXPECT_FALSE(usageLines.contains(key));
    QFile measurement(measurementFile);
    ASSERT_TRUE(measurement.open(QIODevice::ReadOnly));
    const QByteArray measurementLines = measurement.readAll();
    // Collection came on after the start-up events: only the later ones are kept.
    EXPECT_FALSE(measurementLines.contains("App_Launches"));
    EXPECT_TRUE(measurementLines.contains("\"name\":\"a_sessionEnd\""));

    // An empty saved value is restored by unsetting the variable instead of setting it to an empty
    // string.
    if (savedKey.isEmpty())
        qunsetenv("VELMORANT_USAGE_ANALYTICS_API_KEY");
    else
        qputenv("VELMORANT_USAGE_ANALYTICS_API_KEY", savedKey);
    ConfigEventLogger::install(previousLogger);
}
