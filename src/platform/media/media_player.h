#pragma once

#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace velmorant::platform {

/// Plays one item at a time, as the phone's player does: play, pause, seek, mute, an action at the end of
/// the item, a playing state and the end of the current item. Callbacks come on the main thread, and only
/// for this player's own item. Main thread only.
class MediaPlayer
{
public:
    enum class TimeControlStatus { paused, waitingToPlayAtSpecifiedRate, playing };
    enum class ActionAtItemEnd { pause, none };

    virtual ~MediaPlayer() = default;

    /// Replaces the item; none leaves the player empty. Does not start playback.
    virtual void replaceCurrentItem(const std::optional<QUrl> &url) = 0;
    virtual std::optional<QUrl> currentItem() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seekToTime(qint64 milliseconds) = 0;
    virtual qint64 currentTime() const = 0;
    virtual bool isMuted() const = 0;
    virtual void setMuted(bool muted) = 0;
    virtual TimeControlStatus timeControlStatus() const = 0;
    virtual void setActionAtItemEnd(ActionAtItemEnd action) = 0;
    /// The widget that shows the picture, made on first use with the parent; the player keeps using it
    /// while it lives.
    virtual QWidget *videoView(QWidget *parent) = 0;

    /// The playing state changed (not called for the state at the time it is set).
    std::function<void(TimeControlStatus)> onTimeControlStatusChanged;
    /// The current item played to its end.
    std::function<void()> onPlayedToEnd;

    using Factory = std::function<std::unique_ptr<MediaPlayer>()>;
    /// A new player: on Qt Multimedia unless a test installed another factory.
    static std::unique_ptr<MediaPlayer> make();
    /// Installs the factory for the process; an empty one goes back to Qt's. Returns the previous one.
    static Factory setFactory(Factory factory);
};

} // namespace velmorant::platform
