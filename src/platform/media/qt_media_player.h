#pragma once

#include "media_engine.h"

#include <QPointer>

class QWidget;

namespace velmorant::platform {

class VideoViewSlot;

/// The player on Qt Multimedia, which plays in the video player process (MediaEngine, MediaProcess) from
/// the player's first item on: a player made for a screen that never shows a video starts nothing. Without
/// the player program the player stays paused and its view black; without a sound output it plays muted.
/// An item whose process ended under it (a decoder's crash) leaves its view saying that the video cannot be
/// played, and a click on the view loads it again in a new process and plays it. An item whose stream
/// failed leaves the view black and says nothing. Either is loaded again by the next play.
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

    /// Why the current item cannot be played; empty while nothing says so.
    QString errorString() const;
    /// What the view says in place of the picture: that the item cannot be played, or nothing.
    QString viewMessage() const;
    /// The id of the video player process that plays the item while it runs, else 0; for the tests and the
    /// benchmarks that count its memory.
    qint64 mediaProcessId() const { return m_engine ? m_engine->processId() : 0; }
    /// The log tells once a run that there is no sound output; a test starts that run over.
    static void resetSoundOutputNoticeForTesting();

private:
    /// The engine, made on the first call; null without the module.
    MediaEngine *engine();
    void showPictureIn(VideoViewSlot *view);
    void showCannotPlay(bool cannotPlay);

    void timeControlStatusChanged(TimeControlStatus status) override;
    void playedToEnd() override;
    void durationChanged() override;
    void soundOutputFound(bool found) override;
    void processEndedUnderItem() override;

    std::unique_ptr<MediaEngine> m_engine;
    bool m_engineTried = false;
    QPointer<VideoViewSlot> m_view;
    std::optional<QUrl> m_item;
    bool m_muted = false;
    VideoGravity m_gravity = VideoGravity::resizeAspect;
};

} // namespace velmorant::platform
