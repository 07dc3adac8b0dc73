#pragma once

#include "platform/images/image.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace velmorant {

using platform::Image;

// The app's image helpers. Sizes given in pixels are divided by the main screen's scale to get points.
// The context operations work on the current thread's image-context stack, one context at a time, as a
// pair.

/// Opens a transparent image context of `pixels` at the main screen's scale and returns its rectangle
/// in points.
QRectF prepareGraphicsContext(const QSizeF &pixels);
/// The image of the current image context, at its scale; closes the context. None without pixels.
std::optional<Image> getImageFromGraphicsContext();

/// An image of `pixels` filled with `color`, at scale 1 and with an alpha channel; none when no image
/// came out (an empty size).
std::optional<Image> initWithColor(const QColor &color, const QSizeF &pixels);
/// A square image of side 2 × `radius` pixels holding a filled circle of `color` that touches its
/// sides, at scale 1; none for no pixels.
std::optional<Image> initWithColor(const QColor &color, qreal radius);

/// True when the bitmap has an alpha channel; false without a bitmap.
bool hasAlpha(const Image &image);
/// The image drawn upright at its size and scale (opaque when it has no alpha); the image itself when
/// it is already upright or has no bitmap.
Image normalizedImage(const Image &image);
/// The bitmap mirrored left to right at the same scale, drawn upright. The bitmap's own orientation is
/// replaced, not combined. The image itself without a bitmap.
Image flipped(const Image &image);
/// The bitmap cropped to the smallest rectangle holding every pixel with alpha above 0, keeping scale
/// and orientation; the image itself when no pixel is visible or it has no bitmap.
Image trimmed(const Image &image);

} // namespace velmorant
