/*
 * Builds a black, clipped view around a platform media player: the player starts muted and pauses
 * at the end of its item, and its video view sits lowest. A play button is centred and a sound
 * button sits in the top-right corner; both are placed by constraints and again by frame in
 * layoutSubviews. The player's callbacks keep the end-of-playback flag and the play button's
 * visibility in step, and play() reads that flag to restart from the beginning. An optional sync
 * layer, when attached, stops load from replacing the player's item.
 */
#include "video_player.h"

#include "core/statistics/statistics_helper_swift.h"
#include "ui_kit/controls/roundedbutton.h"

namespace velmorant {

namespace {
// Gap in points between the sound button and the view's top and right edges.
constexpr qreal soundButtonInset = 4;
}

VideoPlayer::VideoPlayer(const QRectF &frame, QWidget *parent)
    : uik::UIView(frame, parent)
{
    setUp();
}

VideoPlayer::~VideoPlayer()
{
    // The end-of-playback observation goes with the view.
    if (m_player) {
        // Both callbacks capture this, so they are cleared before the player member, which
        // outlives the body of the destructor, can call into a view that is being destroyed.
        m_player->onPlayedToEnd = nullptr;
        m_player->onTimeControlStatusChanged = nullptr;
    }
}

void VideoPlayer::setUp()
{
    using Attribute = uik::LayoutConstraint::Attribute;
    setBackgroundColor(Qt::black);
    setClipsToBounds(true);

    m_player = platform::MediaPlayer::make();
    // Starting muted matches the sound button, which starts unselected and so shows its sound-off
    // image.
    m_player->setMuted(true);
    // Pausing at the end, together with the flag set below, is what lets play() seek back to the
    // start.
    m_player->setActionAtItemEnd(platform::MediaPlayer::ActionAtItemEnd::pause);
    m_player->onTimeControlStatusChanged = [this](platform::MediaPlayer::TimeControlStatus status) {
        timeControlStatusChanged(status);
    };
    // The player reports on the main thread, for its own item only.
    m_player->onPlayedToEnd = [this] {
        // The flag is cleared again only when the status turns to playing.
        m_didPlayToEndTime = true;
    };

    m_playerLayer = m_player->videoView(this);
    // Its clicks reach this view, but for the one that tries a video again that could not go on.
    if (m_playerLayer)
        m_playerLayer->lower();

    m_playButton = new uik::UIButton(uik::UIButton::ButtonType::custom);
    m_playButton->setImage(uik::UIImage::named(QStringLiteral("PlayVideoButton")), uik::UIControl::normal);
    addSubview(m_playButton);
    m_playButton->sizeToFit();
    // Both centring constraints are required (1000) and tie the button's centre to this view's
    // centre with no offset.
    auto centerX = dimensionConstraint(m_playButton, Attribute::centerX, 0, 1000);
    centerX->secondItem = this;
    centerX->secondAttribute = Attribute::centerX;
    auto centerY = dimensionConstraint(m_playButton, Attribute::centerY, 0, 1000);
    centerY->secondItem = this;
    centerY->secondAttribute = Attribute::centerY;
    addConstraint(centerX);
    addConstraint(centerY);
    m_playButton->addAction(
        uik::UIControl::primaryActionTriggered,
        [this](uik::UIControl &) { playButtonAction ? playButtonAction() : playButtonTapped(); }, this);

    m_soundButton = new uik::UIButton(uik::UIButton::ButtonType::custom);
    m_soundButton->setImage(uik::UIImage::named(QStringLiteral("VideoSoundOffButton")),
                            uik::UIControl::normal);
    m_soundButton->setImage(uik::UIImage::named(QStringLiteral("VideoSoundOnButton")),
                            uik::UIControl::selected);
    addSubview(m_soundButton);
    m_soundButton->sizeToFit();
    // The button's right edge sits 4 points inside this view's right edge, and its top 4 points
    // below the view's top.
    auto right = dimensionConstraint(m_soundButton, Attribute::right, -soundButtonInset, 1000);
    right->secondItem = this;
    right->secondAttribute = Attribute::right;
    auto top = dimensionConstraint(m_soundButton, Attribute::top, soundButtonInset, 1000);
    top->secondItem = this;
    top->secondAttribute = Attribute::top;
    addConstraint(right);
    addConstraint(top);
    m_soundButton->addAction(
        uik::UIControl::primaryActionTriggered,
        [this](uik::UIControl &) { soundButtonAction ? soundButtonAction() : soundButtonTapped(); }, this);
    setNeedsLayout();
    layoutIfNeeded();
}

void VideoPlayer::setSyncLayer(QWidget *layer)
{
    // A different layer replaces the old one, which is deleted later; passing the same layer again
    // keeps it.
    if (m_syncLayer && m_syncLayer != layer)
        m_syncLayer->deleteLater();
    m_syncLayer = layer;
    if (layer) {
        layer->setParent(this);
        // Stacked under the play button, so the buttons stay on top of it.
        layer->stackUnder(m_playButton);
        layer->show();
    }
    setNeedsLayout();
    layoutIfNeeded();
}

bool VideoPlayer::load(const QUrl &url, bool reset)
{
    m_url = url;
    // With reset, the sync layer is dropped first, so the load below goes ahead.
    if (reset && m_syncLayer) {
        m_syncLayer->deleteLater();
        m_syncLayer = nullptr;
    }
    // The address is stored even when nothing is loaded.
    if (m_syncLayer)
        return false;
    m_player->replaceCurrentItem(url);
    return true;
}

void VideoPlayer::play()
{
    if (m_didPlayToEndTime) {
        // After the end, a sync layer with a stored address reloads the item, dropping the layer;
        // otherwise play seeks back to 0.
        if (m_syncLayer && m_url)
            load(*m_url, true);
        else
            m_player->seekToTime(0);
    }
    m_player->play();
}

void VideoPlayer::playButtonTapped()
{
    if (playButtonEvent)
        StatisticsHelperSwift::log(StatisticsHelperSwift::Event::custom(playButtonEvent->name()));
    play();
}

void VideoPlayer::soundButtonTapped()
{
    if (soundButtonEvent && m_player) {
        // "Enabled" is whether sound was on before this tap: a muted player logs false and then
        // gets unmuted.
        StatisticsHelperSwift::log(StatisticsHelperSwift::Event::custom(soundButtonEvent->name()), false,
                                   QVariantMap {{QStringLiteral("Enabled"), !m_player->isMuted()}});
    }
    toggleSound();
}

void VideoPlayer::toggleSound()
{
    // Selection flips first and muting follows from it, so a selected button always means sound
    // on.
    m_soundButton->setSelected(!m_soundButton->isSelected());
    m_player->setMuted(!m_soundButton->isSelected());
}

void VideoPlayer::timeControlStatusChanged(platform::MediaPlayer::TimeControlStatus status)
{
    switch (status) {
    case platform::MediaPlayer::TimeControlStatus::paused:
        // A pause, including the one at the end of the item, brings the play button back.
        m_playButton->setHidden(false);
        break;
    case platform::MediaPlayer::TimeControlStatus::playing:
        // Playing shows the view itself and clears the end flag, so a later play() does not seek
        // back again.
        setHidden(false);
        m_didPlayToEndTime = false;
        m_playButton->setHidden(true);
        break;
    case platform::MediaPlayer::TimeControlStatus::waitingToPlayAtSpecifiedRate:
        // While buffering, the button and the flag stay as they are.
        break;
    }
}

void VideoPlayer::layoutSubviews()
{
    // The video view and the sync layer get geometry in pixels; the buttons get frames in points.
    const QRect pixels = toPixels(bounds());
    if (m_playerLayer)
        m_playerLayer->setGeometry(pixels);
    if (m_syncLayer)
        m_syncLayer->setGeometry(pixels);
    if (m_playButton) {
        QRectF play = m_playButton->frame();
        // Keeps the button's size and moves its centre to the centre of the bounds, as the
        // constraints do.
        play.moveCenter(bounds().center());
        m_playButton->setFrame(play);
    }
    if (m_soundButton) {
        const QSizeF size = m_soundButton->frame().size();
        // With a width of 320 and a 30-point button, the frame starts at x = 320 - 4 - 30 = 286, y
        // = 4.
        m_soundButton->setFrame(
            QRectF(QPointF(bounds().width() - soundButtonInset - size.width(), soundButtonInset), size));
    }
}

} // namespace velmorant
