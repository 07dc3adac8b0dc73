/*
 * Tests the dispatch layer: the shared Scheduler, the Timer wrapper, serial DispatchQueues,
 * DispatchGroup and the Qt-backed scheduler. While a ScopedVirtualClock lives, scheduled work runs
 * only as the test advances its simulated time, so each test posts work, advances by chosen
 * amounts and checks which callbacks ran, with minute-long timeouts finishing at once. The queue
 * and group tests use real threads; the QtScheduler test pumps the Qt event loop until its
 * callbacks land or five seconds pass.
 */
#include "platform/dispatch/dispatch_queue.h"
#include "platform/dispatch/qt_scheduler.h"
#include "support/virtual_scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace velmorant;
using namespace velmorant::platform;
using namespace std::chrono_literals;

TEST(VirtualClock, RunsDelayedCallsInDueOrderAndEqualTimesInPostingOrder)
{
    test::ScopedVirtualClock clock;
    std::vector<std::string> log;
    auto &s = Scheduler::shared();
    // b@2 is posted before c@2 with the same due time, so it must run first.
    s.postAfter(2s, [&] { log.push_back("b@2"); });
    s.postAfter(1s, [&] { log.push_back("a@1"); });
    s.postAfter(2s, [&] { log.push_back("c@2"); });
    s.post([&] { log.push_back("now"); });
    const TimerId cancelled = s.postAfter(1500ms, [&] { log.push_back("cancelled"); });
    s.cancel(cancelled);

    // At 1999ms only the immediate post and a@1 are due; the cancelled 1500ms call never runs.
    clock->advance(1999ms);
    EXPECT_EQ(log, (std::vector<std::string>{"now", "a@1"}));
    clock->advance(1ms);
    EXPECT_EQ(log, (std::vector<std::string>{"now", "a@1", "b@2", "c@2"}));
    // Nothing remains queued, the cancelled timer included.
    EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST(VirtualClock, RepeatsUntilCancelledAndSeesItsOwnTimeWhenRunning)
{
    test::ScopedVirtualClock clock;
    auto &s = Scheduler::shared();
    std::vector<qint64> firedAt;
    const auto start = s.monotonicNow();
    // Firings fall at 500, 1000, 1500…; the cancel at 1200ms comes between, so exactly two firings
    // occur, each reading the virtual time of its own firing.
    TimerId id = s.repeatEvery(500ms, [&] { firedAt.push_back((s.monotonicNow() - start).count()); });
    // Work posted by a timer for a later time lands in order with the timer's next firings.
    s.postAfter(1200ms, [&] { s.cancel(id); });
    clock->advance(10s);
    EXPECT_EQ(firedAt, (std::vector<qint64>{500, 1000}));
}

TEST(VirtualClock, SixtySecondTimeoutTakesNoRealTime)
{
    test::ScopedVirtualClock clock;
    QElapsedTimer real;
    real.start();
    bool timedOut = false;
    const QDateTime before = Scheduler::shared().now();
    // The wall-clock now() moves with the virtual clock too, by exactly 60000ms below.
    Timer timeout;
    timeout.start(60s, [&] { timedOut = true; });
    clock->advance(59999ms);
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(timeout.isActive());
    clock->advance(1ms);
    EXPECT_TRUE(timedOut);
    EXPECT_FALSE(timeout.isActive());
    EXPECT_EQ(before.msecsTo(Scheduler::shared().now()), 60000);
    EXPECT_LT(real.elapsed(), 1000);
}

TEST(VirtualClock, TimerInvalidatedOnDestruction)
{
    test::ScopedVirtualClock clock;
    bool fired = false;
    {
        // The Timer is destroyed at scope end, before its due time, so advancing past it runs
        // nothing.
        Timer t;
        t.start(1s, [&] { fired = true; });
    }
    clock->advance(2s);
    EXPECT_FALSE(fired);
}

TEST(DispatchQueue, RunsBlocksOneAtATimeInOrder)
{
    DispatchQueue queue(QStringLiteral("test.serial"));
    std::vector<int> order;
    std::atomic<int> concurrent{0};
    bool overlapped = false;
    for (int i = 0; i < 200; ++i) {
        // The concurrent counter goes above one only if two blocks overlap; order is pushed
        // unguarded, relying on the queue running one block at a time.
        queue.async([&, i] {
            if (concurrent.fetch_add(1) != 0)
                overlapped = true;
            order.push_back(i);
            concurrent.fetch_sub(1);
        });
    }
    bool inside = false;
    // The test expects sync to run after all 200 earlier blocks, so order is complete when it
    // returns; isCurrent is true only inside the block.
    queue.sync([&] { inside = queue.isCurrent(); });
    EXPECT_TRUE(inside);
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(DispatchQueue, SyncFromInsideTheQueueDoesNotDeadlock)
{
    DispatchQueue queue(QStringLiteral("test.reentrant"));
    int value = 0;
    // A nested sync on the same queue must run its block in place rather than wait behind the
    // outer one.
    queue.sync([&] { queue.sync([&] { value = 42; }); });
    EXPECT_EQ(value, 42);
}

TEST(DispatchGroup, NotifiesOnTheMainQueueWhenEveryTaskLeft)
{
    test::ScopedVirtualClock clock;
    DispatchGroup group;
    std::atomic<int> done{0};
    for (int i = 0; i < 8; ++i) {
        // Entering before each task is posted keeps the count from reaching zero before all eight
        // are started.
        group.enter();
        DispatchQueue::runInBackground([&] {
            done.fetch_add(1);
            group.leave();
        });
    }
    bool notified = false;
    group.notify([&] { notified = true; });
    // wait blocks up to five real seconds; the notify callback is for the main queue, which under
    // the virtual clock runs only on runPending.
    ASSERT_TRUE(group.wait(5s));
    clock->runPending();
    EXPECT_EQ(done.load(), 8);
    EXPECT_TRUE(notified);
}

TEST(QtScheduler, RunsPostedWorkAndTimersOnTheMainThread)
{
    QtScheduler scheduler;
    std::atomic<bool> fromBackground{false};
    bool onMain = false;
    bool cancelledFired = false;
    // join makes sure the cross-thread post happened before the event loop is pumped.
    std::thread([&] {
        scheduler.post([&] {
            onMain = MainQueue::isCurrent();
            fromBackground = true;
        });
    }).join();
    // Cancelled well before the 20ms timer, so by the time that one fires this would have fired
    // too.
    const TimerId cancelled = scheduler.postAfter(10ms, [&] { cancelledFired = true; });
    scheduler.cancel(cancelled);
    bool fired = false;
    scheduler.postAfter(20ms, [&] { fired = true; });
    QElapsedTimer wait;
    wait.start();
    // Pumps events in 10ms slices until both callbacks have run or five seconds pass.
    while (!(fired && fromBackground) && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(fired);
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(cancelledFired);
}
