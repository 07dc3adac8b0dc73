/*
 * Draws one photo page and turns sideways swipes into page steps. The constructor stacks an
 * aspect-fitting image view, a caption label and a white spinner, none taking touches, so presses
 * fall through to the page's own mouse handlers. layoutSubviews fills the page with the picture,
 * centres the spinner and fits the caption to its text along the bottom. A press records its
 * point, and its release measures the move and calls the swipe handler with +1 or -1.
 */
#include "photo_page_view.h"

#include "ui_kit/dialogs/dialog_look.h"

#include <QMouseEvent>
#include <QtMath>

namespace velmorant {

namespace {
/// How far a finger moves sideways before it turns the page, in points.
constexpr qreal kSwipeDistance = 40;
// The caption's inset from the page's sides and bottom, in points.
constexpr qreal kCaptionMargin = 12;
} // namespace

PhotoPageView::PhotoPageView(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
    , m_imageView(new platform::uik::UIImageView())
    , m_captionLabel(new platform::uik::UILabel())
    , m_indicator(
          new platform::uik::UIActivityIndicatorView(platform::uik::UIActivityIndicatorView::Style::large))
{
    setBackgroundColor(Qt::black);
    m_imageView->setContentMode(platform::uik::ContentMode::scaleAspectFit);
    // Leaves the presses to the page, where they are read as swipes.
    m_imageView->setUserInteractionEnabled(false);
    m_captionLabel->setTextColor(Qt::white);
    m_captionLabel->setFont(dialog_look::font(QStringLiteral("HelveticaNeue"), 17));
    // Zero lets a long caption wrap onto as many lines as it needs.
    m_captionLabel->setNumberOfLines(0);
    m_captionLabel->setBackgroundColor(QColor(0, 0, 0, 150));
    m_captionLabel->setHidden(true);
    m_captionLabel->setUserInteractionEnabled(false);
    m_indicator->setColor(Qt::white);
    addSubview(m_imageView);
    addSubview(m_captionLabel);
    addSubview(m_indicator);
}

void PhotoPageView::setCaption(const QString &caption)
{
    m_captionLabel->setText(caption);
    // An empty caption hides the label; the layout is redone because the label's height follows
    // its text.
    m_captionLabel->setHidden(caption.isEmpty());
    setNeedsLayout();
}

void PhotoPageView::layoutSubviews()
{
    const QRectF area = bounds();
    m_imageView->setFrame(area);
    const QSizeF indicator = m_indicator->intrinsicContentSize();
    m_indicator->setFrame(
        QRectF(area.center() - QPointF(indicator.width(), indicator.height()) / 2, indicator));
    const qreal width = area.width() - 2 * kCaptionMargin;
    // Example: on a 375×600 page the label is 375 - 24 = 351 wide; a caption needing 40 points of
    // height gets its top at 600 - 40 - 12 = 548.
    const qreal height = m_captionLabel->sizeThatFits(QSizeF(width, area.height())).height();
    m_captionLabel->setFrame(
        QRectF(area.left() + kCaptionMargin, area.bottom() - height - kCaptionMargin, width, height));
}

void PhotoPageView::mousePressEvent(QMouseEvent *event)
{
    m_pressedAt = event->position();
    event->accept();
}

void PhotoPageView::mouseReleaseEvent(QMouseEvent *event)
{
    // The recorded press is consumed, so a release with no press before it does nothing.
    const auto pressedAt = std::exchange(m_pressedAt, std::nullopt);
    event->accept();
    if (!pressedAt || !m_swipe)
        return;
    const QPointF moved = event->position() - *pressedAt;
    // Example: a move of (-60, 20) is a swipe to the left, step +1; (30, 5) is too short; (-50,
    // 70) is more upright than sideways and is ignored.
    if (qAbs(moved.x()) < kSwipeDistance || qAbs(moved.x()) < qAbs(moved.y()))
        return;
    m_swipe(moved.x() < 0 ? 1 : -1);
}

} // namespace velmorant
