#pragma once

#include "occupancy_grid.h"
#include "quad_tree.h"
#include "random_source.h"
#include "word_element.h"

#include <QList>
#include <QSizeF>
#include <QStringList>
#include <functional>
#include <memory>

class QPainter;

namespace velmorant {

using WordList = QList<std::shared_ptr<WordElement>>;

/// How words look for a free place.
struct PlacementOptions
{
    /// Ring searches per word before it counts as having no place.
    int maxSearches = 100;
    /// Whether the first word without a place ends the placement (the layout then starts a new attempt
    /// with smaller words); otherwise that word is dropped from the list and the next one is tried.
    bool stopAtFirstFailure = true;
    /// Free space kept around a word's box: along its text, and across it.
    qreal alongPadding = 5;
    qreal acrossPadding = 2;
    /// Chance of turning a short word vertical for its next search.
    double verticalProbabilityAfterSearch = 0.1;
    /// Whether a word whose grown box is taken may still sit where each of its glyph rectangles, grown by
    /// the across padding, is free: it then reaches into the gaps between the letters of earlier words.
    bool testGlyphs = false;
    /// Distance between the rings of a search; 0: the word's size.
    qreal ringSpacing = 0;
    /// Whether the start position, like every searched one, must lie inside the canvas; without margins
    /// nothing else keeps a word there.
    bool startInsideCanvas = false;
};

/// What a layout did, for tools and benchmarks.
struct LayoutStatistics
{
    int attempts = 0;
    int sizingPasses = 0;
    qint64 searches = 0;
    qint64 candidateTests = 0;
    qint64 freeAreaScans = 0;
};

/// The placement of weighted words on a canvas without overlap. The occupied area is a quad tree of
/// rectangles (margins, footer, blocked template cells, and one rectangle per glyph of every placed word,
/// so later words may sit in the gaps between the letters of earlier ones); a bit grid mirrors it so that
/// the many candidate positions of a search cost a few word reads each.
///
/// Sizes grow in steps of 3 points from a minimum with the word's weight, within a total area budget; a
/// word without a place makes a new attempt with smaller sizes. Every loop has a floor or a cap, so a
/// template that leaves little or no room ends with fewer words rather than running on.
class WordCloudLayout
{
public:
    static constexpr qreal contentMargin = 20;
    /// The largest canvas side laid out; a larger canvas is cut to it before any grid is sized (its grid
    /// would otherwise take gigabytes).
    static constexpr qreal maxCanvasSide = 8192;
    /// The finest template read: a grid with more rows or columns is read in blocks of cells, a block
    /// blocked when any of its cells is (cells that fine are narrower than any word).
    static constexpr int maxTemplateSide = 256;
    /// The most words laid out; the heaviest are kept, in their order.
    static constexpr int maxWords = 500;
    /// The candidate places one layout may test, about a second's work: past it the layout ends with the
    /// words already placed.
    static constexpr qint64 maxCandidateTests = 20'000'000;

    WordCloudLayout(QSizeF canvasSize, Random &random = Random::system(),
                    Rand48 &generator = Rand48::shared());

    QSizeF canvasSize() const { return m_size; }
    const QuadTree &glyphBoundingRects() const { return m_tree; }
    qreal containerArea() const { return m_containerArea; }
    const LayoutStatistics &statistics() const { return m_statistics; }

    /// Marks `rect` as occupied; false (and nothing stored) when it reaches outside the canvas.
    bool occupy(const QRectF &rect);
    /// The four strips of `contentMargin` along the canvas edges.
    void occupyMargins();
    /// Occupies `rect` and takes its area from the free area.
    void reserve(const QRectF &rect);
    /// The template grid: every blocked cell (a space) of `cells` is occupied, its area taken from the free
    /// area; the cells divide the area inside the margins.
    void occupyCells(const QStringList &cells);

    /// Sizes, colours, orders and places `words`; afterwards the list holds only the placed words, in
    /// placement order, and the result is their number. A template without free area places none. Of more
    /// words than fit at any size, the lighter ones are left out; the work is bounded (see above).
    int layout(WordList &words);

    /// Places words at the sizes and orientations they carry, without the sizing steps, larger sizes
    /// first: each starts at a random place and a word without a place is dropped. The result is the
    /// number placed.
    int placeAtGivenSizes(WordList &words, const PlacementOptions &options);

    /// Sizes every word (see the class comment); may lower `minSize`, which the caller keeps. False when
    /// no sizes fit at all (the minimum would fall below 1 point or the maximum below the minimum).
    bool assignSizes(WordList &words, double &minSize, double m, double span, double ratio);
    void assignColors(WordList &words);
    /// Larger boxes first; equal areas, larger sizes first; otherwise the given order.
    static void sortWords(WordList &words);
    /// Places the words in order; the result is the number placed before the first word without a place
    /// or, when the options go on past such a word, the number placed (the others are removed).
    int placeWords(WordList &words, const PlacementOptions &options = {});
    /// Occupies the rectangles of the word's glyphs as drawn at its place.
    void insertGlyphRects(WordElement &word);
    /// The rectangles of the word's glyphs on the canvas, turned with a vertical word.
    static std::vector<QRectF> glyphRects(WordElement &word);

    /// Draws the words in order, each in its colour.
    static void drawWords(QPainter &painter, const WordList &words);
    /// Draws one word at its place in the painter's current pen colour.
    static void drawWord(QPainter &painter, WordElement &word);

    static const QList<QColor> &palette();

private:
    QRectF grownBox(const WordElement &word, const PlacementOptions &options) const;
    struct Footprint;
    Footprint footprint(WordElement &word, const PlacementOptions &options) const;
    bool fits(const Footprint &footprint, qint64 cx, qint64 cy);
    bool findPlace(WordElement &word, const PlacementOptions &options);
    /// Whether the word's grown box fits anywhere on the canvas, in either orientation.
    bool anyPlace(const WordElement &word, const PlacementOptions &options);
    /// One layout of every word in the list: false (and the list emptied) when no sizes fit them all.
    bool layoutAll(WordList &words, const std::function<void()> &restoreKeptArea);
    bool outOfWork() const { return m_statistics.candidateTests >= maxCandidateTests; }

    QSizeF m_size;
    Random &m_random;
    Rand48 &m_generator;
    QuadTree m_tree;
    OccupancyGrid m_grid;
    qreal m_containerArea;
    LayoutStatistics m_statistics;
};

} // namespace velmorant
