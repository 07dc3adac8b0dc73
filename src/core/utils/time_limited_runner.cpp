#include "time_limited_runner.h"

#include "core/errors/app_error.h"
#include "platform/dispatch/dispatch_queue.h"

#include <atomic>
#include <mutex>

namespace velmorant {

const QString AsyncWithTimeoutError::domain = QStringLiteral("Velmorant.UtilsSwift.AsyncWithTimeoutError");

platform::Error AsyncWithTimeoutError::error()
{
    platform::Error error;
    error.domain = domain;
    error.code = 1;
    error.description = QStringLiteral("The operation couldn't be completed. (%1 error 1.)").arg(domain);
    return error;
}

bool AsyncWithTimeoutError::matches(const platform::Error &error)
{
    return isSameError(error, AsyncWithTimeoutError::error());
}

// The ids of unresolved calls. Test-and-remove is one step under the lock, so of an operation's end and
// its deadline exactly one resumes the caller.
struct TimeLimitedRunner::State
{
    mutable std::mutex mutex;
    QList<QUuid> pending;

    bool take(const QUuid &id)
    {
        std::lock_guard lock(mutex);
        return pending.removeOne(id);
    }
};

TimeLimitedRunner::TimeLimitedRunner(Executor startTask)
    : m_state(std::make_shared<State>())
    , m_startTask(startTask ? std::move(startTask) : Executor(platform::DispatchQueue::runInBackground))
{}

TimeLimitedRunner &TimeLimitedRunner::shared()
{
    static TimeLimitedRunner runner;
    return runner;
}

// One call, shared by its deadline and its operation, which may outlive the caller and the runner.
struct TimeLimitedRunner::Call
{
    QUuid id;
    Completion caller;
    std::weak_ptr<platform::Scheduler> scheduler; // it holds the deadline, which holds the call
    std::atomic<platform::TimerId> deadline {0};
};

void TimeLimitedRunner::asyncWithTimeout(Operation operation, double period, Completion completion)
{
    auto call = std::make_shared<Call>();
    call->id = QUuid::createUuid();
    call->caller = std::move(completion);
    const std::shared_ptr<platform::Scheduler> scheduler = platform::Scheduler::sharedPointer();
    call->scheduler = scheduler;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->pending.append(call->id);
    }
    call->deadline = scheduler->postAfter(platform::seconds(period), [state = m_state, call] {
        if (state->take(call->id))
            call->caller(AsyncWithTimeoutError::error());
    });
    m_startTask([operation = std::move(operation), state = m_state, call] {
        operation([state, call](platform::OptionalError outcome) {
            if (!state->take(call->id))
                return;
            // A deadline that can only find nothing need not wait on the main queue any longer.
            if (const auto deadlines = call->scheduler.lock())
                deadlines->cancel(call->deadline);
            call->caller(std::move(outcome));
        });
    });
}

QList<QUuid> TimeLimitedRunner::isAsyncWithTimeoutCompleted() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->pending;
}

} // namespace velmorant
