#pragma once

#include "platform/dispatch/scheduler.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <utility>

class QObject;

namespace velmorant::platform::uik {

/// Animations as the screens see them: the new values are set at once (the model), and the completion
/// runs on the Scheduler when the duration has passed, so tests move time instead of waiting. A newer
/// animation of the same view property ends the older one early, whose completion learns finished = false.
/// Main thread only.
class Animator
{
public:
    using Completion = std::function<void(bool finished)>;

    static Animator &shared();

    /// Animates one property of one object (the key). With a duration of 0 nothing is pending: the values
    /// are set and the completion follows on the next turn of the main queue.
    void animate(Duration duration, const QObject *target, const QString &property,
                 const std::function<void()> &apply, Completion completion = {});
    /// An animation with no key (several properties at once); never ended by another.
    void animate(Duration duration, const std::function<void()> &apply, Completion completion = {});

    /// Ends every running animation at its end state, completions learning finished = true (pictures of a
    /// screen are taken this way).
    void finishAll();

    bool isAnimating(const QObject *target, const QString &property) const;
    std::size_t runningCount() const { return m_running.size(); }

private:
    struct Running
    {
        TimerId timer = 0;
        quint64 serial = 0;
        std::weak_ptr<Scheduler> scheduler; // the one the timer is on (tests change schedulers)
        Completion completion;
    };
    using Key = std::pair<const QObject *, QString>;

    std::map<Key, Running> m_running;
    quint64 m_serial = 0;
};

} // namespace velmorant::platform::uik
