/*
 * Defines two grid cells, one for a photo and one for a video, that share two helpers: one makes
 * an aspect-filling, clipped image view, and the other centres a spinner on the cell's bounds. The
 * photo cell fills its whole bounds with the picture. The video cell also owns a media player and
 * the widget it draws into. playVideo first tears down any earlier player, then sets up a muted
 * player that pauses at the end and raises its view above the picture. layoutSubviews insets that
 * view by playerInset. removePlayer runs on reuse and on destruction, so playback stops and the
 * view goes away with the cell's contents.
 */
#include "user_detail_collection_view_cell_instagram.h"

namespace velmorant {

namespace uik = platform::uik;

namespace {

uik::UIImageView *instagramPhotoView()
{
    auto *photo = new uik::UIImageView();
    photo->setContentMode(uik::ContentMode::scaleAspectFill);
    photo->setClipsToBounds(true);
    return photo;
}

void centreInstagramSpinner(uik::UIActivityIndicatorView &spinner, const QRectF &bounds)
{
    const QSizeF size = spinner.intrinsicContentSize();
    // The centre minus half the size gives the origin: with 120×120 bounds and a 20×20 spinner,
    // that is (50, 50).
    spinner.setFrame(QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size));
}

} // namespace

UserDetailCollectionViewCellInstagramPhoto::UserDetailCollectionViewCellInstagramPhoto(QWidget *parent)
    : UICollectionViewCell(ReuseIdentifier, parent)
    , m_photoImage(instagramPhotoView())
    , m_photoActivityIndicator(new uik::UIActivityIndicatorView())
{
    contentView()->addSubview(m_photoImage);
    contentView()->addSubview(m_photoActivityIndicator);
}

void UserDetailCollectionViewCellInstagramPhoto::prepareForReuse()
{
    UICollectionViewCell::prepareForReuse();
    m_photoImage->setImage(std::nullopt);
}

void UserDetailCollectionViewCellInstagramPhoto::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    m_photoImage->setFrame(bounds());
    centreInstagramSpinner(*m_photoActivityIndicator, bounds());
}

UserDetailCollectionViewCellInstagramVideo::UserDetailCollectionViewCellInstagramVideo(QWidget *parent)
    : UICollectionViewCell(ReuseIdentifier, parent)
    , m_photoImage(instagramPhotoView())
    , m_photoActivityIndicator(new uik::UIActivityIndicatorView())
{
    contentView()->addSubview(m_photoImage);
    contentView()->addSubview(m_photoActivityIndicator);
}

UserDetailCollectionViewCellInstagramVideo::~UserDetailCollectionViewCellInstagramVideo()
{
    removePlayer();
}

void UserDetailCollectionViewCellInstagramVideo::playVideo(const QUrl &url)
{
    // Runs first so that calling this again never leaves an earlier player running or a second
    // video view stacked in the cell.
    removePlayer();
    m_player = platform::MediaPlayer::make();
    m_player->replaceCurrentItem(url);
    m_player->setMuted(true);
    m_player->seekToTime(0);
    m_player->setActionAtItemEnd(platform::MediaPlayer::ActionAtItemEnd::pause);
    m_player->setVideoGravity(platform::MediaPlayer::VideoGravity::resizeAspectFill);
    // The view may come back null. In that case the player still starts, and layoutSubviews skips
    // positioning it.
    m_playerLayer = m_player->videoView(contentView());
    if (m_playerLayer) {
        // The video view lets mouse events pass through to the cell beneath it.
        m_playerLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_playerLayer->show();
        m_playerLayer->raise();
    }
    // Asks for a layout pass so the new view gets its inset geometry.
    setNeedsLayout();
    m_player->play();
}

void UserDetailCollectionViewCellInstagramVideo::removePlayer()
{
    if (m_player)
        m_player->pause();
    // The QPointer yields null when there is no view or it was already destroyed, and deleting
    // null does nothing. Pausing first stops playback before the view and the player are released.
    delete m_playerLayer.data();
    m_player.reset();
}

void UserDetailCollectionViewCellInstagramVideo::prepareForReuse()
{
    UICollectionViewCell::prepareForReuse();
    removePlayer();
}

void UserDetailCollectionViewCellInstagramVideo::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    m_photoImage->setFrame(bounds());
    centreInstagramSpinner(*m_photoActivityIndicator, bounds());
    if (m_playerLayer)
        m_playerLayer->setGeometry(
            uik::UIView::toPixels(bounds().adjusted(playerInset, playerInset, -playerInset, -playerInset)));
}

} // namespace velmorant
