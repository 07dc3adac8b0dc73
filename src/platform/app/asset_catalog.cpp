#include "asset_catalog.h"

#include <QFile>
#include <QImage>
#include <mutex>

namespace velmorant::platform {

namespace {
std::mutex g_mutex;
QString g_testRoot;

QString root()
{
    std::lock_guard lock(g_mutex);
    return g_testRoot.isEmpty() ? QStringLiteral(":/assets") : g_testRoot;
}
} // namespace

std::optional<Image> AssetCatalog::image(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    return imageFile(root() + u'/' + name);
}

std::optional<QColor> AssetCatalog::color(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    QFile file(root() + u'/' + name + QStringLiteral(".color"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QColor colour = QColor::fromString(QString::fromUtf8(file.readAll()).trimmed());
    if (!colour.isValid())
        return std::nullopt;
    return colour;
}

void AssetCatalog::setRootForTesting(const QString &path)
{
    std::lock_guard lock(g_mutex);
    g_testRoot = path;
}

std::optional<Image> AssetCatalog::imageFile(const QString &base)
{
    for (const char *extension : {".png", ".svg"}) {
        const QString path = base + QLatin1String(extension);
        if (!QFile::exists(path))
            continue;
        QImage bitmap(path);
        if (!bitmap.isNull())
            return Image(std::move(bitmap));
    }
    return std::nullopt;
}

} // namespace velmorant::platform
