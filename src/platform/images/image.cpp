/*
 * Pairs a bitmap with a pixels-per-point scale and an orientation. size reports the shown size: it
 * swaps width and height for quarter turns and divides by the scale. uprightBitmap applies the
 * orientation by mirroring horizontally first and then rotating by turnOf, and draw paints that
 * result into the given rectangle.
 */
#include "image.h"

#include <QPainter>
#include <QRectF>
#include <QTransform>

namespace velmorant::platform {

namespace {
bool isMirrored(ImageOrientation orientation)
{
    // Relies on the enum order: the four mirrored cases are exactly the values from 4 to 7.
    return static_cast<int>(orientation) >= static_cast<int>(ImageOrientation::upMirrored);
}

bool isQuarterTurn(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::left:
    case ImageOrientation::right:
    case ImageOrientation::leftMirrored:
    case ImageOrientation::rightMirrored:
        return true;
    default:
        return false;
    }
}

/// Degrees clockwise on a y-down device.
qreal turnOf(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::down:
    case ImageOrientation::downMirrored:
        return 180;
    case ImageOrientation::left:
    case ImageOrientation::leftMirrored:
        return -90;
    case ImageOrientation::right:
    case ImageOrientation::rightMirrored:
        return 90;
    default:
        return 0;
    }
}
} // namespace

Image::Image(QImage bitmap, qreal scale, ImageOrientation orientation)
    : m_bitmap(std::move(bitmap))
    , m_scale(scale > 0 ? scale : 1.0) // a point size is pixels divided by the scale
    , m_orientation(orientation)
{
}

QSizeF Image::size() const
{
    const QSizeF pixels
        = isQuarterTurn(m_orientation) ? QSizeF(m_bitmap.size()).transposed() : QSizeF(m_bitmap.size());
    // For example, a 300×200 bitmap at scale 2 oriented left shows as 100×150 points.
    return pixels / m_scale;
}

QImage Image::uprightBitmap() const
{
    // For up, or when there is no bitmap, the stored bitmap is returned untouched.
    if (m_orientation == ImageOrientation::up || m_bitmap.isNull())
        return m_bitmap;
    // The flip has to come before the turn, since a mirrored orientation means the bitmap was
    // flipped and then turned.
    const QImage source = isMirrored(m_orientation) ? m_bitmap.mirrored(true, false) : m_bitmap;
    const qreal turn = turnOf(m_orientation);
    // Whole quarter turns are exact pixel moves in Qt, with no resampling.
    return turn == 0 ? source : source.transformed(QTransform().rotate(turn));
}

void Image::draw(QPainter &painter, const QRectF &rect) const
{
    if (!m_bitmap.isNull())
        painter.drawImage(rect, uprightBitmap());
}

} // namespace velmorant::platform
