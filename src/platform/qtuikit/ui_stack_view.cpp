/*
 * Lays out its arranged subviews one after another along a row or column, sizing them by the
 * distribution and placing them across by the alignment. Every setter and every change to the
 * arrangement lays out again at once. Hidden views take no room and no spacing. Views are held as
 * QPointers, so a deleted view drops out of arrangedSubviews.
 */
#include "ui_stack_view.h"

namespace velmorant::platform::uik {

UIStackView::UIStackView(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
{
}

void UIStackView::setAxis(Axis axis)
{
    m_axis = axis;
    relayout();
}

void UIStackView::setSpacing(qreal spacing)
{
    m_spacing = spacing;
    relayout();
}

void UIStackView::setDistribution(Distribution distribution)
{
    m_distribution = distribution;
    relayout();
}

void UIStackView::setAlignment(Alignment alignment)
{
    m_alignment = alignment;
    relayout();
}

void UIStackView::addArrangedSubview(UIView *view)
{
    insertArrangedSubview(view, static_cast<int>(m_arranged.size()));
}

void UIStackView::insertArrangedSubview(UIView *view, int index)
{
    if (!view)
        return;
    // Removing first means re-adding a view moves it rather than listing it twice. The index is
    // clamped against the list without it, so -3 becomes 0 and 99 becomes the end.
    removeArrangedSubview(view);
    addSubview(view);
    index = std::clamp(index, 0, static_cast<int>(m_arranged.size()));
    m_arranged.insert(m_arranged.begin() + index, view);
    relayout();
}

void UIStackView::removeArrangedSubview(UIView *view)
{
    // The view only leaves the arrangement and stays a subview.
    m_arranged.erase(std::remove(m_arranged.begin(), m_arranged.end(), QPointer<UIView>(view)),
                     m_arranged.end());
    relayout();
}

std::vector<UIView *> UIStackView::arrangedSubviews() const
{
    std::vector<UIView *> views;
    for (const auto &view : m_arranged) {
        // Skips entries whose view has been deleted.
        if (view)
            views.push_back(view);
    }
    return views;
}

void UIStackView::relayout()
{
    // Lays out now rather than on a later pass.
    setNeedsLayout();
    layoutIfNeeded();
}

QSizeF UIStackView::intrinsicContentSize() const
{
    qreal along = 0, across = 0;
    int count = 0;
    for (UIView *view : arrangedSubviews()) {
        if (view->isHidden())
            continue;
        QSizeF s = view->intrinsicContentSize();
        // A negative intrinsic size means none, so the current frame size stands in.
        if (s.width() < 0 || s.height() < 0)
            s = view->frame().size();
        along += m_axis == Axis::horizontal ? s.width() : s.height();
        across = std::max(across, m_axis == Axis::horizontal ? s.height() : s.width());
        ++count;
    }
    // Spacing counts only between visible views: three views with spacing 8 add 16.
    along += m_spacing * std::max(0, count - 1);
    return m_axis == Axis::horizontal ? QSizeF(along, across) : QSizeF(across, along);
}

void UIStackView::layoutSubviews()
{
    std::vector<UIView *> views;
    for (UIView *view : arrangedSubviews()) {
        if (!view->isHidden())
            views.push_back(view);
    }
    // With nothing visible, no frame changes.
    if (views.empty())
        return;
    const bool horizontal = m_axis == Axis::horizontal;
    const qreal total = horizontal ? frame().width() : frame().height();
    const qreal cross = horizontal ? frame().height() : frame().width();
    std::vector<qreal> sizes;
    std::vector<qreal> crossSizes;
    qreal natural = 0;
    for (UIView *view : views) {
        QSizeF s = view->intrinsicContentSize();
        if (s.width() < 0 || s.height() < 0)
            s = view->frame().size();
        sizes.push_back(horizontal ? s.width() : s.height());
        crossSizes.push_back(horizontal ? s.height() : s.width());
        natural += sizes.back();
    }
    const qreal gaps = m_spacing * (views.size() - 1);
    qreal spacing = m_spacing;
    if (m_distribution == Distribution::fillEqually) {
        // Each view gets an equal share of the length left after the gaps: 300 long, spacing 10,
        // three views gives 280 / 3 ≈ 93.3 each, and never less than 0.
        std::fill(sizes.begin(), sizes.end(), std::max(0.0, (total - gaps) / views.size()));
    } else if (m_distribution == Distribution::equalSpacing && views.size() > 1) {
        // The free length is shared among the gaps, never below the set spacing: 300 long, natural
        // 200, three views gives gaps of 50.
        spacing = std::max(m_spacing, (total - natural) / (views.size() - 1));
    } else if (m_distribution == Distribution::fill) {
        // The last view takes what is left (or gives back what is missing).
        sizes.back() = std::max(0.0, sizes.back() + total - natural - gaps);
    }
    qreal position = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
        // Alignment fill stretches each view across; other alignments keep its own cross size,
        // capped at the stack's.
        qreal crossSize = m_alignment == Alignment::fill ? cross : std::min(cross, crossSizes[i]);
        qreal crossPos = 0;
        if (m_alignment == Alignment::center)
            crossPos = (cross - crossSize) / 2;
        else if (m_alignment == Alignment::trailing)
            crossPos = cross - crossSize;
        views[i]->setFrame(horizontal ? QRectF(position, crossPos, sizes[i], crossSize)
                                      : QRectF(crossPos, position, crossSize, sizes[i]));
        // Advances by the spacing in use, which equalSpacing may have widened.
        position += sizes[i] + spacing;
    }
}

} // namespace velmorant::platform::uik
