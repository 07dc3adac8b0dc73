/*
 * Keeps a cell's two background views. Each setter deletes the view it replaces, makes the new one
 * a touch-ignoring subview that fills the cell, then restacks both beneath the cell's other
 * subviews. setSelected shows the selected one only while selected, and layout keeps both at the
 * cell's bounds.
 */
#include "cell_background_views.h"

namespace velmorant::platform::uik {

namespace {
void adopt(UIView &cell, UIView *view)
{
    if (!view)
        return;
    view->setUserInteractionEnabled(false);
    cell.addSubview(view);
    view->setFrame(cell.bounds());
}
} // namespace

void CellBackgroundViews::setBackground(UIView &cell, UIView *view)
{
    // Setting the current view again is a no-op; without this check, the view being set would be
    // deleted.
    if (view == m_background)
        return;
    delete m_background.data();
    m_background = view;
    adopt(cell, view);
    restack();
}

void CellBackgroundViews::setSelectedBackground(UIView &cell, UIView *view)
{
    if (view == m_selectedBackground)
        return;
    delete m_selectedBackground.data();
    m_selectedBackground = view;
    adopt(cell, view);
    // A new selected background takes the current selection state at once.
    setSelected(m_selected);
    restack();
}

void CellBackgroundViews::setSelected(bool selected)
{
    m_selected = selected;
    if (m_selectedBackground)
        m_selectedBackground->setHidden(!selected);
}

void CellBackgroundViews::layout(const QRectF &bounds)
{
    if (m_background)
        m_background->setFrame(bounds);
    if (m_selectedBackground)
        m_selectedBackground->setFrame(bounds);
}

void CellBackgroundViews::restack()
{
    // Behind the cell's content and anything else it holds: the selected background over the plain one.
    if (m_selectedBackground)
        m_selectedBackground->lower();
    if (m_background)
        m_background->lower();
}

} // namespace velmorant::platform::uik
