#include "qt_media_player.h"

#include "platform/foundation/localization.h"
#include "platform/qtuikit/ui_font.h"

#include <QLoggingCategory>
#include <QMouseEvent>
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

/// What a view says in place of the picture of an item that cannot go on, in the user's language.
QString cannotPlayText()
{
    const QString table = QStringLiteral("Velmorant");
    QStringList lines;
    for (const QString &key :
         {QStringLiteral("VIDEO_PLAYER_CANNOT_PLAY"), QStringLiteral("VIDEO_PLAYER_TRY_AGAIN")}) {
        const QString english = Localization::localizedString(key, key, table, QStringLiteral("en"));
        lines << Localization::localizedString(key, english, table, Localization::currentLanguage());
    }
    return lines.join(u'\n');
}
} // namespace

/// Where the engine's picture goes: black until then (and for good without the module), and the picture
/// fills it at every size. Told that its item cannot be played, it says so in place of the picture, below
/// the middle where a play button may lie, and a click on it tries again.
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
        picture->setVisible(m_message.isEmpty());
    }

    /// Shown in place of the picture; empty for the picture again.
    void setMessage(const QString &message)
    {
        if (message == m_message)
            return;
        m_message = message;
        if (m_picture)
            m_picture->setVisible(message.isEmpty());
        if (message.isEmpty())
            unsetCursor();
        else
            setCursor(Qt::PointingHandCursor);
        update();
    }
    QString message() const { return m_message; }

    /// What a click on the message does.
    std::function<void()> onRetry;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_message.isEmpty())
            return;
        const QFont font = uik::UIFont::systemFont(15).qfont();
        const QFontMetrics metrics(font);
        const int margin = std::max(4, width() / 16);
        const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
        const QRect below = rect().adjusted(margin, height() / 2 + metrics.height() * 2, -margin, -margin);
        const QRect needed = metrics.boundingRect(below, flags | Qt::AlignTop, m_message);
        // A small view has no room beside a play button: the message takes its middle.
        const bool fits = needed.height() <= below.height();
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(fits ? below : rect().adjusted(margin, margin, -margin, -margin),
                         flags | (fits ? Qt::AlignTop : Qt::AlignVCenter), m_message);
    }
    void resizeEvent(QResizeEvent *) override
    {
        if (m_picture)
            m_picture->setGeometry(rect());
    }
    // Without a message a click goes on to the view that holds this one.
    void mousePressEvent(QMouseEvent *event) override { event->setAccepted(!m_message.isEmpty()); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_message.isEmpty() || !rect().contains(event->position().toPoint())) {
            event->ignore();
            return;
        }
        if (onRetry)
            onRetry();
    }

private:
    QPointer<QWidget> m_picture;
    QString m_message;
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
    showCannotPlay(false);
    // Emptying a player that never had an item opens nothing.
    if (MediaEngine *player = url || m_engine ? engine() : nullptr)
        player->setSource(url.value_or(QUrl()));
}

void QtMediaPlayer::play()
{
    if (!m_item)
        return;
    MediaEngine *player = engine();
    if (!player)
        return;
    // An item that could not go on is loaded again: in a new process when the last one ended.
    if (!player->errorString().isEmpty()) {
        showCannotPlay(false);
        player->setSource(*m_item);
    }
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
        m_view->onRetry = [this] {
            play();
        };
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

QString QtMediaPlayer::viewMessage() const
{
    return m_view ? m_view->message() : QString();
}

void QtMediaPlayer::showCannotPlay(bool cannotPlay)
{
    if (m_view)
        m_view->setMessage(cannotPlay ? cannotPlayText() : QString());
}

void QtMediaPlayer::processEndedUnderItem()
{
    // The log tells why the process ended; the user is told in words of their own.
    showCannotPlay(true);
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
