#pragma once

#include <QImage>
#include <QSizeF>

class QPainter;
class QRectF;

namespace velmorant::platform {

/// How a bitmap is turned to be shown upright. The mirrored cases flip the bitmap horizontally before
/// turning it.
enum class ImageOrientation {
    up = 0,
    down = 1, // turned 180°
    left = 2, // turned 90° counter-clockwise
    right = 3, // turned 90° clockwise
    upMirrored = 4,
    downMirrored = 5,
    leftMirrored = 6,
    rightMirrored = 7,
};

/// A picture: a bitmap, the number of bitmap pixels per point, and the orientation in which the bitmap is
/// shown. An image may have no bitmap at all.
class Image
{
public:
    Image() = default;
    explicit Image(QImage bitmap, qreal scale = 1.0, ImageOrientation orientation = ImageOrientation::up);

    bool hasBitmap() const { return !m_bitmap.isNull(); }
    const QImage &bitmap() const { return m_bitmap; }
    qreal scale() const { return m_scale; }
    ImageOrientation orientation() const { return m_orientation; }

    /// The size in points as shown, after the orientation is applied.
    QSizeF size() const;
    /// The bitmap turned as its orientation says.
    QImage uprightBitmap() const;
    /// Draws the image upright into `rect` (in the painter's coordinates).
    void draw(QPainter &painter, const QRectF &rect) const;

private:
    QImage m_bitmap;
    qreal m_scale = 1.0;
    ImageOrientation m_orientation = ImageOrientation::up;
};

} // namespace velmorant::platform
