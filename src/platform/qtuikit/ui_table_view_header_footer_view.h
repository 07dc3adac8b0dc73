#pragma once

#include "cell_background_views.h"
#include "ui_control.h"

namespace velmorant::platform::uik {

/// A section header of a table that the table reuses as it does cells: when its section scrolls out it waits
/// in the table's pool under its identifier, and `prepareForReuse` clears what the last section showed. The
/// table makes one of these, with the default look, for a section that only has a title.
class UITableViewHeaderFooterView : public UIView
{
    Q_OBJECT
public:
    explicit UITableViewHeaderFooterView(QString reuseIdentifier = {}, QWidget *parent = nullptr);

    const QString &reuseIdentifier() const { return m_reuseIdentifier; }
    /// The view custom content goes into.
    UIView *contentView() const { return m_content; }
    UILabel *textLabel();
    UIView *backgroundView() const { return m_backgrounds.background(); }
    /// Owned by the header from then on; none removes it.
    void setBackgroundView(UIView *view) { m_backgrounds.setBackground(*this, view); }

    /// Clears the section-specific state before the view shows another section; subclasses call the base.
    virtual void prepareForReuse();
    void layoutSubviews() override;

private:
    QString m_reuseIdentifier;
    UIView *m_content;
    UILabel *m_text = nullptr;
    CellBackgroundViews m_backgrounds;
};

} // namespace velmorant::platform::uik
