#pragma once

#include "platform/dispatch/scheduler.h"

#include <functional>
#include <memory>
#include <mutex>

namespace velmorant::platform {

/// A completion that runs at most once, whichever of its answers comes first: the service's answer or
/// the time-out. Every backend call hands its caller's completion to one of these, so a late answer after
/// a time-out, or a second answer from a misbehaving service, never reaches the caller.
template<class... Args> class OnceCompletion : public std::enable_shared_from_this<OnceCompletion<Args...>>
{
public:
    using Function = std::function<void(Args...)>;

    static std::shared_ptr<OnceCompletion> make(Function function)
    {
        return std::shared_ptr<OnceCompletion>(new OnceCompletion(std::move(function)));
    }

    /// Runs the completion with these arguments unless it already ran; true when this call ran it.
    bool complete(Args... args)
    {
        Function function;
        std::shared_ptr<Scheduler> scheduler;
        TimerId timer = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_done)
                return false;
            m_done = true;
            function = std::move(m_function);
            scheduler = std::move(m_scheduler);
            timer = m_timer;
        }
        if (scheduler && timer)
            scheduler->cancel(timer);
        if (function)
            function(std::move(args)...);
        return true;
    }

    /// Completes on a later turn of the main queue.
    void completeOnMainQueue(Args... args)
    {
        MainQueue::async([self = this->shared_from_this(), ... args = std::move(args)]() mutable {
            self->complete(std::move(args)...);
        });
    }

    /// Completes with these arguments once `timeout` has passed on the shared scheduler, unless answered
    /// before. A zero or negative time-out arms nothing.
    void armTimeout(Duration timeout, Args... timeoutArgs)
    {
        if (timeout <= Duration(0))
            return;
        std::shared_ptr<Scheduler> scheduler = Scheduler::sharedPointer();
        // The timer keeps the completion alive: a service that drops the call must still be answered.
        const TimerId timer = scheduler->postAfter(
            timeout, [self = this->shared_from_this(), ... args = std::move(timeoutArgs)]() mutable {
                self->complete(std::move(args)...);
            });
        std::lock_guard lock(m_mutex);
        if (m_done) {
            scheduler->cancel(timer);
            return;
        }
        m_scheduler = std::move(scheduler);
        m_timer = timer;
    }

    bool isDone() const
    {
        std::lock_guard lock(m_mutex);
        return m_done;
    }

private:
    explicit OnceCompletion(Function function)
        : m_function(std::move(function))
    {
    }

    mutable std::mutex m_mutex;
    Function m_function;
    bool m_done = false;
    std::shared_ptr<Scheduler> m_scheduler;
    TimerId m_timer = 0;
};

} // namespace velmorant::platform
