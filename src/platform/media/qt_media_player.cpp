#include "qt_media_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>
#include <mutex>

namespace velmorant::platform {

namespace {
std::mutex g_factoryMutex;
MediaPlayer::Factory g_factory;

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
} // namespace

std::unique_ptr<MediaPlayer> MediaPlayer::make()
{
    Factory factory;
    {
        std::lock_guard lock(g_factoryMutex);
        factory = g_factory;
    }
    if (factory)
        return factory();
    return std::make_unique<QtMediaPlayer>();
}

MediaPlayer::Factory MediaPlayer::setFactory(Factory factory)
{
    std::lock_guard lock(g_factoryMutex);
    return std::exchange(g_factory, std::move(factory));
}

QtMediaPlayer::QtMediaPlayer()
    : m_player(new QMediaPlayer())
    , m_audio(new QAudioOutput(m_player))
{
    m_player->setAudioOutput(m_audio);
    QObject::connect(m_player, &QMediaPlayer::playbackStateChanged, m_player, [this] { updateStatus(); });
    QObject::connect(m_player, &QMediaPlayer::mediaStatusChanged, m_player,
                     [this](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia) {
                             m_wantsToPlay = false;
                             if (m_endAction == ActionAtItemEnd::pause)
                                 m_player->pause();
                             setStatus(TimeControlStatus::paused);
                             if (onPlayedToEnd)
                                 onPlayedToEnd();
                             return;
                         }
                         updateStatus();
                     });
    // Qt reports 0 while it does not know the length yet, and again when the source goes.
    QObject::connect(m_player, &QMediaPlayer::durationChanged, m_player, [this] {
        if (onDurationChanged)
            onDurationChanged(duration());
    });
}

QtMediaPlayer::~QtMediaPlayer()
{
    onTimeControlStatusChanged = nullptr;
    onPlayedToEnd = nullptr;
    onDurationChanged = nullptr;
    m_player->disconnect();
    m_player->stop();
    delete m_player;
    delete m_view;
}

void QtMediaPlayer::replaceCurrentItem(const std::optional<QUrl> &url)
{
    m_item = url;
    m_wantsToPlay = false;
    m_player->setSource(url.value_or(QUrl()));
    updateStatus();
}

std::optional<QUrl> QtMediaPlayer::currentItem() const
{
    return m_item;
}

void QtMediaPlayer::play()
{
    if (!m_item)
        return;
    m_wantsToPlay = true;
    m_player->play();
    updateStatus();
}

void QtMediaPlayer::pause()
{
    m_wantsToPlay = false;
    m_player->pause();
    updateStatus();
}

void QtMediaPlayer::seekToTime(qint64 milliseconds)
{
    m_player->setPosition(milliseconds);
    reportTimeJump();
}

qint64 QtMediaPlayer::currentTime() const
{
    return m_player->position();
}

std::optional<qint64> QtMediaPlayer::duration() const
{
    const qint64 length = m_player->duration();
    if (!m_item || length <= 0)
        return std::nullopt;
    return length;
}

bool QtMediaPlayer::isMuted() const
{
    return m_audio->isMuted();
}

void QtMediaPlayer::setMuted(bool muted)
{
    m_audio->setMuted(muted);
}

QWidget *QtMediaPlayer::videoView(QWidget *parent)
{
    if (!m_view) {
        auto *view = new VideoFrameView(parent);
        m_player->setVideoSink(view->sink());
        m_view = view;
    }
    return m_view;
}

void QtMediaPlayer::updateStatus()
{
    if (m_player->playbackState() != QMediaPlayer::PlayingState || !m_wantsToPlay) {
        setStatus(TimeControlStatus::paused);
        return;
    }
    switch (m_player->mediaStatus()) {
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

void QtMediaPlayer::setStatus(TimeControlStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    reportTimeControlStatus(status);
}

} // namespace velmorant::platform
