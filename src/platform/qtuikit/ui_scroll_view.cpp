#include "ui_scroll_view.h"

#include "first_responder.h"
#include "trace.h"
#include "ui_refresh_control.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <cmath>

namespace velmorant::platform::uik {

UIScrollView::UIScrollView(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
    , m_content(new UIView({}, this))
    , m_indicator(new UIView({}, this))
    , m_horizontalIndicator(new UIView({}, this))
{
    m_content->show();
    for (UIView *indicator : {m_indicator, m_horizontalIndicator}) {
        indicator->setBackgroundColor(QColor(0, 0, 0, 90));
        indicator->layer().cornerRadius = 1.5;
        indicator->setUserInteractionEnabled(false);
        indicator->setHidden(true);
    }
    layoutSubviews();
}

void UIScrollView::addSubview(UIView *view)
{
    m_content->addSubview(view);
    m_indicator->raise();
    m_horizontalIndicator->raise();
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
    // A field scrolled out of sight is typed into no more.
    endEditingOutOfSight(*this);
    showIndicatorsForAMoment();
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
            std::max(-topInset(), m_contentSize.height() + m_inset.bottom - frame().height())};
}

void UIScrollView::scrollBy(const QPointF &delta)
{
    if (!m_scrollEnabled)
        return;
    setContentOffset(clampedOffset(m_offset + delta));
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
    placeRefreshControl();
    updateIndicator();
}

void UIScrollView::updateIndicator()
{
    // Each indicator is a bar along its edge, as long as the share of the content on view (36 points at
    // least), placed as far along as the view has scrolled.
    const auto place = [](qreal view, qreal total, qreal offset, qreal &length, qreal &start) {
        if (total <= view || view <= 0)
            return false;
        length = std::max(36.0, view * view / total);
        start = 2 + std::clamp(offset / std::max(1.0, total - view), 0.0, 1.0) * (view - length - 4);
        return true;
    };
    qreal length = 0;
    qreal start = 0;
    const QSizeF size = frame().size();
    const bool vertical = m_indicatorsShown && m_showsIndicator
        && place(size.height(), m_contentSize.height() + topInset() + m_inset.bottom,
                 m_offset.y() + topInset(), length, start);
    if (vertical)
        m_indicator->setFrame(QRectF(size.width() - 5, start, 3, length));
    m_indicator->setHidden(!vertical);
    const bool horizontal = m_indicatorsShown && m_showsHorizontalIndicator
        && place(size.width(), m_contentSize.width() + m_inset.left + m_inset.right,
                 m_offset.x() + m_inset.left, length, start);
    if (horizontal)
        m_horizontalIndicator->setFrame(QRectF(start, size.height() - 5, length, 3));
    m_horizontalIndicator->setHidden(!horizontal);
    m_indicator->raise();
    m_horizontalIndicator->raise();
}

void UIScrollView::wheelEvent(QWheelEvent *event)
{
    if ((m_wheelZooms || (event->modifiers() & Qt::ControlModifier)) && zoomingView()) {
        // A notch of the wheel zooms by a quarter, about the pointer.
        zoomTo(m_zoomScale * std::pow(1.25, event->angleDelta().y() / 120.0), event->position());
        event->accept();
        return;
    }
    const QPoint pixels = event->pixelDelta();
    const QPointF delta = !pixels.isNull() ? QPointF(pixels) : QPointF(event->angleDelta()) / 120.0 * 40.0;
    // Ignored, the turn goes on to the views around, up to a scroll view that can follow it. A turn of no
    // length (a touchpad's begin or end) stays with a view that can scroll at all, as the turns between do.
    const QPointF furthest = maximumContentOffset();
    const bool follows = delta.isNull()
        ? m_scrollEnabled && (furthest.x() > -m_inset.left || furthest.y() > -topInset())
        : canScrollBy(-delta);
    if (!follows) {
        event->ignore();
        return;
    }
    scrollBy(-delta);
    event->accept();
}

bool UIScrollView::canScrollBy(const QPointF &delta) const
{
    if (!m_scrollEnabled)
        return false;
    const QPointF moved = clampedOffset(m_offset + delta) - m_offset;
    return std::abs(delta.y()) >= std::abs(delta.x()) ? std::abs(moved.y()) > 0.01
                                                      : std::abs(moved.x()) > 0.01;
}

void UIScrollView::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    m_dragHandedOn = false;
    m_dragStart = event->position();
    m_undecidedDrag = m_dragStart;
    event->accept();
}

UIScrollView *UIScrollView::enclosing(const QWidget &view)
{
    for (QWidget *parent = view.parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *scroll = qobject_cast<UIScrollView *>(parent); scroll && scroll->isScrollEnabled())
            return scroll;
        if (parent->isWindow())
            break;
    }
    return nullptr;
}

void UIScrollView::takeOverDrag(const QPointF &start)
{
    m_dragging = true;
    m_dragHandedOn = false;
    m_dragStart = start;
    m_undecidedDrag = start;
}

void UIScrollView::touchesCancelled()
{
    m_undecidedDrag.reset();
    m_dragHandedOn = false;
    if (m_dragging)
        endDrag();
}

void UIScrollView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragHandedOn) {
        event->ignore();
        return;
    }
    if (!m_dragging)
        return;
    const QPointF position = event->position();
    if (m_undecidedDrag && isDrag(position - *m_undecidedDrag)) {
        // Decided once the touch is a drag: one this view cannot follow (a pull down to refresh it can) is
        // the scroll view's around it, from where the touch began.
        const QPointF origin = *std::exchange(m_undecidedDrag, std::nullopt);
        const QPointF offsetDelta = origin - position;
        const bool pullsToRefresh = m_refreshControl && m_scrollEnabled && offsetDelta.y() < 0
            && std::abs(offsetDelta.y()) >= std::abs(offsetDelta.x());
        UIScrollView *outer = enclosing(*this);
        if (outer && !pullsToRefresh && !canScrollBy(offsetDelta)) {
            m_dragging = false;
            m_dragHandedOn = true;
            outer->takeOverDrag(mapTo(outer, origin));
            event->ignore();
            return;
        }
    }
    const QPointF delta = m_dragStart - position;
    m_dragStart = position;
    dragBy(delta);
}

void UIScrollView::mouseReleaseEvent(QMouseEvent *event)
{
    if (std::exchange(m_dragHandedOn, false)) {
        event->ignore();
        return;
    }
    m_undecidedDrag.reset();
    if (m_dragging)
        endDrag();
}

bool UIScrollView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture && zoomingView()) {
            // A pinch reports how much it grew since its last step.
            zoomTo(m_zoomScale * (1 + gesture->value()), mapFromGlobal(gesture->globalPosition()));
            event->accept();
            return true;
        }
    }
    return UIView::event(event);
}

// Indicators.

void UIScrollView::setShowsHorizontalScrollIndicator(bool shows)
{
    m_showsHorizontalIndicator = shows;
    updateIndicator();
}

void UIScrollView::flashScrollIndicators()
{
    showIndicatorsForAMoment();
}

void UIScrollView::showIndicatorsForAMoment()
{
    m_indicatorsShown = true;
    updateIndicator();
    m_indicatorTimer.start(indicatorLinger, [this] {
        m_indicatorsShown = false;
        updateIndicator();
    });
}

// Pull to refresh.

void UIScrollView::setRefreshControl(UIRefreshControl *control)
{
    if (control == m_refreshControl)
        return;
    if (m_refreshControl)
        m_refreshControl->removeFromSuperview();
    m_refreshControl = control;
    if (control) {
        // Above the content but outside it: the content of a table places its rows itself.
        UIView::addSubview(control);
        m_indicator->raise();
        m_horizontalIndicator->raise();
    }
    contentOffsetChanged();
}

UIRefreshControl *UIScrollView::refreshControl() const
{
    return m_refreshControl;
}

qreal UIScrollView::topInset() const
{
    return m_inset.top
        + (m_refreshControl && m_refreshControl->isRefreshing() ? UIRefreshControl::stripHeight : 0);
}

QPointF UIScrollView::clampedOffset(const QPointF &offset) const
{
    const QPointF max = maximumContentOffset();
    return {std::clamp(offset.x(), -m_inset.left, max.x()), std::clamp(offset.y(), -topInset(), max.y())};
}

void UIScrollView::dragBy(const QPointF &delta)
{
    if (!m_scrollEnabled)
        return;
    QPointF target = clampedOffset(m_offset + delta);
    // With a refresh control the content follows the pull past its top, up to twice the control's height.
    if (m_refreshControl && m_offset.y() + delta.y() < target.y())
        target.setY(std::max(m_offset.y() + delta.y(), -topInset() - 2 * UIRefreshControl::stripHeight));
    setContentOffset(target);
}

void UIScrollView::endDrag()
{
    m_dragging = false;
    if (m_refreshControl && !m_refreshControl->isRefreshing()
        && -(m_offset.y() + topInset()) >= UIRefreshControl::pullThreshold) {
        QPointer<UIScrollView> alive(this);
        m_refreshControl->beginRefreshing();
        m_refreshControl->sendActions(UIControl::valueChanged);
        if (!alive)
            return;
    }
    // The content springs back within its bounds, keeping the spinner of a refresh on view.
    setContentOffset(clampedOffset(m_offset));
}

void UIScrollView::placeRefreshControl()
{
    if (!m_refreshControl)
        return;
    // The control hangs just above the content's top inset, so that a pull reveals it.
    const qreal top = -m_offset.y() - m_inset.top - UIRefreshControl::stripHeight;
    m_refreshControl->setFrame(QRectF(0, top, frame().width(), UIRefreshControl::stripHeight));
    m_refreshControl->setPullDistance(top + UIRefreshControl::stripHeight);
}

void UIScrollView::refreshingChanged()
{
    // A refresh begun while the top of the content is on view pulls the content down to show the spinner;
    // its end lets the content back up.
    const bool refreshing = m_refreshControl && m_refreshControl->isRefreshing();
    const qreal rest = -topInset();
    if (refreshing ? m_offset.y() <= -m_inset.top : m_offset.y() < rest)
        setContentOffset(QPointF(m_offset.x(), rest));
    else
        contentOffsetChanged();
}

// Zoom.

UIView *UIScrollView::zoomingView()
{
    if (m_maximumZoom <= m_minimumZoom)
        return nullptr;
    return viewForZooming ? viewForZooming(*this) : nullptr;
}

void UIScrollView::setZoomScale(qreal scale, bool)
{
    zoomTo(scale, bounds().center());
}

void UIScrollView::zoomTo(qreal scale, const QPointF &anchor)
{
    UIView *view = viewForZooming ? viewForZooming(*this) : nullptr;
    if (!view || m_zoomScale <= 0)
        return;
    scale = std::clamp(scale, m_minimumZoom, std::max(m_minimumZoom, m_maximumZoom));
    if (scale <= 0 || qFuzzyCompare(scale, m_zoomScale))
        return;
    const qreal ratio = scale / m_zoomScale;
    const QRectF frame = view->frame();
    const QPointF underAnchor = m_offset + anchor - frame.topLeft();
    view->setFrame(QRectF(frame.topLeft(), frame.size() * ratio));
    m_zoomScale = scale;
    const bool resized = m_contentSize != view->frame().size();
    m_contentSize = view->frame().size();
    m_offset = frame.topLeft() + underAnchor * ratio - anchor;
    if (onZoom)
        onZoom(*this);
    m_offset = clampedOffset(m_offset);
    contentOffsetChanged();
    if (resized)
        contentSizeChanged();
    showIndicatorsForAMoment();
    if (onScroll)
        onScroll(*this);
}

} // namespace velmorant::platform::uik
