#include "time_limited_runner.h"

#include "core/errors/app_error.h"
#include "platform/dispatch/dispatch_queue.h"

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

TimeLimitedRunner::TimeLimitedRunner()
    : m_state(std::make_shared<State>())
{}

TimeLimitedRunner &TimeLimitedRunner::shared()
{
    static TimeLimitedRunner runner;
    return runner;
}

void TimeLimitedRunner::asyncWithTimeout(Operation operation, double period, Completion completion)
{
    const QUuid id = QUuid::createUuid();
    {
        std::lock_guard lock(m_state->mutex);
        m_state->pending.append(id);
    }
    // Both the deadline and the operation hold the call's state, which lives as long as either of them.
    auto resolve = [state = m_state, id, caller = std::make_shared<Completion>(std::move(completion))](
                       platform::OptionalError outcome) {
        if (state->take(id))
            (*caller)(std::move(outcome));
    };
    platform::Scheduler::shared().postAfter(platform::seconds(period),
                                            [resolve] { resolve(AsyncWithTimeoutError::error()); });
    platform::DispatchQueue::runInBackground(
        [operation = std::move(operation), resolve] { operation(resolve); });
}

QList<QUuid> TimeLimitedRunner::isAsyncWithTimeoutCompleted() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->pending;
}

} // namespace velmorant
