#pragma once

#include "sharing/themes/word_cloud_groups.h"
#include "sharing/wordcloud/random_source.h"
#include "sharing/wordcloud/word_cloud_layout.h"

#include <QImage>
#include <QPainter>
#include <QStringList>

namespace velmorant::test {

inline QStringList heartCells()
{
    return word_cloud::grid(WordCloudItemPreset::heart);
}

inline QStringList cloudCells()
{
    return word_cloud::grid(WordCloudItemPreset::cloud);
}

/// `count` user names of 4 to 15 characters after "@", the same for the same seed, with weights falling
/// from about 100 to about 20, as the scores of an account's top fans do.
inline WordList fanWords(int count, quint64 seed, const QString &fontName = WordElement::defaultFontName)
{
    SeededRandom random(seed);
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz_0123456789");
    WordList words;
    for (int i = 0; i < count; ++i) {
        const int length = 3 + int(random.randomIndex(12));
        QString name = QStringLiteral("@");
        for (int k = 0; k < length; ++k)
            name += alphabet[random.randomIndex(26 + (k > 0 ? 11 : 0))];
        words << std::make_shared<WordElement>(
            name, 100.0 - 80.0 * i / std::max(1, count - 1) + random.randomIndex(5), fontName);
    }
    return words;
}

/// How many pixels the words ink more than once, each word drawn alone, and how many inked pixels lie
/// outside every rectangle of their own word's footprint (widened by a pixel for antialiasing).
struct InkReport
{
    int doublyInked = 0;
    int outsideFootprint = 0;
    int inked = 0;
};

inline InkReport inkReport(const WordList &words, QSize canvas)
{
    InkReport report;
    std::vector<quint8> counts(size_t(canvas.width()) * size_t(canvas.height()), 0);
    for (const auto &w : words) {
        const QRect area = w->box().toAlignedRect().adjusted(-3, -3, 3, 3).intersected(QRect({0, 0}, canvas));
        if (area.isEmpty())
            continue;
        QImage mask(area.size(), QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter painter(&mask);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(-area.topLeft());
            painter.setPen(Qt::black);
            WordCloudLayout::drawWord(painter, *w);
        }
        const std::vector<QRectF> glyphs = WordCloudLayout::glyphRects(*w);
        for (int y = 0; y < area.height(); ++y) {
            const uchar *line = mask.constScanLine(y);
            for (int x = 0; x < area.width(); ++x) {
                if (!line[x])
                    continue;
                ++report.inked;
                const int cx = area.x() + x, cy = area.y() + y;
                quint8 &c = counts[size_t(cy) * size_t(canvas.width()) + size_t(cx)];
                if (c == 1)
                    ++report.doublyInked;
                c = quint8(std::min(c + 1, 2));
                const QRectF pixel(cx, cy, 1, 1);
                bool inside = false;
                for (const QRectF &g : glyphs)
                    inside = inside || rectsIntersect(g.adjusted(-1, -1, 1, 1), pixel);
                report.outsideFootprint += !inside;
            }
        }
    }
    return report;
}

} // namespace velmorant::test
