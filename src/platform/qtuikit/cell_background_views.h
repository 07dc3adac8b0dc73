#pragma once

#include "ui_view.h"

#include <QPointer>

namespace velmorant::platform::uik {

/// The two views a list cell may show behind its content: the background, and the selected background
/// above it while the cell is selected. The cell owns both; they fill it and take no touches.
class CellBackgroundViews
{
public:
    UIView *background() const { return m_background; }
    UIView *selectedBackground() const { return m_selectedBackground; }
    /// Replaces the background of the cell (the old one is deleted); none removes it.
    void setBackground(UIView &cell, UIView *view);
    void setSelectedBackground(UIView &cell, UIView *view);
    /// Shows the selected background exactly while the cell shows itself selected.
    void setSelected(bool selected);
    void layout(const QRectF &bounds);

private:
    void restack();
    QPointer<UIView> m_background;
    QPointer<UIView> m_selectedBackground;
    bool m_selected = false;
};

} // namespace velmorant::platform::uik
