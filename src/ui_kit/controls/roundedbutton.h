#pragma once

#include "platform/qtuikit/ui_control.h"

#include <memory>

namespace velmorant {

namespace uik = platform::uik;

/// A button with rounded corners, a border, an optional circular shape and an optional shadow. It asks
/// for 120 x 44 points at a priority just below the default-high one, so any stronger wish wins.
class Roundedbutton : public uik::UIButton
{
    Q_OBJECT
public:
    /// Created from code: the set-up runs at once.
    explicit Roundedbutton(QWidget *parent = nullptr);

    std::shared_ptr<uik::LayoutConstraint> roundWidthAnchorConstraint() const { return m_roundWidth; }
    std::shared_ptr<uik::LayoutConstraint> roundHeightAnchorConstraint() const { return m_roundHeight; }

    double circularButtonDiameter() const { return m_diameter; }
    /// Above 0: a circle of that diameter, held by a required width and height; the pair made for an
    /// earlier diameter is deactivated. 0 or less only stores the value.
    void setCircularButtonDiameter(double diameter);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    bool isShadowVisible() const { return m_shadowVisible; }
    /// True gives the app's button shadow; false takes it away.
    void setIsShadowVisible(bool visible);

    /// Runs the set-up again, as the storyboard editor's preview does.
    virtual void prepareForInterfaceBuilder() { setUp(); }

protected:
    struct NoSetUp
    {
    };
    /// For subclasses that run their own set-up.
    Roundedbutton(NoSetUp, QWidget *parent);
    virtual void setUp();

private:
    std::shared_ptr<uik::LayoutConstraint> m_roundWidth;
    std::shared_ptr<uik::LayoutConstraint> m_roundHeight;
    std::shared_ptr<uik::LayoutConstraint> m_preferredWidth;
    std::shared_ptr<uik::LayoutConstraint> m_preferredHeight;
    double m_diameter = 0;
    double m_cornerRadius = 10;
    double m_borderWidth = 0;
    QColor m_borderColor = Qt::transparent;
    bool m_shadowVisible = false;
};

/// A constraint of one of the view's own dimensions.
std::shared_ptr<uik::LayoutConstraint> dimensionConstraint(uik::UIView *view,
                                                           uik::LayoutConstraint::Attribute attribute,
                                                           qreal constant, float priority);

} // namespace velmorant
