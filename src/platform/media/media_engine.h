#pragma once

#include "media_player.h"
#include "media_process.h"

#include <QPointer>
#include <QUrl>
#include <memory>

class QWidget;

namespace velmorant::platform {

class VideoPictureView;

/// One player in the video player process (MediaProcess), as QtMediaPlayer needs it: commands go out at
/// once, and what the process answers is kept, so that every question is answered without waiting. A
/// player whose process ended stays paused, black, until its next item, which starts a new process.
/// Main thread only.
class MediaEngine final : private MediaProcess::Client
{
public:
    using TimeControlStatus = MediaPlayer::TimeControlStatus;
    using VideoGravity = MediaPlayer::VideoGravity;

    /// Hears the engine, on the main thread, each time a change holds.
    class Listener
    {
    public:
        virtual void timeControlStatusChanged(TimeControlStatus status) = 0;
        virtual void playedToEnd() = 0;
        virtual void durationChanged() = 0;
        /// Whether the system has a sound output (without one, players play the picture alone).
        virtual void soundOutputFound(bool found) = 0;
        /// The player process ended under the current item (a decoder's crash, say): the item cannot go on
        /// until it is loaded again.
        virtual void processEndedUnderItem() = 0;

    protected:
        ~Listener() = default;
    };

    /// An engine in the app's process for videos; null, with a warning once, without the player program.
    static std::unique_ptr<MediaEngine> make(Listener *listener);

    MediaEngine(std::shared_ptr<MediaProcess> process, Listener *listener);
    MediaEngine(const MediaEngine &) = delete;
    MediaEngine &operator=(const MediaEngine &) = delete;
    ~MediaEngine();

    /// Loads the item without playing it; an empty address leaves the engine without one.
    void setSource(const QUrl &url);
    void play();
    void pause();
    void setPosition(qint64 milliseconds);
    qint64 position() const { return m_position; }
    /// In milliseconds; 0 while the item's length is unknown.
    qint64 duration() const { return m_duration; }
    bool isMuted() const { return m_muted; }
    void setMuted(bool muted);
    TimeControlStatus timeControlStatus() const { return m_status; }
    /// A new child of `parent` that paints the picture as the gravity says; the engine shows its pictures
    /// in the latest one made.
    QWidget *makeVideoView(QWidget *parent);
    void setVideoGravity(VideoGravity gravity);
    /// Whether the latest view has painted a picture of the current item.
    bool isReadyForDisplay() const;
    /// Why the current item cannot be played; empty while nothing says so.
    QString errorString() const { return m_error; }
    /// The player process's id while it runs, for the benchmarks that count its memory.
    qint64 processId() const { return m_process ? m_process->processId() : 0; }

private:
    void answered(quint64 seq, quint64 item, const QByteArray &verb, const QByteArrayList &words,
                  const QImage &picture) override;
    void soundOutputFound(bool found) override;
    void processEnded() override;

    /// Sends a command; its number.
    quint64 send(const char *verb, const QByteArray &words = {});
    /// A new process when the last one ended, told what the player was told before.
    void reconnect();
    void sendPlace();
    void setStatus(TimeControlStatus status);
    void setDuration(qint64 milliseconds);
    /// Keeps the first reason the current item cannot go on; the item stays paused until it is loaded again.
    void fail(const QString &why);

    std::shared_ptr<MediaProcess> m_process;
    Listener *m_listener;
    quint32 m_player = 0;
    quint64 m_seq = 0;
    /// The command that loaded the current item.
    quint64 m_item = 0;
    bool m_hasItem = false;
    TimeControlStatus m_status = TimeControlStatus::paused;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    bool m_muted = false;
    QString m_error;
    QPointer<VideoPictureView> m_view;
    VideoGravity m_gravity = VideoGravity::resizeAspect;
    QSize m_viewPixels;
};

} // namespace velmorant::platform
