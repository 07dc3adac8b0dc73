/*
 * Implements the rounded button's set-up and setters, plus the helper that makes a constraint on
 * one of a view's own dimensions. Each setter stores its value in a member and also pushes it to
 * the layer, so a repeated setUp copies the stored values back to the layer. Each positive
 * diameter replaces the required width and height pair, sets the corner radius to half of it and
 * clears the insets.
 */
#include "roundedbutton.h"

#include "ui_kit/style/app_ui.h"

namespace velmorant {

std::shared_ptr<uik::LayoutConstraint> dimensionConstraint(uik::UIView *view,
                                                           uik::LayoutConstraint::Attribute attribute,
                                                           qreal constant, float priority)
{
    auto constraint = std::make_shared<uik::LayoutConstraint>();
    constraint->firstItem = view;
    constraint->firstAttribute = attribute;
    constraint->constant = constant;
    constraint->priority = priority;
    return constraint;
}

// The qualified call runs this class's set-up; a subclass skips it by using the NoSetUp
// constructor and runs its own.
Roundedbutton::Roundedbutton(QWidget *parent)
    : Roundedbutton(NoSetUp {}, parent)
{
    Roundedbutton::setUp();
}

Roundedbutton::Roundedbutton(NoSetUp, QWidget *parent)
    : uik::UIButton(uik::UIButton::ButtonType::custom, parent)
{
}

void Roundedbutton::setUp()
{
    using Attribute = uik::LayoutConstraint::Attribute;
    setContentEdgeInsets({0, 20, 0, 20});
    // The preferred size, one below the default-high priority; the set-up may run again (the editor's
    // preview), which keeps one pair.
    if (!m_preferredWidth) {
        m_preferredWidth = dimensionConstraint(this, Attribute::width, 120, 749);
        m_preferredHeight = dimensionConstraint(this, Attribute::height, 44, 749);
        addConstraint(m_preferredWidth);
        addConstraint(m_preferredHeight);
    }
    // A circular button keeps its diameter frame; otherwise an empty frame gets the 120 x 44
    // preferred size.
    if (frame().isEmpty() && m_diameter <= 0)
        setFrame(QRectF(frame().topLeft(), QSizeF(120, 44)));
    layer().cornerRadius = m_cornerRadius;
    layer().borderWidth = m_borderWidth;
    layer().borderColor = m_borderColor;
    setNeedsDisplay();
}

void Roundedbutton::setCircularButtonDiameter(double diameter)
{
    using Attribute = uik::LayoutConstraint::Attribute;
    m_diameter = diameter;
    // The negated test sends NaN down the same path as 0 and negatives: the value is only stored.
    if (!(diameter > 0))
        return;
    // The old pair is deactivated rather than removed, so only the newest pair holds the size.
    if (m_roundWidth)
        m_roundWidth->active = false;
    if (m_roundHeight)
        m_roundHeight->active = false;
    m_roundWidth = dimensionConstraint(this, Attribute::width, diameter, 1000);
    m_roundHeight = dimensionConstraint(this, Attribute::height, diameter, 1000);
    addConstraint(m_roundWidth);
    addConstraint(m_roundHeight);
    setFrame(QRectF(frame().topLeft(), QSizeF(diameter, diameter)));
    // Half the diameter turns the square frame into a circle; for example, 56 gives radius 28.
    setCornerRadius(diameter / 2);
    setContentEdgeInsets({});
}

void Roundedbutton::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    layer().cornerRadius = radius;
    setNeedsDisplay();
}

void Roundedbutton::setBorderWidth(double width)
{
    m_borderWidth = width;
    layer().borderWidth = width;
    setNeedsDisplay();
}

void Roundedbutton::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    layer().borderColor = color;
    setNeedsDisplay();
}

void Roundedbutton::setIsShadowVisible(bool visible)
{
    m_shadowVisible = visible;
    if (visible) {
        layer().shadowColor = AppUI::shadowColor();
        layer().shadowRadius = 1;
        layer().shadowOffset = QPointF(0, 2);
        layer().shadowOpacity = 0.67;
    } else {
        layer().shadowOpacity = 0;
    }
    setNeedsDisplay();
}

} // namespace velmorant
