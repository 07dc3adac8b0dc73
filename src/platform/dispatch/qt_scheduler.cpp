#include "qt_scheduler.h"

#include "thread_sanitizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <utility>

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
/// A task posted to the main thread. The event is the hand-off's token, and it is destroyed on the main
/// thread whether its task ran or was dropped with the application.
class TaskEvent final : public QEvent
{
public:
    static Type kind()
    {
        static const auto type = Type(registerEventType());
        return type;
    }

    explicit TaskEvent(Task task)
        : QEvent(kind())
        , m_task(std::move(task))
    {
        handedOver(this);
    }
    ~TaskEvent() override { takenOver(this); }

    void run() { m_task(); }

private:
    Task m_task;
};

/// Receives the main queue's events on the application's thread, and goes with the application.
class MainQueueReceiver final : public QObject
{
public:
    bool event(QEvent *event) override
    {
        // Before the event's type is read: that too was written by the posting thread.
        takenOver(event);
        if (event->type() != TaskEvent::kind())
            return QObject::event(event);
        static_cast<TaskEvent *>(event)->run();
        return true;
    }
};

std::mutex g_receiverMutex;
MainQueueReceiver *g_receiver = nullptr;

void runOnMainThread(Task task)
{
    auto event = std::make_unique<TaskEvent>(std::move(task));
    std::lock_guard lock(g_receiverMutex);
    // Background work may end after the application has gone at exit: there is no main queue left to
    // run its completion on, so it is dropped.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (!g_receiver) {
        g_receiver = new MainQueueReceiver;
        g_receiver->moveToThread(app->thread());
        QObject::connect(app, &QObject::destroyed, [] {
            std::unique_lock receiverLock(g_receiverMutex);
            MainQueueReceiver *receiver = std::exchange(g_receiver, nullptr);
            receiverLock.unlock();
            // Outside the lock: the tasks still posted go with it, and what they hold may post again.
            delete receiver;
        });
    }
    QCoreApplication::postEvent(g_receiver, event.release());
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
