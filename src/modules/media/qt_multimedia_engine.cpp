// The media module: the one user of Qt Multimedia, opened by the app when a video first needs a player
// (MediaPlaybackModule). It links Qt, GStreamer and FFmpeg's scaler, never the app's libraries.

#include "decoder_threads.h"
#include "platform/media/media_engine.h"
#include "video_frame_view.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QWidget>
#include <string_view>
#include <type_traits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using velmorant::platform::MediaEngine;
using velmorant::platform::VideoFrameView;
using TimeControlStatus = MediaEngine::TimeControlStatus;
using ActionAtItemEnd = MediaEngine::ActionAtItemEnd;

/// The player on Qt Multimedia (GStreamer underneath). Qt reports the player's state on the thread that
/// owns it, the main thread, so the end of an item needs no hop.
class QtMultimediaEngine final : public MediaEngine
{
public:
    explicit QtMultimediaEngine(Listener *listener)
        : m_listener(listener)
        , m_player(new QMediaPlayer())
        , m_audio(new QAudioOutput(m_player))
        // Without a sound output (no sound server, as under a virtual display) a player given an audio
        // output fails its whole pipeline once it reads from the network ("Internal data stream error")
        // instead of playing; the picture then plays alone. The audio output keeps the sound setting
        // either way.
        , m_hasSoundOutput(!QMediaDevices::audioOutputs().isEmpty())
    {
        // Qt's player has started GStreamer by now.
        velmorant::platform::limitVideoDecoderThreads();
        if (m_hasSoundOutput)
            m_player->setAudioOutput(m_audio);
        QObject::connect(m_player, &QMediaPlayer::playbackStateChanged, m_player, [this] { updateStatus(); });
        QObject::connect(m_player, &QMediaPlayer::mediaStatusChanged, m_player,
                         [this](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::EndOfMedia) {
                                 // Qt's player has stopped on the last picture by itself; a pause now would
                                 // take it back to the first one (and fetch a stream from the network
                                 // again).
                                 m_wantsToPlay = false;
                                 setStatus(TimeControlStatus::paused);
                                 m_listener->playedToEnd();
                                 return;
                             }
                             updateStatus();
                         });
        // Qt reports 0 while it does not know the length yet, and again when the source goes.
        QObject::connect(m_player, &QMediaPlayer::durationChanged, m_player,
                         [this] { m_listener->durationChanged(); });
    }

    ~QtMultimediaEngine() override
    {
        m_player->disconnect();
        m_player->stop();
        delete m_player;
#if defined(__GLIBC__)
        // The decoder's frames and the pipeline's buffers were freed on their streaming threads, into heaps
        // that keep freed memory between smaller blocks for the next allocation: give it back.
        malloc_trim(0);
#endif
    }

    void setSource(const QUrl &url) override
    {
        m_wantsToPlay = false;
        // The last item's picture is not this one's.
        if (m_view)
            m_view->clear();
        m_player->setSource(url);
        updateStatus();
    }
    void play() override
    {
        m_wantsToPlay = true;
        m_player->play();
        updateStatus();
    }
    void pause() override
    {
        m_wantsToPlay = false;
        m_player->pause();
        updateStatus();
    }
    void setPosition(qint64 milliseconds) override { m_player->setPosition(milliseconds); }
    qint64 position() const override { return m_player->position(); }
    qint64 duration() const override { return m_player->duration(); }
    bool isMuted() const override { return m_audio->isMuted(); }
    void setMuted(bool muted) override { m_audio->setMuted(muted); }
    TimeControlStatus timeControlStatus() const override { return m_status; }
    // Qt's player stops at the end of its one item either way.
    void setActionAtItemEnd(ActionAtItemEnd) override { }
    QWidget *makeVideoView(QWidget *parent) override
    {
        m_view = new VideoFrameView(m_gravity, parent);
        m_player->setVideoSink(m_view->sink());
        return m_view;
    }
    void setVideoGravity(VideoGravity gravity) override
    {
        m_gravity = gravity;
        if (m_view)
            m_view->setGravity(gravity);
    }
    bool isReadyForDisplay() const override { return m_view && m_view->hasShownPicture(); }
    QObject *backend() const override { return m_player; }
    bool hasSoundOutput() const override { return m_hasSoundOutput; }

private:
    void updateStatus()
    {
        if (m_player->playbackState() != QMediaPlayer::PlayingState || !m_wantsToPlay) {
            setStatus(TimeControlStatus::paused);
            return;
        }
        switch (m_player->mediaStatus()) {
        case QMediaPlayer::InvalidMedia:
            // An item that cannot be played leaves the player stopped, though Qt still says it plays.
            setStatus(TimeControlStatus::paused);
            break;
        case QMediaPlayer::LoadingMedia:
        case QMediaPlayer::StalledMedia:
        case QMediaPlayer::NoMedia:
            setStatus(TimeControlStatus::waitingToPlayAtSpecifiedRate);
            break;
        default:
            setStatus(TimeControlStatus::playing);
            break;
        }
    }

    void setStatus(TimeControlStatus status)
    {
        if (status == m_status)
            return;
        m_status = status;
        m_listener->timeControlStatusChanged(status);
    }

    Listener *m_listener;
    QMediaPlayer *m_player;
    QAudioOutput *m_audio;
    bool m_hasSoundOutput;
    QPointer<VideoFrameView> m_view;
    VideoGravity m_gravity = VideoGravity::resizeAspect;
    bool m_wantsToPlay = false;
    TimeControlStatus m_status = TimeControlStatus::paused;
};

} // namespace

extern "C" Q_DECL_EXPORT MediaEngine *velmorant_make_media_engine_v3(MediaEngine::Listener *listener)
{
    return new QtMultimediaEngine(listener);
}

// The app finds the entry by the name and type its header gives.
static_assert(std::string_view(velmorant::platform::MediaPlaybackModule::EntryPoint)
              == "velmorant_make_media_engine_v3");
static_assert(std::is_same_v<decltype(&velmorant_make_media_engine_v3),
                             velmorant::platform::MediaPlaybackModule::MakeEngine>);
