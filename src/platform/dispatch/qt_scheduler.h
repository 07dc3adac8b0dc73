#pragma once

#include "scheduler.h"

namespace velmorant::platform {

/// The production scheduler: queued calls and QTimers on the thread of the QCoreApplication.
class QtScheduler final : public Scheduler
{
public:
    QtScheduler();
    ~QtScheduler() override;

    QDateTime now() const override;
    Duration monotonicNow() const override;
    void post(Task task) override;
    TimerId postAfter(Duration delay, Task task) override;
    TimerId repeatEvery(Duration interval, Task task) override;
    void cancel(TimerId id) override;

private:
    struct State;
    TimerId schedule(Duration delay, Task task, bool repeating);
    std::shared_ptr<State> m_state;
};

} // namespace velmorant::platform
