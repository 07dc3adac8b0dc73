/*
 * Stacks a pop-up's rows and sizes the pop-up to fit them. addRow records each view with its fixed
 * height (0 or less means measure it) and the gap before it. contentHeight and layoutSubviews walk
 * the same list and skip the same hidden rows, so the height measured and the stack laid out
 * agree. PanelPopup::loadView makes the root and the panel before buildPanel fills it, and
 * preferredPanelSize loads the view first so the rows exist when measured.
 */
#include "prompt_panel.h"

#include "ui_kit/dialogs/dialog_parts.h"

namespace velmorant {

void PromptPanelView::addRow(uik::UIView *view, qreal height, qreal gapBefore)
{
    addSubview(view);
    m_rows.push_back({view, height, gapBefore});
}

qreal PromptPanelView::rowHeight(const Row &row, qreal inner) const
{
    // A non-positive height asks the view for its height at the inner width, with 10000 as an
    // effectively unbounded height.
    return row.height > 0 ? row.height : row.view->sizeThatFits(QSizeF(inner, 10000)).height();
}

qreal PromptPanelView::contentHeight(qreal width) const
{
    const qreal inner = width - 2 * side;
    qreal height = top;
    bool first = true;
    for (const Row &row : m_rows) {
        if (row.view->isHidden())
            continue;
        // The first shown row's gap is dropped: rows 20 and 30 high with a 12 gap give 28 + 20 +
        // 12 + 30 + 22 = 112.
        height += (first ? 0 : row.gapBefore) + rowHeight(row, inner);
        first = false;
    }
    return height + bottom;
}

void PromptPanelView::layoutSubviews()
{
    const qreal width = bounds().width();
    const qreal inner = width - 2 * side;
    // The stack sits in the middle when the panel is taller than it needs.
    qreal y = top + std::max(0.0, (bounds().height() - contentHeight(width)) / 2);
    bool first = true;
    for (const Row &row : m_rows) {
        if (row.view->isHidden())
            continue;
        if (!first)
            y += row.gapBefore;
        first = false;
        const qreal h = rowHeight(row, inner);
        row.view->setFrame(QRectF(side, y, inner, h));
        y += h;
    }
}

void PanelPopup::loadView()
{
    auto *root = new dialog_parts::FillingView(QRectF(0, 0, panelWidth, 300));
    m_panel = new PromptPanelView(root->bounds());
    root->addSubview(m_panel);
    buildPanel(*m_panel);
    setView(root);
}

QSizeF PanelPopup::preferredPanelSize(const QSizeF &room)
{
    loadViewIfNeeded();
    // A room narrower than 320 narrows the panel, and the height never exceeds the room's height
    // even if the rows need more.
    const qreal width = std::min(panelWidth, room.width());
    return QSizeF(width, std::min(m_panel->contentHeight(width), room.height()));
}

} // namespace velmorant
