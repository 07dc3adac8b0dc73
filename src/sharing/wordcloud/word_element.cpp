/*
 * Measures a word, picks its orientation and gives it a random start on the canvas, all by writing
 * the element's public fields in place. shape() keeps one TextShape and remakes it whenever the
 * text or font changed. measureWord reads that shape at `pointSize`, so a size must be set first.
 * chooseOrientation and moveToRandomStart both rely on the box that measuring leaves in
 * `boundsSize`.
 */
#include "word_element.h"

#include "random_source.h"

#include <QTextBoundaryFinder>
#include <cmath>

namespace velmorant {

WordElement::WordElement(QString text_, double value_, std::optional<QString> fontName_)
    : text(std::move(text_))
    , value(value_)
    , fontName(fontName_.value_or(defaultFontName))
{
}

const TextShape *WordElement::shape()
{
    // Both fields are public and may be rewritten at any time, so the cache is checked against
    // them on every call.
    if (!m_shape || m_shape->text() != text || m_shape->fontName() != fontName)
        m_shape = TextShape::make(text, fontName);
    return m_shape.get();
}

bool WordElement::isShort() const
{
    // Graphemes never outnumber code units, so only a long text needs counting.
    if (text.size() < 13)
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) {
        if (++count >= 13)
            return false;
    }
    return true;
}

void WordElement::measureWord(bool vertical)
{
    isWordOrientationVertical = vertical;
    const TextShape *s = shape();
    // An unknown font leaves a zero box rather than failing.
    const QSizeF size = s ? s->size(pointSize) : QSizeF(0, 0);
    const double w = std::ceil(size.width()), h = std::ceil(size.height());
    // Sizes are rounded up before the swap: a 39.2 by 11.5 text gives 40x12, or 12x40 when
    // vertical.
    boundsSize = vertical ? QSizeF(h, w) : QSizeF(w, h);
}

void WordElement::chooseOrientation(double width, double height, double p, Random &random)
{
    bool vertical = false;
    if (isShort()) {
        // The product in single precision, truncated: 30 for 0.3. A certain outcome needs no draw.
        const auto threshold = quint32(std::max(0.0f, float(p) * 100.0f));
        // A threshold of 100 or more is always vertical and 0 never is; neither case consumes a
        // random draw.
        vertical = threshold >= 100 || (threshold > 0 && random.randomIndex(100) < threshold);
    }
    measureWord(vertical);
    // On a square or landscape canvas a vertical word as tall as the canvas goes back to
    // horizontal; on a portrait canvas a horizontal word as wide as the canvas turns vertical.
    if (width >= height) {
        if (isWordOrientationVertical && boundsSize.height() >= height)
            measureWord(false);
    } else if (!isWordOrientationVertical && boundsSize.width() >= width) {
        measureWord(true);
    }
}

void WordElement::moveToRandomStart(double width, double height, Rand48 &generator)
{
    double z1 = 0, z2 = 0;
    for (;;) {
        double u, v, s;
        do {
            u = 2 * generator.next() - 1;
            v = 2 * generator.next() - 1;
            s = u * u + v * v;
        } while (s >= 1 || s == 0);
        const double f = std::sqrt(-2 * std::log(s) / s);
        z1 = u * f;
        z2 = v * f;
        // When either value lies beyond five deviations, the whole pair is drawn again.
        if (std::abs(z1) <= 5 && std::abs(z2) <= 5)
            break;
    }
    // On a 400 wide canvas with a 100 wide box the deviation is 30, so x lands within 200 ± 150.
    boundsCenter = QPointF(std::round(width / 2 + z1 * (width - boundsSize.width()) * 0.1),
                           std::round(height / 2 + z2 * (height - boundsSize.height()) * 0.1));
}

} // namespace velmorant
