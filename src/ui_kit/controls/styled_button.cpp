/*
 * Implements the palette-styled button. Its set-up runs the rounded button's set-up, then sets the
 * insets, a bold 18-point title and the standard style. applyStyle takes the background and title
 * colours from the stored style. setEnabled dims that background to alpha 0.6 only while it is
 * still the style's own colour, and restores it on enabling. A factory builds the overlay button
 * either as a titled pill 56 points high or as a 56-point circle.
 */
#include "styled_button.h"

#include "platform/qtuikit/ui_application.h"

namespace velmorant {

namespace {
constexpr double disabledBackgroundAlpha = 0.6;

// An invalid colour stays invalid instead of being given an alpha.
QColor withAlpha(QColor color, double alpha)
{
    if (color.isValid())
        color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QColor normalTitleColor(AppUI::ButtonStyle style)
{
    switch (style) {
    case AppUI::ButtonStyle::standard:
        return AppUI::color(AppUI::PaletteColor::onPrimary);
    case AppUI::ButtonStyle::variant:
        return AppUI::color(AppUI::PaletteColor::primary);
    case AppUI::ButtonStyle::secondary:
        return AppUI::color(AppUI::PaletteColor::onSecondary);
    case AppUI::ButtonStyle::imageOverlay:
        return QColor(0x33, 0x33, 0x33);
    }
    return {};
}
} // namespace

// Uses the NoSetUp constructor so the base does not set up first; this class's set-up calls the
// base one itself.
StyledButton::StyledButton(QWidget *parent)
    : Roundedbutton(NoSetUp {}, parent)
{
    StyledButton::setUp();
}

void StyledButton::setUp()
{
    Roundedbutton::setUp();
    setContentEdgeInsets({0, 10, 0, 10});
    setTitleFont(AppUI::font(AppUI::fontNameBold(), 18));
    setAdjustsFontSizeToFitWidth(true);
    // Resets to standard, so running the set-up again for the preview drops any style chosen
    // earlier.
    m_style = AppUI::ButtonStyle::standard;
    applyStyle();
}

QColor StyledButton::styleBackgroundColor(AppUI::ButtonStyle style)
{
    switch (style) {
    case AppUI::ButtonStyle::standard:
        return AppUI::color(AppUI::PaletteColor::primary);
    case AppUI::ButtonStyle::variant:
        return AppUI::color(AppUI::PaletteColor::onPrimary);
    case AppUI::ButtonStyle::secondary:
        return AppUI::color(AppUI::PaletteColor::secondary);
    case AppUI::ButtonStyle::imageOverlay:
        return withAlpha(Qt::white, 0.75);
    }
    return {};
}

void StyledButton::setButtonStyle(AppUI::ButtonStyle style)
{
    m_style = style;
    applyStyle();
}

void StyledButton::setButtonStyle(const QString &name)
{
    if (const auto style = AppUI::buttonStyle(name))
        setButtonStyle(*style);
}

void StyledButton::setButtonStyleIB(const QString &name)
{
    setButtonStyle(AppUI::buttonStyle(name).value_or(AppUI::ButtonStyle::standard));
}

void StyledButton::applyStyle()
{
    setBackgroundColor(styleBackgroundColor(m_style));
    setTitleColor(normalTitleColor(m_style), normal);
    setTitleColor(AppUI::disabledTitleColor(m_style), disabled);
    if (m_style == AppUI::ButtonStyle::variant) {
        setBorderColor(AppUI::color(AppUI::PaletteColor::primary));
        setBorderWidth(2);
    }
}

void StyledButton::setEnabled(bool enabled)
{
    Roundedbutton::setEnabled(enabled);
    // The imageOverlay background is white at 0.75; dimmed it is white at 0.6, as for every style.
    const QColor own = styleBackgroundColor(m_style);
    const QColor dimmed = withAlpha(own, disabledBackgroundAlpha);
    const QColor current = uik::UIView::backgroundColor();
    // The exact comparisons leave a caller-chosen background untouched. For example, standard's
    // primary colour becomes primary at alpha 0.6 when disabled, and only that dimmed value is
    // turned back into the full colour.
    if (enabled && current == dimmed)
        setBackgroundColor(own);
    else if (!enabled && current == own)
        setBackgroundColor(dimmed);
}

StyledButton *AppUI::makeOverlayButton(const std::optional<QString> &title, const QColor &background)
{
    auto *button = new StyledButton();
    if (title) {
        // Radius 28 is half the 56-point height, so the titled button has fully round ends.
        button->setCornerRadius(28);
        button->addConstraint(
            dimensionConstraint(button, uik::LayoutConstraint::Attribute::height, 56, 1000));
        button->setFrame(QRectF(button->frame().topLeft(), QSizeF(button->frame().width(), 56)));
        button->setTitleFont(font(fontNameBold(), 21));
        // Forced against the reading direction, so that an image the caller gives follows the title.
        using Semantic = uik::UIButton::SemanticContentAttribute;
        button->setSemanticContentAttribute(uik::UIApplication::shared().userInterfaceLayoutDirection()
                                                    == Qt::RightToLeft
                                                ? Semantic::forceLeftToRight
                                                : Semantic::forceRightToLeft);
        button->setContentEdgeInsets({0, 24, 0, 14});
        button->setTitleEdgeInsets({0, -10, 0, 10});
        button->setTitle(*title, uik::UIControl::normal);
        // The width is fitted to the title first; then the height is forced back to 56 and the
        // width to at least 56.
        button->sizeToFit();
        button->setFrame(
            QRectF(button->frame().topLeft(), QSizeF(std::max<qreal>(button->frame().width(), 56), 56)));
    } else {
        // Without a title the button is a 56-point circle held by required constraints.
        button->setCircularButtonDiameter(56);
    }
    button->setBackgroundColor(background);
    button->setBorderWidth(1);
    button->setBorderColor(Qt::white);
    button->setIsShadowVisible(true);
    return button;
}

} // namespace velmorant
