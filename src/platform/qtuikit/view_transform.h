#pragma once

#include <QRectF>
#include <QTransform>

namespace velmorant::platform::uik {

/// A view's transform: a rotation (radians, clockwise on screen as y grows downwards) and a scale, both about
/// the view's centre. The frame stays the untransformed box; only the drawing turns and grows.
struct ViewTransform
{
    qreal rotation = 0;
    qreal scaleX = 1;
    qreal scaleY = 1;

    static ViewTransform rotated(qreal radians) { return {radians, 1, 1}; }
    static ViewTransform scaled(qreal sx, qreal sy) { return {0, sx, sy}; }

    bool isIdentity() const { return rotation == 0 && scaleX == 1 && scaleY == 1; }
    bool operator==(const ViewTransform &) const = default;

    /// The transform that draws a box of `bounds` turned and scaled about its centre.
    QTransform about(const QRectF &bounds) const
    {
        const QPointF centre = bounds.center();
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.rotateRadians(rotation);
        t.scale(scaleX, scaleY);
        t.translate(-centre.x(), -centre.y());
        return t;
    }
};

} // namespace velmorant::platform::uik
