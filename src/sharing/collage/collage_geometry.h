#pragma once

#include "collage.h"

#include <QRectF>
#include <QSizeF>

namespace velmorant {

/// Where a template's tiles and the collage itself lie.
namespace collage_geometry {

/// A tile's area, as fractions of the collage, inside its gaps: the outer border where the tile meets the
/// collage's edge, half the tile's margin where it meets another tile. Settles the margins it reads.
QRectF tileFrame(Collage &collage, CollageElement &element);
/// The collage's frame in a container of the size: as large as fits at the collage's ratio, centred.
QRectF fitInContainer(const QSizeF &container, double ratio);
/// Fractions of a size as points.
QRectF scaled(const QRectF &fractions, const QSizeF &size);

} // namespace collage_geometry

} // namespace velmorant
