#pragma once

#include "scheduler.h"

#include <QString>

#include <memory>

namespace velmorant::platform {

/// A serial queue (a strand): its blocks run one at a time, in the order given, on a pool thread.
/// Blocks already queued still run when the queue object goes away.
class DispatchQueue
{
public:
    explicit DispatchQueue(QString label);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue &) = delete;
    DispatchQueue &operator=(const DispatchQueue &) = delete;

    const QString &label() const;
    void async(Task block);
    /// Runs the block on the queue and waits for it; from inside the queue it runs at once.
    void sync(const Task &block);
    /// Whether the calling code runs inside one of this queue's blocks.
    bool isCurrent() const;

    /// Runs a task on a background thread, with no ordering against other tasks.
    static void runInBackground(Task task);
    /// Blocks until no task runs or waits on the background threads. For a test's teardown, so that it
    /// resets nothing that work started by the test still reads; the app itself never waits so.
    static void waitUntilIdleForTesting();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

/// Tracks a set of tasks and calls back on the main queue once all have left.
class DispatchGroup
{
public:
    DispatchGroup();
    void enter();
    void leave();
    /// Runs the task on the main queue when the group is empty (at once if it already is).
    void notify(Task task);
    /// Blocks until the group is empty or the timeout passes; true when it emptied.
    bool wait(Duration timeout);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace velmorant::platform
