/*
 * Lays out an image-drawn popover frame: framesFor works out, from the view's size, the arrow's
 * edge and its offset, where the stretchable background and the arrow go, and layoutSubviews
 * applies those rects to the two image views and picks the arrow image for that edge. Both setters
 * store their value and lay out at once, so a change shows without waiting for a layout pass. The
 * constructor lays out too, while the direction is still unknown.
 */
#include "custom_popover_background_view.h"

#include <cmath>

namespace velmorant {

namespace {
constexpr qreal kEdgeMargin = 9;
constexpr qreal kArrowOverlap = 17; // the arrow's base reaches 2 pt into the background

// Gives none for an unknown direction or when the catalogue lacks the named image; layoutSubviews
// then leaves the arrow's image as it was.
std::optional<uik::UIImage> arrowImage(CustomPopoverBackgroundView::ArrowDirection direction)
{
    using Direction = CustomPopoverBackgroundView::ArrowDirection;
    switch (direction) {
    case Direction::up:
        return uik::UIImage::named(QStringLiteral("PopoverArrowTop"));
    case Direction::down:
        return uik::UIImage::named(QStringLiteral("PopoverArrowBottom"));
    case Direction::left:
        return uik::UIImage::named(QStringLiteral("PopoverArrowLeft"));
    case Direction::right:
        return uik::UIImage::named(QStringLiteral("PopoverArrowRight"));
    case Direction::unknown:
        break;
    }
    return std::nullopt;
}
} // namespace

CustomPopoverBackgroundView::Frames
CustomPopoverBackgroundView::framesFor(const QSizeF &size, ArrowDirection direction, qreal arrowOffset)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const bool vertical = direction == ArrowDirection::up || direction == ArrowDirection::down;
    const qreal edge = vertical ? w : h;
    // This is where the arrow starts along its edge: centred, then moved by the offset. Width 300
    // with offset 0 gives round(150 - 17.5) = 133.
    qreal p = std::round(edge / 2 + arrowOffset - arrowBase / 2); // halves away from zero
    // An arrow too close to the far end moves back by one margin instead of being clamped. Width
    // 300 with offset 130 gives 263, whose end at 298 passes 291, so p becomes 254.
    if (p + arrowBase > edge - kEdgeMargin)
        p -= kEdgeMargin;
    // An arrow too close to the near end moves forward by one margin. Offset -140 gives
    // round(-7.5) = -8, then 1.
    if (p < kEdgeMargin)
        p += kEdgeMargin;
    switch (direction) {
    case ArrowDirection::up:
        return {QRectF(0, kArrowOverlap, w, h - arrowHeight), QRectF(p, 0, arrowBase, arrowHeight)};
    case ArrowDirection::down:
        return {QRectF(0, 0, w, h - kArrowOverlap), QRectF(p, h - arrowHeight, arrowBase, arrowHeight)};
    case ArrowDirection::left:
        return {QRectF(kArrowOverlap, 0, w - arrowHeight, h), QRectF(0, p, arrowHeight, arrowBase)};
    case ArrowDirection::right:
        return {QRectF(0, 0, w - kArrowOverlap, h), QRectF(w - arrowHeight, p, arrowHeight, arrowBase)};
    case ArrowDirection::unknown:
        break;
    }
    // With no direction, the background takes the whole view and the arrow's frame sits at the
    // origin.
    return {QRectF(0, 0, w, h), QRectF(0, 0, arrowBase, arrowHeight)};
}

CustomPopoverBackgroundView::CustomPopoverBackgroundView(const QRectF &frame)
    : uik::UIView(frame)
{
    m_background = new uik::UIImageView();
    if (auto image = uik::UIImage::named(QStringLiteral("PopoverBg")))
        m_background->setImage(image->resizableImage(uik::EdgeInsets {49, 46, 49, 45}));
    addSubview(m_background);
    m_arrow = new uik::UIImageView();
    addSubview(m_arrow);
    layoutSubviews();
}

void CustomPopoverBackgroundView::setArrowOffset(qreal offset)
{
    m_arrowOffset = offset;
    layoutSubviews();
}

void CustomPopoverBackgroundView::setArrowDirection(ArrowDirection direction)
{
    m_arrowDirection = direction;
    layoutSubviews();
}

void CustomPopoverBackgroundView::layoutSubviews()
{
    const Frames frames = framesFor(bounds().size(), m_arrowDirection, m_arrowOffset);
    m_background->setFrame(frames.background);
    m_arrow->setFrame(frames.arrow);
    // An unknown direction keeps the arrow image it had.
    if (auto image = arrowImage(m_arrowDirection))
        m_arrow->setImage(*image);
}

} // namespace velmorant
