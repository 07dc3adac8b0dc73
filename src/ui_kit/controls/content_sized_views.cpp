#include "content_sized_views.h"

#include "platform/qtuikit/ui_window.h"

namespace velmorant {

namespace {

/// What the phone's invalidated intrinsic size leads to, in a layer that lays views out in code: the view
/// takes its intrinsic height, then its superview lays out again and may place it and its neighbours anew.
void invalidateIntrinsicHeight(uik::UIView &view)
{
    const qreal height = view.intrinsicContentSize().height();
    if (height >= 0 && height != view.frame().height()) {
        QRectF frame = view.frame();
        frame.setHeight(height);
        view.setFrame(frame);
    }
    if (uik::UIView *superview = view.superview()) {
        superview->setNeedsLayout();
        superview->layoutIfNeeded();
    }
}

/// The window the view is in, if any.
uik::UIView *windowOf(const QWidget *view)
{
    for (QWidget *widget = view->parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto *window = qobject_cast<uik::UIWindow *>(widget))
            return window;
    }
    return nullptr;
}

/// The layer's layout pass is not const; intrinsic sizes are asked for from const code.
void layOut(const uik::UIView &view)
{
    const_cast<uik::UIView &>(view).layoutIfNeeded();
}

} // namespace

ContentSizedTableView::ContentSizedTableView(const QRectF &frame, Style style, QWidget *parent)
    : uik::UITableView(frame, style, parent)
{
    // The screen around it scrolls; the table shows all of its rows.
    setScrollEnabled(false);
}

void ContentSizedTableView::resetOnWindowChange() const
{
    // Moving to another window, or out of one, starts the measure again. The window is compared when the
    // height is asked for, as the layer tells a view nothing when an ancestor moves.
    uik::UIView *window = windowOf(this);
    if (!m_windowKnown || window != m_window) {
        m_windowKnown = true;
        m_window = window;
        m_maxHeight = 0;
    }
}

QSizeF ContentSizedTableView::intrinsicContentSize() const
{
    layOut(*this);
    resetOnWindowChange();
    m_maxHeight = std::max(m_maxHeight, contentSize().height());
    return {-1, m_maxHeight};
}

void ContentSizedTableView::contentSizeChanged()
{
    uik::UITableView::contentSizeChanged();
    invalidateIntrinsicHeight(*this);
}

ContentSizedCollectionView::ContentSizedCollectionView(const QRectF &frame,
                                                       uik::UICollectionViewFlowLayout layout,
                                                       QWidget *parent)
    : uik::UICollectionView(frame, layout, parent)
{
}

QSizeF ContentSizedCollectionView::intrinsicContentSize() const
{
    layOut(*this);
    return {-1, contentSize().height()};
}

void ContentSizedCollectionView::contentSizeChanged()
{
    uik::UICollectionView::contentSizeChanged();
    invalidateIntrinsicHeight(*this);
}

} // namespace velmorant
