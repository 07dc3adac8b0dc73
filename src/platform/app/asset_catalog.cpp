#include "asset_catalog.h"

#include "decoded_picture_cache.h"
#include "platform/dispatch/dispatch_queue.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QSet>
#include <mutex>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcAssets, "velmorant.assets")

std::mutex g_catalogMutex;
QString g_testRoot;
QSet<QString> g_reportedMissing;

// The same few pictures (buttons, bar textures, icons) are asked for by every screen that shows them, and
// the launch's are decoded ahead on another thread (prefetch): both find them here. Only small pictures are
// kept, within a bound that stays small beside the app's memory; the largest of the launch, the 256 x 256
// window icon, takes 256 KB.
DecodedPictureCache &decodedPictures()
{
    static DecodedPictureCache cache(2 * 1024 * 1024, 512 * 1024);
    return cache;
}

QString root()
{
    std::lock_guard lock(g_catalogMutex);
    return g_testRoot.isEmpty() ? QStringLiteral(":/assets") : g_testRoot;
}

// A picture that should be there and is not would otherwise leave an empty space without a trace: the log
// names it, once per name so that a list redrawing its rows does not flood it.
void reportMissing(const QString &name)
{
    {
        std::lock_guard lock(g_catalogMutex);
        if (g_reportedMissing.contains(name))
            return;
        g_reportedMissing.insert(name);
    }
    qCWarning(lcAssets).noquote() << "no picture named" << name << "in the asset catalogue";
}

// Vector pictures are drawn at the screen's scale, so that they stay crisp on dense screens.
QImage readBitmap(const QString &path, qreal scale)
{
    QImageReader reader(path);
    if (scale != 1.0 && path.endsWith(QLatin1String(".svg"))) {
        const QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize((QSizeF(size) * scale).toSize());
    }
    return reader.read();
}

// "<base>.png", else "<base>.svg".
std::optional<Image> decodeFile(const QString &base, qreal scale)
{
    for (const char *extension : {".png", ".svg"}) {
        const QString path = base + QLatin1String(extension);
        if (!QFile::exists(path))
            continue;
        const bool vector = path.endsWith(QLatin1String(".svg"));
        QImage bitmap = readBitmap(path, scale);
        if (!bitmap.isNull())
            return Image(std::move(bitmap), vector ? scale : 1.0);
    }
    return std::nullopt;
}

std::optional<Image> readFile(const QString &base, qreal scale)
{
    return decodedPictures().obtain(base + u'@' + QString::number(scale),
                                    [&base, scale] { return decodeFile(base, scale); });
}

std::optional<Image> findImage(const QString &name, qreal scale)
{
    if (name.isEmpty() || scale <= 0)
        return std::nullopt;
    // Names may carry the ".png" of the file they were first drawn as.
    QString base = root() + u'/' + name;
    if (base.endsWith(QLatin1String(".png")))
        base.chop(4);
    return readFile(base, scale);
}
} // namespace

std::optional<Image> AssetCatalog::image(const QString &name, qreal scale)
{
    if (name.isEmpty())
        return std::nullopt;
    if (auto found = findImage(name, scale))
        return found;
    reportMissing(name);
    return std::nullopt;
}

std::optional<Image> AssetCatalog::imageIfPresent(const QString &name, qreal scale)
{
    return findImage(name, scale);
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

std::shared_future<void> AssetCatalog::prefetch(QStringList names, qreal scale)
{
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> future = done->get_future().share();
    DispatchQueue::runInBackground([names = std::move(names), scale, done] {
        for (const QString &name : names)
            findImage(name, scale);
        done->set_value();
    });
    return future;
}

void AssetCatalog::setRootForTesting(const QString &path)
{
    {
        std::lock_guard lock(g_catalogMutex);
        g_testRoot = path;
    }
    decodedPictures().clear();
}

std::optional<Image> AssetCatalog::imageFile(const QString &base)
{
    return readFile(base, 1.0);
}

} // namespace velmorant::platform
