/*
 * Wraps a bitmap with its scale, a rendering mode and cap insets; the mode and inset setters
 * return altered copies, and draw tints a template image before drawing it whole or stretched by
 * its caps.
 */
#include "ui_image.h"

#include "platform/app/asset_catalog.h"
#include "ui_screen.h"

#include <QPainter>
#include <qdrawutil.h>

namespace velmorant::platform::uik {

UIImage::UIImage(Image image)
    : m_image(std::move(image))
{
}

UIImage::UIImage(QImage bitmap, qreal scale)
    : m_image(std::move(bitmap), scale)
{
}

std::optional<UIImage> UIImage::named(const QString &name)
{
    // Asks the asset catalog for the image at the screen's scale; a name it lacks gives none.
    auto image = AssetCatalog::image(name, UIScreen::scale());
    if (!image)
        return std::nullopt;
    return UIImage(std::move(*image));
}

UIImage UIImage::withRenderingMode(RenderingMode mode) const
{
    UIImage copy = *this;
    copy.m_mode = mode;
    return copy;
}

UIImage UIImage::resizableImage(const EdgeInsets &capInsets) const
{
    UIImage copy = *this;
    copy.m_capInsets = capInsets;
    return copy;
}

UIImage UIImage::tinted(const QColor &color) const
{
    if (isNull())
        return *this;
    QImage bitmap = m_image.bitmap().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&bitmap);
    // SourceIn keeps each pixel's alpha and takes the fill colour, so the shape stays and the
    // colour becomes the tint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(bitmap.rect(), color);
    painter.end();
    UIImage copy = *this;
    copy.m_image = Image(std::move(bitmap), m_image.scale(), m_image.orientation());
    // Marked original so that drawing the tinted copy does not tint it again.
    copy.m_mode = RenderingMode::alwaysOriginal;
    return copy;
}

void UIImage::draw(QPainter &painter, const QRectF &rect, const QColor &tint) const
{
    if (isNull())
        return;
    // An invalid tint leaves a template image in its own colours.
    const UIImage &source
        = (m_mode == RenderingMode::alwaysTemplate && tint.isValid()) ? tinted(tint) : *this;
    if (m_capInsets == EdgeInsets {}) {
        source.m_image.draw(painter, rect);
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(source.m_image.uprightBitmap());
    // Caps are in points: the source margins are in bitmap pixels, so at scale 2 a left cap of 4
    // covers 8 pixels of the bitmap and 4 points of the target.
    const qreal s = m_image.scale();
    const QMargins sourceMargins(qRound(m_capInsets.left * s), qRound(m_capInsets.top * s),
                                 qRound(m_capInsets.right * s), qRound(m_capInsets.bottom * s));
    const QMargins targetMargins(qRound(m_capInsets.left), qRound(m_capInsets.top), qRound(m_capInsets.right),
                                 qRound(m_capInsets.bottom));
    qDrawBorderPixmap(&painter, rect.toAlignedRect(), targetMargins, pixmap, pixmap.rect(), sourceMargins);
}

} // namespace velmorant::platform::uik
