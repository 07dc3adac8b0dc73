#pragma once

#include "media_player.h"

#include <QPointer>

class QAudioOutput;
class QMediaPlayer;
class QWidget;

namespace velmorant::platform {

/// The player on Qt Multimedia (GStreamer underneath). Qt reports the player's state on the thread that
/// owns it, the main thread, so the end of an item needs no hop.
class QtMediaPlayer final : public MediaPlayer
{
public:
    QtMediaPlayer();
    ~QtMediaPlayer() override;

    void replaceCurrentItem(const std::optional<QUrl> &url) override;
    std::optional<QUrl> currentItem() const override;
    void play() override;
    void pause() override;
    void seekToTime(qint64 milliseconds) override;
    qint64 currentTime() const override;
    std::optional<qint64> duration() const override;
    bool isMuted() const override;
    void setMuted(bool muted) override;
    TimeControlStatus timeControlStatus() const override { return m_status; }
    void setActionAtItemEnd(ActionAtItemEnd action) override { m_endAction = action; }
    QWidget *videoView(QWidget *parent) override;

    /// Qt's player, for the few tests that watch the real backend.
    QMediaPlayer *qtPlayer() const { return m_player; }

private:
    void updateStatus();
    void setStatus(TimeControlStatus status);

    QMediaPlayer *m_player;
    QAudioOutput *m_audio;
    QPointer<QWidget> m_view;
    std::optional<QUrl> m_item;
    bool m_wantsToPlay = false;
    TimeControlStatus m_status = TimeControlStatus::paused;
    ActionAtItemEnd m_endAction = ActionAtItemEnd::pause;
};

} // namespace velmorant::platform
