#pragma once

#include "image.h"

#include <QSizeF>
#include <optional>

class QPainter;

namespace velmorant::platform {

/// The stack of image contexts that drawing code paints into, one stack per thread. The top one is the
/// current context. Its painter works in points: one point is `scale` bitmap pixels.
class GraphicsContext
{
public:
    /// Opens an image context of `size` points at `scale` (the main screen's when 0) and makes it
    /// current. An opaque context starts black and has no alpha channel, any other starts transparent.
    /// A size with no pixels still opens a context, so that every push has its pop, but one without
    /// painter or image.
    static void pushImageContext(const QSizeF &size, bool opaque, qreal scale);
    /// Closes the current image context; the one below becomes current. Does nothing without one.
    static void popImageContext();

    /// The painter of the current context, or null when there is none or it has no pixels.
    static QPainter *current();
    /// What was drawn so far into the current context, at its scale; none without one or without pixels.
    static std::optional<Image> currentImage();
};

} // namespace velmorant::platform
