/*
 * Connects a label to the cell, adding it to the content view only when it has no parent widget
 * yet.
 */
#include "no_results_table_view_cell.h"

namespace velmorant {

NoResultsTableViewCell::NoResultsTableViewCell(Style style, QString reuseIdentifier, QWidget *parent)
    : uik::UITableViewCell(style, std::move(reuseIdentifier), parent)
{
}

void NoResultsTableViewCell::setNoResultsLabel(uik::UILabel *label)
{
    // A label already inside another view keeps its place; the cell only remembers it.
    if (label && !label->parentWidget())
        contentView()->addSubview(label);
    m_noResultsLabel = label;
}

} // namespace velmorant
