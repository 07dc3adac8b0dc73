#pragma once

#include "platform/foundation/error.h"

#include <QList>
#include <QUuid>

#include <functional>
#include <memory>

namespace velmorant {

/// The error a time-limited call ends with when its period runs out first
/// (`UtilsSwift.AsyncWithTimeoutError`). It carries no data: every value of it is the same error, and a
/// received error is recognised with `isSameError`.
struct AsyncWithTimeoutError
{
    static const QString domain;
    static platform::Error error();
    /// Whether the error is the time-out error.
    static bool matches(const platform::Error &error);
};

/// Runs an asynchronous operation and lets its caller go on after a period even when the operation has
/// not finished (`UtilsSwift.asyncWithTimeout`). The operation is never cancelled: after a time-out it
/// runs on, and only its outcome is dropped.
class TimeLimitedRunner
{
public:
    /// The outcome of an operation or of a call: none for success.
    using Completion = std::function<void(platform::OptionalError)>;
    /// An operation reports its outcome through the completion it is handed, from any thread.
    using Operation = std::function<void(Completion)>;

    /// Starts a task on another thread.
    using Executor = std::function<void(std::function<void()>)>;

    /// `startTask` starts each operation; by default on the app's background threads.
    explicit TimeLimitedRunner(Executor startTask = {});

    static TimeLimitedRunner &shared();

    /// Starts the operation on a background thread and the deadline on the main queue; the completion
    /// runs exactly once, with the operation's outcome when it comes first (on the operation's thread),
    /// else with AsyncWithTimeoutError at the deadline (on the main thread). The operation may outlive
    /// the caller and this runner.
    void asyncWithTimeout(Operation operation, double period, Completion completion);

    /// The ids of the calls that are not yet resolved (`isAsyncWithTimeoutCompleted`).
    QList<QUuid> isAsyncWithTimeoutCompleted() const;

private:
    struct State;
    struct Call;
    std::shared_ptr<State> m_state;
    Executor m_startTask;
};

} // namespace velmorant
