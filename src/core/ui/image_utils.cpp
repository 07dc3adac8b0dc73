/*
 * Image helpers built on the per-thread image-context stack of GraphicsContext.
 * prepareGraphicsContext pushes a context, drawing goes through GraphicsContext::current(), and
 * getImageFromGraphicsContext reads the image and pops. Each push must be matched by exactly one
 * pop on the same thread. bitmapImage wraps that sequence for the colour fills. normalizedImage
 * pushes and pops itself to redraw an image upright, and flipped relies on it. trimmed works on
 * the raw bitmap alone.
 */
#include "image_utils.h"

#include "platform/images/graphics_context.h"
#include "platform/images/screen.h"

#include <QPainter>
#include <QPainterPath>

namespace velmorant {

using platform::GraphicsContext;

QRectF prepareGraphicsContext(const QSizeF &pixels)
{
    const qreal scale = platform::Screen::mainScale();
    // At screen scale 2, 100×100 pixels give a 50×50-point context whose bitmap is again 100×100
    // pixels.
    const QSizeF points = pixels / scale;
    // false here gives a transparent, non-opaque context.
    GraphicsContext::pushImageContext(points, false, scale);
    return QRectF(QPointF(0, 0), points);
}

std::optional<Image> getImageFromGraphicsContext()
{
    std::optional<Image> image = GraphicsContext::currentImage();
    // The pop happens even when no image was produced, keeping the stack balanced.
    GraphicsContext::popImageContext();
    return image;
}

namespace {
/// The image of what `draw` paints into a context of `pixels`, made from the bitmap alone: that many
/// pixels at scale 1, upright.
template<typename Draw> std::optional<Image> bitmapImage(const QSizeF &pixels, Draw draw)
{
    const QRectF rect = prepareGraphicsContext(pixels);
    if (QPainter *painter = GraphicsContext::current())
        draw(*painter, rect);
    const std::optional<Image> image = getImageFromGraphicsContext();
    if (!image)
        return std::nullopt;
    // Rewrapping at scale 1 makes the image's size equal its pixel count, whatever the screen
    // scale.
    return Image(image->bitmap(), 1.0);
}
} // namespace

std::optional<Image> initWithColor(const QColor &color, const QSizeF &pixels)
{
    return bitmapImage(pixels, [&](QPainter &painter, const QRectF &rect) { painter.fillRect(rect, color); });
}

std::optional<Image> initWithColor(const QColor &color, qreal radius)
{
    // Radius 10 gives a 20×20-pixel bitmap. The circle is laid out in the context's point
    // rectangle, so it touches the sides at any screen scale.
    return bitmapImage(QSizeF(2 * radius, 2 * radius), [&](QPainter &painter, const QRectF &rect) {
        QPainterPath circle;
        circle.addEllipse(rect.center(), rect.width() / 2, rect.width() / 2);
        painter.fillPath(circle, color);
    });
}

bool hasAlpha(const Image &image)
{
    return image.hasBitmap() && image.bitmap().hasAlphaChannel();
}

Image normalizedImage(const Image &image)
{
    if (image.orientation() == platform::ImageOrientation::up || !image.hasBitmap())
        return image;
    // The second argument asks for an opaque context, so images without alpha do not gain
    // transparency.
    GraphicsContext::pushImageContext(image.size(), !hasAlpha(image), image.scale());
    if (QPainter *painter = GraphicsContext::current())
        image.draw(*painter, QRectF(QPointF(0, 0), image.size()));
    const std::optional<Image> upright = GraphicsContext::currentImage();
    GraphicsContext::popImageContext();
    // If the context yields no image, the original, still-rotated image is returned.
    return upright.value_or(image);
}

Image flipped(const Image &image)
{
    if (!image.hasBitmap())
        return image;
    // Drawing with upMirrored orientation through normalizedImage performs the left-to-right
    // mirror.
    return normalizedImage(Image(image.bitmap(), image.scale(), platform::ImageOrientation::upMirrored));
}

Image trimmed(const Image &image)
{
    if (!image.hasBitmap())
        return image;
    // This format puts alpha in byte 3 of each 4-byte pixel, which the scan reads directly.
    const QImage rgba = image.bitmap().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (rgba.isNull())
        return image;

    int left = rgba.width(), right = -1, top = rgba.height(), bottom = -1;
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar *row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            if (row[4 * x + 3] > 0) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    // right stays -1 only when no pixel had alpha above 0.
    if (right < 0)
        return image;
    // QRect from two points includes both corners, so a single visible pixel at (3, 5) crops to
    // 1×1.
    return Image(image.bitmap().copy(QRect(QPoint(left, top), QPoint(right, bottom))), image.scale(),
                 image.orientation());
}

} // namespace velmorant
