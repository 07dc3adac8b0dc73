#include "qt_scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace velmorant::platform {

struct QtScheduler::State
{
    struct Entry
    {
        Task task;
        bool repeating = false;
        // Timers are children of the application, which may be gone before the scheduler is.
        QPointer<QTimer> timer;
    };

    std::mutex mutex;
    std::unordered_map<TimerId, Entry> entries;
    TimerId nextId = 1;
    QElapsedTimer monotonic;

    void fire(TimerId id)
    {
        Task task;
        {
            std::lock_guard lock(mutex);
            auto it = entries.find(id);
            if (it == entries.end())
                return;
            if (it->second.repeating) {
                task = it->second.task;
            } else {
                task = std::move(it->second.task);
                if (it->second.timer)
                    it->second.timer->deleteLater();
                entries.erase(it);
            }
        }
        task();
    }
};

namespace {
void runOnMainThread(Task task)
{
    // Background work may end after the application has gone at exit: there is no main queue left to
    // run its completion on, so it is dropped.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}
} // namespace

QtScheduler::QtScheduler()
    : m_state(std::make_shared<State>())
{
    m_state->monotonic.start();
}

QtScheduler::~QtScheduler()
{
    std::lock_guard lock(m_state->mutex);
    for (auto &[id, entry] : m_state->entries) {
        if (entry.timer)
            entry.timer->deleteLater();
    }
    m_state->entries.clear();
}

QDateTime QtScheduler::now() const
{
    return QDateTime::currentDateTimeUtc();
}

Duration QtScheduler::monotonicNow() const
{
    return Duration(m_state->monotonic.elapsed());
}

void QtScheduler::post(Task task)
{
    runOnMainThread(std::move(task));
}

TimerId QtScheduler::postAfter(Duration delay, Task task)
{
    return schedule(delay, std::move(task), false);
}

TimerId QtScheduler::repeatEvery(Duration interval, Task task)
{
    return schedule(interval, std::move(task), true);
}

TimerId QtScheduler::schedule(Duration delay, Task task, bool repeating)
{
    TimerId id;
    {
        std::lock_guard lock(m_state->mutex);
        id = m_state->nextId++;
        m_state->entries.emplace(id, State::Entry {std::move(task), repeating, nullptr});
    }
    // A timer counts in a signed 32-bit number of milliseconds; a longer wait must not wrap to a short one.
    const int ms = int(std::clamp<Duration::rep>(delay.count(), 0, std::numeric_limits<int>::max()));
    runOnMainThread([state = m_state, id, ms, repeating] {
        std::lock_guard lock(state->mutex);
        auto it = state->entries.find(id);
        if (it == state->entries.end())
            return; // cancelled before the timer existed
        auto *timer = new QTimer(QCoreApplication::instance());
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(!repeating);
        QObject::connect(timer, &QTimer::timeout, timer, [state, id] { state->fire(id); });
        it->second.timer = timer;
        timer->start(ms);
    });
    return id;
}

void QtScheduler::cancel(TimerId id)
{
    std::lock_guard lock(m_state->mutex);
    auto it = m_state->entries.find(id);
    if (it == m_state->entries.end())
        return;
    if (it->second.timer)
        it->second.timer->deleteLater(); // stopped and deleted on its own thread
    m_state->entries.erase(it);
}

} // namespace velmorant::platform
