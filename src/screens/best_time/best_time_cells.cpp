/*
 * Provides the best-time grid cells. The title cell wraps one label that fills its bounds, and it
 * puts the label's text, font and colour back to their defaults at construction and on each reuse.
 * The content cell drops both its pattern and its colour on reuse.
 */
#include "best_time_cells.h"

#include "ui_kit/style/app_ui.h"

namespace velmorant {

TitleCell::TitleCell(QString reuseIdentifier, QWidget *parent)
    : GridViewCell(std::move(reuseIdentifier), parent)
    , m_label(new platform::uik::UILabel)
{
    addSubview(m_label);
    m_label->show();
    m_label->setTextAlignment(Qt::AlignCenter);
    m_label->setAdjustsFontSizeToFitWidth(true);
    // The label's colour at construction is kept so that reuse can undo the colour the model's
    // highlight sets.
    m_defaultTextColor = m_label->textColor();
    applyStandardLooks();
}

void TitleCell::applyStandardLooks()
{
    m_label->setText(QString());
    m_label->setFont(AppUI::font(AppUI::fontNameStandard(), 13));
    m_label->setTextColor(m_defaultTextColor);
}

void TitleCell::prepareForReuse()
{
    applyStandardLooks();
}

void TitleCell::layoutSubviews()
{
    m_label->setFrame(bounds());
}

void ContentCell::prepareForReuse()
{
    setBackgroundPatternImage(std::nullopt);
    // Both are cleared because the model gives a content cell either a pattern or a colour.
    setBackgroundColor(QColor());
}

} // namespace velmorant
