#pragma once

#include "platform/images/image.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <future>
#include <optional>

namespace velmorant::platform {

/// The app's named images and colours, kept as bundle resources under ":/assets": an image is
/// "<name>.png" (or ".svg"), a colour "<name>.color" holding "#RRGGBB" or "#AARRGGBB". Names may contain
/// "/" to reach into folders ("Velmorant/App-Twitter/BorderedIcon") and may end in ".png". Safe from any
/// thread. A picture is decoded once: the small ones are kept, and asking for one that another thread is
/// decoding waits for that decoding.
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

    /// Decodes the named pictures for the scale on a background thread, one after the other in the order
    /// given, so that the asks for them that follow find them decoded rather than decode them. A missing
    /// one is not logged here (the ask logs it). The future is ready once all are done; callers may drop it.
    static std::shared_future<void> prefetch(QStringList names, qreal scale);

    /// Reads the assets from another folder with the same layout; an empty path goes back to the bundle's.
    /// Forgets the pictures decoded so far.
    static void setRootForTesting(const QString &path);

    /// The picture "<base>.png", else "<base>.svg", or none: the one way bundle pictures are read.
    static std::optional<Image> imageFile(const QString &base);
};

} // namespace velmorant::platform
