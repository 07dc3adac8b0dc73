#pragma once

#include "platform/dispatch/scheduler.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace velmorant::platform {

/// Plays one item at a time, as the phone's player does: play, pause, seek, mute, an action at the end of
/// the item, a playing state, the item's duration, observers of the time and the end of the current item.
/// Callbacks come on the main thread, and only for this player's own item. Main thread only.
class MediaPlayer
{
public:
    enum class TimeControlStatus { paused, waitingToPlayAtSpecifiedRate, playing };
    enum class ActionAtItemEnd { pause, none };
    /// How the picture sits in its view, as a player layer's video gravity says: whole, with black bars
    /// where the shapes of picture and view differ (the default), or filling the view, cut where they differ.
    enum class VideoGravity { resizeAspect, resizeAspectFill };
    using TimeObserver = std::function<void(qint64 milliseconds)>;
    using TimeObserverId = quint64;

    MediaPlayer() = default;
    MediaPlayer(const MediaPlayer &) = delete;
    MediaPlayer &operator=(const MediaPlayer &) = delete;
    virtual ~MediaPlayer();

    /// Replaces the item; none leaves the player empty. Does not start playback.
    virtual void replaceCurrentItem(const std::optional<QUrl> &url) = 0;
    virtual std::optional<QUrl> currentItem() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seekToTime(qint64 milliseconds) = 0;
    virtual qint64 currentTime() const = 0;
    /// How long the current item plays, in milliseconds; none without an item and while it is loading.
    virtual std::optional<qint64> duration() const = 0;
    virtual bool isMuted() const = 0;
    virtual void setMuted(bool muted) = 0;
    virtual TimeControlStatus timeControlStatus() const = 0;
    virtual void setActionAtItemEnd(ActionAtItemEnd action) = 0;
    /// The widget that shows the picture, made on first use with the parent; the player keeps using it
    /// while it lives.
    virtual QWidget *videoView(QWidget *parent) = 0;
    virtual VideoGravity videoGravity() const = 0;
    virtual void setVideoGravity(VideoGravity gravity) = 0;
    /// Whether the view has shown a picture of the current item.
    virtual bool isReadyForDisplay() const = 0;

    /// The playing state changed (not called for the state at the time it is set).
    std::function<void(TimeControlStatus)> onTimeControlStatusChanged;
    /// The current item played to its end.
    std::function<void()> onPlayedToEnd;
    /// The current item's duration became known, changed or went (with the item).
    std::function<void(std::optional<qint64> milliseconds)> onDurationChanged;

    /// Hands the observer the current time every interval while the player plays, and also whenever
    /// playback starts or stops and after each seek, until it is removed or the player goes. The interval
    /// runs on the Scheduler, so a test's virtual clock steps it.
    TimeObserverId addPeriodicTimeObserverForInterval(Duration interval, TimeObserver observer);
    void removeTimeObserver(TimeObserverId id);

    using Factory = std::function<std::unique_ptr<MediaPlayer>()>;
    /// A new player: on Qt Multimedia unless a test installed another factory.
    static std::unique_ptr<MediaPlayer> make();
    /// Installs the factory for the process; an empty one goes back to Qt's. Returns the previous one.
    static Factory setFactory(Factory factory);

protected:
    /// Players report each change of their playing state here, once it holds: the time observers and
    /// `onTimeControlStatusChanged` hear of it.
    void reportTimeControlStatus(TimeControlStatus status);
    /// Players report a seek here, once the new time holds.
    void reportTimeJump();

private:
    struct PeriodicObserver
    {
        TimeObserverId id;
        Duration interval;
        TimeObserver observer;
        Timer timer;
    };
    void updateObserverTimers();
    /// Hands each observer the time; stops when an observer removed the player.
    void notifyTimeObservers();

    std::vector<std::shared_ptr<PeriodicObserver>> m_timeObservers;
    TimeObserverId m_nextObserverId = 1;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmorant::platform
