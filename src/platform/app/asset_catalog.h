#pragma once

#include "platform/images/image.h"

#include <QColor>
#include <QString>
#include <optional>

namespace velmorant::platform {

/// The app's named images and colours, kept as bundle resources under ":/assets": an image is
/// "<name>.png" (or ".svg"), a colour "<name>.color" holding "#RRGGBB" or "#AARRGGBB". Names may contain
/// "/" to reach into folders ("Velmorant/App-Twitter/BorderedIcon") and may end in ".png". Safe from any
/// thread.
class AssetCatalog
{
public:
    /// The image of that name, or none when the catalogue lacks it; a vector image is drawn for the scale
    /// (pixels per point). The first miss of each name is logged with the name.
    static std::optional<Image> image(const QString &name, qreal scale = 1.0);
    /// The same, for a name that may well be missing (a fallback follows): a miss is not logged.
    static std::optional<Image> imageIfPresent(const QString &name, qreal scale = 1.0);
    /// The colour of that name, or none when the catalogue lacks it or it does not read as a colour.
    static std::optional<QColor> color(const QString &name);

    /// Reads the assets from another folder with the same layout; an empty path goes back to the bundle's.
    static void setRootForTesting(const QString &path);

    /// The picture "<base>.png", else "<base>.svg", or none: the one way bundle pictures are read.
    static std::optional<Image> imageFile(const QString &base);
};

} // namespace velmorant::platform
