/*
 * Checks the gate that holds work until a watched window first paints, and the launch step built
 * on it. FirstFrame::expect starts the wait. whenPainted and whenPaintedOrNow either queue work or
 * run it, watch names the window, and resetForTesting clears the static state that all of these
 * share. The launch tests drive whenLaunchScreenShown with a window that counts its paints. They
 * check that launching goes on once, either after the first frame or when its patience runs out.
 */
#include "platform/app/first_frame.h"
#include "platform/app/launch_screen.h"
#include "support/http_test_server.h"

#include <QCoreApplication>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace velmorant::platform;
using velmorant::test::processEventsUntil;

// FirstFrame's state is static and outlives a test, so it is reset both before and after each
// test; otherwise queued work or a painted window would leak into the next test.
struct FirstFrameTest : testing::Test
{
    FirstFrameTest() { FirstFrame::resetForTesting(); }
    ~FirstFrameTest() override { FirstFrame::resetForTesting(); }

    // Builds work that appends name to ran, so the order of entries in ran is the order the work
    // ran in.
    std::function<void()> record(const QString &name)
    {
        return [this, name] {
            ran << name;
        };
    }
    QStringList ran;
};

TEST_F(FirstFrameTest, WorkWaitsForTheWindowsFirstPaintInItsOrderAndLaterWorkRunsOnALaterTurn)
{
    // Before expect() no frame is awaited, so the work runs inside the call.
    FirstFrame::whenPainted(record(QStringLiteral("no frame expected")));
    EXPECT_EQ(ran, QStringList {QStringLiteral("no frame expected")});

    FirstFrame::expect();
    FirstFrame::whenPainted(record(QStringLiteral("a")));
    FirstFrame::whenPainted(record(QStringLiteral("b")));
    QWidget window;
    window.resize(60, 40);
    FirstFrame::watch(&window);
    QCoreApplication::processEvents();
    // The one entry is the work run before expect(); a and b are still queued.
    EXPECT_EQ(ran.size(), 1) << "a hidden window paints nothing";

    window.show();
    // Showing the window lets it paint, and the queued work then runs in the order it was handed
    // over.
    ASSERT_TRUE(processEventsUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran.mid(1), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));

    FirstFrame::whenPainted(record(QStringLiteral("after")));
    // Once the frame is painted, whenPainted still does not run the work inside the call; it runs
    // on a later event-loop turn, which the next line waits for.
    EXPECT_EQ(ran.size(), 3);
    ASSERT_TRUE(processEventsUntil([&] { return ran.size() == 4; }));
}

TEST_F(FirstFrameTest, WorkOrNowWaitsOnlyWhileTheFrameIsAwaitedAndKeepsItsPlaceInTheQueue)
{
    FirstFrame::whenPaintedOrNow(record(QStringLiteral("no frame expected")));
    EXPECT_EQ(ran, QStringList {QStringLiteral("no frame expected")});

    FirstFrame::expect();
    FirstFrame::whenPainted(record(QStringLiteral("a")));
    FirstFrame::whenPaintedOrNow([this] {
        ran << QStringLiteral("b");
        // Handed over while the waiting work runs: after what was already waiting.
        FirstFrame::whenPaintedOrNow(record(QStringLiteral("d")));
    });
    FirstFrame::whenPainted(record(QStringLiteral("c")));
    // While the frame is awaited, whenPaintedOrNow queues like whenPainted, so only the first
    // entry has run.
    EXPECT_EQ(ran.size(), 1);
    QWidget window;
    window.resize(60, 40);
    FirstFrame::watch(&window);
    window.show();
    ASSERT_TRUE(processEventsUntil([&] { return ran.size() == 5; }));
    EXPECT_EQ(
        ran.mid(1),
        (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));

    FirstFrame::whenPaintedOrNow(record(QStringLiteral("after")));
    EXPECT_EQ(ran.size(), 6) << "once painted, the work runs on return";
}

TEST_F(FirstFrameTest, AWindowGoneUnpaintedOrNoWindowReleasesTheWork)
{
    FirstFrame::expect();
    FirstFrame::whenPainted(record(QStringLiteral("gone")));
    {
        // The window is destroyed at the end of this block without ever being shown; the queued
        // work must still be released on a later turn instead of waiting forever.
        auto window = std::make_unique<QWidget>();
        FirstFrame::watch(window.get());
    }
    ASSERT_TRUE(processEventsUntil([&] { return ran.size() == 1; }));

    // Resets so that the second half starts with no frame expected and an empty queue.
    FirstFrame::resetForTesting();
    FirstFrame::expect();
    FirstFrame::whenPainted(record(QStringLiteral("no window")));
    // Watching no window releases the waiting work inside the call.
    FirstFrame::watch(nullptr);
    EXPECT_EQ(ran.size(), 2);
}

} // namespace

namespace {

/// A window that notes each of its paints.
class PaintCountingWindow final : public QWidget
{
public:
    // Incremented by paintEvent; the launch tests read it to tell whether launching came before or
    // after a paint.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

TEST(LaunchScreen, LaunchingGoesOnOnceAfterTheWindowsFirstFrame)
{
    PaintCountingWindow window;
    window.resize(60, 40);
    int launches = 0;
    // -1 marks that the launch callback has not run yet.
    int paintsAtLaunch = -1;
    // Patience longer than any loaded machine takes to paint: the launch must come from the paint.
    whenLaunchScreenShown(
        window,
        [&] {
            ++launches;
            paintsAtLaunch = window.paints;
        },
        std::chrono::hours(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(launches, 0) << "a hidden window has shown no launch screen";

    window.show();
    ASSERT_TRUE(processEventsUntil([&] { return launches == 1; }));
    EXPECT_EQ(paintsAtLaunch, 1) << "the frame is painted before launching goes on";
    // A second paint must not launch again, so launches stays at 1 after it.
    window.update();
    ASSERT_TRUE(processEventsUntil([&] { return window.paints == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(launches, 1);
}

TEST(LaunchScreen, AWindowNeverPaintedStillLaunchesOnceItsPatienceRunsOut)
{
    PaintCountingWindow window;
    window.resize(60, 40);
    int launches = 0;
    // The window is never shown, so only the 20 ms patience can start the launch; showing it
    // afterwards must not launch a second time.
    whenLaunchScreenShown(window, [&] { ++launches; }, std::chrono::milliseconds(20));
    ASSERT_TRUE(processEventsUntil([&] { return launches == 1; }));
    EXPECT_EQ(window.paints, 0);
    window.show();
    ASSERT_TRUE(processEventsUntil([&] { return window.paints >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(launches, 1);
}
