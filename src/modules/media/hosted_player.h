#pragma once

#include "platform/media/media_player.h"
#include "video_frame_picture.h"

#include <QByteArrayList>
#include <QObject>
#include <QVideoFrame>
#include <optional>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace velmorant::media {

class AnswerWriter;

/// One of the app's players, on Qt Multimedia (GStreamer underneath): carries out the app's commands and
/// tells it the playing state, the item's length and position, and the pictures, each frame turned into a
/// picture of the size it is drawn at in the app's view (on the CPU, the newest frame first).
class HostedPlayer final : public QObject
{
public:
    HostedPlayer(quint32 id, bool hasSoundOutput, AnswerWriter &out);
    ~HostedPlayer() override;

    /// Carries out one command of the app's (numbered `seq`) and answers with the state it left.
    void command(quint64 seq, const QByteArray &verb, const QByteArrayList &arguments);

private:
    using Gravity = platform::MediaPlayer::VideoGravity;

    QByteArray status() const;
    /// The line's start for this player: its number, the last command carried out, the current item.
    QByteArray header(const char *verb) const;
    void sendState(bool evenIfUnchanged = false);
    void frameArrived(const QVideoFrame &frame);
    void convertWaitingFrame();

    quint32 m_id;
    AnswerWriter &m_out;
    QMediaPlayer *m_player;
    QAudioOutput *m_audio;
    QVideoSink *m_sink;
    quint64 m_seq = 0;
    quint64 m_item = 0;
    bool m_wantsToPlay = false;
    QByteArray m_lastState;
    QSize m_viewPixels;
    Gravity m_gravity = Gravity::resizeAspect;
    platform::VideoFramePictures m_pictures;
    /// The newest frame not turned into a picture yet, and whether its turn is already queued.
    std::optional<QVideoFrame> m_waiting;
    bool m_conversionQueued = false;
};

} // namespace velmorant::media
