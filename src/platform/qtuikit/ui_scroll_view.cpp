#include "ui_scroll_view.h"

#include "trace.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace velmorant::platform::uik {

UIScrollView::UIScrollView(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
    , m_content(new UIView({}, this))
    , m_indicator(new UIView({}, this))
{
    m_content->show();
    m_indicator->setBackgroundColor(QColor(0, 0, 0, 90));
    m_indicator->layer().cornerRadius = 1.5;
    m_indicator->setUserInteractionEnabled(false);
    m_indicator->setHidden(true);
    layoutSubviews();
}

void UIScrollView::addSubview(UIView *view)
{
    m_content->addSubview(view);
    m_indicator->raise();
}

void UIScrollView::setContentSize(const QSizeF &size)
{
    const bool changed = size != m_contentSize;
    m_contentSize = size;
    contentOffsetChanged();
    if (changed)
        contentSizeChanged();
}

void UIScrollView::setContentOffset(const QPointF &offset, bool)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    contentOffsetChanged();
    if (onScroll)
        onScroll(*this);
}

void UIScrollView::setContentInset(const EdgeInsets &inset)
{
    m_inset = inset;
    contentOffsetChanged();
}

void UIScrollView::setShowsVerticalScrollIndicator(bool shows)
{
    m_showsIndicator = shows;
    updateIndicator();
}

QPointF UIScrollView::maximumContentOffset() const
{
    return {std::max(-m_inset.left, m_contentSize.width() + m_inset.right - frame().width()),
            std::max(-m_inset.top, m_contentSize.height() + m_inset.bottom - frame().height())};
}

void UIScrollView::scrollBy(const QPointF &delta)
{
    if (!m_scrollEnabled)
        return;
    const QPointF max = maximumContentOffset();
    const QPointF target(std::clamp(m_offset.x() + delta.x(), -m_inset.left, max.x()),
                         std::clamp(m_offset.y() + delta.y(), -m_inset.top, max.y()));
    setContentOffset(target);
}

void UIScrollView::scrollRectToVisible(const QRectF &rect, bool animated)
{
    QPointF offset = m_offset;
    if (rect.bottom() > offset.y() + frame().height())
        offset.setY(rect.bottom() - frame().height());
    if (rect.top() < offset.y())
        offset.setY(rect.top());
    if (rect.right() > offset.x() + frame().width())
        offset.setX(rect.right() - frame().width());
    if (rect.left() < offset.x())
        offset.setX(rect.left());
    setContentOffset(offset, animated);
}

void UIScrollView::layoutSubviews()
{
    contentOffsetChanged();
}

void UIScrollView::contentOffsetChanged()
{
    if (m_managesContent) {
        m_content->setFrame(bounds());
    } else {
        // Qt widgets stop at 16777215 pixels; content this long is for views that place rows themselves.
        const QSizeF size(
            std::min<qreal>(std::max(m_contentSize.width(), frame().width()), QWIDGETSIZE_MAX),
            std::min<qreal>(std::max(m_contentSize.height(), frame().height()), QWIDGETSIZE_MAX));
        m_content->setFrame(QRectF(-m_offset, size));
    }
    updateIndicator();
}

void UIScrollView::updateIndicator()
{
    const qreal h = frame().height();
    const qreal total = m_contentSize.height() + m_inset.top + m_inset.bottom;
    if (!m_showsIndicator || total <= h || h <= 0) {
        m_indicator->setHidden(true);
        return;
    }
    const qreal length = std::max(36.0, h * h / total);
    const qreal progress = std::clamp((m_offset.y() + m_inset.top) / std::max(1.0, total - h), 0.0, 1.0);
    m_indicator->setFrame(QRectF(frame().width() - 5, 2 + progress * (h - length - 4), 3, length));
    m_indicator->setHidden(false);
    m_indicator->raise();
}

void UIScrollView::wheelEvent(QWheelEvent *event)
{
    const QPoint pixels = event->pixelDelta();
    const QPointF delta = !pixels.isNull() ? QPointF(pixels) : QPointF(event->angleDelta()) / 120.0 * 40.0;
    scrollBy(-delta);
    event->accept();
}

void UIScrollView::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    m_dragStart = event->position();
    event->accept();
}

void UIScrollView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPointF delta = m_dragStart - event->position();
    m_dragStart = event->position();
    scrollBy(delta);
}

void UIScrollView::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

} // namespace velmorant::platform::uik
