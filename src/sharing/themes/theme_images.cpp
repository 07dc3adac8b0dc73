#include "theme_images.h"

#include <QFile>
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
    // The app's own theme pictures are vector drawings, made at the size they are shown at; a bitmap of the
    // same name wins, so a picture can be replaced by a hand-made one without touching its drawing.
    const QString base = QStringLiteral(":/themes/images/") + name;
    for (const char *extension : {".png", ".svg"}) {
        const QString path = base + QLatin1String(extension);
        if (!QFile::exists(path))
            continue;
        QImage bitmap(path);
        if (!bitmap.isNull())
            return platform::Image(std::move(bitmap));
    }
    return std::nullopt;
}

void ThemeImages::setLookupForTesting(Lookup lookup)
{
    std::lock_guard lock(g_mutex);
    g_lookup = std::move(lookup);
}

} // namespace velmorant
