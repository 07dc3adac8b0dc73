#pragma once

#include "platform/qtuikit/grid_view.h"
#include "platform/qtuikit/ui_control.h"

namespace velmorant {

/// A header cell of the best-time grids: one centred label as large as the cell, shrinking its text to fit.
class TitleCell : public platform::uik::GridViewCell
{
    Q_OBJECT
public:
    explicit TitleCell(QString reuseIdentifier = {}, QWidget *parent = nullptr);
    platform::uik::UILabel *label() const { return m_label; }
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void applyStandardLooks();
    platform::uik::UILabel *m_label;
    QColor m_defaultTextColor;
};

/// A plain shaded cell of the best-time grids.
class ContentCell : public platform::uik::GridViewCell
{
    Q_OBJECT
public:
    using GridViewCell::GridViewCell;
    void prepareForReuse() override;
};

} // namespace velmorant
