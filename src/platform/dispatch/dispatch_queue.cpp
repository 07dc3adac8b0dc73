#include "dispatch_queue.h"

#include "thread_sanitizer.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#ifdef VELMORANT_THREAD_SANITIZER
#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>

// Qt 6.4 starts a child process with clone(CLONE_VM | CLONE_VFORK): the child borrows the parent's memory
// until it runs its program. ThreadSanitizer takes every clone for a fork and does the new child's
// bookkeeping in what is still the parent's memory: from then on it no longer follows the thread that
// started the child (its locks go unseen, so whatever they guard looks raced) and it ends the whole process
// at its next new thread. Under the sanitizer the child gets memory of its own instead, as later Qt versions
// do by themselves: without those two flags, clone is a plain fork, which the sanitizer follows. Every
// program that runs threads links this file, so its definition stands in for the C library's.
extern "C" int clone(int (*function)(void *), void *stack, int flags, void *argument, ...) noexcept
{
    va_list rest;
    va_start(rest, argument);
    auto *parentTid = va_arg(rest, pid_t *);
    void *tls = va_arg(rest, void *);
    auto *childTid = va_arg(rest, pid_t *);
    va_end(rest);
    using Clone = int (*)(int (*)(void *), void *, int, void *, ...);
    static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK) && !(flags & CLONE_THREAD))
        flags &= ~(CLONE_VM | CLONE_VFORK);
    return next(function, stack, flags, argument, parentTid, tls, childTid);
}
#endif

namespace velmorant::platform {

namespace {
// Queues may block on each other through sync(), so they get a pool of their own that is never
// starved by the fixed-size global pool.
QThreadPool &dispatchPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(64);
        p->setExpiryTimeout(30000);
        // Background work hands its outcome to the main queue, that is to the application object and the
        // scheduler. The threads are joined as the application object goes, as Qt joins its own global
        // pool, so that none is left to post to what the end of the process destroys.
        qAddPostRoutine([] { dispatchPool().waitForDone(); });
        return p;
    }();
    return *pool;
}

// What every task did, its captures' destruction included, is handed over with this token to whoever has
// waited for the pool to be idle.
const char g_poolIdle = 0;

/// A task for the pool. The runnable is the hand-off's token: the pool thread starts in run(), before it has
/// read anything of the task.
class PoolTask final : public QRunnable
{
public:
    explicit PoolTask(Task task)
        : m_task(std::move(task))
    {
        handedOver(this);
    }

    void run() override
    {
        takenOver(this);
        m_task();
        m_task = nullptr;
        handedOver(&g_poolIdle);
    }

private:
    Task m_task;
};

void startOnPool(Task task)
{
    dispatchPool().start(new PoolTask(std::move(task)));
}

thread_local const void *t_currentQueue = nullptr;
} // namespace

struct DispatchQueue::State : std::enable_shared_from_this<DispatchQueue::State>
{
    QString label;
    std::mutex mutex;
    std::deque<Task> blocks;
    bool draining = false;

    void drain()
    {
        const void *previous = t_currentQueue;
        t_currentQueue = this;
        for (;;) {
            Task block;
            {
                std::lock_guard lock(mutex);
                if (blocks.empty()) {
                    draining = false;
                    break;
                }
                block = std::move(blocks.front());
                blocks.pop_front();
            }
            block();
        }
        t_currentQueue = previous;
    }
};

DispatchQueue::DispatchQueue(QString label)
    : m_state(std::make_shared<State>())
{
    m_state->label = std::move(label);
}

DispatchQueue::~DispatchQueue() = default;

const QString &DispatchQueue::label() const
{
    return m_state->label;
}

void DispatchQueue::async(Task block)
{
    bool start = false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->blocks.push_back(std::move(block));
        if (!m_state->draining) {
            m_state->draining = true;
            start = true;
        }
    }
    if (start)
        startOnPool([state = m_state] { state->drain(); });
}

void DispatchQueue::sync(const Task &block)
{
    if (isCurrent()) {
        block();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneCondition;
    bool done = false;
    async([&] {
        block();
        std::lock_guard lock(doneMutex);
        done = true;
        doneCondition.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneCondition.wait(lock, [&] { return done; });
}

bool DispatchQueue::isCurrent() const
{
    return t_currentQueue == m_state.get();
}

void DispatchQueue::runInBackground(Task task)
{
    startOnPool(std::move(task));
}

void DispatchQueue::waitUntilIdleForTesting()
{
    dispatchPool().waitForDone();
    takenOver(&g_poolIdle);
}

struct DispatchGroup::State
{
    std::mutex mutex;
    std::condition_variable emptied;
    int count = 0;
    std::vector<Task> waiting;
};

DispatchGroup::DispatchGroup()
    : m_state(std::make_shared<State>())
{}

void DispatchGroup::enter()
{
    std::lock_guard lock(m_state->mutex);
    ++m_state->count;
}

void DispatchGroup::leave()
{
    std::lock_guard lock(m_state->mutex);
    Q_ASSERT(m_state->count > 0);
    if (--m_state->count > 0)
        return;
    // Posted before waiters wake, so that whoever returns from wait() finds the notifications queued.
    for (auto &task : m_state->waiting)
        MainQueue::async(std::move(task));
    m_state->waiting.clear();
    m_state->emptied.notify_all();
}

void DispatchGroup::notify(Task task)
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->count > 0) {
            m_state->waiting.push_back(std::move(task));
            return;
        }
    }
    MainQueue::async(std::move(task));
}

bool DispatchGroup::wait(Duration timeout)
{
    std::unique_lock lock(m_state->mutex);
    return m_state->emptied.wait_for(lock, timeout, [&] { return m_state->count == 0; });
}

} // namespace velmorant::platform
