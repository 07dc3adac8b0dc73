#pragma once

#include "clock.h"

#include <functional>
#include <memory>

namespace velmorant::platform {

using Task = std::function<void()>;
using TimerId = quint64;

/// Every wait in the app: work posted to the main queue, delayed calls and repeating timers.
/// Callbacks always run on the main thread; posting and cancelling are safe from any thread.
/// Production runs on the Qt event loop; tests install a virtual clock that advances on demand.
class Scheduler : public Clock
{
public:
    /// Runs the task on a later turn of the main queue, after the tasks posted before it.
    virtual void post(Task task) = 0;
    /// Runs the task once after the delay, unless cancelled first.
    virtual TimerId postAfter(Duration delay, Task task) = 0;
    /// Runs the task every interval until cancelled.
    virtual TimerId repeatEvery(Duration interval, Task task) = 0;
    /// Cancels a delayed call or timer; unknown and already fired ids are ignored.
    virtual void cancel(TimerId id) = 0;

    /// The scheduler the app runs on: the Qt one unless another was installed.
    static Scheduler &shared();
    static std::shared_ptr<Scheduler> sharedPointer();
    /// Installs a scheduler for the whole process (tests install the virtual clock); returns the previous one.
    static std::shared_ptr<Scheduler> install(std::shared_ptr<Scheduler> scheduler);
};

/// A one-shot or repeating timer that cancels itself when it goes away. Main thread only.
class Timer
{
public:
    Timer() = default;
    ~Timer();
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;

    void start(Duration delay, Task task);
    void startRepeating(Duration interval, Task task);
    void invalidate();
    bool isActive() const;

private:
    std::shared_ptr<bool> m_active;
    TimerId m_id = 0;
    std::shared_ptr<Scheduler> m_scheduler;
};

/// The main queue of the app: the Qt GUI thread's event loop.
namespace MainQueue {
void async(Task task);
void asyncAfter(Duration delay, Task task);
bool isCurrent();
} // namespace MainQueue

} // namespace velmorant::platform
