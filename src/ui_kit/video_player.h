#pragma once

#include "core/statistics/statistics_manager.h"
#include "platform/media/media_player.h"
#include "platform/qtuikit/ui_control.h"

#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant {

namespace uik = platform::uik;

/// A view that plays one video in place: muted at first, paused at its end, a play button in its centre
/// and a sound on/off button in its top-right corner, each with an optional usage event. Only the end of
/// its own video counts, and the observation goes with the view. Main thread only.
class VideoPlayer : public uik::UIView
{
    Q_OBJECT
public:
    explicit VideoPlayer(const QRectF &frame = {}, QWidget *parent = nullptr);
    ~VideoPlayer() override;

    std::optional<StatisticsManager::EventCustom> playButtonEvent;
    std::optional<StatisticsManager::EventCustom> soundButtonEvent;
    /// What a tap on the play or the sound button does, for an owner that reports and plays in its own
    /// way; when unset, the view's own `playButtonTapped` and `soundButtonTapped`.
    std::function<void()> playButtonAction;
    std::function<void()> soundButtonAction;

    std::optional<QUrl> url() const { return m_url; }
    platform::MediaPlayer *player() const { return m_player.get(); }
    /// The view that shows the picture (the player layer), lowest of the subviews.
    QWidget *playerLayer() const { return m_playerLayer; }
    /// A view kept in step with the video and laid out like the picture; nothing in the app attaches one.
    QWidget *syncLayer() const { return m_syncLayer; }
    void setSyncLayer(QWidget *layer);
    uik::UIButton *playButton() const { return m_playButton; }
    uik::UIButton *soundButton() const { return m_soundButton; }
    bool didPlayToEndTime() const { return m_didPlayToEndTime; }

    /// Stores the address and puts its video in the player, without playing; with reset a sync layer is
    /// dropped first. While a sync layer stays attached nothing is loaded and the answer is false.
    bool load(const QUrl &url, bool reset);
    /// Plays: from the beginning after the video played to its end, else from where it stopped.
    void play();

    void playButtonTapped();
    void soundButtonTapped();
    /// Switches the sound: the sound button's selection flips and the player is muted exactly when it ends
    /// up not selected.
    void toggleSound();

    void layoutSubviews() override;

private:
    void setUp();
    void timeControlStatusChanged(platform::MediaPlayer::TimeControlStatus status);

    std::optional<QUrl> m_url;
    std::unique_ptr<platform::MediaPlayer> m_player;
    QPointer<QWidget> m_playerLayer;
    QPointer<QWidget> m_syncLayer;
    uik::UIButton *m_playButton = nullptr;
    uik::UIButton *m_soundButton = nullptr;
    bool m_didPlayToEndTime = false;
};

} // namespace velmorant
