/*
 * Tests for TopElementManager: how it clamps progress, how it decays an activity index by calendar
 * days, how it shares and copies filters, how it times out a download (soft, then hard), how it
 * queues downloads and how it answers login checks. Rule tests build a TestManager directly.
 * Fixture tests go through EngineManagerTest. Its SetUp gives the manager a remote configuration,
 * the Twitter platform and the reference profile, and run() then plugs in a test half and starts a
 * download. Finished records what the caller's completion handler received, so a test can check
 * that it ran exactly once.
 */
#include "core/errors/app_error.h"
#include "core/utils/calendar.h"
#include "core/utils/platform_kind.h"
#include "engine_fixture.h"
#include "social/engine/top_element_manager.h"

#include <cmath>

using namespace velmorant;
using namespace velmorant::test;
using sandbox::Fault;
using sandbox::FaultRule;

namespace {

// A concrete manager whose only rule is that a filter value named "Empty" has no elements, so
// tests can watch filters() disable that value and enable the others.
class TestManager final : public TopElementManager
{
public:
    TestManager()
        : TopElementManager(QStringLiteral("Velmorant"))
    {
    }

    // Returns false only for the name "Empty"; every other value counts as having elements.
    bool areThereElementsForFilter(const TopElementFilterValue &value) override
    {
        return value.name != QLatin1String("Empty");
    }
};

/// A half that only offers filters.
class FilterHalf final : public TopElementManagerPlatformProtocol
{
public:
    // Does nothing, because this half never starts a download.
    void stopDownload(bool) override { }
    TopElementFilterList filters() const override { return list; }
    // Handed back unchanged by filters(); the test fills it before calling setManagerPlatform.
    TopElementFilterList list;
};

/// The outcome of one download as the manager's caller sees it.
struct Finished
{
    // Counts the handler's runs; the tests expect exactly 1, which shows the manager completes a
    // download once.
    int calls = 0;
    OptionalError error;
    bool isFatal = false;

    // The lambda captures this, so the Finished must outlive the download. Each run overwrites
    // error and isFatal with the latest values.
    TopElementManager::DownloadCompletion handler()
    {
        return [this](OptionalError e, bool fatal) {
            ++calls;
            error = std::move(e);
            isFatal = fatal;
        };
    }
};

class EngineManagerTest : public EngineTest
{
protected:
    // The base SetUp runs first because it provides config and reference, which the manager's
    // configuration and profile are built from.
    void SetUp() override
    {
        EngineTest::SetUp();
        manager.setConfiguration(std::make_shared<RemoteConfiguration>(config, QStringLiteral("1.0.0")));
        manager.setPlatform(qint32(Platform::twitter));
        manager.setProfile(reference);
    }

    quint64 run(const std::shared_ptr<TestHalf> &testHalf, Finished &finished)
    {
        manager.setManagerPlatform(testHalf);
        return manager.runDownload(
            [this, testHalf](TopElementManager::ProgressHandler progress,
                             TopElementManager::DownloadCompletion done) {
                testHalf->start(reference, std::move(progress), std::move(done));
            },
            finished.handler());
    }

    // Collects the Type and Period of each "e_velmorantTimeout" analytics event in recorded order,
    // so a test can compare the whole soft/hard sequence.
    QList<std::pair<QString, double>> timeoutEvents()
    {
        QList<std::pair<QString, double>> list;
        for (const AnalyticsCall &call : analytics.usage().eventsNamed(QStringLiteral("e_velmorantTimeout")))
            list.append({call.parameters.value(QStringLiteral("Type")).toString(),
                         call.parameters.value(QStringLiteral("Period")).toDouble()});
        return list;
    }

    // Each TEST_F gets a new fixture, so no test sees another's manager.
    TestManager manager;
};

} // namespace

// Each case starts a fresh manager at the given progress and maximum, applies the reports (value,
// increment, maximum) in order, then checks the result. Trace of the second case: 94 plus 5 would
// pass 95, so progress stops at 95 − 0.1 = 94.9. In the first case the maximum rises to 70, then
// to 95, and the two increments of 5 sum to 10.
TEST(EngineManagerRules, ProgressRule)
{
    struct Report
    {
        float value, increment, maximum;
    };
    struct Case
    {
        const char *name;
        float startProgress, startMax;
        QList<Report> reports;
        float progress, maximum;
    };
    // In the reset case, reports with maximum 8 leave the maximum of 99 alone, while the increment
    // of 5 still counts.
    const QList<Case> cases = {
        {"increments add up below the maximum", 0, 0, {{0, 0, 70}, {0, 5, 95}, {0, 5, 95}}, 10, 95},
        {"an increment stops 0.1 below the maximum", 94, 95, {{0, 5, 95}}, 94.9f, 95},
        {"no increment within 0.1 of the maximum", 94.95f, 95, {{0, 5, 95}}, 94.95f, 95},
        {"the maximum never falls", 99, 99, {{0, 0, 8}}, 99, 99},
        {"a new download's reset keeps the old maximum", 0, 99, {{0, 0, 8}, {0, 5, 8}}, 5, 99},
        {"a value replaces the progress, even downwards", 50, 95, {{92, 0, 95}, {30, 0, 95}}, 30, 95},
        {"a negative increment does nothing", 20, 95, {{0, -5, 95}}, 20, 95},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestManager manager;
        manager.setProgressPercentage(c.startProgress);
        manager.setProgressPercentageMax(c.startMax);
        for (const Report &report : c.reports)
            manager.updateProgressPercentage(report.value, report.increment, report.maximum);
        EXPECT_FLOAT_EQ(manager.progressPercentage(), c.progress);
        EXPECT_FLOAT_EQ(manager.progressPercentageMax(), c.maximum);
    }
}

// The zone is fixed to UTC so that calendar days are UTC days; it is reset at the end. For 1 to
// 231 days ago the cases expect 1.1 − 0.2·ln(days + 1): one day gives 1.1 − 0.139 ≈ 0.961, and 231
// days gives ≈ 0.0107. From 232 days the cases expect 0.01, from 366 days 0.0033, and for today or
// a future date 1.
TEST(EngineManagerRules, ActivityDecayByCalendarDays)
{
    Calendar::setTimeZoneForTesting(QTimeZone::utc());
    const QDateTime now(QDate(2026, 6, 1), QTime(8, 0), QTimeZone::utc());
    struct Case
    {
        int daysAgo;
        double factor;
        double tolerance;
    };
    const QList<Case> cases = {
        {-3, 1, 0}, // a future date
        {0, 1, 0},
        {1, 1.1 - 0.2 * std::log(2.0), 1e-6},
        {30, 1.1 - 0.2 * std::log(31.0), 1e-6},
        {231, 0.0106, 5e-4},
        {232, 0.01, 1e-9},
        {365, 0.01, 1e-9},
        {366, 0.0033, 1e-9},
        {400, 0.0033, 1e-9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.daysAgo);
        // Late in the day: a calendar day, not 24 hours, is what counts.
        const QDateTime date = now.addDays(-c.daysAgo).addSecs(12 * 3600);
        // The tolerance is scaled by the base of 1000, with a 1e-3 floor so that exact cases still
        // allow float rounding.
        EXPECT_NEAR(TopElementManager::getActivityIndex(1000, date, now), 1000 * c.factor,
                    1000 * c.tolerance + 1e-3);
    }
    // Twenty-three hours apart but on the same calendar day, so both must give the same index.
    const QDateTime lateYesterday(now.date().addDays(-1), QTime(23, 30), QTimeZone::utc());
    const QDateTime earlyYesterday(now.date().addDays(-1), QTime(0, 30), QTimeZone::utc());
    EXPECT_FLOAT_EQ(TopElementManager::getActivityIndex(1000, lateYesterday, now),
                    TopElementManager::getActivityIndex(1000, earlyYesterday, now));
    // An hour ago is still today, so there is no decay.
    EXPECT_FLOAT_EQ(TopElementManager::getActivityIndex(1000, now.addSecs(-3600), now), 1000);
    // Restores the default zone so that later tests use real calendar days.
    Calendar::setTimeZoneForTesting(std::nullopt);
}

// filters() returns the half's own filter objects and sets each value's isEnabled from
// areThereElementsForFilter. The "Order" filter at index 1 comes from orderFilter().
TEST(EngineManagerRules, FiltersAreSharedAndRecomputed)
{
    TestManager manager;
    auto half = std::make_shared<FilterHalf>();
    // This value has no predicate, while "Photo" has a format string with one argument.
    auto empty = std::make_shared<TopElementFilterValue>(QStringLiteral("Empty"), std::nullopt);
    auto full = std::make_shared<TopElementFilterValue>(
        QStringLiteral("Photo"), TopElementPredicate {QStringLiteral("contentItem.type == %d"), {1}});
    half->list = {
        std::make_shared<TopElementFilter>(QStringLiteral("Type"), TopElementFilterValueList {empty, full}),
        TopElementManager::orderFilter()};
    manager.setManagerPlatform(half);

    const TopElementFilterList filters = manager.filters();
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0], half->list[0]); // the objects are shared
    EXPECT_FALSE(empty->isEnabled);
    EXPECT_TRUE(full->isEnabled);
    EXPECT_EQ(filters[1]->name, QStringLiteral("Order"));

    // A copy is a new filter with new values.
    const std::shared_ptr<TopElementFilter> copy = filters[0]->copy();
    EXPECT_NE(copy->values[1], full);
    EXPECT_EQ(copy->values[1]->predicate, full->predicate);
    EXPECT_EQ(copy->defualtSelectedValueIndex, -1);

    // rankingFilter is static: its default value is "All", it has three values, and the first one
    // picks elements whose previousActivityIndex is -1.
    const std::shared_ptr<TopElementFilter> ranking = TopElementManager::rankingFilter();
    ASSERT_TRUE(ranking->defaultValue);
    EXPECT_EQ(ranking->defaultValue->name, QStringLiteral("All"));
    ASSERT_EQ(ranking->values.size(), 3);
    EXPECT_EQ(ranking->values[0]->predicate->format, QStringLiteral("previousActivityIndex == -1"));
    EXPECT_EQ(manager.topElementFilterValueRankingClimbing()->name, QStringLiteral("Climbing"));
}

// In each case timeline requests hang. After the soft period the half is told to stop, but nothing
// completes yet. The hard period, counted from the soft time-out, then completes the download once
// with no error and clears the downloading flag and the timer. Each time-out logs one analytics
// event with its period.
TEST_F(EngineManagerTest, TimeOutsStopSoftThenHardAndCompleteOnce)
{
    struct Case
    {
        const char *name;
        std::optional<QString> first, second;
        double softPeriod, hardPeriod;
    };
    const QList<Case> cases = {
        {"defaults", std::nullopt, std::nullopt, 60, 20},
        // Read as 0, such texts would end every download at once.
        {"texts that are no number stand for the defaults", QStringLiteral("soon"), QStringLiteral(""), 60,
         20},
        {"a hung request, 1 s and 1 s, and a second phase that would follow", QStringLiteral("1"),
         QStringLiteral("1"), 1, 1},
    };
    // Config, analytics, faults and the request log are reset for each case, so only this case's
    // events and requests are counted.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        config = std::make_shared<FixedRemoteConfig>();
        if (c.first) {
            // A case gives either both texts or neither, so both keys are set together.
            config->set(QStringLiteral("firstTimeoutPeriod"), *c.first);
            config->set(QStringLiteral("secondTimeoutPeriod"), *c.second);
        }
        manager.setConfiguration(std::make_shared<RemoteConfiguration>(config, QStringLiteral("1.0.0")));
        analytics.usage().clear();
        sandbox->faults().clear();
        sandbox->log().clear();
        sandbox->faults().add(
            FaultRule::always(QStringLiteral("mentions_timeline|user_timeline"), Fault::hang()));
        auto testHalf = newHalf();
        testHalf->firstRequests = {TwitterRequest(TwitterRequest::referenceProfileTimeline)};
        testHalf->secondPhaseRequests = {TwitterRequest(TwitterRequest::referenceProfile)};
        Finished finished;
        run(testHalf, finished);
        // The hung requests of the cases before still count as in flight: this case's own one is waited for.
        ASSERT_TRUE(spin([&] { return sandbox->log().count(QStringLiteral("user_timeline")) == 1; }));
        EXPECT_TRUE(manager.isDownloadingData());

        // The fake clock moves just far enough to fire the soft timer; in the third case that is 1
        // s, with the hard time-out 1 s later.
        clock->advance(platform::seconds(c.softPeriod));
        ASSERT_TRUE(spin([&] { return testHalf->isStopDownload(); }));
        EXPECT_EQ(finished.calls, 0);
        EXPECT_EQ(timeoutEvents(),
                  (QList<std::pair<QString, double>> {{QStringLiteral("Soft"), c.softPeriod}}));

        clock->advance(platform::seconds(c.hardPeriod));
        ASSERT_TRUE(spin([&] { return finished.calls == 1; }));
        EXPECT_FALSE(finished.error);
        EXPECT_FALSE(manager.isDownloadingData());
        EXPECT_FALSE(manager.isTimeoutTimerActive());
        EXPECT_EQ(timeoutEvents(),
                  (QList<std::pair<QString, double>> {{QStringLiteral("Soft"), c.softPeriod},
                                                      {QStringLiteral("Hard"), c.hardPeriod}}));
        // 120 s past both periods: any late timer or completion would show up here as a second
        // call or a third event.
        clock->advance(std::chrono::seconds(120));
        for (int i = 0; i < 10; ++i)
            spin([] { return true; });
        EXPECT_EQ(finished.calls, 1);
        EXPECT_EQ(testHalf->completionCount(), 1);
        EXPECT_EQ(sandbox->log().count(QStringLiteral("users/lookup")), 0);
        EXPECT_EQ(timeoutEvents().size(), 2);
    }
}

// After a normal completion, a timer started by hand and fired at 61 s (past the default soft
// period of 60 s) only deactivates itself. It logs no event and stops no half.
TEST_F(EngineManagerTest, ATimerAfterTheCompletionOnlyDropsItself)
{
    auto testHalf = newHalf();
    testHalf->firstRequests = {TwitterRequest(TwitterRequest::referenceProfile)};
    Finished finished;
    run(testHalf, finished);
    ASSERT_TRUE(spin([&] { return finished.calls == 1; }));
    EXPECT_FALSE(manager.isDownloadingData());
    EXPECT_FALSE(manager.isTimeoutTimerActive());

    manager.startTimeoutTimer(false); // a timer left over, as an earlier design would leave it
    clock->advance(std::chrono::seconds(61));
    EXPECT_FALSE(manager.isTimeoutTimerActive());
    EXPECT_TRUE(timeoutEvents().isEmpty());
    EXPECT_FALSE(testHalf->isStopDownload());
}

// A hangs, and B is requested 30 s in. B gets the next number but does not start until A has been
// stopped at once and has completed. B's timer counts from B's start: at 61 s nothing happens, and
// at 91 s, about 60 s after B began, the soft time-out comes. The hard one ends B 20 s later, and
// A's completion is never called again.
TEST_F(EngineManagerTest, ANewDownloadWaitsForTheRunningOneAndIsUntouchedByItsTimerAndCompletion)
{
    sandbox->faults().add(FaultRule::always(QStringLiteral("user_timeline"), Fault::hang()));
    auto halfA = newHalf();
    halfA->firstRequests = {TwitterRequest(TwitterRequest::referenceProfileTimeline)};
    Finished finishedA;
    const quint64 a = run(halfA, finishedA);
    // Waits until A's hung request is really in flight, so the clock advance below happens during
    // A.
    ASSERT_TRUE(spin([&] { return sandbox->requestsInFlight() == 1; }));

    clock->advance(std::chrono::seconds(30));
    auto halfB = newHalf(); // setPlatform makes a new half during the refresh
    halfB->firstRequests = {TwitterRequest(TwitterRequest::referenceProfileTimeline)};
    Finished finishedB;
    const quint64 b = run(halfB, finishedB);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(halfB->downloadNumber(), 0u); // not started while A runs

    // Stopping A and starting B are asynchronous, so both are waited for together.
    ASSERT_TRUE(spin([&] { return finishedA.calls == 1 && halfB->downloadNumber() == 1; }));
    EXPECT_TRUE(halfA->isStopDownloadImmediately());
    EXPECT_EQ(manager.currentDownloadNumber(), b);
    EXPECT_TRUE(manager.isDownloadingData());
    EXPECT_TRUE(manager.isTimeoutTimerActive());

    // A's first time-out would have come at 60 s: B's comes 60 s after B began.
    clock->advance(std::chrono::seconds(31));
    for (int i = 0; i < 5; ++i)
        spin([] { return true; });
    EXPECT_FALSE(halfB->isStopDownload());
    EXPECT_TRUE(timeoutEvents().isEmpty());
    clock->advance(std::chrono::seconds(30));
    ASSERT_TRUE(spin([&] { return halfB->isStopDownload(); }));
    EXPECT_EQ(timeoutEvents().size(), 1);

    clock->advance(std::chrono::seconds(20));
    ASSERT_TRUE(spin([&] { return finishedB.calls == 1; }));
    EXPECT_FALSE(manager.isDownloadingData());
    EXPECT_EQ(finishedA.calls, 1);
}

// The check helper keeps the answer in a shared_ptr, so the handler still has valid storage if it
// runs after spin gives up; it returns a copy of the answer.
TEST_F(EngineManagerTest, LoginCheck)
{
    struct Answer
    {
        int calls = 0;
        bool loginNeeded = false;
        OptionalError error;
    };
    const auto check = [&](TopElementManager &target) {
        auto answer = std::make_shared<Answer>();
        target.checkLoginWithCompletionHandler([answer](bool loginNeeded, OptionalError error) {
            ++answer->calls;
            answer->loginNeeded = loginNeeded;
            answer->error = std::move(error);
        });
        spin([&] { return answer->calls > 0; });
        return *answer;
    };

    const Answer signedIn = check(manager);
    EXPECT_EQ(signedIn.calls, 1);
    EXPECT_FALSE(signedIn.loginNeeded);
    EXPECT_FALSE(signedIn.error);
    // A successful check stores the reference profile with a spamScore of -1 and makes it the
    // logged-in user.
    std::optional<Profile> me;
    read([&](StoreContext &context) { me = Profile::find(context, reference.profileID); });
    ASSERT_TRUE(me);
    EXPECT_EQ(me->spamScore, -1);
    EXPECT_EQ(manager.loggedInUserID(), reference.profileID);

    // A manager set to Facebook gets AppErrorDomain code 1 with an empty description, and it has
    // no logged-in user ID.
    TestManager other;
    other.setPlatform(qint32(Platform::facebook));
    const Answer otherPlatform = check(other);
    ASSERT_TRUE(otherPlatform.error);
    EXPECT_EQ(otherPlatform.error->domain, AppErrorDomain);
    EXPECT_EQ(otherPlatform.error->code, 1);
    EXPECT_TRUE(otherPlatform.error->description.isEmpty());
    EXPECT_FALSE(other.loggedInUserID());

    // After logout the check reports that a login is needed, and it is not an error.
    TwitterManager::logout();
    spin([] { return !TwitterManager::isUserLoggedIn(); });
    const Answer signedOut = check(manager);
    EXPECT_TRUE(signedOut.loginNeeded);
    EXPECT_FALSE(signedOut.error);
}

// The sign-in is started, then the check is made. The check's answer must come only after the
// sign-in has ended, and it must match the outcome: approved means no login is needed, denied
// means one is.
TEST_F(EngineManagerTest, ALoginCheckDuringASignInWaitsForItsOutcome)
{
    struct Case
    {
        const char *name;
        sandbox::AuthorizeMode mode;
        bool loginNeeded;
    };
    for (const Case &c : {Case {"approved", sandbox::AuthorizeMode::Approve, false},
                          Case {"denied", sandbox::AuthorizeMode::Deny, true}}) {
        SCOPED_TRACE(c.name);
        TwitterManager::logout();
        ASSERT_TRUE(spin([] { return !TwitterManager::isUserLoggedIn(); }));
        browser->closeTabs();
        sandbox->settings().authorizeMode = c.mode;
        // A sign-in under way, as the one at launch: the check comes while the browser is still at it.
        int signIns = 0;
        TwitterManager::loginWithCompletionHandler([&](OptionalError) { ++signIns; });
        ASSERT_TRUE(TwitterManager::isLoginPending());
        int answers = 0;
        // Starts at the opposite of the expected value, so a handler that never sets it fails the
        // check.
        bool loginNeeded = !c.loginNeeded;
        manager.checkLoginWithCompletionHandler([&](bool needed, OptionalError error) {
            EXPECT_EQ(signIns, 1) << "the answer comes once the sign-in has ended";
            EXPECT_FALSE(error);
            ++answers;
            loginNeeded = needed;
        });
        ASSERT_TRUE(spin([&] { return answers > 0; }));
        // The drain makes sure that no second answer follows.
        drain();
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(loginNeeded, c.loginNeeded);
        EXPECT_EQ(TwitterManager::isUserLoggedIn(), !c.loginNeeded);
    }
}

// The sign-in is left unanswered, so the check waits. An opened URL then clears the pending state,
// and the check answers that a login is needed, with no error, while the sign-in's own handler
// never runs.
TEST_F(EngineManagerTest, ALoginCheckWaitingForASignInGoesOnWhenAnOpenedUrlClearsIt)
{
    TwitterManager::logout();
    ASSERT_TRUE(spin([] { return !TwitterManager::isUserLoggedIn(); }));
    browser->closeTabs();
    sandbox->settings().authorizeMode = sandbox::AuthorizeMode::Abandon; // the kit never answers
    int signIns = 0;
    TwitterManager::loginWithCompletionHandler([&](OptionalError) { ++signIns; });
    int answers = 0;
    bool loginNeeded = false;
    manager.checkLoginWithCompletionHandler([&](bool needed, OptionalError error) {
        EXPECT_FALSE(error);
        ++answers;
        loginNeeded = needed;
    });
    // The page load shows the sign-in has reached the browser before the URL arrives.
    ASSERT_TRUE(spin([&] { return browser->pagesLoaded == 1; }));
    EXPECT_EQ(answers, 0);

    // A link opens the app while the browser is still at it: the sign-in is no longer pending.
    EXPECT_FALSE(TwitterManager::application(nullptr, QUrl("doviridadi://followers"), {}));
    ASSERT_TRUE(spin([&] { return answers > 0; }));
    drain();
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(loginNeeded);
    EXPECT_EQ(signIns, 0);
}
