/*
 * Implements a clock whose time moves only when asked, with a queue of tasks kept in a map ordered
 * by due time and then by a posting sequence number, so tasks due at the same time run in posting
 * order. Time is stored as milliseconds elapsed since creation plus a wall-clock base, so setNow
 * moves the wall clock without touching monotonic time or queued due times. advance, runPending
 * and settle all pull tasks one by one through runNextDueBy. ScopedVirtualClock installs a fresh
 * instance as the platform scheduler and puts the previous one back when it goes.
 */
#include "virtual_scheduler.h"

namespace velmorant::test {

using platform::Duration;
using platform::Task;
using platform::TimerId;

VirtualScheduler::VirtualScheduler(QDateTime start)
    : m_startMsecs(start.toMSecsSinceEpoch())
{}

QDateTime VirtualScheduler::now() const
{
    std::lock_guard lock(m_mutex);
    // Wall time is the base plus elapsed time: a noon base with 1500 ms elapsed reads 12:00:01.5.
    return QDateTime::fromMSecsSinceEpoch(m_startMsecs + m_elapsed.count(), Qt::UTC);
}

Duration VirtualScheduler::monotonicNow() const
{
    std::lock_guard lock(m_mutex);
    return m_elapsed;
}

void VirtualScheduler::setNow(const QDateTime &now)
{
    std::lock_guard lock(m_mutex);
    // Rebases so that now() returns the given time while elapsed time, and with it every queued
    // due time, stays as it was.
    m_startMsecs = now.toMSecsSinceEpoch() - m_elapsed.count();
}

void VirtualScheduler::post(Task task)
{
    add(Duration(0), std::move(task), Duration(0));
}

TimerId VirtualScheduler::postAfter(Duration delay, Task task)
{
    // A negative delay is clamped to zero, so no task is ever due before the current elapsed time.
    return add(std::max(delay, Duration(0)), std::move(task), Duration(0));
}

TimerId VirtualScheduler::repeatEvery(Duration interval, Task task)
{
    // A zero interval would never let time move; one millisecond is the finest step.
    interval = std::max(interval, Duration(1));
    return add(interval, std::move(task), interval);
}

TimerId VirtualScheduler::add(Duration delay, Task task, Duration interval)
{
    std::lock_guard lock(m_mutex);
    const TimerId id = m_nextId++;
    // The sequence number breaks ties between equal due times; ids start at 1 and each call takes
    // a new one.
    m_queue.emplace(Key{m_elapsed + delay, m_sequence++}, Entry{id, std::move(task), interval});
    return id;
}

void VirtualScheduler::cancel(TimerId id)
{
    std::lock_guard lock(m_mutex);
    // The map is keyed by due time, not id, so this scans it; an unknown id or a one-shot that
    // already ran is ignored.
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->second.id == id) {
            m_queue.erase(it);
            return;
        }
    }
}

bool VirtualScheduler::runNextDueBy(Duration limit)
{
    Task task;
    {
        std::lock_guard lock(m_mutex);
        // The limit is inclusive: a task due exactly at the limit runs.
        if (m_queue.empty() || m_queue.begin()->first.due > limit)
            return false;
        auto node = m_queue.extract(m_queue.begin());
        // Time jumps to the task's due time so the task sees its own due time from now(); max
        // keeps time from going back.
        m_elapsed = std::max(m_elapsed, node.key().due);
        Entry &entry = node.mapped();
        // A repeating task is queued again one interval after this run's due time under the same
        // id, before it runs: with interval 100 ms, a run due at 100 ms is requeued at 200 ms.
        if (entry.interval > Duration(0)) {
            task = entry.task;
            m_queue.emplace(Key{m_elapsed + entry.interval, m_sequence++},
                            Entry{entry.id, std::move(entry.task), entry.interval});
        } else {
            task = std::move(entry.task);
        }
    }
    // Runs outside the lock, so the task can post, cancel or read the clock without deadlocking on
    // the mutex.
    task();
    return true;
}

void VirtualScheduler::advance(Duration by)
{
    Duration target;
    {
        std::lock_guard lock(m_mutex);
        target = m_elapsed + by;
    }
    // Loops so that tasks posted by earlier tasks also run if they fall due by the target.
    while (runNextDueBy(target)) {
    }
    std::lock_guard lock(m_mutex);
    // Time then lands on the target even when nothing was due: advance(5 s) with one task at 2 s
    // runs it at 2 s and ends at 5 s.
    m_elapsed = std::max(m_elapsed, target);
}

void VirtualScheduler::runPending()
{
    advance(Duration(0));
}

void VirtualScheduler::settle(Duration limit)
{
    Duration target;
    {
        std::lock_guard lock(m_mutex);
        target = m_elapsed + limit;
    }
    // Unlike advance, elapsed time stays at the last task's due time rather than the target; a
    // repeating task keeps this loop going until its next due time passes the limit.
    while (runNextDueBy(target)) {
    }
}

std::size_t VirtualScheduler::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

// m_clock is initialised before m_previous, so install receives the new clock and hands back the
// scheduler it replaces.
ScopedVirtualClock::ScopedVirtualClock()
    : m_clock(std::make_shared<VirtualScheduler>())
    , m_previous(platform::Scheduler::install(m_clock))
{}

ScopedVirtualClock::~ScopedVirtualClock()
{
    platform::Scheduler::install(m_previous);
}

} // namespace velmorant::test
