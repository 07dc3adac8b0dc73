#pragma once

#include "platform/dispatch/scheduler.h"

#include <map>
#include <memory>
#include <mutex>

namespace velmorant::test {

/// A scheduler whose time moves only when the test says so. Posting and cancelling are safe from any
/// thread; work runs on the thread that advances the clock. Calls due at the same time run in the
/// order they were posted.
class VirtualScheduler final : public platform::Scheduler
{
public:
    explicit VirtualScheduler(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));

    QDateTime now() const override;
    platform::Duration monotonicNow() const override;
    void post(platform::Task task) override;
    platform::TimerId postAfter(platform::Duration delay, platform::Task task) override;
    platform::TimerId repeatEvery(platform::Duration interval, platform::Task task) override;
    void cancel(platform::TimerId id) override;

    /// Moves time forward, running every call that falls due on the way at its own due time.
    void advance(platform::Duration by);
    /// Runs what is due now, including work that this work posts, without moving time.
    void runPending();
    /// Runs everything, moving time as needed, until nothing is left or `limit` has passed.
    void settle(platform::Duration limit = std::chrono::hours(24));
    /// Sets the wall clock without running anything (a jump of the device's clock).
    void setNow(const QDateTime &now);
    std::size_t pendingCount() const;

private:
    struct Key
    {
        platform::Duration due;
        quint64 sequence;
        auto operator<=>(const Key &) const = default;
    };
    struct Entry
    {
        platform::TimerId id;
        platform::Task task;
        platform::Duration interval; // zero for one-shot calls
    };

    platform::TimerId add(platform::Duration delay, platform::Task task, platform::Duration interval);
    bool runNextDueBy(platform::Duration limit);

    mutable std::mutex m_mutex;
    std::map<Key, Entry> m_queue;
    qint64 m_startMsecs;
    platform::Duration m_elapsed{0};
    quint64 m_sequence = 0;
    platform::TimerId m_nextId = 1;
};

/// Installs a fresh virtual clock for the lifetime of the object and restores the previous scheduler.
class ScopedVirtualClock
{
public:
    ScopedVirtualClock();
    ~ScopedVirtualClock();
    VirtualScheduler &clock() { return *m_clock; }
    VirtualScheduler *operator->() { return m_clock.get(); }

private:
    std::shared_ptr<VirtualScheduler> m_clock;
    std::shared_ptr<platform::Scheduler> m_previous;
};

} // namespace velmorant::test
