/*
 * Provides the common card for dashboard widgets. The constructor creates the title label and the
 * detail button, both hidden; setTitle and setDetailBlock reveal them. layoutSubviews places both
 * in the title row, then hands the rest of the card to the subclass's layoutContent through
 * contentArea.
 */
#include "dashboard_collection_view_cell.h"

#include "core/utils/utils.h"
#include "platform/foundation/string_format.h"
#include "ui_kit/style/app_ui.h"

namespace velmorant {

namespace uik = platform::uik;

namespace {

const QColor TitleColor(60, 60, 60);

} // namespace

namespace dashboard_cell_parts {

uik::UILabel *label(qreal size, bool bold, Qt::Alignment alignment)
{
    auto *result = new uik::UILabel();
    result->setFont(AppUI::font(bold ? AppUI::fontNameBold() : AppUI::fontNameStandard(), size));
    result->setTextColor(TitleColor);
    result->setTextAlignment(alignment);
    result->setAdjustsFontSizeToFitWidth(true);
    return result;
}

} // namespace dashboard_cell_parts

DashboardCollectionViewCell::DashboardCollectionViewCell(const QString &reuseIdentifier)
    : uik::UICollectionViewCell(reuseIdentifier)
{
    // The title is bold at 12 points and left-aligned by default.
    m_titleLabal = dashboard_cell_parts::label(12, true);
    m_titleLabal->setHidden(true);
    m_detailButton = new uik::UIButton(uik::UIButton::ButtonType::custom);
    m_detailButton->setTitle(platform::formatLocalized(
        QStringLiteral("%@ >"),
        {Utils::getLocalizedString(QStringLiteral("DASHBOARD_WIDGET_DETAIL_BUTTON"))}));
    m_detailButton->setTitleColor(TitleColor);
    m_detailButton->setTitleFont(AppUI::font(AppUI::fontNameBold(), 11));
    m_detailButton->setHidden(true);
    contentView()->addSubview(m_titleLabal);
    contentView()->addSubview(m_detailButton);
    // The detail button takes its own taps; a tap elsewhere on the card still selects it.
    contentView()->setUserInteractionEnabled(true);
}

void DashboardCollectionViewCell::setTitle(const QString &title)
{
    m_title = title;
    // Only the displayed text is upper-cased; title() still returns the text as given.
    m_titleLabal->setText(title.toUpper());
    m_titleLabal->setHidden(false);
}

void DashboardCollectionViewCell::setDetailBlock(std::function<void()> block)
{
    m_detailBlock = std::move(block);
    // Old actions are removed first, so calling this again leaves one action rather than running
    // several per tap.
    m_detailButton->removeAllActions();
    m_detailButton->addAction(
        uik::UIControl::touchUpInside,
        [this](uik::UIControl &) {
            if (m_detailBlock)
                m_detailBlock();
        },
        this);
    m_detailButton->setHidden(false);
}

QRectF DashboardCollectionViewCell::contentArea() const
{
    const QRectF bounds = contentView()->bounds();
    // The top is 8 + 12 + 8 = 28, so a 200×180 content view gives the rect (8, 28, 184, 144).
    const qreal top = margin + titleHeight + margin;
    return QRectF(margin, top, std::max<qreal>(0, bounds.width() - 2 * margin),
                  std::max<qreal>(0, bounds.height() - top - margin));
}

void DashboardCollectionViewCell::layoutSubviews()
{
    uik::UICollectionViewCell::layoutSubviews();
    const qreal width = contentView()->bounds().width();
    // A hidden button takes no width, so the title gets the whole row. A shown button gets 4
    // points more than its natural width.
    const qreal buttonWidth
        = m_detailButton->isHidden() ? 0 : m_detailButton->intrinsicContentSize().width() + 4;
    // The button starts 2 points above the title row and is 4 points taller than it, so it
    // straddles the row evenly.
    m_detailButton->setFrame(QRectF(width - margin - buttonWidth, margin - 2, buttonWidth, titleHeight + 4));
    // The title keeps a 10-point gap before the button, and its width never goes below 0.
    m_titleLabal->setFrame(
        QRectF(margin, margin, std::max<qreal>(0, width - 2 * margin - buttonWidth - 10), titleHeight));
    layoutContent(contentArea());
}

} // namespace velmorant
