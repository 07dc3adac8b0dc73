/*
 * Builds a word-cloud picture on top of ShareableContent. The constructor picks each word's font
 * and takes the variant's background settings. It then blocks out the margins, the footer and the
 * template's unusable cells in the layout, all before any word is placed. render lays the words
 * out once per set of cells and keeps a copy in a static cache. It then draws through picture(),
 * which calls drawContent for the shape, the words and the media text.
 */
#include "word_cloud.h"

#include "sharing/themes/theme_images.h"

#include <QPainter>
#include <algorithm>

namespace velmorant {

QSizeF WordCloud::canvasSize(bool isVideo)
{
    return isVideo ? QSizeF(900, 720) : QSizeF(1200, 1200);
}

QHash<QString, WordList> &WordCloud::layoutCache()
{
    static QHash<QString, WordList> cache;
    return cache;
}

WordCloud::WordCloud(Group group_, Item item_, bool isVideo_, WordList words_, QStringList fontNames_,
                     Random &random, Rand48 &generator)
    : ShareableContent(canvasSize(isVideo_))
    , group(std::move(group_))
    , item(std::move(item_))
    , itemVariant(isVideo_ ? item.video : item.photo)
    , words(std::move(words_))
    , fontNames(std::move(fontNames_))
    , m_layout(canvasSize(isVideo_), random, generator)
{
    // Each word takes one random draw, in list order, so a seeded source replays the same fonts.
    if (!fontNames.isEmpty()) {
        for (const auto &w : words)
            w->fontName = fontNames[qsizetype(random.randomIndex(quint32(fontNames.size())))];
    }
    isVideo = isVideo_;
    if (const auto &background = itemVariant.background) {
        if (background->isScrimNeeded)
            isScrimNeeded = *background->isScrimNeeded;
        if (background->isTextShadowVisible)
            isMediaTextShadowVisible = *background->isTextShadowVisible;
        footerColor = background->textColor;
        backgroundImage = background->image();
    }
    m_layout.occupyMargins();
    // The padding is set before footer() so that the reserved area is where the footer is drawn;
    // the reservation also extends 20 points to the left of it.
    footerPadding = 20;
    if (const auto f = footer())
        m_layout.reserve(QRectF(f->rect.x() - 20, f->rect.y(), f->rect.width() + 20, f->rect.height()));
    m_layout.occupyCells(itemVariant.cells);
}

std::pair<std::optional<platform::Image>, int> WordCloud::render()
{
    if (words.isEmpty())
        return {std::nullopt, 0};
    const QString key = itemVariant.cells.join(QLatin1Char(','));
    QHash<QString, WordList> &cache = layoutCache();
    if (const auto it = cache.constFind(key); it != cache.cend()) {
        words.clear();
        for (const auto &w : *it)
            words << w->copy();
    } else {
        m_layout.layout(words);
        WordList kept;
        for (const auto &w : words)
            kept << w->copy();
        cache.insert(key, kept);
    }
    return {picture(), int(words.size())};
}

void WordCloud::drawContent(QPainter &painter, const QRectF &rect)
{
    if (itemVariant.backgroundShape) {
        if (const auto shape = ThemeImages::imageNamed(*itemVariant.backgroundShape))
            shape->draw(painter, rect);
    }
    WordCloudLayout::drawWords(painter, words);

    // With no media text, an empty one or no font name, only the shape and the words are drawn.
    if (!item.mediaText || item.mediaText->isEmpty() || item.mediaTextFont.isEmpty())
        return;
    std::optional<QColor> color;
    if (itemVariant.background)
        color = itemVariant.background->textColor;
    const auto image = mediaTextImage(*item.mediaText, item.mediaTextFont, color, itemVariant.textMaxWidth,
                                      itemVariant.textFontSize);
    if (image)
        image->draw(painter, mediaTextRect(image->size()));
}

QRectF WordCloud::mediaTextRect(QSizeF imageSize) const
{
    const qreal W = size.width(), H = size.height(), fp = footerPadding;
    const qreal w = imageSize.width(), h = imageSize.height();
    // Example: with H 1200, padding 20, an image 60 high and position y 100, y = min(1100, max(40,
    // 70)) = 70, and the top is 1200 - 70 - 60 = 1070.
    const qreal x = std::min(W - 2 * fp - w, std::max(2 * fp, itemVariant.textPosition.x() - w / 2));
    const qreal y = std::min(H - 2 * fp - h, std::max(2 * fp, itemVariant.textPosition.y() - h / 2));
    return {x, H - y - h, w, h};
}

} // namespace velmorant
