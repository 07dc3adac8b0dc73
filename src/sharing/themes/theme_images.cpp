#include "theme_images.h"

#include <QImage>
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
    const QImage bitmap(QStringLiteral(":/themes/images/") + name + QStringLiteral(".png"));
    if (bitmap.isNull())
        return std::nullopt;
    return platform::Image(bitmap);
}

void ThemeImages::setLookupForTesting(Lookup lookup)
{
    std::lock_guard lock(g_mutex);
    g_lookup = std::move(lookup);
}

} // namespace velmorant
