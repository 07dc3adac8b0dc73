#pragma once

#include "geometry.h"
#include "platform/images/image.h"

#include <QColor>
#include <QImage>
#include <optional>

class QPainter;

namespace velmorant::platform::uik {

/// A picture with the drawing hints UIKit keeps on it: drawn as it is or as a template tinted with the
/// view's colour, and stretched in whole or only between its cap insets.
class UIImage
{
public:
    enum class RenderingMode { automatic, alwaysOriginal, alwaysTemplate };

    UIImage() = default;
    explicit UIImage(Image image);
    explicit UIImage(QImage bitmap, qreal scale = 1.0);

    /// The image of the app's asset catalogue with that name, drawn for the screen's scale; none (and a line
    /// in the log naming it) when it has none.
    static std::optional<UIImage> named(const QString &name);

    bool isNull() const { return !m_image.hasBitmap(); }
    QSizeF size() const { return m_image.size(); }
    const Image &image() const { return m_image; }
    RenderingMode renderingMode() const { return m_mode; }
    const EdgeInsets &capInsets() const { return m_capInsets; }

    UIImage withRenderingMode(RenderingMode mode) const;
    UIImage resizableImage(const EdgeInsets &capInsets) const;
    /// The bitmap with every opaque pixel in the colour, keeping its alpha.
    UIImage tinted(const QColor &color) const;

    /// Draws into the rectangle: stretched between the cap insets when it has any, tinted when it is a
    /// template and a tint is given.
    void draw(QPainter &painter, const QRectF &rect, const QColor &tint = {}) const;

private:
    Image m_image;
    RenderingMode m_mode = RenderingMode::automatic;
    EdgeInsets m_capInsets;
};

} // namespace velmorant::platform::uik
