/*
 * Works out where a collage lies: tile frames inset by their gaps, the collage's largest frame in
 * a container at its ratio, and fractions turned into points. tileFrame alone changes its inputs,
 * settling margins through the Collage's resolve methods.
 */
#include "collage_geometry.h"

namespace velmorant::collage_geometry {

// A side is treated as the collage's edge when the tile starts at 0, or reaches 1 once its left or
// top gap is added. Example: frame (0, 0, 0.5, 1) with both margins at 0.02 gives gaps 0.02, 0.02,
// 0.01 and 0.02, and the frame (0.02, 0.02, 0.47, 0.96).
QRectF tileFrame(Collage &collage, CollageElement &element)
{
    const double outer = collage.resolvedMargin();
    const double half = collage.resolvedMargin(element) / 2;
    const QRectF &frame = element.frame;
    const double left = frame.x() != 0 ? half : outer;
    const double top = frame.y() != 0 ? half : outer;
    const double right = frame.x() + left + frame.width() >= 1 ? outer : half;
    const double bottom = frame.y() + top + frame.height() >= 1 ? outer : half;
    return QRectF(frame.x() + left, frame.y() + top, frame.width() - (left + right),
                  frame.height() - (top + bottom));
}

// A side or ratio that is zero or negative gives an empty rectangle. Example: a 300 by 400
// container at ratio 1 is bound by its width, giving 300 by 300 centred at (0, 50).
QRectF fitInContainer(const QSizeF &container, double ratio)
{
    const double width = container.width();
    const double height = container.height();
    if (width <= 0 || height <= 0 || ratio <= 0)
        return QRectF();
    const QSizeF size = ratio >= width / height ? QSizeF(width, width / ratio) : QSizeF(height * ratio, height);
    QRectF frame(QPointF(0, 0), size);
    frame.moveCenter(QPointF(width / 2, height / 2));
    return frame;
}

QRectF scaled(const QRectF &fractions, const QSizeF &size)
{
    return QRectF(fractions.x() * size.width(), fractions.y() * size.height(), fractions.width() * size.width(),
                  fractions.height() * size.height());
}

} // namespace velmorant::collage_geometry
