/*
 * A tile of the relationship screens: a stretchable background picture, a title, a bold value, an
 * optional variation label and a button laid over the whole tile. Only the constructor decides
 * whether the variation label exists, and layoutSubviews skips it when it is absent.
 * setSelectedLook swaps the background picture and disables the button of the selected tile, so
 * that tile cannot be tapped again. The layout stacks the labels from the top edge, and the
 * button's insets push its title to the bottom edge.
 */
#include "relationship_tile_view.h"

#include "platform/qtuikit/ui_image.h"
#include "ui_kit/style/app_ui.h"

#include <algorithm>

namespace velmorant {

namespace uik = platform::uik;

namespace {

constexpr qreal padding = 8;
constexpr qreal tileTitleHeight = 18;
constexpr qreal valueHeight = 26;
constexpr qreal variationHeight = 16;
constexpr qreal buttonHeight = 22;
constexpr qreal backgroundCap = 8;

// Every label of a tile is centred both ways; only the size, weight and colour differ.
uik::UILabel *label(qreal size, bool bold, const QColor &color)
{
    auto *result = new uik::UILabel();
    result->setFont(AppUI::font(bold ? AppUI::fontNameBold() : AppUI::fontNameStandard(), size));
    result->setTextColor(color);
    result->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return result;
}

} // namespace

RelationshipTileView::RelationshipTileView(bool hasVariation, QWidget *parent)
    : uik::UIView(QRectF(), parent)
    , m_background(new uik::UIImageView())
    , m_title(label(11, false, QColor(0x55, 0x5f, 0x6d)))
    , m_value(label(20, true, AppUI::textHighlightedColor()))
    , m_button(new uik::UIButton(uik::UIButton::ButtonType::system))
{
    m_background->setContentMode(uik::ContentMode::scaleToFill);
    addSubview(m_background);
    addSubview(m_title);
    addSubview(m_value);
    // Without a variation, m_variation stays null, and layoutSubviews and variationLabel() return
    // or skip accordingly.
    if (hasVariation) {
        m_variation = label(11, true, QColor(0x55, 0x5f, 0x6d));
        addSubview(m_variation);
    }
    m_button->setTitleFont(AppUI::font(AppUI::fontNameBold(), 11));
    m_button->setTitleColor(AppUI::color(AppUI::PaletteColor::primary));
    // The disabled colour is what the selected tile's button shows, since setSelectedLook disables
    // it.
    m_button->setTitleColor(QColor(0x99, 0xa3, 0xb0), uik::UIControl::disabled);
    addSubview(m_button);
}

void RelationshipTileView::setSelectedLook(bool selected)
{
    // The name is kept even when no picture of that name exists, so backgroundName() reports the
    // look that was asked for.
    m_backgroundName = selected ? selectedBackgroundName : unselectedBackgroundName;
    const std::optional<uik::UIImage> image = uik::UIImage::named(m_backgroundName);
    // Eight points at each edge stay unstretched while the middle fills the tile. A missing
    // picture clears the background.
    m_background->setImage(image ? std::optional(image->resizableImage(
                               {backgroundCap, backgroundCap, backgroundCap, backgroundCap}))
                                 : std::nullopt);
    m_button->setEnabled(!selected);
}

void RelationshipTileView::layoutSubviews()
{
    const QRectF box = bounds();
    m_background->setFrame(box);
    // For a 171-point tile the labels are 155 points wide.
    const qreal width = box.width() - 2 * padding;
    qreal y = padding;
    m_title->setFrame(QRectF(padding, y, width, tileTitleHeight));
    y += tileTitleHeight;
    m_value->setFrame(QRectF(padding, y, width, valueHeight));
    y += valueHeight;
    if (m_variation)
        m_variation->setFrame(QRectF(padding, y, width, variationHeight));
    // The button spans the whole tile, so that a tap on its title or number lists the tile's rows too; its
    // insets keep the title at the foot of the tile.
    m_button->setFrame(box);
    // In a 100-point tile the top inset is 100 - 8 - 22 = 70, leaving the title in the bottom 30
    // points. The clamp keeps a tile shorter than 30 points from getting a negative inset.
    m_button->setContentEdgeInsets(
        {std::max<qreal>(0, box.height() - padding - buttonHeight), padding, padding, padding});
}

} // namespace velmorant
