#pragma once

#include "platform/dispatch/scheduler.h"
#include "ui_view.h"

#include <cmath>
#include <functional>
#include <optional>

namespace velmorant::platform::uik {

class UIRefreshControl;

/// A view that shows a part of a larger content: subviews go into the content, which moves with the
/// content offset. The wheel and dragging scroll it within the content size. A content with a view to zoom
/// zooms by pinching or by the wheel with Ctrl held, or by the wheel alone where the wheel zooms. Main thread
/// only.
class UIScrollView : public UIView
{
    Q_OBJECT
public:
    explicit UIScrollView(const QRectF &frame = {}, QWidget *parent = nullptr);

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);
    QPointF contentOffset() const { return m_offset; }
    /// Moves the content; offsets set in code are not clamped, as on the phone.
    void setContentOffset(const QPointF &offset, bool animated = false);
    EdgeInsets contentInset() const { return m_inset; }
    void setContentInset(const EdgeInsets &inset);
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool showsVerticalScrollIndicator() const { return m_showsIndicator; }
    void setShowsVerticalScrollIndicator(bool shows);
    /// The largest offset a user can scroll to.
    QPointF maximumContentOffset() const;
    /// Scrolls by the user's gesture: clamped to the content, then the scroll callbacks.
    void scrollBy(const QPointF &delta);
    void scrollRectToVisible(const QRectF &rect, bool animated);

    /// Whether a touch that moved so far is a drag rather than a tap.
    static bool isDrag(const QPointF &moved) { return std::abs(moved.x()) + std::abs(moved.y()) > tapSlop; }
    /// The nearest scroll view around the view that the user can scroll, if any.
    static UIScrollView *enclosing(const QWidget &view);
    /// A view of the content lets go of a touch that began on it at the point (in this view's coordinates)
    /// and became a drag: the content follows the rest of the drag from that point, as its moves and its
    /// release come on here.
    void takeOverDrag(const QPointF &start);
    /// A drag the cancelled touch began ends where it is, the content springing back within its bounds.
    void touchesCancelled() override;
    /// Whether the user can move the content by the delta of its offset: scrolling is on and the content
    /// has room that way along the delta's main axis. A wheel turn or a drag that this view cannot follow
    /// goes on to the scroll view around it, so that a list laid out whole inside a scrolling screen, or
    /// one at its end, still scrolls the screen.
    bool canScrollBy(const QPointF &delta) const;

    /// The view subviews are added to.
    UIView *contentView() const { return m_content; }
    void addSubview(UIView *view) override;

    /// The delegate's scrollViewDidScroll.
    std::function<void(UIScrollView &)> onScroll;

    void layoutSubviews() override;

    // Indicators.
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows);
    /// Shows the indicators for a moment, as scrolling does; they stay hidden while the view rests.
    void flashScrollIndicators();
    /// How long the indicators stay after the content last moved.
    static constexpr Duration indicatorLinger = std::chrono::milliseconds(1000);
    UIView *verticalScrollIndicator() const { return m_indicator; }
    UIView *horizontalScrollIndicator() const { return m_horizontalIndicator; }

    // Pull to refresh.
    /// Puts the control above the content, owned by this view; a control set before is deleted. None
    /// removes it.
    void setRefreshControl(UIRefreshControl *control);
    UIRefreshControl *refreshControl() const;

    // Zoom.
    qreal minimumZoomScale() const { return m_minimumZoom; }
    void setMinimumZoomScale(qreal scale) { m_minimumZoom = scale; }
    qreal maximumZoomScale() const { return m_maximumZoom; }
    void setMaximumZoomScale(qreal scale) { m_maximumZoom = scale; }
    qreal zoomScale() const { return m_zoomScale; }
    /// Zooms about the middle of the view, within the minimum and maximum; nothing without a view to zoom.
    /// The view to zoom is resized (an image view draws its picture at the new size), the content size
    /// becomes its size, and the offset stays within the content.
    void setZoomScale(qreal scale, bool animated = false);
    /// The delegate's viewForZoomingInScrollView: a view of the content that zooming resizes.
    std::function<UIView *(UIScrollView &)> viewForZooming;
    /// The delegate's scrollViewDidZoom, after every change of the scale and before the offset is settled
    /// (a delegate centres a small content by its insets here).
    std::function<void(UIScrollView &)> onZoom;
    /// Whether the wheel zooms, held keys or not, rather than scroll: for a view in a screen that does
    /// not scroll, whose content the wheel has nothing else to do for. Off by default.
    bool wheelZooms() const { return m_wheelZooms; }
    void setWheelZooms(bool zooms) { m_wheelZooms = zooms; }

protected:
    /// Called after every change of the offset or of the bounds; the base moves the content.
    virtual void contentOffsetChanged();
    /// Called when `setContentSize` changed the size, after the content has moved; views sized by their
    /// content follow it from here.
    virtual void contentSizeChanged() { }
    /// Subclasses that place their content themselves (the table) keep the content view still.
    void setManagesContentLayout(bool manages) { m_managesContent = manages; }
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    /// How far a finger may wobble during a tap.
    static constexpr qreal tapSlop = 6;
    friend class UIRefreshControl;
    void updateIndicator();
    UIView *m_content;
    UIView *m_indicator;
    QSizeF m_contentSize;
    QPointF m_offset;
    EdgeInsets m_inset;
    bool m_scrollEnabled = true;
    bool m_showsIndicator = true;
    bool m_managesContent = false;
    bool m_dragging = false;
    QPointF m_dragStart;
    /// Where the touch began, until the drag is this view's or has gone on to the scroll view around it.
    std::optional<QPointF> m_undecidedDrag;
    /// The drag went on to the scroll view around: its moves and its release go on there.
    bool m_dragHandedOn = false;

    /// The top inset with the room a refreshing control takes.
    qreal topInset() const;
    QPointF clampedOffset(const QPointF &offset) const;
    /// Scrolls by a drag, which may pull the content down past its top to refresh.
    void dragBy(const QPointF &delta);
    void endDrag();
    void placeRefreshControl();
    void refreshingChanged();
    void showIndicatorsForAMoment();
    /// Zooms keeping the point of the view (in its coordinates) over the same part of the content.
    void zoomTo(qreal scale, const QPointF &anchor);
    UIView *zoomingView();
    UIView *m_horizontalIndicator;
    bool m_showsHorizontalIndicator = true;
    bool m_indicatorsShown = false;
    Timer m_indicatorTimer;
    QPointer<UIRefreshControl> m_refreshControl;
    qreal m_minimumZoom = 1;
    qreal m_maximumZoom = 1;
    qreal m_zoomScale = 1;
    bool m_wheelZooms = false;
};

} // namespace velmorant::platform::uik
