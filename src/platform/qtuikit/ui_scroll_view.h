#pragma once

#include "ui_view.h"

#include <functional>

namespace velmorant::platform::uik {

/// A view that shows a part of a larger content: subviews go into the content, which moves with the
/// content offset. The wheel and dragging scroll it within the content size. Main thread only.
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

    /// The view subviews are added to.
    UIView *contentView() const { return m_content; }
    void addSubview(UIView *view) override;

    /// The delegate's scrollViewDidScroll.
    std::function<void(UIScrollView &)> onScroll;

    void layoutSubviews() override;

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

private:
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
};

} // namespace velmorant::platform::uik
