/*
 * Draws a JPEG for a key and size: a background colour and a horizontal band across the middle,
 * both picked by a SeededRandom seeded with the key, so one key gives the same colours at every
 * size. Finished pictures are cached by key and size.
 */
#include "picture_renderer.h"

#include "seeded_random.h"

#include <QBuffer>
#include <QImage>

namespace velmorant::sandbox {

namespace {
constexpr qsizetype CacheLimit = 256;
}

QByteArray PictureRenderer::jpeg(quint64 key, int width, int height)
{
    const QString cacheKey = QStringLiteral("%1/%2x%3").arg(key).arg(width).arg(height);
    const auto cached = m_cache.constFind(cacheKey);
    if (cached != m_cache.constEnd())
        return *cached;

    SeededRandom random(key);
    const QRgb background
        = qRgb(int(random.below(200)) + 30, int(random.below(200)) + 30, int(random.below(200)) + 30);
    const QRgb band = qRgb(int(random.below(256)), int(random.below(256)), int(random.below(256)));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    // The band is a fifth of the height, at least one row, and centred. For height 100 it covers
    // rows 40 to 59.
    const int bandHeight = std::max(1, height / 5);
    for (int y = height / 2 - bandHeight / 2; y < height / 2 + bandHeight / 2 && y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(line, line + width, band);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    // When the cache is full it is emptied entirely rather than evicting one entry, which keeps it
    // at no more than 256 pictures.
    if (m_cache.size() >= CacheLimit)
        m_cache.clear();
    m_cache.insert(cacheKey, bytes);
    return bytes;
}

} // namespace velmorant::sandbox
