// The media module: the one user of Qt Multimedia, opened by the app when a video first needs a player
// (MediaPlaybackModule). It links Qt only, never the app's libraries.

#include "platform/media/media_engine.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainter>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>
#include <optional>
#include <string_view>
#include <type_traits>

namespace {

using velmorant::platform::MediaEngine;
using TimeControlStatus = MediaEngine::TimeControlStatus;
using ActionAtItemEnd = MediaEngine::ActionAtItemEnd;

/// Paints the player's frames itself, filling its rectangle as the phone's player layer does, so that the
/// picture is part of the widget tree: clipped by rounded parents and caught by a grab, with no native
/// window of its own.
///
/// The sink's frame signal only keeps the frame: Qt's GStreamer sink holds its streaming thread until the
/// main thread has taken the frame, gives up after 300 ms and then fails the pipeline ("Internal data stream
/// error", playback stops after the first frame). Converting there is not safe, since with an OpenGL
/// platform (xcb, also under Xvfb) QVideoFrame::toImage first builds a GL context, which on a software
/// renderer takes longer than that. The conversion runs when the view paints, once per new frame.
class VideoFrameView final : public QWidget
{
public:
    explicit VideoFrameView(QWidget *parent)
        : QWidget(parent)
        , m_sink(new QVideoSink(this))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            m_pending = frame;
            update();
        });
    }
    ~VideoFrameView() override
    {
        // The sink may still hand over a frame while the widget's members are gone.
        m_sink->disconnect(this);
    }
    QVideoSink *sink() const { return m_sink; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_pending) {
            // An empty frame (the player stopped) clears the picture; the buffer goes back to the pool.
            m_image = m_pending->isValid() ? m_pending->toImage() : QImage();
            m_pending.reset();
        }
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_image.isNull())
            return;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF size
            = QSizeF(m_image.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(0, 0), size);
        target.moveCenter(QRectF(rect()).center());
        painter.drawImage(target, m_image);
    }

private:
    QVideoSink *m_sink;
    std::optional<QVideoFrame> m_pending;
    QImage m_image;
};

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
    }

    void setSource(const QUrl &url) override
    {
        m_wantsToPlay = false;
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
        auto *view = new VideoFrameView(parent);
        m_player->setVideoSink(view->sink());
        return view;
    }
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
    bool m_wantsToPlay = false;
    TimeControlStatus m_status = TimeControlStatus::paused;
};

} // namespace

extern "C" Q_DECL_EXPORT MediaEngine *velmorant_make_media_engine_v2(MediaEngine::Listener *listener)
{
    return new QtMultimediaEngine(listener);
}

// The app finds the entry by the name and type its header gives.
static_assert(std::string_view(velmorant::platform::MediaPlaybackModule::EntryPoint)
              == "velmorant_make_media_engine_v2");
static_assert(std::is_same_v<decltype(&velmorant_make_media_engine_v2),
                             velmorant::platform::MediaPlaybackModule::MakeEngine>);
