#include "theme_images.h"

#include "platform/app/asset_catalog.h"

#include <QCache>
#include <mutex>

namespace velmorant {

namespace {
std::mutex g_mutex;
ThemeImages::Lookup g_lookup;
// Drawing a theme picture from its SVG takes milliseconds for a shape and longer for a full background, and
// every rendering of a word cloud asks for the same few again; the bundled pictures never change, so the
// drawn bitmaps (and the names that have none) are kept, up to what the template on display draws: its
// photo background (1200 x 1200, 5.5 MB), its video background and its shape.
constexpr qsizetype cacheKilobytes = 16 * 1024;
QCache<QString, std::optional<platform::Image>> g_drawn(cacheKilobytes);
} // namespace

std::optional<platform::Image> ThemeImages::imageNamed(const QString &name)
{
    Lookup lookup;
    {
        std::lock_guard lock(g_mutex);
        lookup = g_lookup;
    }
    if (lookup)
        return lookup(name);
    if (name.isEmpty())
        return std::nullopt;
    {
        std::lock_guard lock(g_mutex);
        if (const auto *drawn = g_drawn.object(name))
            return *drawn;
    }
    // The theme pictures are SVG drawings made at the size they are shown at, so reading one gives a bitmap
    // of that size.
    auto image = platform::AssetCatalog::imageFile(QStringLiteral(":/themes/images/") + name);
    const qsizetype kilobytes = image ? std::max<qsizetype>(1, image->bitmap().sizeInBytes() / 1024) : 1;
    std::lock_guard lock(g_mutex);
    g_drawn.insert(name, new std::optional<platform::Image>(image), kilobytes);
    return image;
}

void ThemeImages::setLookupForTesting(Lookup lookup)
{
    std::lock_guard lock(g_mutex);
    g_lookup = std::move(lookup);
}

} // namespace velmorant
