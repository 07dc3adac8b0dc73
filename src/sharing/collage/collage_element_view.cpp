/*
 * Builds one collage tile as a control that holds a scroll view, which zooms and pans an image
 * view, with a "+" label and an activity indicator laid over it at the tile's full size. setPhoto
 * hands the item to the loader through the tile's picture request. photoLoaded clears the loading
 * flag, shows the result and only then calls the settled handler. showPicture sizes the image view
 * and the scroll content to the photo and fits it through setMaxMinZoomScalesForCurrentBounds,
 * which layoutSubviews also calls on every size change. m_fittedSize records the tile size of the
 * last fit, so the next fit can keep the same photo point in the middle.
 */
#include "collage_element_view.h"

#include "core/images/picture_request.h"
#include "core/statistics/statistics_helper_swift.h"
#include "platform/qtuikit/ui_font.h"
#include "platform/qtuikit/ui_gesture_recognizer.h"
#include "platform/qtuikit/ui_scroll_view.h"
#include "platform/qtuikit/ui_switch.h"

#include <algorithm>

namespace velmorant {

namespace uik = platform::uik;

namespace {
// The scroll view and both overlays stretch with the tile, and layoutSubviews also sets their
// frames to the tile's bounds directly.
constexpr unsigned followsTile = uik::UIView::flexibleWidth | uik::UIView::flexibleHeight;
/// How far the user may enlarge a photo beyond filling the tile.
constexpr qreal zoomRange = 3;
} // namespace

CollageElementView::CollageElementView(qint32 index, PhotoLoader loader)
    : m_index(index)
    , m_loader(std::move(loader))
    , m_request(new PictureRequest(this))
{
    // The same half-alpha black as collage_renderer::emptyTileColor, so a tile without a photo
    // looks the same on screen and in the rendered collage.
    setBackgroundColor(QColor(0, 0, 0, 128));

    m_scrollView = new uik::UIScrollView();
    m_scrollView->setAutoresizingMask(followsTile);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    // The image view's frame, scaled by the zoom, is what the other methods read as the photo as
    // shown.
    m_scrollView->viewForZooming = [this](uik::UIScrollView &) -> uik::UIView * {
        return m_imageView;
    };
    // Each zoom step recomputes the insets, so a photo zoomed below the tile's size stays centred
    // rather than sticking to the top left.
    m_scrollView->onZoom = [this](uik::UIScrollView &) {
        centerContent();
    };
    // The collage does not scroll: the wheel over a tile zooms its photo, as a pinch does; a drag pans it.
    m_scrollView->setWheelZooms(true);
    // A tap anywhere over the photo sends the control's touch-up-inside actions; the collage
    // screen hooks its photo picker to them.
    auto tap = std::make_shared<uik::UIGestureRecognizer>();
    tap->addTarget([this](uik::UIGestureRecognizer &) { sendActions(touchUpInside); }, this);
    m_scrollView->addGestureRecognizer(tap);
    addSubview(m_scrollView);

    m_textLabel = new uik::UILabel();
    m_textLabel->setTextColor(Qt::white);
    m_textLabel->setFont(uik::UIFont::boldSystemFont(25));
    m_textLabel->setText(QStringLiteral("+"));
    m_textLabel->setTextAlignment(Qt::AlignCenter);
    m_textLabel->setAutoresizingMask(followsTile);
    // The label and the indicator ignore touches, so taps and drags reach the scroll view beneath
    // them.
    m_textLabel->setUserInteractionEnabled(false);
    addSubview(m_textLabel);

    m_activityIndicatorView = new uik::UIActivityIndicatorView();
    m_activityIndicatorView->setHidesWhenStopped(true);
    m_activityIndicatorView->setAutoresizingMask(followsTile);
    m_activityIndicatorView->setUserInteractionEnabled(false);
    addSubview(m_activityIndicatorView);

    m_imageView = new uik::UIImageView();
    m_scrollView->addSubview(m_imageView);
}

// The item is recorded and the "+" is hidden before the loader check, so photo() reports the item
// even when nothing is fetched; without a loader no settled handler runs.
void CollageElementView::setPhoto(const ContentItem &item)
{
    m_photo = item;
    m_textLabel->setHidden(true);
    m_activityIndicatorView->startAnimating();
    if (!m_loader)
        return;
    // Set before the request starts, so isLoadingPhoto reads true for the whole download, and a
    // completion that arrives at once still clears it.
    m_loading = true;
    m_request->load(
        PictureRequest::uncancellable([loader = m_loader, item](PictureRequest::Completion completion) {
            loader(item, std::move(completion));
        }),
        [this](std::optional<platform::Image> picture, platform::OptionalError error) {
            photoLoaded(picture, error);
        });
}

void CollageElementView::photoLoaded(const std::optional<platform::Image> &picture,
                                     const platform::OptionalError &error)
{
    // Cleared before the handler runs, because the owner's handler asks every tile whether it is
    // loading and would otherwise still count this one.
    m_loading = false;
    showPicture(picture, error);
    if (m_photoSettled)
        m_photoSettled();
}

void CollageElementView::showPicture(const std::optional<platform::Image> &picture,
                                     const platform::OptionalError &error)
{
    // The spinner stops and the "+" comes back whatever the outcome; only a usable bitmap hides
    // the "+" again further down.
    m_activityIndicatorView->stopAnimating();
    m_textLabel->setHidden(false);
    // A failed download is logged under the collage event, and the tile is left showing the "+".
    if (error)
        StatisticsHelperSwift::logError(error, QStringLiteral("collage"), QStringLiteral("Photo download"),
                                        true);
    // A missing picture, or one without a bitmap, leaves m_picture and the image view as they
    // were.
    if (!picture || !picture->hasBitmap())
        return;
    m_picture = picture;
    // White under the photo, as drawTile fills a photo tile white before drawing it.
    setBackgroundColor(Qt::white);
    m_imageView->setImage(uik::UIImage(*picture));
    m_textLabel->setHidden(true);
    const QSizeF size = picture->size();
    // The image view keeps its origin and takes the photo's own size in points, which is also the
    // content size at zoom 1.
    m_imageView->setFrame(QRectF(m_imageView->frame().topLeft(), size));
    m_scrollView->setContentSize(size);
    // A new photo starts in its middle, whatever the one before showed.
    m_fittedSize = QSizeF();
    // Because m_fittedSize was just cleared, there is no earlier point to keep, and the fit only
    // sets the zoom scales.
    setMaxMinZoomScalesForCurrentBounds();
    // The offset puts the content's middle at the tile's middle: content of 600 by 300 in a 300 by
    // 300 tile gives an offset of (150, 0).
    centerImage();
}

// All three views take the tile's bounds; the refit that follows keeps the photo point that was in
// the middle.
void CollageElementView::layoutSubviews()
{
    const QRectF tile = bounds();
    for (uik::UIView *view :
         std::initializer_list<uik::UIView *> {m_scrollView, m_textLabel, m_activityIndicatorView})
        view->setFrame(tile);
    setMaxMinZoomScalesForCurrentBounds();
}

void CollageElementView::setMaxMinZoomScalesForCurrentBounds()
{
    if (!m_picture)
        return;
    // The photo's point in the middle of the tile stays in its middle: the content offset belongs to the
    // old size and zoom, and carried over as it is it moved the photo on every change of size.
    const std::optional<QPointF> middle = photoPointInMiddle();
    // The zoom is reset to 1 before the frame is set, so the fill scale is worked out from the
    // photo's unzoomed points.
    m_scrollView->setMaximumZoomScale(1);
    m_scrollView->setMinimumZoomScale(1);
    m_scrollView->setZoomScale(1);
    const QSizeF picture = m_picture->size();
    // A photo without width or height stays at zoom 1, which keeps the divisions below from
    // dividing by zero.
    if (picture.isEmpty())
        return;
    m_imageView->setFrame(QRectF(QPointF(0, 0), picture));
    const QSizeF tile = m_scrollView->bounds().size();
    // The larger ratio, so the photo covers the tile and is cropped on one axis: a 2000 by 1000
    // photo in a 300 by 300 tile gives max(0.15, 0.3) = 0.3, which is 600 by 300 cropped at the
    // sides.
    const qreal fill = std::max(tile.width() / picture.width(), tile.height() / picture.height());
    // Three times the fill, but at least 1: a fill of 0.3 gives 0.9, which is raised to 1; a fill
    // of 0.5 gives 1.5.
    m_scrollView->setMaximumZoomScale(std::max<qreal>(zoomRange * fill, 1));
    m_scrollView->setMinimumZoomScale(fill);
    m_scrollView->setZoomScale(fill);
    // Recorded only after a real fit, so the next change of bounds has a tile size to measure the
    // old middle from.
    m_fittedSize = tile;
    // Only when an earlier fit gave a point; otherwise the offset is left to centerImage or to the
    // scroll view.
    if (middle)
        showInMiddle(*middle);
}

// Worked example: an offset of (150, 0), a fitted size of 300 by 300 and an image frame of 600 by
// 300 at the origin for a 2000 by 1000 photo give the content point (300, 150), which maps to the
// photo point (1000, 500).
std::optional<QPointF> CollageElementView::photoPointInMiddle() const
{
    const QRectF shown = m_imageView->frame();
    // Returns none before the first fit and after a new photo has cleared m_fittedSize. An empty
    // image frame also gives none, so the scaling below never divides by zero.
    if (!m_picture || m_fittedSize.isEmpty() || shown.isEmpty())
        return std::nullopt;
    // Uses the fitted size rather than the current bounds, because this runs after the bounds have
    // changed while the offset still belongs to the old size.
    const QPointF inContent
        = m_scrollView->contentOffset() + QPointF(m_fittedSize.width(), m_fittedSize.height()) / 2;
    const QSizeF picture = m_picture->size();
    return QPointF((inContent.x() - shown.left()) * picture.width() / shown.width(),
                   (inContent.y() - shown.top()) * picture.height() / shown.height());
}

// Reverses photoPointInMiddle at the new zoom. The photo point is scaled into content points, half
// the tile is subtracted to get the offset, and the offset is clamped to the range the insets
// allow.
void CollageElementView::showInMiddle(const QPointF &photoPoint)
{
    const QRectF shown = m_imageView->frame();
    const QSizeF picture = m_picture->size();
    const QSizeF tile = m_scrollView->bounds().size();
    const QPointF inContent(shown.left() + photoPoint.x() * shown.width() / picture.width(),
                            shown.top() + photoPoint.y() * shown.height() / picture.height());
    // Within the photo's edges, as a drag leaves it.
    const QSizeF content = m_scrollView->contentSize();
    const uik::EdgeInsets inset = m_scrollView->contentInset();
    // When the content is smaller than the tile, the upper bound is raised to the lower one, so
    // std::clamp never gets an inverted range and the offset sits at minus the inset.
    const auto within = [](qreal wanted, qreal least, qreal most) {
        return std::clamp(wanted, least, std::max(least, most));
    };
    // With 600 by 300 content, no insets and a 300 by 300 tile, x may run from 0 to 300 and y is
    // held at 0.
    m_scrollView->setContentOffset(QPointF(
        within(inContent.x() - tile.width() / 2, -inset.left, content.width() + inset.right - tile.width()),
        within(inContent.y() - tile.height() / 2, -inset.top,
               content.height() + inset.bottom - tile.height())));
}

// Half the spare space is inset on each side of an axis where the content is smaller than the
// tile. A 200-wide content in a 300-wide tile gets 50 points left and right; an axis at least as
// large as the tile gets none.
void CollageElementView::centerContent()
{
    const QSizeF tile = m_scrollView->bounds().size();
    const QSizeF content = m_scrollView->contentSize();
    const qreal horizontal = content.width() < tile.width() ? (tile.width() - content.width()) / 2 : 0;
    const qreal vertical = content.height() < tile.height() ? (tile.height() - content.height()) / 2 : 0;
    m_scrollView->setContentInset(uik::EdgeInsets {vertical, horizontal, vertical, horizontal});
}

// For content smaller than the tile this offset is negative, which puts the content in the middle.
void CollageElementView::centerImage()
{
    const QSizeF tile = m_scrollView->bounds().size();
    const QSizeF content = m_scrollView->contentSize();
    m_scrollView->setContentOffset(
        QPointF((content.width() - tile.width()) / 2, (content.height() - tile.height()) / 2));
}

// The photo is the upright bitmap, placed at minus the content offset with the zoomed image size,
// so the renderer's clip crops it as the tile's bounds do.
CollageTilePicture CollageElementView::tilePicture() const
{
    CollageTilePicture tile;
    tile.frame = frame();
    tile.showsPlus = !m_textLabel->isHidden();
    // Both the stored picture and an image in the image view are needed; otherwise the tile has no
    // photo and is drawn dimmed.
    if (m_picture && m_imageView->image()) {
        tile.photo = m_picture->uprightBitmap();
        const QPointF offset = m_scrollView->contentOffset();
        // An offset of (150, 0) with a 600 by 300 image frame gives a rectangle starting at (-150,
        // 0), so its left 150 points fall outside the tile's clip.
        tile.photoRect = QRectF(-offset, m_imageView->frame().size());
    }
    return tile;
}

} // namespace velmorant
