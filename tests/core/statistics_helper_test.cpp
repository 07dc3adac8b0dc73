/*
 * Tests for StatisticsHelper, which sends events to two recorded analytics services, a usage
 * service and a measurement service. It keeps counts and dates in UserDefaults under "statistics."
 * keys and manages sessions across launches, background pauses and returns to the foreground. A
 * virtual clock drives time and pending work. A scheme probe can hold its answer, which lets the
 * tests check that a session start and everything logged after it wait for that answer, a timeout
 * or sendHeldEvents(), and then go out in logging order. restart() resets the singletons and the
 * store to act as a new process. applicationDidFinishLaunchingWithOptions is called before the
 * session checks.
 */
#include "config_test_support.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/utils.h"
#include "platform/dispatch/scheduler.h"
#include "platform/settings/user_defaults.h"
#include "support/fake_url_scheme_probe.h"
#include "support/recording_analytics.h"
#include "support/recording_url_opener.h"
#include "support/virtual_scheduler.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

using namespace velmorant;
using namespace std::chrono_literals;
using platform::UserDefaults;
using test::AnalyticsCall;

namespace {

// Environment variable holding the usage service's key. The first launch test expects the usage
// session start call to carry this value as its name, and the last single-thread test unsets it.
const char *const kKeyVariable = "VELMORANT_USAGE_ANALYTICS_API_KEY";

class StatisticsHelperTest : public ::testing::Test
{
protected:
    // The key is set before the singletons are reset, and the store and both helpers are reset so
    // that each test begins with no counts, no session and no stored version.
    void SetUp() override
    {
        m_savedKey = qgetenv(kKeyVariable);
        qputenv(kKeyVariable, "usage-key-for-tests");
        UserDefaults::resetStandardForTesting();
        StatisticsHelper::resetSharedInstanceForTesting();
        StatisticsHelperSwift::resetSharedInstanceForTesting();
    }
    void TearDown() override
    {
        // A saved value that was empty is treated as unset, so the variable is removed rather than
        // restored as empty.
        if (m_savedKey.isEmpty())
            qunsetenv(kKeyVariable);
        else
            qputenv(kKeyVariable, m_savedKey);
        StatisticsHelper::resetSharedInstanceForTesting();
        UserDefaults::resetStandardForTesting();
    }

    /// A new process: the session state of the run is gone, the user defaults are read from their file.
    void restart()
    {
        StatisticsHelper::resetSharedInstanceForTesting();
        StatisticsHelperSwift::resetSharedInstanceForTesting();
        UserDefaults::resetStandardForTesting();
        // Recorded calls are cleared too, so checks after a restart see only the new process's
        // calls.
        analytics.usage().clear();
        analytics.measurement().clear();
    }

    // Parameters of the most recent usage event with this name, or an empty map when there is
    // none.
    QVariantMap lastUsage(const QString &name) const
    {
        const auto events = analytics.usage().eventsNamed(name);
        return events.isEmpty() ? QVariantMap() : events.last().parameters;
    }
    QVariantMap lastMeasurement(const QString &name) const
    {
        const auto events = analytics.measurement().eventsNamed(name);
        return events.isEmpty() ? QVariantMap() : events.last().parameters;
    }

    // Scoped helpers constructed before SetUp. The clock gives now() and runs pending work, the
    // opener's installedSchemes decides which app schemes count as installed, and the probe's
    // deferred flag holds its answers until answerAll().
    test::ScopedVirtualClock clock;
    // mutable lets the const lastUsage and lastMeasurement reach the recorder.
    mutable test::ScopedRecordingAnalytics analytics;
    test::ScopedRecordingUrlOpener opener;
    test::ScopedFakeUrlSchemeProbe probe;

private:
    // Value of the key variable before the test, restored in TearDown.
    QByteArray m_savedKey;
};

// Store key of an event's count, with "statistics." twice. For example, "a_sessionStart" becomes
// "statistics.statistics.events.a_sessionStart.times_number".
QString persistentKeyOfCount(const QString &fullName)
{
    return QStringLiteral("statistics.statistics.events.%1.times_number").arg(fullName);
}

} // namespace

TEST_F(StatisticsHelperTest, FirstLaunchStoresTheVersionAndStartsSessionOne)
{
    // Only this scheme is installed, so the session start is expected to say "Yes" for that app
    // and "No" for the other two.
    opener->installedSchemes = {QStringLiteral("twitter")};
    // Holding the answer keeps the probe's question pending when the launch call returns.
    probe->deferred = true;
    // Read before the launch; the installation date is expected to equal it.
    const qint64 launchTime = clock->now().toSecsSinceEpoch();
    StatisticsHelper::applicationDidFinishLaunchingWithOptions({});

    // The launch has not waited for the other apps' schemes, yet the session is already counted; what
    // comes after the session start waits for it.
    EXPECT_EQ(probe->waitingCount(), 1);
    EXPECT_EQ(StatisticsHelper::sessionCount(), 1);
    const auto calls = analytics.usage().calls();
    // Three calls go out before the answer: location reporting with its flag false, the usage
    // session with the key, and "App Launches". The session start event is not among them.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].kind, AnalyticsCall::Kind::locationReporting);
    EXPECT_FALSE(calls[0].flag);
    EXPECT_EQ(calls[1].kind, AnalyticsCall::Kind::sessionStart);
    EXPECT_EQ(calls[1].name, QStringLiteral("usage-key-for-tests"));
    EXPECT_EQ(calls[2].name, QStringLiteral("App Launches"));

    const QVariantMap launches = lastUsage(QStringLiteral("App Launches"));
    EXPECT_EQ(launches.value(QStringLiteral("Session")), 1);
    EXPECT_EQ(launches.value(QStringLiteral("times_number")), 1);
    // The measurement service gets the same parameters under "App_Launches", with the space of the
    // name replaced by "_".
    EXPECT_EQ(lastMeasurement(QStringLiteral("App_Launches")), launches);

    // An event logged meanwhile already belongs to the new session.
    StatisticsHelper::logActionEvent(QStringLiteral("tap"));
    // Answering releases the held session start first and the tap behind it.
    probe->answerAll();
    EXPECT_EQ(lastUsage(QStringLiteral("a_tap")).value(QStringLiteral("Session")), 1);
    const QVariantMap sessionStart = lastUsage(QStringLiteral("a_sessionStart"));
    EXPECT_EQ(sessionStart,
              (QVariantMap {{QStringLiteral("Session"), 1},
                            {QStringLiteral("times_number"), 1},
                            {QStringLiteral("Facebook app"), QStringLiteral("No")},
                            {QStringLiteral("Instagram app"), QStringLiteral("No")},
                            {QStringLiteral("Twitter app"), QStringLiteral("Yes")}}));
    EXPECT_EQ(lastMeasurement(QStringLiteral("a_sessionStart")).value(QStringLiteral("Twitter_app")),
              QStringLiteral("Yes"));
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_sessionStart")).size(), 1);
    // A first launch has no stored version, so no update event is sent.
    EXPECT_TRUE(analytics.usage().eventsNamed(QStringLiteral("a_appUpdate")).isEmpty());

    EXPECT_EQ(StatisticsHelper::appVersion(), Utils::appVersion());
    EXPECT_EQ(StatisticsHelper::appInstallationDate(), launchTime);
    EXPECT_EQ(StatisticsHelper::sessionCount(), 1);

    // The user-defaults keys, byte for byte: the event records carry "statistics." twice.
    QStringList keys = UserDefaults::standard().keys();
    // Sorted so the comparison does not depend on the store's key order.
    keys.sort();
    EXPECT_EQ(keys,
              (QStringList {QStringLiteral("statistics.appInstallationDate"),
                            QStringLiteral("statistics.appVersion"),
                            QStringLiteral("statistics.statistics.events.App Launches.times_number"),
                            QStringLiteral("statistics.statistics.events.a_sessionStart.times_number"),
                            QStringLiteral("statistics.statistics.events.a_tap.times_number")}));
}

TEST_F(StatisticsHelperTest, LaunchAfterAnUpdateRecordsThePreviousVersion)
{
    struct Case
    {
        std::optional<QString> storedVersion;
        QString previous;
        QString reported;
    };
    // With no stored version the previous version is recorded as "0" but reported as "N/A"; with
    // "0.9" stored, both are "0.9".
    const Case cases[] = {
        {std::nullopt, QStringLiteral("0"), QStringLiteral("N/A")},
        {QStringLiteral("0.9"), QStringLiteral("0.9"), QStringLiteral("0.9")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.previous.toStdString());
        // Wiping and restarting per case keeps the second case from seeing the first case's stored
        // version.
        UserDefaults::standard().removeAll();
        restart();
        // With an installation date stored, even the case with no stored version is handled as an
        // update, unlike a first launch. The date must also stay at 1000.
        StatisticsHelper::setStat(QStringLiteral("appInstallationDate"), QVariant::fromValue<qint64>(1000));
        if (c.storedVersion)
            StatisticsHelper::setStat(QStringLiteral("appVersion"), *c.storedVersion);
        // One second later, so the last-update time checked below is the launch's own time.
        clock->advance(1s);

        StatisticsHelper::applicationDidFinishLaunchingWithOptions({});
        EXPECT_EQ(StatisticsHelper::previousAppVersion(), c.previous);
        EXPECT_EQ(StatisticsHelper::appVersion(), Utils::appVersion());
        EXPECT_EQ(StatisticsHelper::appLastUpdate(), clock->now().toSecsSinceEpoch());
        EXPECT_EQ(StatisticsHelper::appInstallationDate(), 1000);
        const QVariantMap update = lastUsage(QStringLiteral("a_appUpdate"));
        EXPECT_EQ(update.value(QStringLiteral("Previous Version")), c.reported);
        EXPECT_EQ(update.value(QStringLiteral("Version")), Utils::appVersion());
        // The measurement service gets the same event with "_" for the spaces of its keys.
        EXPECT_EQ(lastMeasurement(QStringLiteral("a_appUpdate")).value(QStringLiteral("Previous_Version")),
                  c.reported);
    }
}

TEST_F(StatisticsHelperTest, ABackgroundPauseLongerThanTheTimeoutStartsANewSession)
{
    StatisticsHelper::applicationDidFinishLaunchingWithOptions({});
    // The probe is not held here, so running the pending work delivers its answer and the session
    // start.
    clock->runPending();
    const auto sessionStarts = [&] {
        return analytics.usage().eventsNamed(QStringLiteral("a_sessionStart"));
    };
    ASSERT_EQ(sessionStarts().size(), 1);

    StatisticsHelper::applicationDidEnterBackground();
    // 59 s is under the 60 s in-code timeout, so the session continues.
    clock->advance(59s);
    StatisticsHelper::applicationWillEnterForeground();
    clock->runPending();
    EXPECT_EQ(sessionStarts().size(), 1);
    EXPECT_EQ(StatisticsHelper::sessionCount(), 1);
    // Returning without a new session asks the probe no second question.
    EXPECT_EQ(probe->questions, 1);

    // The new session is counted at once; its event follows the probe's answer, with that answer.
    opener->installedSchemes = {QStringLiteral("fb")};
    probe->deferred = true;
    StatisticsHelper::applicationDidEnterBackground();
    // 61 s is past the timeout, so returning starts session 2.
    clock->advance(61s);
    StatisticsHelper::applicationWillEnterForeground();
    // The count moves at once, while the session start event waits for the probe.
    EXPECT_EQ(StatisticsHelper::sessionCount(), 2);
    EXPECT_EQ(sessionStarts().size(), 1);
    probe->answerAll();
    ASSERT_EQ(sessionStarts().size(), 2);
    EXPECT_EQ(sessionStarts().last().parameters.value(QStringLiteral("Session")), 2);
    EXPECT_EQ(sessionStarts().last().parameters.value(QStringLiteral("times_number")), 2);
    EXPECT_EQ(sessionStarts().last().parameters.value(QStringLiteral("Facebook app")), QStringLiteral("Yes"));
    // Each of the two background entries sent its own session end.
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_sessionEnd")).size(), 2);

    // A cold start always makes a new session, however short the pause.
    probe->deferred = false;
    restart();
    clock->advance(1s);
    StatisticsHelper::applicationDidFinishLaunchingWithOptions({});
    clock->runPending();
    // Session 3 after a one-second pause shows the count is read back from the store after a
    // restart.
    EXPECT_EQ(lastUsage(QStringLiteral("App Launches")).value(QStringLiteral("Session")), 3);
    EXPECT_EQ(lastUsage(QStringLiteral("a_sessionStart")).value(QStringLiteral("Session")), 3);
}

namespace {

/// What a service was told, one entry per call: an event's name; "start" or "end" and a timed event's
/// name; "location", "session" (the usage service's session with its key) or "collection".
QStringList callNames(const QList<AnalyticsCall> &calls)
{
    // Flattens calls into one string each, so whole call sequences can be compared as lists.
    QStringList names;
    for (const AnalyticsCall &call : calls) {
        switch (call.kind) {
        case AnalyticsCall::Kind::locationReporting:
            names.append(QStringLiteral("location"));
            break;
        case AnalyticsCall::Kind::sessionStart:
            names.append(QStringLiteral("session"));
            break;
        case AnalyticsCall::Kind::event:
            names.append(call.name);
            break;
        case AnalyticsCall::Kind::timedEventStart:
            names.append(QStringLiteral("start ") + call.name);
            break;
        case AnalyticsCall::Kind::timedEventEnd:
            names.append(QStringLiteral("end ") + call.name);
            break;
        case AnalyticsCall::Kind::collection:
            names.append(QStringLiteral("collection"));
            break;
        }
    }
    return names;
}

} // namespace

TEST_F(StatisticsHelperTest, BothServicesGetTheSessionStartInTurnAndWhatWasLoggedMeanwhileBehindIt)
{
    // The last run ended in the background; the app was updated since.
    StatisticsHelper::applicationDidFinishLaunchingWithOptions({});
    // Completes the first launch so session 1 is fully sent before the pause.
    clock->runPending();
    // Entering the background starts the non-use timer, which is stored and so survives the
    // restart below.
    StatisticsHelper::applicationDidEnterBackground();
    restart();
    // An older stored version makes the next launch an update.
    StatisticsHelper::setStat(QStringLiteral("appVersion"), QStringLiteral("0.9"));
    // The pause becomes the 100.0 value of t_appNonUse checked below.
    clock->advance(100s);

    probe->deferred = true;
    StatisticsHelper::applicationDidFinishLaunchingWithOptions({});
    // While the probe runs, the start-up routine logs from its own thread, the user consents and the
    // splash screen appears.
    std::thread([] { StatisticsHelper::logActionEvent(QStringLiteral("installedApps")); }).join();
    StatisticsHelper::activate();
    StatisticsHelper::logViewEvent(QStringLiteral("splashScreen"));
    // Before the answer, only the calls up to the update event have gone out; the session start
    // and everything after it are held.
    EXPECT_EQ(callNames(analytics.usage().calls()),
              (QStringList {QStringLiteral("location"), QStringLiteral("session"),
                            QStringLiteral("App Launches"), QStringLiteral("a_appUpdate")}));
    EXPECT_EQ(callNames(analytics.measurement().calls()),
              (QStringList {QStringLiteral("App_Launches"), QStringLiteral("a_appUpdate")}));

    // On the answer the usage service gets the session start, then the end of non-use and the
    // start of use, then the two held events in logging order.
    probe->answerAll();
    EXPECT_EQ(
        callNames(analytics.usage().calls()),
        (QStringList {QStringLiteral("location"), QStringLiteral("session"), QStringLiteral("App Launches"),
                      QStringLiteral("a_appUpdate"), QStringLiteral("a_sessionStart"),
                      QStringLiteral("end t_appNonUse"), QStringLiteral("start t_appUse"),
                      QStringLiteral("a_installedApps"), QStringLiteral("v_splashScreen")}));
    // The measurement service gets non-use as a plain event with a value and no use start. The
    // consent's "collection" call sits in logging order, between the event logged before consent
    // and the one logged after it.
    EXPECT_EQ(callNames(analytics.measurement().calls()),
              (QStringList {QStringLiteral("App_Launches"), QStringLiteral("a_appUpdate"),
                            QStringLiteral("a_sessionStart"), QStringLiteral("t_appNonUse"),
                            QStringLiteral("a_installedApps"), QStringLiteral("collection"),
                            QStringLiteral("v_splashScreen")}));
    // Held or not, what was logged before the consent stays uncollected.
    EXPECT_FALSE(analytics.measurement().eventsNamed(QStringLiteral("a_installedApps")).last().flag);
    EXPECT_TRUE(analytics.measurement().eventsNamed(QStringLiteral("v_splashScreen")).last().flag);
    // The count carried across the restart, so this run is session 2.
    EXPECT_EQ(lastUsage(QStringLiteral("a_sessionStart")).value(QStringLiteral("Session")), 2);
    EXPECT_EQ(lastUsage(QStringLiteral("v_splashScreen")).value(QStringLiteral("Session")), 2);
    EXPECT_EQ(lastMeasurement(QStringLiteral("t_appNonUse")).value(QStringLiteral("Value")), 100.0);

    // Back after a pause long enough for a new session; the screen in front logs its view meanwhile.
    StatisticsHelper::applicationDidEnterBackground();
    // Cleared so the checks below see only what the return to the foreground sends.
    analytics.usage().clear();
    analytics.measurement().clear();
    clock->advance(61s);
    StatisticsHelper::applicationWillEnterForeground();
    // Logged while the new session's probe question is open, so it waits as well.
    StatisticsHelper::logViewEvent(QStringLiteral("followers"));
    // Nothing at all has gone out, not even the end of non-use.
    EXPECT_TRUE(analytics.usage().calls().isEmpty());
    probe->answerAll();
    EXPECT_EQ(callNames(analytics.usage().calls()),
              (QStringList {QStringLiteral("a_sessionStart"), QStringLiteral("end t_appNonUse"),
                            QStringLiteral("start t_appUse"), QStringLiteral("v_followers")}));
    EXPECT_EQ(callNames(analytics.measurement().calls()),
              (QStringList {QStringLiteral("a_sessionStart"), QStringLiteral("t_appNonUse"),
                            QStringLiteral("v_followers")}));
    // Session 3: one count per cold start or long pause.
    EXPECT_EQ(lastUsage(QStringLiteral("a_sessionStart")).value(QStringLiteral("Session")), 3);
}

TEST_F(StatisticsHelperTest, AProbeThatDoesNotAnswerInTimeOrAQuitLosesNothing)
{
    // Once a quit flushes the held events and once a timeout does; both must send the same calls.
    for (const bool quits : {false, true}) {
        SCOPED_TRACE(quits ? "quit" : "time-out");
        UserDefaults::standard().removeAll();
        restart();
        probe->deferred = true;
        StatisticsHelper::applicationDidFinishLaunchingWithOptions({});
        StatisticsHelper::logActionEvent(QStringLiteral("tap"));
        // One millisecond short of the timeout, the tap is still held.
        clock->advance(StatisticsHelper::schemeProbeTimeout - 1ms);
        EXPECT_TRUE(analytics.usage().eventsNamed(QStringLiteral("a_tap")).isEmpty());

        if (quits)
            StatisticsHelper::sendHeldEvents();
        else
            clock->advance(1ms);
        // No end of non-use, because this run never went to the background.
        EXPECT_EQ(callNames(analytics.usage().calls()),
                  (QStringList {QStringLiteral("location"), QStringLiteral("session"),
                                QStringLiteral("App Launches"), QStringLiteral("a_sessionStart"),
                                QStringLiteral("start t_appUse"), QStringLiteral("a_tap")}));
        // The answers are not known, which is not the same as "No".
        EXPECT_EQ(lastUsage(QStringLiteral("a_sessionStart")),
                  (QVariantMap {{QStringLiteral("Session"), 1}, {QStringLiteral("times_number"), 1}}));
        EXPECT_EQ(callNames(analytics.measurement().calls()),
                  (QStringList {QStringLiteral("App_Launches"), QStringLiteral("a_sessionStart"),
                                QStringLiteral("a_tap")}));

        // A late answer sends nothing more, and what is logged next goes straight out.
        probe->answerAll();
        // Runs past where a second timeout would fire; still only one session start has gone out.
        clock->advance(StatisticsHelper::schemeProbeTimeout);
        EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_sessionStart")).size(), 1);
        StatisticsHelper::logActionEvent(QStringLiteral("later"));
        // Events logged after the release go straight out, with nothing held.
        EXPECT_EQ(analytics.usage().events().last().name, QStringLiteral("a_later"));
    }
}

TEST_F(StatisticsHelperTest, EventsLoggedOnOtherThreadsAsTheSessionStartGoesOutStayInOrderBehindIt)
{
    // Four threads log 500 numbered events each while the session start is held.
    constexpr int threads = 4;
    constexpr int perThread = 500;
    probe->deferred = true;
    StatisticsHelper::applicationDidFinishLaunchingWithOptions({});
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                StatisticsHelper::logActionEvent(QStringLiteral("worker%1").arg(t),
                                                 {{QStringLiteral("n"), i}});
        });
    }
    // The answer comes while they log (or after, on a slow machine: the order holds either way).
    const auto logged = [] {
        // Count of worker0's events so far. Waiting for a quarter of them makes the answer arrive
        // while the threads are still logging.
        return StatisticsHelper::getCountOfActionEvent(QStringLiteral("worker0"));
    };
    while (logged() < perThread / 4)
        std::this_thread::yield();
    probe->answerAll();
    for (auto &worker : workers)
        worker.join();

    const QStringList names = callNames(analytics.usage().events());
    // Position of the session start among the usage calls; every worker event must come after it.
    const qsizetype sessionStart = names.indexOf(QStringLiteral("a_sessionStart"));
    ASSERT_GE(sessionStart, 0);
    const auto events = analytics.usage().events();
    for (int t = 0; t < threads; ++t) {
        SCOPED_TRACE(t);
        const QString name = QStringLiteral("a_worker%1").arg(t);
        EXPECT_GT(names.indexOf(name), sessionStart);
        QList<int> order;
        // Collects worker t's "n" values in sending order. They must read 0, 1, …, 499, so
        // per-thread order survives the release of held events.
        for (const AnalyticsCall &call : events)
            if (call.name == name)
                order.append(call.parameters.value(QStringLiteral("n")).toInt());
        ASSERT_EQ(order.size(), perThread);
        for (int i = 0; i < perThread; ++i)
            ASSERT_EQ(order[i], i);
    }
}

namespace {

/// The statistics over a configuration whose values come from a local configuration server.
class StatisticsSessionTimeout : public test::ConfigServerTest
{
protected:
    void SetUp() override
    {
        test::ConfigServerTest::SetUp();
        UserDefaults::resetStandardForTesting();
        StatisticsHelper::resetSharedInstanceForTesting();
        StatisticsHelperSwift::resetSharedInstanceForTesting();
    }
    void TearDown() override
    {
        // Clearing the configuration keeps later tests on the in-code timeout.
        StatisticsHelper::setConfiguration(nullptr);
        StatisticsHelper::resetSharedInstanceForTesting();
        UserDefaults::resetStandardForTesting();
        test::ConfigServerTest::TearDown();
    }

    test::ScopedVirtualClock clock;
    test::ScopedRecordingAnalytics analytics;
    test::ScopedRecordingUrlOpener opener;
    test::ScopedFakeUrlSchemeProbe probe;
};

} // namespace

TEST_F(StatisticsSessionTimeout, ATimeoutFetchedOnAnEarlierLaunchHoldsWhenThisLaunchsFetchFails)
{
    // An earlier launch fetched a five-minute timeout.
    serve({{"sessionTimeoutInterval", 300}});
    // runToEnd gives std::nullopt when the fetch succeeds, as asserted here. The failing fetch
    // below is expected to give a value.
    const auto earlier = launch("2.0");
    ASSERT_EQ(runToEnd([&](auto done) { earlier->fetchAndActivate(done); }), std::nullopt);

    // This launch's fetch, past the minimum interval, fails.
    clock->advance(3601s);
    // An empty configuration served with status 500, so this fetch fails.
    serve({}, 500);
    const auto configuration = launch("2.0");
    ASSERT_TRUE(runToEnd([&](auto done) { configuration->fetchAndActivate(done); }));
    // Set before the launch, so the session timeout is read from this configuration.
    StatisticsHelper::setConfiguration(configuration);
    StatisticsHelper::applicationDidFinishLaunchingWithOptions({});
    clock->runPending();
    ASSERT_EQ(StatisticsHelper::sessionCount(), 1);

    // Two minutes away, longer than the in-code 60 s: the session goes on.
    StatisticsHelper::applicationDidEnterBackground();
    clock->advance(120s);
    StatisticsHelper::applicationWillEnterForeground();
    clock->runPending();
    EXPECT_EQ(StatisticsHelper::sessionCount(), 1);

    StatisticsHelper::applicationDidEnterBackground();
    // 301 s is past the 300 s fetched earlier, so a new session starts.
    clock->advance(301s);
    StatisticsHelper::applicationWillEnterForeground();
    clock->runPending();
    EXPECT_EQ(StatisticsHelper::sessionCount(), 2);
}

TEST_F(StatisticsHelperTest, ADriftedSessionCountIsRealignedToTheNewSession)
{
    StatisticsHelper::applicationDidFinishLaunchingWithOptions({});
    StatisticsHelper::applicationDidEnterBackground();
    clock->advance(61s);
    // While still in the background, checkSession() decides that the next session is number 2.
    EXPECT_EQ(StatisticsHelper::checkSession(), 2);
    // The count moves between the decision and the return to the foreground.
    UserDefaults::standard().set(persistentKeyOfCount(QStringLiteral("a_sessionStart")), 5);

    StatisticsHelper::applicationWillEnterForeground();
    clock->runPending();
    const QVariantMap sessionStart = lastUsage(QStringLiteral("a_sessionStart"));
    // The event carries the decided number 2, not a value derived from 5, and the stored count is
    // set back to 2.
    EXPECT_EQ(sessionStart.value(QStringLiteral("Session")), 2);
    EXPECT_EQ(sessionStart.value(QStringLiteral("times_number")), 2);
    EXPECT_EQ(StatisticsHelper::sessionCount(), 2);
}

TEST_F(StatisticsHelperTest, MoreThanTenParametersAreReportedToTheUsageServiceOnly)
{
    const auto ownParameters = [](int count) {
        QVariantMap parameters;
        for (int i = 0; i < count; ++i)
            parameters.insert(QStringLiteral("p%1").arg(i), i);
        return parameters;
    };
    // Each event also gets times_number and Session, so 8 own parameters make 10 in all and 9 make
    // 11.
    StatisticsHelper::logActionEvent(QStringLiteral("ten"), ownParameters(8));
    StatisticsHelper::logActionEvent(QStringLiteral("eleven"), ownParameters(9));

    const auto events = analytics.usage().events();
    QStringList names;
    for (const AnalyticsCall &call : events)
        names << call.name;
    EXPECT_EQ(names,
              (QStringList {QStringLiteral("a_ten"), QStringLiteral("e_statsTooManyEventParameters"),
                            QStringLiteral("a_eleven")}));
    // Ten parameters pass with no warning.
    EXPECT_EQ(events[0].parameters.size(), 10);
    // Eleven parameters send a warning event first, naming the event and its count; the event
    // itself is still sent in full.
    EXPECT_EQ(
        events[1].parameters,
        (QVariantMap {{QStringLiteral("Event"), QStringLiteral("a_eleven")}, {QStringLiteral("Count"), 11}}));
    EXPECT_EQ(events[2].parameters.size(), 11);
    EXPECT_TRUE(
        analytics.measurement().eventsNamed(QStringLiteral("e_statsTooManyEventParameters")).isEmpty());
    EXPECT_EQ(analytics.measurement().eventsNamed(QStringLiteral("a_eleven")).size(), 1);
    // The measurement service gets the event but not the warning, and the warning is not counted.
    EXPECT_EQ(StatisticsHelper::getCountOfEvent(QStringLiteral("e_statsTooManyEventParameters")), 0);
}

TEST_F(StatisticsHelperTest, CommonParametersRideOnEveryEventAndOwnParametersWin)
{
    // The value comes first and the parameter name second.
    StatisticsHelper::setEventCommonParameterObject(QStringLiteral("12"), QStringLiteral("Config version"));
    StatisticsHelper::setEventCommonParameterObject(QStringLiteral("common"), QStringLiteral("Origin"));
    StatisticsHelper::logViewEvent(QStringLiteral("dashboard"),
                                   {{QStringLiteral("Origin"), QStringLiteral("own")}});
    // Setting an invalid QVariant removes the common parameter, so the second event has no
    // "Origin".
    StatisticsHelper::setEventCommonParameterObject(QVariant(), QStringLiteral("Origin"));
    StatisticsHelper::logViewEvent(QStringLiteral("dashboard"));

    const auto events = analytics.usage().eventsNamed(QStringLiteral("v_dashboard"));
    ASSERT_EQ(events.size(), 2);
    // The event's own "Origin" overrides the common one. Session is 0 because no launch happened
    // in this test.
    EXPECT_EQ(events[0].parameters,
              (QVariantMap {{QStringLiteral("times_number"), 1},
                            {QStringLiteral("Session"), 0},
                            {QStringLiteral("Config version"), QStringLiteral("12")},
                            {QStringLiteral("Origin"), QStringLiteral("own")}}));
    EXPECT_EQ(events[1].parameters,
              (QVariantMap {{QStringLiteral("times_number"), 2},
                            {QStringLiteral("Session"), 0},
                            {QStringLiteral("Config version"), QStringLiteral("12")}}));
    // The measurement service receives the common parameter's key with "_" in place of the space.
    EXPECT_EQ(lastMeasurement(QStringLiteral("v_dashboard")).value(QStringLiteral("Config_version")),
              QStringLiteral("12"));
}

TEST(StatisticsNameCut, KeepsShortEndingsAndNeverSplitsASurrogatePair)
{
    const QString base = QStringLiteral("a_abcdefghijklmnopqrstuvwxyz0123456789ABCDEF"); // 44 units, one "_"
    const QString emoji = QStringLiteral("\U0001F600");
    struct Case
    {
        QString name;
        QString expected;
    };
    // If the name is longer than the limit, a trailing part that starts at the last "_" and is at
    // most 4 units is kept. The head is cut so that head and ending fit the limit, and a surrogate
    // pair that would be split is dropped whole. For example, with 28 "x", the pair, "xxx" and
    // "_ab", the head gets 29 units, the 29th is the pair's first half, so the result is 28 "x"
    // plus "_ab", 31 units.
    const Case cases[] = {
        {QString(32, u'x'), QString(32, u'x')}, // exactly 32: kept
        {QString(40, u'x'), QString(32, u'x')}, // no "_": cut
        {base.left(36) + QStringLiteral("_abc"),
         base.left(28) + QStringLiteral("_abc")}, // 4-unit ending kept
        {base.left(35) + QStringLiteral("_abcd"), base.left(32)}, // 5-unit ending: cut
        {base.left(36) + QStringLiteral("_ab_1"), base.left(30) + QStringLiteral("_1")}, // last "_" counts
        {QString(31, u'x') + emoji + QStringLiteral("yy"), QString(31, u'x')}, // the pair is dropped whole
        {QString(28, u'x') + emoji + QStringLiteral("xxx_ab"), QString(28, u'x') + QStringLiteral("_ab")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(StatisticsHelper::truncateEventName(c.name, 32), c.expected);
    }
}

TEST_F(StatisticsHelperTest, TheMeasurementServiceGetsCutNamesWithUnderscoresForSpaces)
{
    // Cut to 32 with its ending "_2" kept, this becomes its first 30 units plus "_2", with spaces
    // turned into "_".
    const QString longName = QStringLiteral("a_a very long name of an action event_2"); // 39 units
    StatisticsHelper::logEvent(longName,
                               {{QStringLiteral("Key with spaces"), QStringLiteral("value with spaces")}});

    ASSERT_EQ(analytics.usage().eventsNamed(longName).size(), 1);
    // The usage service keeps the full name and the spaces in parameter keys.
    EXPECT_EQ(lastUsage(longName).value(QStringLiteral("Key with spaces")),
              QStringLiteral("value with spaces"));
    const auto measured = analytics.measurement().events();
    ASSERT_EQ(measured.size(), 1);
    EXPECT_EQ(measured[0].name, QStringLiteral("a_a_very_long_name_of_an_actio_2"));
    // Parameter keys get "_" for spaces, but values keep their spaces.
    EXPECT_EQ(measured[0].parameters.value(QStringLiteral("Key_with_spaces")),
              QStringLiteral("value with spaces"));
}

TEST_F(StatisticsHelperTest, ErrorEventsCarryCodeAndACutDescriptionOnlyWhenGiven)
{
    const QString emoji = QStringLiteral("\U0001F600");
    // 99 units, then a surrogate pair, then more text. The expected description stops after the 99
    // units, so the pair is not split.
    const QString description = QString(99, u'd') + emoji + QStringLiteral("tail");
    StatisticsHelper::logErrorEvent(QStringLiteral("load"), QVariant(-1009), description,
                                    QVariantMap {{QStringLiteral("Source"), QStringLiteral("followers")}});
    // With no code, description or parameters, only Session and times_number are sent.
    StatisticsHelper::logErrorEvent(QStringLiteral("bare"), QVariant(), std::nullopt, std::nullopt);

    const QVariantMap load = lastUsage(QStringLiteral("e_load"));
    EXPECT_EQ(load.value(QStringLiteral("Code")), -1009);
    EXPECT_EQ(load.value(QStringLiteral("Description")), QString(99, u'd'));
    EXPECT_EQ(load.value(QStringLiteral("Source")), QStringLiteral("followers"));
    EXPECT_EQ(lastUsage(QStringLiteral("e_bare")).keys(),
              (QStringList {QStringLiteral("Session"), QStringLiteral("times_number")}));
}

TEST_F(StatisticsHelperTest, TimedEventsMeasureForegroundAndBackgroundAcrossARestart)
{
    StatisticsHelper::applicationDidFinishLaunchingWithOptions({});
    clock->advance(10s);
    StatisticsHelper::applicationDidEnterBackground();
    // Entering the background ends the use timer: 10 s of use go to the measurement service.
    EXPECT_EQ(lastMeasurement(QStringLiteral("t_appUse")).value(QStringLiteral("Value")), 10.0);
    // The last usage call starts the non-use timer, whose start time is kept in the store.
    EXPECT_EQ(analytics.usage().calls().last().kind, AnalyticsCall::Kind::timedEventStart);
    EXPECT_TRUE(UserDefaults::standard().contains(
        QStringLiteral("statistics.statistics.events.appNonUse.startDateTime")));

    // The background pause is measured even when the process ends in between.
    restart();
    clock->advance(100s);
    StatisticsHelper::applicationDidFinishLaunchingWithOptions({});
    clock->runPending();
    // After the restart the stored start gives 100 s, the count becomes 1, and the stored start is
    // removed.
    EXPECT_EQ(lastMeasurement(QStringLiteral("t_appNonUse")).value(QStringLiteral("Value")), 100.0);
    EXPECT_EQ(StatisticsHelper::getCountOfTimeEvent(QStringLiteral("appNonUse")), 1);
    EXPECT_FALSE(UserDefaults::standard().contains(
        QStringLiteral("statistics.statistics.events.appNonUse.startDateTime")));
    const auto calls = analytics.usage().calls();
    const auto ends = std::count_if(calls.cbegin(), calls.cend(), [](const AnalyticsCall &call) {
        return call.kind == AnalyticsCall::Kind::timedEventEnd && call.name == QStringLiteral("t_appNonUse");
    });
    // The timer ends exactly once, even with a restart in between.
    EXPECT_EQ(ends, 1);
    // The value events go to the measurement service alone.
    EXPECT_TRUE(analytics.usage().eventsNamed(QStringLiteral("t_appNonUse")).isEmpty());
}

TEST_F(StatisticsHelperTest, TimedEventsKeepTheirFirstStartAndInMemoryStartsEndWithTheProcess)
{
    StatisticsHelper::logTimeEventStart(QStringLiteral("persisted"), false);
    StatisticsHelper::logTimeEventStart(QStringLiteral("inMemory"), true);
    clock->advance(4s);
    // A second start 4 s later keeps the first start and sends nothing.
    StatisticsHelper::logTimeEventStart(QStringLiteral("persisted"), false);
    clock->advance(6s);
    EXPECT_EQ(analytics.usage().calls().size(), 2); // the second start tells nothing

    restart();
    // The in-memory start was lost with the process, so stopping gives 0. The stored start gives 4
    // + 6 = 10, and a second stop gives 0.
    EXPECT_EQ(StatisticsHelper::logTimeEventStop(QStringLiteral("inMemory")), 0);
    EXPECT_EQ(StatisticsHelper::logTimeEventStop(QStringLiteral("persisted")), 10);
    EXPECT_EQ(StatisticsHelper::logTimeEventStop(QStringLiteral("persisted")), 0);
    const auto measured = analytics.measurement().events();
    ASSERT_EQ(measured.size(), 1);
    EXPECT_EQ(measured[0].name, QStringLiteral("t_persisted"));
    EXPECT_EQ(measured[0].parameters.value(QStringLiteral("Value")), 10.0);
}

TEST_F(StatisticsHelperTest, UseDaysCountOnceADayAlsoAfter2038)
{
    // 2039: beyond what 32-bit seconds hold.
    clock->setNow(QDateTime(QDate(2039, 3, 1), QTime(9, 0), Qt::UTC));
    const qint64 start = clock->now().toSecsSinceEpoch();
    StatisticsHelper::applicationDidFinishLaunchingWithOptions({});
    EXPECT_EQ(StatisticsHelper::appInstallationDate(), start);

    StatisticsHelper::appSuccessfullyUsed();
    // 86399 s later is already the next calendar day in UTC, yet the day count stays 1. Days are
    // counted as 86400 s spans from the last use date.
    clock->advance(86399s);
    StatisticsHelper::appSuccessfullyUsed();
    EXPECT_EQ(StatisticsHelper::useCount(), 2);
    EXPECT_EQ(StatisticsHelper::useDaysCount(), 1);
    EXPECT_EQ(StatisticsHelper::lastUseDate(), start);

    // Exactly 86400 s after the start a new day is counted, and the last use date moves to start +
    // 86400.
    clock->advance(1s);
    StatisticsHelper::appErrorOccurred();
    StatisticsHelper::appSuccessfullyUsed();
    EXPECT_EQ(StatisticsHelper::useCount(), 3);
    EXPECT_EQ(StatisticsHelper::useDaysCount(), 2);
    // The error comes before the use on the new day; the count of consecutive days without error
    // is expected to be 1.
    EXPECT_EQ(StatisticsHelper::useConsecutiveDaysWithoutErrorCount(), 1);
    EXPECT_EQ(StatisticsHelper::lastUseDate(), start + 86400);
    EXPECT_EQ(StatisticsHelper::daysFromInstallation(), 1);

    StatisticsHelper::applicationDidEnterBackground();
    clock->advance(3600s);
    StatisticsHelper::applicationWillEnterForeground();
    clock->runPending();
    EXPECT_EQ(lastMeasurement(QStringLiteral("t_appNonUse")).value(QStringLiteral("Value")), 3600.0);
}

TEST_F(StatisticsHelperTest, PromptBookkeepingStoresItsDatesAndCounts)
{
    const qint64 now = clock->now().toSecsSinceEpoch();
    // Two requests: the request number is 2, and the request date is the clock's time.
    StatisticsHelper::appRatingRequested();
    StatisticsHelper::appRatingRequested();
    StatisticsHelper::appRated();
    StatisticsHelper::fanPageLikeRequested();
    StatisticsHelper::fanPageLiked();
    StatisticsHelper::shareAppRequested();
    StatisticsHelper::linkShared();
    StatisticsHelper::setAppRatingEligibility(true);

    EXPECT_EQ(StatisticsHelper::appRatingRequestNumber(), 2);
    EXPECT_EQ(StatisticsHelper::appRatingRequestDate(), now);
    EXPECT_EQ(StatisticsHelper::ratedVersion(), Utils::appVersion());
    EXPECT_EQ(StatisticsHelper::fanPageLikeRequestDate(), now);
    EXPECT_EQ(StatisticsHelper::fanPageLikeDate(), now);
    EXPECT_EQ(StatisticsHelper::shareAppRequestDate(), now);
    EXPECT_EQ(StatisticsHelper::linkSharingDate(), now);
    // Expected to be 2 after the calls above; the test does not say which calls add to it.
    EXPECT_EQ(StatisticsHelper::positiveUserActionsCount(), 2);
    EXPECT_TRUE(StatisticsHelper::appRatingEligibility());
    EXPECT_EQ(StatisticsHelper::getCountOfActionEvent(QStringLiteral("linkShared")), 1);
    // The link-sharing date is stored under "shareAppDate".
    EXPECT_TRUE(UserDefaults::standard().contains(QStringLiteral("statistics.shareAppDate")));
}

TEST_F(StatisticsHelperTest, UpdateBlocksRunOnceAfterAnUpdateFromAnOlderVersion)
{
    struct Case
    {
        std::optional<QString> previousVersion;
        QString version;
        QString expectedRuns; // b = block, a = alternative, for three calls
    };
    // Versions compare by number, not as text: "1.9" before "1.10" runs the block. "1.10" before
    // "1.9", the same version, or no previous version runs the alternative every time.
    const Case cases[] = {
        {std::nullopt, QStringLiteral("1.10"), QStringLiteral("aaa")},
        {QStringLiteral("1.9"), QStringLiteral("1.10"), QStringLiteral("baa")},
        {QStringLiteral("1.10"), QStringLiteral("1.9"), QStringLiteral("aaa")},
        {QStringLiteral("1.10"), QStringLiteral("1.10"), QStringLiteral("aaa")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        // The store is wiped per case, so no case sees another case's executed-block list.
        UserDefaults::standard().removeAll();
        if (c.previousVersion)
            StatisticsHelper::setStat(QStringLiteral("previousAppVersion"), *c.previousVersion);
        QString runs;
        for (int i = 0; i < 3; ++i) {
            StatisticsHelper::executeAfterUpdateToVersion(
                c.version, [&] { runs += u'b'; }, QStringLiteral("migrate"), [&] { runs += u'a'; });
        }
        EXPECT_EQ(runs, c.expectedRuns);
        // The block's name is stored after its one run, and the later calls then run the
        // alternative.
        EXPECT_EQ(UserDefaults::standard().value(QStringLiteral("appUpdateExecutedBlocks")).toStringList(),
                  c.expectedRuns.contains(u'b') ? QStringList {QStringLiteral("migrate")} : QStringList());
    }
}

TEST_F(StatisticsHelperTest, BeforeConsentEventsReachTheUsageServiceAndTheMeasurementServiceCollectsNothing)
{
    StatisticsHelper::applicationDidFinishLaunchingWithOptions({});
    StatisticsHelper::logActionEvent(QStringLiteral("tap"));
    // Runs the pending launch work, so the session start and the tap are sent.
    clock->runPending();
    ASSERT_FALSE(analytics.usage().eventsNamed(QStringLiteral("a_tap")).isEmpty());
    EXPECT_FALSE(analytics.measurement().isCollectionEnabled());
    // Before consent, every measurement event goes out with its collection flag false.
    for (const AnalyticsCall &call : analytics.measurement().events())
        EXPECT_FALSE(call.flag) << call.name.toStdString();

    StatisticsHelper::activate();
    StatisticsHelper::logActionEvent(QStringLiteral("tap"));
    // After activate(), the same event goes out with the flag true.
    EXPECT_TRUE(analytics.measurement().eventsNamed(QStringLiteral("a_tap")).last().flag);
}

TEST_F(StatisticsHelperTest, WithoutTheKeySettingNoUsageSessionStarts)
{
    // Unset after SetUp set it, so this launch runs with no key.
    qunsetenv(kKeyVariable);
    StatisticsHelper::applicationDidFinishLaunchingWithOptions({});
    for (const AnalyticsCall &call : analytics.usage().calls())
        EXPECT_NE(call.kind, AnalyticsCall::Kind::sessionStart);
}

TEST_F(StatisticsHelperTest, EightThreadsLoggingAThousandEventsEachLoseNoCount)
{
    constexpr int threads = 8;
    constexpr int perThread = 1000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) {
                StatisticsHelper::logActionEvent(QStringLiteral("tap"));
                // Every 100th event also sets the common parameter, so parameter writes race with
                // logging from all threads.
                if (i % 100 == 0)
                    StatisticsHelper::setEventCommonParameterObject(t, QStringLiteral("Thread"));
            }
        });
    }
    for (auto &worker : workers)
        worker.join();

    // 8 × 1000 = 8000 logs must give a stored count of 8000.
    EXPECT_EQ(StatisticsHelper::getCountOfActionEvent(QStringLiteral("tap")), threads * perThread);
    // Every count was handed out exactly once.
    const auto events = analytics.usage().eventsNamed(QStringLiteral("a_tap"));
    ASSERT_EQ(events.size(), threads * perThread);
    std::vector<int> counts;
    for (const AnalyticsCall &call : events)
        counts.push_back(call.parameters.value(QStringLiteral("times_number")).toInt());
    // Sorted, the counts must read 1, 2, …, 8000, so no count was reused or skipped.
    std::sort(counts.begin(), counts.end());
    for (int i = 0; i < threads * perThread; ++i)
        ASSERT_EQ(counts[std::size_t(i)], i + 1);
}
