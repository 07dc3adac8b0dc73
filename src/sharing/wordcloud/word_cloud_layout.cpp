#include "word_cloud_layout.h"

#include "core/ui/color.h"
#include "sharing/themes/word_cloud_groups.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

namespace velmorant {

namespace {

constexpr int maxAttempts = 20;
constexpr double startMinSize = 50;
constexpr double maxRatio = 20;

qreal boundedSide(qreal side)
{
    return std::isfinite(side) ? std::clamp<qreal>(side, 0, WordCloudLayout::maxCanvasSide) : 0;
}

/// The heaviest `count` words, in their order (weights that are no numbers count as lightest).
void keepHeaviest(WordList &words, qsizetype count)
{
    if (words.size() <= count)
        return;
    std::vector<qsizetype> order(size_t(words.size()));
    std::iota(order.begin(), order.end(), 0);
    const auto weight = [&](qsizetype i) {
        const double v = words[i]->value;
        return std::isnan(v) ? -std::numeric_limits<double>::infinity() : v;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return weight(a) > weight(b); });
    order.resize(size_t(count));
    std::sort(order.begin(), order.end());
    WordList kept;
    kept.reserve(count);
    for (const qsizetype i : order)
        kept.append(words[i]);
    words = std::move(kept);
}

/// std::round (halves away from zero, the sign of zero kept) without its call, for the search's many
/// candidates. Below 2^52, adding the largest double under a half (with v's sign) and cutting off the
/// fraction rounds alike: the sum reaches the next whole number exactly when v's fraction is a half or
/// more, and never the one after it.
inline double fastRoundHalfAway(double v)
{
    if (!(std::abs(v) < 4503599627370496.0))
        return std::round(v);
    constexpr double justUnderHalf = 0.49999999999999994;
    return std::copysign(double(qint64(v + std::copysign(justUnderHalf, v))), v);
}

/// fastRoundHalfAway but for the sign of a zero result, which neither a comparison nor a conversion to an
/// integer sees: the search's candidates skip that step.
inline double roundHalfAwayUnsigned(double v)
{
    if (!(std::abs(v) < 4503599627370496.0))
        return std::round(v);
    constexpr double justUnderHalf = 0.49999999999999994;
    return double(qint64(v + std::copysign(justUnderHalf, v)));
}

} // namespace

WordCloudLayout::WordCloudLayout(QSizeF canvasSize, Random &random, Rand48 &generator)
    : m_size(boundedSide(canvasSize.width()), boundedSide(canvasSize.height()))
    , m_random(random)
    , m_generator(generator)
    , m_tree(QRectF(QPointF(0, 0), m_size))
    , m_grid(m_size.width(), m_size.height())
    , m_containerArea((m_size.width() - 2 * contentMargin) * (m_size.height() - 2 * contentMargin))
{
}

const QList<QColor> &WordCloudLayout::palette()
{
    static const QList<QColor> colors = [] {
        QList<QColor> list;
        for (const char *hex : {"#ffba13", "#15ed85", "#be7dff", "#ff7076", "#75b8ff", "#f3ffa1", "#ff6cdd",
                                "#18f5f4", "#ffa94d", "#1bc3ff", "#83ffaf", "#ffb36a"})
            list << colorWithHex(QString::fromLatin1(hex), 1).value_or(QColor(Qt::white));
        return list;
    }();
    return colors;
}

bool WordCloudLayout::occupy(const QRectF &rect)
{
    if (!m_tree.insert(rect))
        return false;
    m_grid.add(rect);
    return true;
}

void WordCloudLayout::occupyMargins()
{
    const qreal w = m_size.width(), h = m_size.height(), m = contentMargin;
    occupy(QRectF(0, 0, w, m));
    occupy(QRectF(0, h - m, w, m));
    occupy(QRectF(0, m, m, h - 2 * m));
    occupy(QRectF(w - m, m, m, h - 2 * m));
}

void WordCloudLayout::reserve(const QRectF &rect)
{
    occupy(rect);
    m_containerArea -= rect.width() * rect.height();
}

void WordCloudLayout::occupyCells(const QStringList &cells)
{
    const TemplateGrid grid(cells);
    if (grid.isEmpty())
        return;
    // A grid finer than the finest read is read in blocks of whole cells: block b of n covers cells
    // [b * cells / n, (b + 1) * cells / n).
    const int rows = std::min(grid.rows(), maxTemplateSide);
    const int columns = std::min(grid.columns(), maxTemplateSide);
    const auto first = [](int block, int blocks, int count) {
        return int(qint64(block) * count / blocks);
    };
    const auto isUsable = [&](int r, int c) {
        if (rows == grid.rows() && columns == grid.columns())
            return grid.isUsable(r, c);
        for (int gr = first(r, rows, grid.rows()); gr < first(r + 1, rows, grid.rows()); ++gr) {
            for (int gc = first(c, columns, grid.columns()); gc < first(c + 1, columns, grid.columns());
                 ++gc) {
                if (!grid.isUsable(gr, gc))
                    return false;
            }
        }
        return true;
    };
    const qreal cw = (m_size.width() - 2 * contentMargin) / qreal(columns);
    const qreal ch = (m_size.height() - 2 * contentMargin) / qreal(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (!isUsable(r, c))
                reserve(QRectF(contentMargin + qreal(c) * cw, contentMargin + qreal(r) * ch, cw, ch));
        }
    }
}

int WordCloudLayout::layout(WordList &words)
{
    if (words.isEmpty())
        return 0;
    if (!(m_containerArea > 0)) {
        words.clear();
        return 0;
    }
    keepHeaviest(words, maxWords);
    const QuadTree keptTree = m_tree.copy();
    // The grid is rebuilt from the few rectangles kept rather than copied: it is large, the list short.
    std::vector<QRectF> keptRects;
    keptTree.collectRects(keptRects);

    const auto restoreKeptArea = [&] {
        m_tree = keptTree.copy();
        m_grid.clear();
        for (const QRectF &r : keptRects)
            m_grid.add(r);
    };
    // Words that fit at no size leave the lighter half out and try again: a cloud of the heaviest words
    // rather than none.
    while (!words.isEmpty()) {
        const WordList all = words;
        if (layoutAll(words, restoreKeptArea) || all.size() == 1 || outOfWork())
            break;
        words = all;
        keepHeaviest(words, (words.size() + 1) / 2);
        for (const auto &w : words)
            w->pointSize = 0;
    }
    return int(words.size());
}

bool WordCloudLayout::layoutAll(WordList &words, const std::function<void()> &restoreKeptArea)
{
    double largest = -std::numeric_limits<double>::infinity();
    const WordElement *smallestWord = words.first().get();
    for (const auto &w : words) {
        largest = std::max(largest, w->value);
        if (w->value < smallestWord->value)
            smallestWord = w.get();
    }
    for (const auto &w : words) {
        // Weights that give no ratio (all zero, or not numbers) size every word alike.
        const double n = w->value / largest;
        w->normalizedValue = std::isfinite(n) ? std::min(n, 1.0) : 1.0;
    }
    const double m = smallestWord->normalizedValue;
    const double ratio = m > 0 ? std::min(1 / m, maxRatio) : maxRatio;
    double minSize = startMinSize;

    for (int k = 1; k <= maxAttempts; ++k) {
        m_statistics.attempts = k;
        if (!assignSizes(words, minSize, m, 1 - m, ratio)) {
            words.clear();
            return false;
        }
        assignColors(words);
        for (const auto &w : words)
            w->moveToRandomStart(m_size.width(), m_size.height(), m_generator);
        sortWords(words);
        const int placed = placeWords(words);
        if (placed == words.size())
            break;
        if (k == maxAttempts || minSize <= 10 || outOfWork()) {
            words.resize(placed);
            break;
        }
        restoreKeptArea();
        for (const auto &w : words)
            w->pointSize = 0;
        minSize -= 1;
    }
    return true;
}

int WordCloudLayout::placeAtGivenSizes(WordList &words, const PlacementOptions &options)
{
    for (const auto &w : words) {
        w->measureWord(w->isWordOrientationVertical);
        w->moveToRandomStart(m_size.width(), m_size.height(), m_generator);
    }
    // Larger sizes first, and of one size the larger boxes: the big words a reader sees first get the
    // open middle, and the small ones fill the gaps they leave.
    sortWords(words);
    std::stable_sort(words.begin(), words.end(),
                     [](const auto &a, const auto &b) { return a->pointSize > b->pointSize; });
    PlacementOptions goOn = options;
    goOn.stopAtFirstFailure = false;
    return placeWords(words, goOn);
}

bool WordCloudLayout::assignSizes(WordList &words, double &minSize, double m, double span, double ratio)
{
    const double width = m_size.width(), height = m_size.height();
    double maxSize = minSize * ratio;
    qsizetype i = 0;
    double sum = 0;
    while (i < words.size()) {
        if (minSize < 1 || maxSize < minSize || !std::isfinite(maxSize))
            return false;
        if (i == 0)
            ++m_statistics.sizingPasses;
        WordElement &w = *words[i];
        double p;
        if (w.pointSize != 0)
            p = w.isWordOrientationVertical ? 1 : 0;
        else
            p = i < 3 ? 0 : 0.3;
        w.pointSize = span == 0
            ? minSize
            : minSize + 3 * std::floor((maxSize - minSize) / 3 * (w.normalizedValue - m) / span);
        w.chooseOrientation(width, height, p, m_random);
        sum += w.boundsSize.width() * w.boundsSize.height();
        if (sum >= m_containerArea) {
            minSize -= 1;
            maxSize = minSize * ratio;
            sum = 0;
            i = 0;
            continue;
        }
        if (w.boundsSize.width() >= width - 2 * contentMargin
            || w.boundsSize.height() >= height - 2 * contentMargin) {
            maxSize -= 1;
            sum = 0;
            i = 0;
            continue;
        }
        ++i;
    }
    return true;
}

void WordCloudLayout::assignColors(WordList &words)
{
    const QList<QColor> &colors = palette();
    const quint32 start = m_random.randomIndex(quint32(colors.size()));
    for (qsizetype i = 0; i < words.size(); ++i)
        words[i]->color = colors[(qsizetype(start) + i) % colors.size()];
}

void WordCloudLayout::sortWords(WordList &words)
{
    std::stable_sort(words.begin(), words.end(), [](const auto &a, const auto &b) {
        const double areaA = a->boundsSize.width() * a->boundsSize.height();
        const double areaB = b->boundsSize.width() * b->boundsSize.height();
        if (areaA != areaB)
            return areaA > areaB;
        return a->pointSize > b->pointSize;
    });
}

QRectF WordCloudLayout::grownBox(const WordElement &word, const PlacementOptions &options) const
{
    const qreal dx = word.isWordOrientationVertical ? options.acrossPadding : options.alongPadding;
    const qreal dy = word.isWordOrientationVertical ? options.alongPadding : options.acrossPadding;
    return word.box().adjusted(-dx, -dy, dx, dy);
}

/// A word's grown box and, for the glyph test, its grown glyph rectangles, in grid cells relative to
/// twice its centre. Boxes are whole points wide and centres whole points, so for paddings on half points
/// every candidate box lies on the grid's lattice and a test is a few integer reads.
struct WordCloudLayout::Footprint
{
    bool onLattice = false;
    qint64 left = 0, right = 0, top = 0, bottom = 0; // right and bottom exclusive
    struct Cells
    {
        qint64 left, right, top, bottom;
    };
    std::vector<Cells> glyphs;
};

WordCloudLayout::Footprint WordCloudLayout::footprint(WordElement &word,
                                                      const PlacementOptions &options) const
{
    Footprint f;
    const qreal w = word.boundsSize.width(), h = word.boundsSize.height();
    const qreal dx = word.isWordOrientationVertical ? options.acrossPadding : options.alongPadding;
    const qreal dy = word.isWordOrientationVertical ? options.alongPadding : options.acrossPadding;
    const auto whole = [](qreal v) {
        return v == std::floor(v) && std::abs(v) < 1e9;
    };
    f.onLattice = whole(w) && whole(h) && whole(2 * dx) && whole(2 * dy);
    if (!f.onLattice)
        return f;
    f.left = -qint64(w + 2 * dx);
    f.right = qint64(w + 2 * dx);
    f.top = -qint64(h + 2 * dy);
    f.bottom = qint64(h + 2 * dy);
    if (options.testGlyphs) {
        // Relative to the box's top-left corner, which lies on the lattice; rounded outwards, so the test
        // may refuse a free place but never accepts a taken one.
        const QPointF origin = word.box().topLeft();
        const qreal p = options.acrossPadding;
        for (const QRectF &g : glyphRects(word)) {
            const QRectF r = g.translated(-origin).adjusted(-p, -p, p, p);
            f.glyphs.push_back({-qint64(w) + qint64(std::floor(2 * r.left())),
                                -qint64(w) + qint64(std::ceil(2 * r.right())),
                                -qint64(h) + qint64(std::floor(2 * r.top())),
                                -qint64(h) + qint64(std::ceil(2 * r.bottom()))});
        }
    }
    return f;
}

// Inlined into the search, whose values then stay in registers across the many candidates.
Q_ALWAYS_INLINE bool WordCloudLayout::fits(const Footprint &f, qint64 cx, qint64 cy)
{
    ++m_statistics.candidateTests;
    const qint64 x = 2 * cx, y = 2 * cy;
    if (!m_grid.intersectsCells(x + f.left, x + f.right, y + f.top, y + f.bottom))
        return true;
    if (f.glyphs.empty())
        return false;
    for (const Footprint::Cells &g : f.glyphs) {
        if (m_grid.intersectsCells(x + g.left, x + g.right, y + g.top, y + g.bottom))
            return false;
    }
    return true;
}

bool WordCloudLayout::anyPlace(const WordElement &word, const PlacementOptions &options)
{
    for (const bool vertical : {false, true}) {
        WordElement turned = word;
        turned.measureWord(vertical);
        const Footprint f = footprint(turned, options);
        if (!f.onLattice)
            return true;
        ++m_statistics.freeAreaScans;
        // Whole-point centres put the box's first cell at twice the centre plus the (negative) offset.
        if (m_grid.hasFreeBox(f.right - f.left, f.bottom - f.top, int(f.left & 1), int(f.top & 1)))
            return true;
    }
    return false;
}

bool WordCloudLayout::findPlace(WordElement &word, const PlacementOptions &options)
{
    // Twice round, so that a ring's angles from its random start index the table without a remainder.
    static const auto directions = [] {
        std::array<std::pair<double, double>, 720> table;
        for (int a = 0; a < 720; ++a) {
            const int degrees = a % 360;
            table[size_t(a)] = {std::cos(degrees * std::numbers::pi / 180),
                                std::sin(degrees * std::numbers::pi / 180)};
        }
        return table;
    }();
    const double width = m_size.width(), height = m_size.height();
    const QRectF canvas(0, 0, width, height);
    Footprint f = footprint(word, options);
    const auto fitsAt = [&](QPointF centre) {
        if (f.onLattice && centre.x() == std::floor(centre.x()) && centre.y() == std::floor(centre.y()))
            return fits(f, qint64(centre.x()), qint64(centre.y()));
        ++m_statistics.candidateTests;
        return !m_tree.intersects(grownBox(word, options));
    };
    if ((!options.startInsideCanvas || rectContains(canvas, grownBox(word, options)))
        && fitsAt(word.boundsCenter))
        return true;
    // Rings beyond the canvas diagonal cannot reach it from anywhere a word may start.
    const double diagonal = std::hypot(width, height);
    for (int search = 0; search < options.maxSearches; ++search) {
        ++m_statistics.searches;
        const QPointF c = word.boundsCenter;
        const double step = std::max(options.ringSpacing > 0 ? options.ringSpacing : word.pointSize, 1.0);
        const QRectF grown = grownBox(word, options);
        // The candidate's grown box lies in the canvas when its centre does in this range.
        const double minX = c.x() - grown.left(), maxX = width - (grown.right() - c.x());
        const double minY = c.y() - grown.top(), maxY = height - (grown.bottom() - c.y());
        for (int j = 1;; ++j) {
            const double radius = step * j;
            if (radius > diagonal || outOfWork())
                break;
            const int a0 = int(m_random.randomIndex(360));
            const int angleStep = j == 1 ? 15 : j == 2 ? 10 : 5;
            // The candidate at angle a, before rounding.
            const auto unrounded = [&](int a) {
                const auto &[cosA, sinA] = directions[size_t(a)];
                return QPointF(c.x() + radius * cosA, c.y() + radius * sinA);
            };
            // The word moves to each candidate; it is put only where it stays or where a test reads it.
            const auto moveTo = [&](QPointF p) {
                word.boundsCenter = QPointF(fastRoundHalfAway(p.x()), fastRoundHalfAway(p.y()));
            };
            bool reached = false;
            int a = a0;
            for (; a < a0 + 360; a += angleStep) {
                const QPointF p = unrounded(a);
                const double x = roundHalfAwayUnsigned(p.x());
                const double y = roundHalfAwayUnsigned(p.y());
                if (x < minX || x > maxX || y < minY || y > maxY)
                    continue;
                reached = true;
                // A rounded candidate inside those bounds is a whole point of the canvas, so a word on
                // the lattice goes straight to the grid (a centre that is no number takes the rectangles).
                if (f.onLattice && !std::isnan(x) && !std::isnan(y)) {
                    if (fits(f, qint64(x), qint64(y))) {
                        moveTo(p);
                        return true;
                    }
                } else if (moveTo(p); fitsAt(word.boundsCenter)) {
                    return true;
                }
            }
            moveTo(unrounded(a - angleStep));
            if (!reached)
                break;
        }
        // After ten failed searches, a word that fits nowhere in either orientation would fail every
        // further search as well: one pass over the grid, about the cost of ten searches, spares them.
        // Words that miss at first mostly find a place within a few more searches and skip the pass.
        if (search == 9 && options.maxSearches > 10 && !options.testGlyphs && !anyPlace(word, options))
            return false;
        word.chooseOrientation(width, height, options.verticalProbabilityAfterSearch, m_random);
        word.moveToRandomStart(width, height, m_generator);
        f = footprint(word, options);
    }
    return false;
}

int WordCloudLayout::placeWords(WordList &words, const PlacementOptions &options)
{
    int placed = 0;
    for (qsizetype i = 0; i < words.size();) {
        WordElement &word = *words[i];
        if (outOfWork()) {
            words.resize(i);
            return placed;
        }
        if (findPlace(word, options)) {
            insertGlyphRects(word);
            ++placed;
            ++i;
        } else if (options.stopAtFirstFailure) {
            return placed;
        } else {
            words.removeAt(i);
        }
    }
    return placed;
}

std::vector<QRectF> WordCloudLayout::glyphRects(WordElement &word)
{
    const TextShape *shape = word.shape();
    if (!shape)
        return {};
    std::vector<QRectF> rects = shape->glyphRects(word.pointSize);
    const QRectF box = word.box();
    for (QRectF &g : rects) {
        // A vertical word is drawn turned a quarter counter-clockwise about its box's bottom-left
        // corner: the line's x runs up from the bottom edge and its top faces the left edge.
        if (word.isWordOrientationVertical)
            g = QRectF(box.left() + g.top(), box.bottom() - g.left() - g.width(), g.height(), g.width());
        else
            g.translate(box.topLeft());
    }
    return rects;
}

void WordCloudLayout::insertGlyphRects(WordElement &word)
{
    for (const QRectF &g : glyphRects(word))
        occupy(g);
}

void WordCloudLayout::drawWord(QPainter &painter, WordElement &word)
{
    const TextShape *shape = word.shape();
    if (!shape)
        return;
    const QRectF box = word.box();
    if (word.isWordOrientationVertical) {
        painter.save();
        painter.translate(box.left(), box.bottom());
        painter.rotate(-90);
        shape->draw(painter, QPointF(0, 0), word.pointSize);
        painter.restore();
    } else {
        shape->draw(painter, box.topLeft(), word.pointSize);
    }
}

void WordCloudLayout::drawWords(QPainter &painter, const WordList &words)
{
    for (const auto &w : words) {
        painter.setPen(w->color);
        drawWord(painter, *w);
    }
}

} // namespace velmorant
