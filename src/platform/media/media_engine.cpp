/*
 * Turns the player's calls into numbered commands to the shared video process and keeps what the
 * process answers, so every getter returns at once. Each send raises m_seq, and m_item keeps the
 * number of the Source command. answered() takes reports about the current item by that number,
 * and takes playing state and position only from a report made after the latest command. When the
 * process ends, processEnded drops it and fails the current item. The next setSource reconnects,
 * opening a new player and sending the mute and view place again. The Listener hears a status or
 * duration only when it differs from the kept one.
 */
#include "media_engine.h"

#include "media_wire.h"
#include "video_picture_view.h"

namespace velmorant::platform {

namespace Wire = MediaWire;

std::unique_ptr<MediaEngine> MediaEngine::make(Listener *listener)
{
    // Null when shared() finds no program; shared() gives the warning.
    std::shared_ptr<MediaProcess> process = MediaProcess::shared();
    if (!process)
        return nullptr;
    return std::make_unique<MediaEngine>(std::move(process), listener);
}

MediaEngine::MediaEngine(std::shared_ptr<MediaProcess> process, Listener *listener)
    : m_process(std::move(process))
    , m_listener(listener)
{
    m_player = m_process->open(this);
}

MediaEngine::~MediaEngine()
{
    if (m_process)
        m_process->close(m_player);
    // The view may outlive the engine in its parent: it tells nobody of its place any more.
    if (m_view)
        m_view->setPlaceListener({});
}

quint64 MediaEngine::send(const char *verb, const QByteArray &words)
{
    // The number grows even with no process, so m_seq and m_item still name the latest command.
    ++m_seq;
    if (m_process)
        m_process->send(m_player, m_seq, verb, words);
    return m_seq;
}

void MediaEngine::reconnect()
{
    // A running process keeps its player and number; only a missing or ended one is replaced.
    if (m_process && !m_process->hasEnded())
        return;
    m_process = MediaProcess::shared();
    if (!m_process)
        return;
    m_player = m_process->open(this);
    // A new process knows nothing of this player; its source comes from setSource's own send.
    send(Wire::Mute, m_muted ? "1" : "0");
    sendPlace();
}

void MediaEngine::setSource(const QUrl &url)
{
    reconnect();
    m_hasItem = !url.isEmpty();
    // An empty address goes out as "-". If m_seq was 6, this command is 7 and m_item becomes 7.
    m_item = send(Wire::Source, m_hasItem ? url.toEncoded() : QByteArray("-"));
    m_error.clear();
    m_position = 0;
    // The last item's picture is not this one's.
    if (m_view)
        m_view->clear();
    setStatus(TimeControlStatus::paused);
    setDuration(0);
}

void MediaEngine::play()
{
    send(Wire::Play);
    // Until the process says it plays.
    setStatus(m_hasItem && m_process ? TimeControlStatus::waitingToPlayAtSpecifiedRate : TimeControlStatus::paused);
}

void MediaEngine::pause()
{
    send(Wire::Pause);
    setStatus(TimeControlStatus::paused);
}

void MediaEngine::setPosition(qint64 milliseconds)
{
    send(Wire::Seek, QByteArray::number(milliseconds));
    // Kept at once, before the process has sought, so position() shows the new time.
    m_position = milliseconds;
}

void MediaEngine::setMuted(bool muted)
{
    m_muted = muted;
    send(Wire::Mute, muted ? "1" : "0");
}

QWidget *MediaEngine::makeVideoView(QWidget *parent)
{
    // The previous view stops sending its size to this engine.
    if (m_view)
        m_view->setPlaceListener({});
    m_view = new VideoPictureView(m_gravity, parent);
    // The lambda holds this; the destructor clears it from a view that outlives the engine.
    m_view->setPlaceListener([this](QSize pixels, VideoGravity) {
        m_viewPixels = pixels;
        sendPlace();
    });
    return m_view;
}

void MediaEngine::setVideoGravity(VideoGravity gravity)
{
    m_gravity = gravity;
    if (m_view)
        m_view->setGravity(gravity);
}

void MediaEngine::sendPlace()
{
    // Width, height and a fill flag, e.g. a 640 by 360 view with fill gives "640 360 1".
    send(Wire::View,
         QByteArray::number(m_viewPixels.width()) + ' ' + QByteArray::number(m_viewPixels.height()) + ' '
             + (m_gravity == VideoGravity::resizeAspectFill ? '1' : '0'));
}

bool MediaEngine::isReadyForDisplay() const
{
    return m_view && m_view->hasShownPicture();
}

void MediaEngine::answered(quint64 seq, quint64 item, const QByteArray &verb, const QByteArrayList &words,
                           const QImage &picture)
{
    // For example, after Source as 7 and Play as 8, a State report numbered 7 about item 7 still
    // sets the duration, but its status and position are dropped.
    const bool aboutThisItem = item == m_item;
    // A report the process made before it had the latest command says nothing of what is now.
    const bool current = seq == m_seq && aboutThisItem;
    // Words are state, position and duration, in that order.
    if (verb == Wire::State && words.size() >= 3) {
        if (aboutThisItem)
            setDuration(words[2].toLongLong());
        // An item that failed stays paused until it is loaded again, whatever Qt's player still says.
        if (!current || !m_error.isEmpty())
            return;
        m_position = words[1].toLongLong();
        setStatus(words[0] == Wire::Playing   ? TimeControlStatus::playing
                      : words[0] == Wire::Waiting ? TimeControlStatus::waitingToPlayAtSpecifiedRate
                                                  : TimeControlStatus::paused);
    } else if (verb == Wire::End && current) {
        m_position = words.value(0).toLongLong();
        setStatus(TimeControlStatus::paused);
        m_listener->playedToEnd();
    } else if (verb == Wire::Frame && aboutThisItem && m_error.isEmpty() && m_view) {
        // Words 2 and 3 give the size handed to the view with the picture.
        m_view->setPicture(picture, QSize(words.value(2).toInt(), words.value(3).toInt()));
    } else if (verb == Wire::Clear && aboutThisItem && m_view) {
        m_view->clear();
    } else if (verb == Wire::Error && aboutThisItem) {
        fail(QString::fromUtf8(words.join(' ')));
        // A stream that breaks off leaves the square empty, not on the last picture it gave.
        if (m_view)
            m_view->clear();
    }
}

void MediaEngine::soundOutputFound(bool found)
{
    m_listener->soundOutputFound(found);
}

void MediaEngine::processEnded()
{
    // The view stays and keeps its picture until the next item or a Clear.
    m_process.reset();
    setStatus(TimeControlStatus::paused);
    // A player with no item has nothing that could not go on.
    if (!m_hasItem)
        return;
    fail(QStringLiteral("The video player stopped."));
    m_listener->processEndedUnderItem();
}

void MediaEngine::fail(const QString &why)
{
    // A later reason never replaces the first.
    if (m_error.isEmpty())
        m_error = why;
    setStatus(TimeControlStatus::paused);
}

void MediaEngine::setStatus(TimeControlStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    m_listener->timeControlStatusChanged(status);
}

void MediaEngine::setDuration(qint64 milliseconds)
{
    // A negative length counts as unknown, 0.
    milliseconds = std::max<qint64>(milliseconds, 0);
    if (milliseconds == m_duration)
        return;
    m_duration = milliseconds;
    m_listener->durationChanged();
}

} // namespace velmorant::platform
