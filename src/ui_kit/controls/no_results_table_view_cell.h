#pragma once

#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_table_view.h"

#include <QPointer>

namespace velmorant {

namespace uik = platform::uik;

/// The single row of an empty list: a cell with one label, connected by the screen that builds it.
class NoResultsTableViewCell : public uik::UITableViewCell
{
    Q_OBJECT
public:
    explicit NoResultsTableViewCell(Style style = Style::basic, QString reuseIdentifier = {},
                                    QWidget *parent = nullptr);

    /// None until one is connected.
    uik::UILabel *noResultsLabel() const { return m_noResultsLabel; }
    /// Connects the label; a label that is in no view yet goes into the cell's content view.
    void setNoResultsLabel(uik::UILabel *label);

private:
    QPointer<uik::UILabel> m_noResultsLabel;
};

} // namespace velmorant
