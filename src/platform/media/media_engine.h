#pragma once

#include "media_player.h"

#include <QStringList>
#include <QUrl>

class QObject;
class QWidget;

namespace velmorant::platform {

/// Qt Multimedia's player as the media module makes it: what QtMediaPlayer needs of it and no more, so that
/// Qt Multimedia's headers and libraries stay inside the module. Main thread only.
class MediaEngine
{
public:
    using TimeControlStatus = MediaPlayer::TimeControlStatus;
    using ActionAtItemEnd = MediaPlayer::ActionAtItemEnd;
    using VideoGravity = MediaPlayer::VideoGravity;

    /// Hears the engine, on the main thread, each time a change holds.
    class Listener
    {
    public:
        virtual void timeControlStatusChanged(TimeControlStatus status) = 0;
        virtual void playedToEnd() = 0;
        virtual void durationChanged() = 0;

    protected:
        ~Listener() = default;
    };

    MediaEngine() = default;
    MediaEngine(const MediaEngine &) = delete;
    MediaEngine &operator=(const MediaEngine &) = delete;
    virtual ~MediaEngine() = default;

    /// Loads the item without playing it; an empty address leaves the engine without one.
    virtual void setSource(const QUrl &url) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setPosition(qint64 milliseconds) = 0;
    virtual qint64 position() const = 0;
    /// In milliseconds; 0 while the item's length is unknown.
    virtual qint64 duration() const = 0;
    virtual bool isMuted() const = 0;
    virtual void setMuted(bool muted) = 0;
    virtual TimeControlStatus timeControlStatus() const = 0;
    virtual void setActionAtItemEnd(ActionAtItemEnd action) = 0;
    /// A new child of `parent` that paints the picture as the gravity says; the engine shows its frames in
    /// the latest one made.
    virtual QWidget *makeVideoView(QWidget *parent) = 0;
    virtual void setVideoGravity(VideoGravity gravity) = 0;
    /// Whether the latest view has painted a picture of the current item.
    virtual bool isReadyForDisplay() const = 0;
    /// Qt's player (a QMediaPlayer), for the tests that watch the backend itself.
    virtual QObject *backend() const = 0;
    /// False when the system had no sound output as the engine was made: it then plays the picture
    /// alone, whatever its mute setting.
    virtual bool hasSoundOutput() const = 0;
};

/// Video playback is a module of its own, opened when a video first needs a player: Qt Multimedia pulls in
/// a dozen libraries (GStreamer, PulseAudio and their kin) that would otherwise all load before the first
/// window, for a player most launches never start.
class MediaPlaybackModule
{
public:
    /// The C entry the module exports: makes an engine that tells `listener` of its changes. The engine is
    /// the caller's and is deleted through its virtual destructor, before the listener goes.
    static constexpr char EntryPoint[] = "velmorant_make_media_engine_v3";
    using MakeEngine = MediaEngine *(*)(MediaEngine::Listener *listener);

    /// Where the app looks for the module: beside the installed app first, then in the build tree.
    static QStringList searchPaths();
    /// Opens the first module found on `paths` (it stays loaded) and gives its engine maker; null, with the
    /// reason in `error`, when no module opens.
    static MakeEngine load(const QStringList &paths = searchPaths(), QString *error = nullptr);
    /// The app's engine maker: the module is opened on the first call. Without it, null, and a warning
    /// says why once; players then stay paused and show black.
    static MakeEngine shared();
};

} // namespace velmorant::platform
