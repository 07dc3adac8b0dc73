/*
 * Builds a grey section header whose content view fills its bounds, with a bold text label that is
 * made only when first asked for. Reuse clears the label's text and restores full opacity.
 */
#include "ui_table_view_header_footer_view.h"

namespace velmorant::platform::uik {

namespace {
// The label's inset on each side: a 320-wide header puts its label at x 15 to 305.
constexpr qreal textInset = 15;
}

UITableViewHeaderFooterView::UITableViewHeaderFooterView(QString reuseIdentifier, QWidget *parent)
    : UIView({}, parent)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_content(new UIView({}, this))
{
    setBackgroundColor(QColor(247, 247, 247));
    m_content->show();
}

UILabel *UITableViewHeaderFooterView::textLabel()
{
    if (!m_text) {
        m_text = new UILabel({}, m_content);
        m_text->setFont(UIFont::boldSystemFont(15));
        m_text->setTextColor(QColor(109, 109, 114));
        m_text->show();
        // Frames the new label at once instead of waiting for a later layout pass.
        setNeedsLayout();
        layoutIfNeeded();
    }
    return m_text;
}

void UITableViewHeaderFooterView::prepareForReuse()
{
    if (m_text)
        m_text->setText({});
    setAlpha(1);
}

void UITableViewHeaderFooterView::layoutSubviews()
{
    m_backgrounds.layout(bounds());
    m_content->setFrame(bounds());
    if (m_text)
        m_text->setFrame(bounds().adjusted(textInset, 0, -textInset, 0));
}

} // namespace velmorant::platform::uik
