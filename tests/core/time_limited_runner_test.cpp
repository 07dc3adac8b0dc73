#include "core/errors/app_error.h"
#include "core/utils/time_limited_runner.h"
#include "core/utils/utils_swift.h"
#include "support/virtual_scheduler.h"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace velmorant;
using namespace velmorant::test;
using namespace std::chrono_literals;
using platform::Error;
using platform::OptionalError;

namespace {
// An operation whose end the test decides. Its completion may be called from any thread.
struct ControlledOperation
{
    std::mutex mutex;
    std::condition_variable started;
    TimeLimitedRunner::Completion finish;

    TimeLimitedRunner::Operation operation()
    {
        return [this](TimeLimitedRunner::Completion done) {
            std::lock_guard lock(mutex);
            finish = std::move(done);
            started.notify_all();
        };
    }
    // The operation starts on a background thread; wait until it has (not a time-out: it always starts).
    void waitUntilStarted()
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(started.wait_for(lock, 10s, [&] { return bool(finish); }));
    }
    void end(OptionalError outcome)
    {
        std::lock_guard lock(mutex);
        finish(std::move(outcome));
    }
};

struct Outcome
{
    int calls = 0;
    OptionalError error;
};

Error operationError()
{
    return Error {"test", 42, "failed", {}};
}

// Operations start on threads of their own, which the test joins: the hand-over to each operation is then
// visible to the thread sanitizer, so its reports concern the runner alone. The app's own executor (the
// dispatch pool) is exercised by the configuration tests.
class TimeLimitedRunnerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (std::thread &thread : m_threads)
            thread.join();
    }
    TimeLimitedRunner::Executor threads()
    {
        return [this](std::function<void()> task) {
            m_threads.emplace_back(std::move(task));
        };
    }

    ScopedVirtualClock clock;

private:
    std::vector<std::thread> m_threads;
};
} // namespace

TEST_F(TimeLimitedRunnerTest, TheFirstOfOperationAndDeadlineResumesTheCallerOnce)
{
    struct Case
    {
        const char *name;
        platform::Duration endsAfter;
        OptionalError operationOutcome;
        OptionalError expected;
    };
    const Case cases[] = {
        {"ends at 4 s under 5 s", 4s, std::nullopt, std::nullopt},
        {"fails at 4 s under 5 s", 4s, operationError(), operationError()},
        {"ends at 6 s under 5 s", 6s, std::nullopt, AsyncWithTimeoutError::error()},
        {"fails at 6 s under 5 s", 6s, operationError(), AsyncWithTimeoutError::error()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TimeLimitedRunner runner(threads());
        ControlledOperation operation;
        Outcome outcome;
        runner.asyncWithTimeout(operation.operation(), 5.0, [&](OptionalError error) {
            ++outcome.calls;
            outcome.error = std::move(error);
        });
        operation.waitUntilStarted();
        EXPECT_EQ(runner.isAsyncWithTimeoutCompleted().size(), 1);

        clock->advance(c.endsAfter);
        operation.end(c.operationOutcome);
        clock->advance(10s);

        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.error, c.expected);
        EXPECT_TRUE(runner.isAsyncWithTimeoutCompleted().isEmpty());
    }
}

TEST_F(TimeLimitedRunnerTest, TheNewerUtilitiesShowTheSharedRunnersUnresolvedCalls)
{
    const qsizetype before = UtilsSwift::shared().isAsyncWithTimeoutCompleted().size();
    Outcome outcome;
    UtilsSwift::asyncWithTimeout([](TimeLimitedRunner::Completion) {}, 5.0,
                                 [&](OptionalError error) {
                                     ++outcome.calls;
                                     outcome.error = std::move(error);
                                 });
    EXPECT_EQ(UtilsSwift::shared().isAsyncWithTimeoutCompleted().size(), before + 1);
    clock->advance(5s);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.error, AsyncWithTimeoutError::error());
    EXPECT_EQ(UtilsSwift::shared().isAsyncWithTimeoutCompleted().size(), before);
}

TEST(AsyncWithTimeoutError, AllValuesAreTheSameError)
{
    const Error a = AsyncWithTimeoutError::error();
    const Error b = AsyncWithTimeoutError::error();
    EXPECT_TRUE(isSameError(a, b));
    EXPECT_TRUE(AsyncWithTimeoutError::matches(a));
    EXPECT_FALSE(AsyncWithTimeoutError::matches(operationError()));
    EXPECT_FALSE(AsyncWithTimeoutError::matches(makeError(AppErrorKind::internetConnectionTimeout)));
}

TEST_F(TimeLimitedRunnerTest, TheOperationOutlivesItsCallerAndTheRunner)
{
    ControlledOperation operation;
    int calls = 0;
    {
        TimeLimitedRunner runner(threads());
        runner.asyncWithTimeout(operation.operation(), 1.0, [&](OptionalError) { ++calls; });
        operation.waitUntilStarted();
    }
    clock->advance(2s);
    EXPECT_EQ(calls, 1);
    // The late end reaches state the runner shared with it, not freed memory.
    operation.end(std::nullopt);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimeLimitedRunnerTest, ThousandCallsRacingTheirDeadlinesEachResumeOnce)
{
    constexpr int kCalls = 1000;
    TimeLimitedRunner runner(threads());
    std::vector<std::atomic<int>> resumed(kCalls);
    std::atomic<int> resolved = 0;
    std::atomic<int> operationsEnded = 0;
    std::mutex doneMutex;
    std::condition_variable done;

    for (int i = 0; i < kCalls; ++i) {
        // Each operation ends on its thread after a little real work while the main thread goes on starting
        // calls and moves the clock a millisecond every eighth call, through the deadlines (0 or 1 ms): some
        // operations end first, others lose to their deadline.
        auto operation = [i, &operationsEnded, &doneMutex, &done](TimeLimitedRunner::Completion finish) {
            std::this_thread::yield();
            std::minstd_rand spin(i);
            for (int n = int(spin() % 2000); n > 0; --n)
                std::atomic_signal_fence(std::memory_order_seq_cst);
            finish(i % 7 == 0 ? OptionalError(operationError()) : std::nullopt);
            std::lock_guard lock(doneMutex);
            ++operationsEnded;
            done.notify_all();
        };
        runner.asyncWithTimeout(operation, 0.001 * (i % 2), [&, i](OptionalError) {
            ++resumed[i];
            std::lock_guard lock(doneMutex);
            ++resolved;
            done.notify_all();
        });
        if (i % 8 == 7)
            clock->advance(1ms);
    }

    std::unique_lock lock(doneMutex);
    ASSERT_TRUE(done.wait_for(lock, 60s, [&] { return operationsEnded == kCalls; }));
    lock.unlock();
    clock->advance(10ms);

    EXPECT_EQ(resolved, kCalls);
    for (int i = 0; i < kCalls; ++i)
        EXPECT_EQ(resumed[i], 1) << "call " << i;
    EXPECT_TRUE(runner.isAsyncWithTimeoutCompleted().isEmpty());
}
