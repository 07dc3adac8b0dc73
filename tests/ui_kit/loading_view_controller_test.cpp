/*
 * Checks the loading overlay against a fake progress source and the fixture's controllable clock.
 * FakeSource only stores the name, progress and maximum that the overlay polls. Each test builds
 * an overlay through overlay() and shows it on the fixture's root. It then advances the clock in
 * half-second ticks and reads the percentage label, the presented controller, trace lines or
 * analytics. Most tests end by hiding and settling, so no overlay or timer is left for the next
 * test.
 */
#include "dialogs_fixture.h"
#include "platform/display/screen_saver_inhibitor.h"
#include "platform/qtuikit/ui_application.h"
#include "support/http_test_server.h"
#include "support/private_session_bus.h"
#include "ui_kit/dialogs/loading_view_controller.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

using platform::seconds;
namespace uik = platform::uik;

/// A ranking manager's progress as the overlay reads it.
class FakeSource : public LoadingViewControllerProtocol
{
public:
    QString name() const override { return m_name; }
    void setName(const QString &name) override { m_name = name; }
    float progressPercentage() const override { return m_progress; }
    void setProgressPercentage(float value) override { m_progress = value; }
    float progressPercentageMax() const override { return m_max; }
    void setProgressPercentageMax(float value) override { m_max = value; }

    // Sets both together so a row's values reach the overlay's next tick at once.
    void set(float progress, float max)
    {
        m_progress = progress;
        m_max = max;
    }

private:
    // Reported as "List" in the quit event.
    QString m_name = QStringLiteral("Velmorant");
    float m_progress = 0;
    float m_max = 0;
};

class LoadingTest : public test::DialogsTest
{
protected:
    LoadingTest() { root = showRoot(); }

    std::shared_ptr<LoadingViewController> overlay(std::shared_ptr<FakeSource> source = nullptr)
    {
        // A null source gives an overlay with no progress to read.
        auto o = LoadingViewController::instantiate();
        o->setCurrentManager(std::move(source));
        return o;
    }
    QString shown(LoadingViewController &o) { return o.progressPercentageLabel()->text(); }
    QList<test::AnalyticsCall> quitEvents()
    {
        return analytics.usage().eventsNamed(QStringLiteral("e_loadingApplicationQuit"));
    }

    std::shared_ptr<test::NamedScreen> root;
    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
};

TEST_F(LoadingTest, EachTickFollowsTheSourceOrCreepsTowardsItsMaximum)
{
    struct Row
    {
        float shownBefore; // reached by a first tick with the source there
        float progress;
        float max;
        float shownAfter;
        QString label;
    };
    const std::vector<Row> rows {
        {10, 40, 50, 40, "40%"}, // behind the source: jumps to it
        {40, 40, 50, 40.33f, "40%"}, // level with it: creeps by 0.33
        {40.66f, 40, 50, 40.99f, "41%"}, //
        {40, 40, 40, 40, "40%"}, // no room below the maximum
        {49.7f, 40, 50, 49.7f, "50%"}, // within 0.33 of the maximum: stays
        {60, 40, 99, 60.33f, "60%"}, // the source fell behind: never goes down
    };
    for (const Row &row : rows) {
        auto o = overlay(source);
        // Source at shownBefore for both values, so the first 0.5 s tick brings the percentage
        // there; the row's values then meet a second tick. E.g. shown 40, source 40 with max 50:
        // it creeps to 40.33.
        source->set(row.shownBefore, row.shownBefore);
        ASSERT_TRUE(o->show(false));
        clock->advance(seconds(0.5));
        ASSERT_FLOAT_EQ(o->percentage(), row.shownBefore);
        source->set(row.progress, row.max);
        clock->advance(seconds(0.5));
        EXPECT_FLOAT_EQ(o->percentage(), row.shownAfter) << row.shownBefore << " " << row.progress;
        EXPECT_EQ(shown(*o), row.label) << row.shownBefore << " " << row.progress;
        // Hidden and settled for a second so the next row starts with nothing presented.
        o->hide(false);
        clock->settle(seconds(1));
    }
}

TEST_F(LoadingTest, AProgressBarAndThePercentageMoveWhileADownloadRuns)
{
    auto o = overlay(source);
    o->show(true);
    EXPECT_TRUE(o->activityIndicatorView()->isHidden());
    EXPECT_FALSE(o->progressBar()->isHidden());
    EXPECT_EQ(shown(*o), "0%");
    QStringList labels;
    // Each 0.5 s tick jumps to the source's value below the maximum of 99, so the label reads 8,
    // 30, 70, 95.
    for (const float progress : {8.f, 30.f, 70.f, 95.f}) {
        source->set(progress, 99);
        clock->advance(seconds(0.5));
        labels.append(shown(*o));
    }
    EXPECT_EQ(labels, (QStringList {"8%", "30%", "70%", "95%"}));
    o->hide(false);
    clock->settle();
}

TEST_F(LoadingTest, WithoutASourceTheSpinnerTurns)
{
    auto o = overlay();
    o->show(false);
    EXPECT_TRUE(o->activityIndicatorView()->isAnimating());
    EXPECT_TRUE(o->progressPercentageLabel()->isHidden());
    EXPECT_TRUE(o->progressBar()->isHidden());
    int done = 0;
    // With no source the overlay leaves at once; the completion runs after settling.
    o->hide(false, [&] { ++done; });
    EXPECT_EQ(root->presentedViewController(), nullptr) << "no source: it goes at once";
    clock->settle();
    EXPECT_EQ(done, 1);
}

TEST_F(LoadingTest, HidingAfterProgressShowsOneHundredPercentForAQuarterSecond)
{
    auto o = overlay(source);
    o->show(false);
    source->set(42, 70);
    clock->advance(seconds(0.5));
    int done = 0;
    // hide jumps the label to 100% and keeps the overlay for exactly 0.25 s: still there at 0.249
    // s, gone at 0.250 s.
    o->hide(false, [&] { ++done; });
    EXPECT_EQ(shown(*o), "100%");
    clock->advance(seconds(0.249));
    EXPECT_EQ(root->presentedViewController(), o);
    clock->advance(seconds(0.001));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    clock->settle();
    EXPECT_EQ(done, 1);

    // Source at 0 with max 8: no tick ran, so the label never moved.
    auto atZero = overlay(source);
    source->set(0, 8);
    atZero->show(false);
    atZero->hide(false);
    EXPECT_EQ(root->presentedViewController(), nullptr) << "nothing shown yet: it goes at once";
    clock->settle();
}

TEST_F(LoadingTest, EveryHideHearsOnceWhenTheOverlayHasGone)
{
    // Two answers of a screen's refresh can each hide the overlay and show their error from the completion.
    struct Row
    {
        const char *what;
        float progress, max;
    };
    const Row rows[] = {{"after progress: 100 % first", 42, 70}, {"at 0 %: at once", 0, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        auto o = overlay(source);
        source->set(row.progress, row.max);
        o->show(false);
        clock->advance(seconds(0.5));
        QStringList heard;
        // The first hide starts the hold; an animated second hide 0.1 s later and a third without
        // completion do not cut it short, and both completions run in call order.
        o->hide(false, [&] { heard.append("first"); });
        clock->advance(seconds(0.1));
        o->hide(true, [&] { heard.append("second"); });
        o->hide(false);
        clock->settle();
        EXPECT_EQ(heard, (QStringList {"first", "second"}));
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
}

TEST_F(LoadingTest, ShowingTwiceDoesNothingTheSecondTime)
{
    auto o = overlay(source);
    // The second show still returns true but adds no present or viewWillAppear line.
    EXPECT_TRUE(o->show(false));
    EXPECT_TRUE(o->show(false));
    EXPECT_EQ(uik::Trace::shared().lines(QStringLiteral("present")).size(), 1);
    EXPECT_EQ(uik::Trace::shared()
                  .lines(QStringLiteral("appearance"))
                  .count("LoadingViewController.viewWillAppear"),
              1);
    o->hide(false);
    clock->settle();
}

TEST_F(LoadingTest, TheScreenStaysAwakeWhileTheOverlayIsUp)
{
    // The desktop's screensaver, on a bus of the test's own.
    test::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.failure().toStdString();
    test::ScreenSaverStandIn screenSaver(bus.address());
    ASSERT_TRUE(screenSaver.isRegistered());
    // install hands back the inhibitor it replaced, restored at the end.
    const auto previous = platform::ScreenSaverInhibitor::install(
        std::make_shared<platform::ScreenSaverInhibitor>(bus.address()));

    auto o = overlay(source);
    o->show(true);
    EXPECT_TRUE(uik::UIApplication::shared().isIdleTimerDisabled());
    // The bus is reached beside the main thread, and the main queue goes on once connected.
    EXPECT_TRUE(test::processEventsUntil([&] {
        clock->runPending();
        return screenSaver.inForce.size() == 1;
    }));
    o->hide(true);
    clock->settle();
    EXPECT_FALSE(uik::UIApplication::shared().isIdleTimerDisabled());
    EXPECT_EQ(uik::Trace::shared().lines(QStringLiteral("idleTimer")), (QStringList {"disabled", "enabled"}));
    EXPECT_TRUE(test::processEventsUntil([&] { return screenSaver.inForce.empty(); }));
    EXPECT_EQ(screenSaver.calls.size(), 2);
    platform::ScreenSaverInhibitor::install(previous);
}

TEST_F(LoadingTest, AnOverlayShownWhileThePreviousOneIsLeavingFollowsIt)
{
    auto first = overlay(source);
    first->show(false);
    source->set(50, 70);
    clock->advance(seconds(0.5));
    // first is at 50 of 70, so hiding holds it for 0.25 s; second, shown 0.1 s in, returns true
    // but waits and comes up when first leaves.
    first->hide(false);
    clock->advance(seconds(0.1));
    auto second = overlay(source);
    EXPECT_TRUE(second->show(false));
    EXPECT_EQ(root->presentedViewController(), first);
    clock->advance(seconds(0.149));
    EXPECT_EQ(root->presentedViewController(), first);
    clock->advance(seconds(0.001));
    EXPECT_EQ(root->presentedViewController(), second) << "up at +0.25 s, not lost";
    second->hide(false);
    clock->settle();
}

TEST_F(LoadingTest, AnOverlayHiddenWhileItWaitsForTheLeavingOneNeverComesUp)
{
    // A screen's sign-in check can answer while its new overlay still waits behind the last one: the
    // login pop-up or the error alert then follows, and the overlay must not come up over it afterwards.
    auto first = overlay(source);
    first->show(false);
    source->set(50, 70);
    clock->advance(seconds(0.5));
    first->hide(false);
    auto second = overlay(source);
    EXPECT_TRUE(second->show(false));
    int hidden = 0;
    // Hidden while still waiting: its completion runs once and it never reaches the screen.
    second->hide(false, [&] { ++hidden; });
    clock->settle();
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // Shown again later, it comes up as usual.
    EXPECT_TRUE(second->show(false));
    EXPECT_EQ(root->presentedViewController(), second);
    second->hide(false);
    clock->settle();
}

TEST_F(LoadingTest, LeavingTheAppWithTheOverlayStuckForMoreThanFiveSecondsIsReportedOnce)
{
    auto o = overlay(source);
    o->show(false);
    source->set(40, 40);
    clock->advance(seconds(0.5)); // the label reads 40 % from here on
    clock->advance(seconds(3));
    // 3.5 s after showing, 3 s since the label moved to 40%: under the five-second limit.
    ViewControllerManager::applicationDidEnterBackground(); // the overlay is the screen in front
    EXPECT_TRUE(quitEvents().isEmpty()) << "3 s is not stuck";

    clock->advance(seconds(3)); // 6 s since the label last moved
    // Disappearance alone reports nothing; the next background does, with name, label, and 6.0 s
    // since the label last moved.
    o->viewDidDisappearExtendedWithStatus(0);
    EXPECT_TRUE(quitEvents().isEmpty()) << "only when the app leaves";
    ViewControllerManager::applicationWillEnterForeground();
    ViewControllerManager::applicationDidEnterBackground();
    ASSERT_EQ(quitEvents().size(), 1);
    const QVariantMap parameters = quitEvents().front().parameters;
    EXPECT_EQ(parameters.value("List"), "Velmorant");
    EXPECT_EQ(parameters.value("Percentage"), "40%");
    EXPECT_DOUBLE_EQ(parameters.value("Blocking time").toDouble(), 6.0);

    // 10 s more without movement and another background still give no second report.
    clock->advance(seconds(10));
    ViewControllerManager::applicationWillEnterForeground();
    ViewControllerManager::applicationDidEnterBackground();
    EXPECT_EQ(quitEvents().size(), 1) << "once, until the label moves again";
    o->hide(false);
    clock->settle();
}

} // namespace
} // namespace velmorant
