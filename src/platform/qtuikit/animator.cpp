#include "animator.h"

#include "trace.h"

namespace velmorant::platform::uik {

Animator &Animator::shared()
{
    static Animator animator;
    return animator;
}

void Animator::animate(Duration duration, const QObject *target, const QString &property,
                       const std::function<void()> &apply, Completion completion)
{
    assertMainThread();
    const Key key {target, property};
    auto &scheduler = Scheduler::shared();
    if (auto it = m_running.find(key); it != m_running.end()) {
        if (auto owner = it->second.scheduler.lock())
            owner->cancel(it->second.timer);
        Completion ended = std::move(it->second.completion);
        m_running.erase(it);
        trace(QStringLiteral("animation"), property + QLatin1String(" interrupted"));
        if (ended)
            scheduler.post([ended = std::move(ended)] { ended(false); });
    }
    if (apply)
        apply();
    if (duration <= Duration::zero()) {
        if (completion)
            scheduler.post([completion = std::move(completion)] { completion(true); });
        return;
    }
    const quint64 serial = ++m_serial;
    Running running;
    running.serial = serial;
    running.completion = std::move(completion);
    running.scheduler = Scheduler::sharedPointer();
    running.timer = scheduler.postAfter(duration, [this, key, serial] {
        auto it = m_running.find(key);
        if (it == m_running.end() || it->second.serial != serial)
            return;
        Completion done = std::move(it->second.completion);
        m_running.erase(it);
        if (done)
            done(true);
    });
    m_running.emplace(key, std::move(running));
}

void Animator::animate(Duration duration, const std::function<void()> &apply, Completion completion)
{
    assertMainThread();
    if (apply)
        apply();
    auto &scheduler = Scheduler::shared();
    if (!completion)
        return;
    if (duration <= Duration::zero())
        scheduler.post([completion = std::move(completion)] { completion(true); });
    else
        scheduler.postAfter(duration, [completion = std::move(completion)] { completion(true); });
}

void Animator::finishAll()
{
    assertMainThread();
    auto running = std::move(m_running);
    m_running.clear();
    for (auto &[key, entry] : running) {
        if (auto owner = entry.scheduler.lock())
            owner->cancel(entry.timer);
        if (entry.completion)
            entry.completion(true);
    }
}

bool Animator::isAnimating(const QObject *target, const QString &property) const
{
    return m_running.count({target, property}) > 0;
}

} // namespace velmorant::platform::uik
