/*
 * Keeps the process-wide scheduler, made lazily as a QtScheduler unless one was installed, and
 * builds Timer and MainQueue on it. Timer keeps the scheduler that issued its id, so its cancel
 * reaches that scheduler even after another is installed. A shared flag, cleared by a one-shot
 * callback as it fires, keeps invalidate from cancelling an id that already fired.
 */
#include "scheduler.h"

#include "qt_scheduler.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace velmorant::platform {

namespace {
std::mutex g_schedulerMutex;
std::shared_ptr<Scheduler> g_scheduler;
} // namespace

std::shared_ptr<Scheduler> Scheduler::sharedPointer()
{
    std::lock_guard lock(g_schedulerMutex);
    if (!g_scheduler)
        g_scheduler = std::make_shared<QtScheduler>();
    return g_scheduler;
}

Scheduler &Scheduler::shared()
{
    return *sharedPointer();
}

std::shared_ptr<Scheduler> Scheduler::install(std::shared_ptr<Scheduler> scheduler)
{
    std::lock_guard lock(g_schedulerMutex);
    // The previous scheduler goes back to the caller; installing null makes the next sharedPointer
    // create a new QtScheduler.
    std::swap(g_scheduler, scheduler);
    return scheduler;
}

Timer::~Timer()
{
    invalidate();
}

void Timer::start(Duration delay, Task task)
{
    invalidate();
    m_scheduler = Scheduler::sharedPointer();
    m_active = std::make_shared<bool>(true);
    // The closure clears the flag before running the task, so a task that starts the timer again
    // does not cancel its own new id.
    m_id = m_scheduler->postAfter(delay, [active = m_active, task = std::move(task)] {
        *active = false;
        task();
    });
}

void Timer::startRepeating(Duration interval, Task task)
{
    invalidate();
    m_scheduler = Scheduler::sharedPointer();
    m_active = std::make_shared<bool>(true);
    // Firing never clears a repeating timer's flag, so invalidate always cancels it.
    m_id = m_scheduler->repeatEvery(interval, std::move(task));
}

void Timer::invalidate()
{
    if (m_active && *m_active && m_scheduler)
        m_scheduler->cancel(m_id);
    if (m_active)
        *m_active = false;
    m_active.reset();
    m_scheduler.reset();
    m_id = 0;
}

bool Timer::isActive() const
{
    return m_active && *m_active;
}

namespace MainQueue {
// Background threads post here: the pointer keeps the scheduler alive while it takes the task, even if
// another is installed meanwhile.
void async(Task task)
{
    Scheduler::sharedPointer()->post(std::move(task));
}

void asyncAfter(Duration delay, Task task)
{
    Scheduler::sharedPointer()->postAfter(delay, std::move(task));
}

bool isCurrent()
{
    QCoreApplication *app = QCoreApplication::instance();
    // This is false before the application exists and after it is gone.
    return app && QThread::currentThread() == app->thread();
}
} // namespace MainQueue

} // namespace velmorant::platform
