#pragma once

#include <QList>
#include <QRectF>
#include <QString>

namespace velmorant {

/// One tile of a collage template: its area as fractions of the collage's width (x, width) and height
/// (y, height), from the top left.
struct CollageElement
{
    QRectF frame;
    /// The gap around the tile in the collage's unit; negative: the collage's `elementMargin`. Resolved the
    /// first time the tile is placed.
    double margin = -1;
    /// Kept from the template format; nothing turns a tile.
    double angle = 0;
};

/// One collage template: its tiles in order, its shape and its margins. Margins are fractions of the
/// collage's side; reading an unset one settles it.
struct Collage
{
    QList<CollageElement> elements;
    /// Width divided by height.
    double ratio = 1.0;
    /// The outer border; negative until read.
    double margin = -1;
    /// The gap between tiles; negative until read, then the outer border.
    double elementMargin = -1;
    /// The collage view's corner radius in points.
    double cornerRadius = 0;

    /// The single-precision 0.02 the templates were designed with, as the border's default.
    static constexpr double defaultMargin = double(0.02f);

    double resolvedMargin();
    double resolvedElementMargin();
    /// The tile's margin, settled to the collage's `elementMargin` while unset.
    double resolvedMargin(CollageElement &element);
};

/// The templates of the file "Collages.plist": an array of dictionaries whose "elements" array holds one
/// rectangle text per tile. A file that is missing or unreadable gives no templates; an entry that is not a
/// dictionary gives a template without tiles; a tile text that does not parse gives the zero rectangle.
namespace collage_templates {
/// The bundle's file.
QString bundlePath();
QList<Collage> read(const QString &path = bundlePath());
QList<Collage> fromPropertyList(const QVariant &root);
/// The number of tiles of the template with the most; 0 without templates.
qsizetype maxElementCount(const QList<Collage> &collages);
} // namespace collage_templates

} // namespace velmorant
