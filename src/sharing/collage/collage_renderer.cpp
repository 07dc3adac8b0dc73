/*
 * Paints collages off screen with QPainter. render sets up a transparent image at the device
 * scale, clips it to the rounded corners, fills it white and has drawTile paint each tile in list
 * order, so a later tile covers an earlier one where they meet. templateThumbnail draws the
 * strip's previews from the tile frames alone, without photos.
 */
#include "collage_renderer.h"

#include "collage_geometry.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace velmorant::collage_renderer {

namespace {
constexpr qreal plusPointSize = 25;
constexpr qreal thumbnailInset = 4;
} // namespace

QColor emptyTileColor()
{
    return QColor(0, 0, 0, 128);
}

void drawTile(QPainter &painter, const CollageTilePicture &tile)
{
    // A missing or null image is drawn as an empty tile; the "+" follows showsPlus, which a tile
    // clears while its photo is loading.
    if (!tile.photo || tile.photo->isNull()) {
        painter.fillRect(tile.frame, emptyTileColor());
        if (!tile.showsPlus)
            return;
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(int(plusPointSize));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(tile.frame, Qt::AlignCenter, QStringLiteral("+"));
        return;
    }
    // save and restore keep the clip and the smoothing hint to this tile, so the next tile is not
    // clipped to this one's frame.
    painter.save();
    painter.fillRect(tile.frame, Qt::white);
    painter.setClipRect(tile.frame, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // photoRect is relative to the tile, so it is moved by the frame's top left; the clip crops
    // whatever falls outside the tile.
    painter.drawImage(tile.photoRect.translated(tile.frame.topLeft()), *tile.photo);
    painter.restore();
}

QImage render(const QSizeF &size, qreal scale, const QList<CollageTilePicture> &tiles, qreal cornerRadius)
{
    // Rounded up so that a fractional size still covers its last pixel: 100.3 points at scale 2
    // gives 201 pixels.
    const QSize pixels(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // With the device pixel ratio set, painting is done in points and comes out at the scale.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(0, 0), size);
    if (cornerRadius > 0) {
        QPainterPath corners;
        corners.addRoundedRect(bounds, cornerRadius, cornerRadius);
        painter.setClipPath(corners);
    }
    painter.fillRect(bounds, Qt::white);
    for (const CollageTilePicture &tile : tiles)
        drawTile(painter, tile);
    return image;
}

QImage templateThumbnail(Collage &collage, const QSizeF &size)
{
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Tile frames are scaled to the full thumbnail size, not to this inset square.
    painter.fillRect(QRectF(thumbnailInset, thumbnailInset, size.width() - 2 * thumbnailInset,
                            size.height() - 2 * thumbnailInset),
                     Qt::white);
    for (CollageElement &element : collage.elements)
        painter.fillRect(collage_geometry::scaled(collage_geometry::tileFrame(collage, element), size),
                         emptyTileColor());
    return image;
}

} // namespace velmorant::collage_renderer
