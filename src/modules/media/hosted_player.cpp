#include "hosted_player.h"

#include "answer_writer.h"
#include "platform/media/media_wire.h"

#include <QAudioOutput>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoSink>

namespace velmorant::media {

namespace Wire = platform::MediaWire;

namespace {
Q_LOGGING_CATEGORY(lcHosted, "velmorant.media")
bool g_toldUnknownFormat = false;
} // namespace

HostedPlayer::HostedPlayer(quint32 id, bool hasSoundOutput, AnswerWriter &out)
    : m_id(id)
    , m_out(out)
    , m_player(new QMediaPlayer(this))
    , m_audio(new QAudioOutput(m_player))
    , m_sink(new QVideoSink(this))
{
    // Without a sound output (no sound server, as under a virtual display) a player given an audio output
    // fails its whole pipeline once it reads from the network ("Internal data stream error") instead of
    // playing; the picture then plays alone. The audio output keeps the sound setting either way.
    if (hasSoundOutput)
        m_player->setAudioOutput(m_audio);
    m_player->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &HostedPlayer::frameArrived);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this] { sendState(); });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this] { sendState(); });
    connect(m_player, &QMediaPlayer::durationChanged, this, [this] { sendState(); });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) {
            // Qt's player has stopped on the last picture by itself; a pause now would take it back to the
            // first one (and fetch a stream from the network again).
            m_wantsToPlay = false;
            m_out.line(header(Wire::End) + ' ' + QByteArray::number(m_player->position()) + ' '
                       + QByteArray::number(m_player->duration()));
            m_lastState.clear();
            return;
        }
        sendState();
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        m_out.line(header(Wire::Error) + ' ' + text.simplified().toUtf8());
    });
}

HostedPlayer::~HostedPlayer()
{
    m_sink->disconnect(this);
    m_player->disconnect(this);
    m_player->stop();
}

void HostedPlayer::command(quint64 seq, const QByteArray &verb, const QByteArrayList &arguments)
{
    m_seq = seq;
    const QByteArray first = arguments.value(0);
    if (verb == Wire::Source) {
        m_item = seq;
        m_wantsToPlay = false;
        m_waiting.reset();
        const QUrl source = first == "-" ? QUrl() : QUrl::fromEncoded(first, QUrl::StrictMode);
        // Qt's player keeps to the address it has; the same item again (tried again after its stream
        // failed) loads from the start.
        if (source == m_player->source())
            m_player->setSource(QUrl());
        m_player->setSource(source);
    } else if (verb == Wire::Play) {
        m_wantsToPlay = true;
        m_player->play();
    } else if (verb == Wire::Pause) {
        m_wantsToPlay = false;
        m_player->pause();
    } else if (verb == Wire::Seek) {
        m_player->setPosition(first.toLongLong());
    } else if (verb == Wire::Mute) {
        m_audio->setMuted(first == "1");
    } else if (verb == Wire::View && arguments.size() >= 3) {
        m_viewPixels = QSize(arguments[0].toInt(), arguments[1].toInt());
        m_gravity = arguments[2] == "1" ? Gravity::resizeAspectFill : Gravity::resizeAspect;
        convertWaitingFrame();
    } else {
        qCWarning(lcHosted) << "Unknown command" << verb;
    }
    sendState(true);
}

QByteArray HostedPlayer::status() const
{
    if (m_player->playbackState() != QMediaPlayer::PlayingState || !m_wantsToPlay)
        return Wire::Paused;
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::InvalidMedia:
        // An item that cannot be played leaves the player stopped, though Qt still says it plays.
        return Wire::Paused;
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::NoMedia:
        return Wire::Waiting;
    default:
        return Wire::Playing;
    }
}

QByteArray HostedPlayer::header(const char *verb) const
{
    return QByteArray::number(m_id) + ' ' + QByteArray::number(m_seq) + ' ' + QByteArray::number(m_item) + ' '
        + verb;
}

void HostedPlayer::sendState(bool evenIfUnchanged)
{
    const QByteArray line = header(Wire::State) + ' ' + status() + ' ' + QByteArray::number(m_player->position())
        + ' ' + QByteArray::number(m_player->duration());
    if (line == m_lastState && !evenIfUnchanged)
        return;
    m_lastState = line;
    m_out.line(line);
}

void HostedPlayer::frameArrived(const QVideoFrame &frame)
{
    if (!frame.isValid()) {
        // The player stopped: the picture goes, and the frame buffers go back to their pool.
        m_waiting.reset();
        m_out.line(header(Wire::Clear));
        return;
    }
    if (!platform::VideoFramePictures::canMakePicture(frame.pixelFormat())) {
        if (!std::exchange(g_toldUnknownFormat, true))
            qCWarning(lcHosted) << "Video frames in" << frame.pixelFormat() << "cannot be shown.";
        return;
    }
    m_waiting = frame;
    // Frames that come before this one's turn replace it.
    if (!std::exchange(m_conversionQueued, true))
        QMetaObject::invokeMethod(this, [this] {
            m_conversionQueued = false;
            convertWaitingFrame();
        }, Qt::QueuedConnection);
}

void HostedPlayer::convertWaitingFrame()
{
    if (!m_waiting)
        return;
    const QSize frameSize = m_waiting->size();
    const QRect target = Wire::pictureRect(m_viewPixels, frameSize, m_gravity);
    // The view has no size yet: the frame waits for one.
    if (target.isEmpty() || qint64(target.width()) * target.height() * 4 > Wire::MaxPictureBytes)
        return;
    QImage picture = m_pictures.makePicture(*std::exchange(m_waiting, std::nullopt), target.size());
    if (picture.isNull())
        return;
    if (picture.format() != QImage::Format_RGB32)
        picture = std::move(picture).convertToFormat(QImage::Format_RGB32);
    QByteArray line = header(Wire::Frame) + ' ' + QByteArray::number(picture.width()) + ' '
        + QByteArray::number(picture.height()) + ' ' + QByteArray::number(frameSize.width()) + ' '
        + QByteArray::number(frameSize.height()) + ' '
        + QByteArray::number(qint64(picture.width()) * picture.height() * 4);
    m_out.picture(m_id, std::move(line), std::move(picture));
}

} // namespace velmorant::media
