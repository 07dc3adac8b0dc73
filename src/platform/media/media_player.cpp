/*
 * Keeps periodic time observers for every player kind. Each observer's repeating timer runs only
 * while the subclass reports playing. Status changes and seeks also hand every observer the time
 * at once. Weak copies of m_alive let a pass see that a callback destroyed the player, and stop.
 */
#include "media_player.h"

#include <algorithm>

namespace velmorant::platform {

// Weak copies of m_alive, taken before a callback, expire when the player goes.
MediaPlayer::~MediaPlayer()
{
    *m_alive = false;
}

MediaPlayer::TimeObserverId MediaPlayer::addPeriodicTimeObserverForInterval(Duration interval,
                                                                            TimeObserver observer)
{
    auto entry = std::make_shared<PeriodicObserver>();
    // Ids start at 1 and are never reused, so removing an old id cannot hit a newer observer.
    entry->id = m_nextObserverId++;
    // A zero interval would run the observer without end within one turn of the clock.
    entry->interval = std::max(interval, Duration(1));
    entry->observer = std::move(observer);
    m_timeObservers.push_back(entry);
    // Added while playing, the observer's timer starts at once.
    updateObserverTimers();
    return entry->id;
}

void MediaPlayer::removeTimeObserver(TimeObserverId id)
{
    std::erase_if(m_timeObservers, [id](const auto &entry) { return entry->id == id; });
}

void MediaPlayer::reportTimeControlStatus(TimeControlStatus status)
{
    // Observers hear first; if one of them destroyed the player, onTimeControlStatusChanged is
    // skipped.
    const std::weak_ptr<bool> alive = m_alive;
    updateObserverTimers();
    notifyTimeObservers();
    if (alive.expired())
        return;
    if (onTimeControlStatusChanged)
        onTimeControlStatusChanged(status);
}

void MediaPlayer::reportTimeJump()
{
    notifyTimeObservers();
}

void MediaPlayer::updateObserverTimers()
{
    // Read from the subclass, which must already hold the new status when it reports.
    const bool playing = timeControlStatus() == TimeControlStatus::playing;
    for (const auto &entry : m_timeObservers) {
        if (!playing) {
            entry->timer.invalidate();
        } else if (!entry->timer.isActive()) {
            const std::weak_ptr<PeriodicObserver> weak = entry;
            // Held weakly, so the timer does not keep an entry alive after removeTimeObserver
            // erased it.
            entry->timer.startRepeating(entry->interval, [this, weak] {
                // The timer goes with its entry, and the entry with the player.
                if (const auto observer = weak.lock(); observer && observer->observer)
                    observer->observer(currentTime());
            });
        }
    }
}

void MediaPlayer::notifyTimeObservers()
{
    const std::weak_ptr<bool> alive = m_alive;
    // An observer may remove observers, its own included, or end the player.
    const auto observers = m_timeObservers;
    for (const auto &entry : observers) {
        if (alive.expired())
            return;
        // An observer removed by an earlier one in this pass is not called.
        const bool stillAdded = std::any_of(m_timeObservers.begin(), m_timeObservers.end(),
                                            [&](const auto &e) { return e == entry; });
        if (stillAdded && entry->observer)
            entry->observer(currentTime());
    }
}

} // namespace velmorant::platform
