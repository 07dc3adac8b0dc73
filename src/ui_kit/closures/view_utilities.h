#pragma once

#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_view_controller.h"

#include <QPainterPath>
#include <optional>

namespace velmorant {

/// Keeps the rectangle of fractions of the superview's size on the view and applies it once.
void setRelativeFrame(platform::uik::UIView &view, const QRectF &fractions);
/// The kept rectangle, or the zero rectangle.
QRectF relativeFrame(const platform::uik::UIView &view);
/// Applies the kept rectangle again (nothing does on superview resizes).
void refreshFrame(platform::uik::UIView &view);

/// A closed rounded-rectangle path from the middle of the top edge, clockwise, with tangent arcs of the
/// radius at the four corners.
QPainterPath createRoundedRectPathFor(const QRectF &rect, qreal radius);

/// The first controller up the view's chain of superviews; none.
std::shared_ptr<platform::uik::UIViewController> owningViewController(const platform::uik::UIView &view);

/// Puts the image at the button's left content edge and centres the title across the whole button (all
/// of it on the next turn of the main queue, once the button has its size).
void setLeftImage(platform::uik::UIButton &button, const std::optional<platform::uik::UIImage> &image);

/// The corner badge: a triangle in the colour at the button's bottom right with the text in it, drawn now
/// over the button's background image and installed on the next turn of the main queue.
void setAccessoryLabelWithText(platform::uik::UIButton &button, const QString &text,
                               const platform::uik::UIFont &font, const QColor &textColor,
                               const QColor &backgroundColor, qreal maxTextWidth);

} // namespace velmorant
