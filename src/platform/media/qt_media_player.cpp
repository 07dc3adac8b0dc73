#include "qt_media_player.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QWidget>
#include <atomic>
#include <mutex>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcPlayer, "velmorant.media")

std::mutex g_factoryMutex;
MediaPlayer::Factory g_factory;
std::atomic<bool> g_toldNoSoundOutput = false;
} // namespace

/// Where the engine's picture goes: black until then (and for good without the module), and the picture
/// fills it at every size.
class VideoViewSlot final : public QWidget
{
public:
    explicit VideoViewSlot(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void setPicture(QWidget *picture)
    {
        m_picture = picture;
        picture->setGeometry(rect());
        picture->show();
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::black); }
    void resizeEvent(QResizeEvent *) override
    {
        if (m_picture)
            m_picture->setGeometry(rect());
    }

private:
    QPointer<QWidget> m_picture;
};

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

QtMediaPlayer::~QtMediaPlayer()
{
    onTimeControlStatusChanged = nullptr;
    onPlayedToEnd = nullptr;
    onDurationChanged = nullptr;
    // The engine stops before the view it paints in goes.
    m_engine.reset();
    delete m_view;
}

MediaEngine *QtMediaPlayer::engine()
{
    if (!m_engineTried) {
        m_engineTried = true;
        m_engine = MediaEngine::make(this);
        if (m_engine) {
            m_engine->setMuted(m_muted);
            m_engine->setVideoGravity(m_gravity);
            if (m_view)
                showPictureIn(m_view);
        }
    }
    return m_engine.get();
}

void QtMediaPlayer::showPictureIn(VideoViewSlot *view)
{
    view->setPicture(m_engine->makeVideoView(view));
}

void QtMediaPlayer::replaceCurrentItem(const std::optional<QUrl> &url)
{
    m_item = url;
    // Emptying a player that never had an item opens nothing.
    if (MediaEngine *player = url || m_engine ? engine() : nullptr)
        player->setSource(url.value_or(QUrl()));
}

void QtMediaPlayer::play()
{
    if (!m_item)
        return;
    if (MediaEngine *player = engine())
        player->play();
}

void QtMediaPlayer::pause()
{
    if (m_engine)
        m_engine->pause();
}

void QtMediaPlayer::seekToTime(qint64 milliseconds)
{
    if (m_engine)
        m_engine->setPosition(milliseconds);
    reportTimeJump();
}

qint64 QtMediaPlayer::currentTime() const
{
    return m_engine ? m_engine->position() : 0;
}

std::optional<qint64> QtMediaPlayer::duration() const
{
    const qint64 length = m_engine ? m_engine->duration() : 0;
    if (!m_item || length <= 0)
        return std::nullopt;
    return length;
}

void QtMediaPlayer::setMuted(bool muted)
{
    m_muted = muted;
    if (m_engine)
        m_engine->setMuted(muted);
}

MediaPlayer::TimeControlStatus QtMediaPlayer::timeControlStatus() const
{
    return m_engine ? m_engine->timeControlStatus() : TimeControlStatus::paused;
}

// Qt's player stops at the end of its one item either way.
void QtMediaPlayer::setActionAtItemEnd(ActionAtItemEnd) { }

void QtMediaPlayer::setVideoGravity(VideoGravity gravity)
{
    m_gravity = gravity;
    if (m_engine)
        m_engine->setVideoGravity(gravity);
}

bool QtMediaPlayer::isReadyForDisplay() const
{
    return m_engine && m_item && m_engine->isReadyForDisplay();
}

QWidget *QtMediaPlayer::videoView(QWidget *parent)
{
    if (!m_view) {
        m_view = new VideoViewSlot(parent);
        if (m_engine)
            showPictureIn(m_view);
    }
    return m_view;
}

void QtMediaPlayer::resetSoundOutputNoticeForTesting()
{
    g_toldNoSoundOutput = false;
}

QString QtMediaPlayer::errorString() const
{
    return m_engine ? m_engine->errorString() : QString();
}

void QtMediaPlayer::timeControlStatusChanged(TimeControlStatus status)
{
    reportTimeControlStatus(status);
}

void QtMediaPlayer::playedToEnd()
{
    if (onPlayedToEnd)
        onPlayedToEnd();
}

void QtMediaPlayer::durationChanged()
{
    if (onDurationChanged)
        onDurationChanged(duration());
}

void QtMediaPlayer::soundOutputFound(bool found)
{
    // Every player plays muted then; one line tells why the videos make no sound.
    if (!found && !g_toldNoSoundOutput.exchange(true))
        qCInfo(lcPlayer) << "No sound output: videos play muted.";
}

} // namespace velmorant::platform
