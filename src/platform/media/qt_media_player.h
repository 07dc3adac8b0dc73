#pragma once

#include "media_engine.h"

#include <QPointer>

class QObject;
class QWidget;

namespace velmorant::platform {

class VideoViewSlot;

/// The player on Qt Multimedia, whose engine comes from the media module (MediaPlaybackModule) when the
/// player is first given an item: a player made for a screen that never shows a video opens nothing.
/// Without the module the player stays paused and its view black; without a sound output it plays muted.
class QtMediaPlayer final : public MediaPlayer, private MediaEngine::Listener
{
public:
    QtMediaPlayer() = default;
    ~QtMediaPlayer() override;

    void replaceCurrentItem(const std::optional<QUrl> &url) override;
    std::optional<QUrl> currentItem() const override { return m_item; }
    void play() override;
    void pause() override;
    void seekToTime(qint64 milliseconds) override;
    qint64 currentTime() const override;
    std::optional<qint64> duration() const override;
    bool isMuted() const override { return m_muted; }
    void setMuted(bool muted) override;
    TimeControlStatus timeControlStatus() const override;
    void setActionAtItemEnd(ActionAtItemEnd action) override;
    /// A black view at first, which the engine's picture fills once there is an engine.
    QWidget *videoView(QWidget *parent) override;
    VideoGravity videoGravity() const override { return m_gravity; }
    void setVideoGravity(VideoGravity gravity) override;
    bool isReadyForDisplay() const override;

    /// Qt's player (a QMediaPlayer), for the few tests that watch the real backend; opens the engine.
    QObject *qtPlayer();
    /// The log tells once a run that there is no sound output; a test starts that run over.
    static void resetSoundOutputNoticeForTesting();

private:
    /// The engine, made on the first call; null without the module.
    MediaEngine *engine();
    void showPictureIn(VideoViewSlot *view);

    void timeControlStatusChanged(TimeControlStatus status) override;
    void playedToEnd() override;
    void durationChanged() override;

    std::unique_ptr<MediaEngine> m_engine;
    bool m_engineTried = false;
    QPointer<VideoViewSlot> m_view;
    std::optional<QUrl> m_item;
    bool m_muted = false;
    ActionAtItemEnd m_endAction = ActionAtItemEnd::pause;
    VideoGravity m_gravity = VideoGravity::resizeAspect;
};

} // namespace velmorant::platform
