#include "theme_images.h"

#include "platform/app/asset_catalog.h"

#include <mutex>

namespace velmorant {

namespace {
std::mutex g_mutex;
ThemeImages::Lookup g_lookup;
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
    // The theme pictures are SVG drawings made at the size they are shown at, so reading one gives a bitmap
    // of that size.
    return platform::AssetCatalog::imageFile(QStringLiteral(":/themes/images/") + name);
}

void ThemeImages::setLookupForTesting(Lookup lookup)
{
    std::lock_guard lock(g_mutex);
    g_lookup = std::move(lookup);
}

} // namespace velmorant
