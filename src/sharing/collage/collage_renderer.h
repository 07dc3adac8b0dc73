#pragma once

#include "collage.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace velmorant {

/// What one tile shows, in the collage's points: its frame, and the photo with the rectangle it covers in
/// the tile's own coordinates (zoomed and panned as the user left it; the tile clips it). A tile without a
/// photo is dimmed black, with a "+" unless its photo is still coming.
struct CollageTilePicture
{
    QRectF frame;
    std::optional<QImage> photo;
    QRectF photoRect;
    bool showsPlus = true;
};

/// Draws collages and their template thumbnails.
namespace collage_renderer {

/// The tiles' black at half alpha, over the collage's white.
QColor emptyTileColor();

/// The collage of the size in points at the scale: white, with rounded corners of the radius, and the
/// tiles over it. Transparent outside the corners.
QImage render(const QSizeF &size, qreal scale, const QList<CollageTilePicture> &tiles,
              qreal cornerRadius = 0);
/// Draws one tile into a painter set up in the collage's points.
void drawTile(QPainter &painter, const CollageTilePicture &tile);
/// The strip's picture of a template: a white square inset by 4 points with each tile in dimmed black.
/// Settles the template's margins.
QImage templateThumbnail(Collage &collage, const QSizeF &size);

} // namespace collage_renderer

} // namespace velmorant
