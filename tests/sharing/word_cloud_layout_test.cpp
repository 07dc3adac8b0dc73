/*
 * Tests the word-cloud layout. Seeded fan words are placed on canvases whose margins and template
 * cells are occupied first. The tests check that no glyph rectangle touches the blocked area and
 * that inkReport finds no pixel drawn twice. They also check the size arithmetic of assignSizes
 * and the shrinking that overflow causes, the stopping rule of placeWords, and bounded work on
 * hostile templates, canvases and word counts. Separately, OccupancyGrid is checked against
 * QuadTree, and hasFreeBox against a brute-force scan of its cells.
 */
#include "sharing/wordcloud/occupancy_grid.h"
#include "sharing/wordcloud/word_cloud_layout.h"
#include "word_cloud_fixtures.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace velmorant;
using namespace velmorant::test;

namespace {

// Pairs a label for the scoped trace with the template's cell rows.
struct Template
{
    const char *name;
    QStringList cells;
};

/// Only margins and blocked cells, for telling whether a glyph lies in a free cell.
QuadTree blockedArea(QSizeF canvas, const QStringList &cells)
{
    // No words enter this layout, so the returned tree holds only what occupyMargins and
    // occupyCells put in it. Every glyph of the real layouts is then tested against that tree.
    SeededRandom random(0);
    Rand48 generator;
    WordCloudLayout layout(canvas, random, generator);
    layout.occupyMargins();
    layout.occupyCells(cells);
    return layout.glyphBoundingRects();
}

} // namespace

// There are three templates with five seeds each. Both random sources take the same seed, so each
// run is reproducible. A failure names its template and seed through SCOPED_TRACE.
TEST(WordCloudLayout, SeededLayoutsInkNoPixelTwiceAndKeepEveryGlyphInAFreeCell)
{
    const Template templates[] = {{"heart", heartCells()}, {"full", {}}, {"cloud", cloudCells()}};
    const QSize canvas(1200, 1200);
    for (const Template &t : templates) {
        const QuadTree blocked = blockedArea(canvas, t.cells);
        for (quint64 seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(std::string(t.name) + " seed " + std::to_string(seed));
            SeededRandom random(seed);
            Rand48 generator(seed);
            WordCloudLayout layout(canvas, random, generator);
            layout.occupyMargins();
            layout.occupyCells(t.cells);
            const WordList given = fanWords(64, seed);
            WordList words = given;
            // layout() returns how many words it placed and removes the others from `words`. The
            // count must equal the list's new size.
            const int count = layout.layout(words);
            EXPECT_EQ(count, words.size());
            EXPECT_GT(count, 0);
            int excluded = 0;
            // A word counts as excluded when its shared pointer is no longer in the list. Placed
            // plus excluded must add up to the 64 words given.
            for (const auto &w : given)
                excluded += !words.contains(w);
            EXPECT_EQ(count + excluded, given.size());
            int verticals = 0;
            for (const auto &w : words) {
                verticals += w->isWordOrientationVertical;
                EXPECT_GE(w->pointSize, 1);
                for (const QRectF &g : WordCloudLayout::glyphRects(*w))
                    EXPECT_FALSE(blocked.intersects(g)) << w->text.toStdString();
            }
            // At least one vertical word per run means both orientations pass the blocked-area and
            // ink checks.
            EXPECT_GT(verticals, 0); // both footprints are exercised
            // Each placed word is redrawn alone. A doublyInked count of zero means no two words
            // overlap at pixel level. An outsideFootprint of zero means glyphRects, widened by a
            // pixel, cover all of each word's ink.
            const InkReport ink = inkReport(words, canvas);
            EXPECT_GT(ink.inked, 1000);
            EXPECT_EQ(ink.doublyInked, 0);
            EXPECT_EQ(ink.outsideFootprint, 0);
        }
    }
}

// With these arguments, the sizes fit size = minimum + 3 * floor((minimum * last argument -
// minimum) / 3 * (weight - third argument) / fourth argument).
TEST(WordCloudLayout, SizesStepByThreeFromTheMinimumWithinTheFirstPass)
{
    // A canvas large enough that no overflow rule applies shows the sizes of the first pass.
    SeededRandom random(1);
    Rand48 generator;
    WordCloudLayout layout(QSizeF(4000, 4000), random, generator);
    const auto make = [](double value) {
        return std::make_shared<WordElement>(QStringLiteral("@a"), value);
    };

    WordList same = {make(5), make(5), make(5), make(5)};
    for (const auto &w : same)
        w->normalizedValue = 1;
    double minSize = 50;
    // minSize is passed by reference, and the overflow test shows it can come back lowered. With a
    // last argument of 1, the maximum equals the minimum, so every step is 0 and each word gets
    // 50.
    ASSERT_TRUE(layout.assignSizes(same, minSize, 1, 0, 1));
    for (const auto &w : same)
        EXPECT_EQ(w->pointSize, 50);

    // The smallest weight is below a twentieth of the largest: the ratio is capped at 20.
    WordList spread = {make(100), make(50), make(1)};
    spread[0]->normalizedValue = 1;
    spread[1]->normalizedValue = 0.5;
    spread[2]->normalizedValue = 0.01;
    // Here the maximum is 50 * 20 = 1000. For the heaviest word, (1000 - 50) / 3 = 316.67, times
    // (1 - 0.01) / 0.99 = 1, floors to 316, and 50 + 3 * 316 = 998.
    ASSERT_TRUE(layout.assignSizes(spread, minSize, 0.01, 0.99, 20));
    EXPECT_EQ(minSize, 50);
    EXPECT_EQ(spread[0]->pointSize, 998);
    EXPECT_EQ(spread[1]->pointSize, 50 + 3 * std::floor(950.0 / 3 * 0.49 / 0.99));
    EXPECT_EQ(spread[2]->pointSize, 50);
    // The first three of a pass are horizontal on their first sizing.
    for (const auto &w : spread)
        EXPECT_FALSE(w->isWordOrientationVertical);

    // Half way between minimum and maximum: 50 + 3 * floor(75).
    WordList half = {make(1)};
    half[0]->normalizedValue = 0.5;
    minSize = 50;
    // The maximum is 50 * 10 = 500, and (500 - 50) / 3 * 0.5 gives the 75 of 275.
    ASSERT_TRUE(layout.assignSizes(half, minSize, 0, 1, 10));
    EXPECT_EQ(half[0]->pointSize, 275);
}

// On a 900 x 720 canvas, the 64 fan words cannot all fit at a minimum of 50. Weights are
// normalised by the first word's value.
TEST(WordCloudLayout, OverflowLowersTheSizesUntilTheBoxesFit)
{
    SeededRandom random(3);
    Rand48 generator;
    WordCloudLayout layout(QSizeF(900, 720), random, generator);
    layout.occupyMargins();
    WordList words = fanWords(64, 3);
    for (const auto &w : words)
        w->normalizedValue = w->value / words.first()->value;
    double minSize = 50;
    ASSERT_TRUE(layout.assignSizes(words, minSize, 0.001, 0.999, 20));
    // Each box must end up under the canvas less 40 in each direction. No word may fall below the
    // lowered minimum, and the boxes' total area must stay under containerArea.
    EXPECT_LT(minSize, 50); // the area budget lowered the minimum
    double area = 0;
    for (const auto &w : words) {
        EXPECT_LT(w->boundsSize.width(), 900 - 40);
        EXPECT_LT(w->boundsSize.height(), 720 - 40);
        EXPECT_GE(w->pointSize, minSize);
        area += w->boundsSize.width() * w->boundsSize.height();
    }
    EXPECT_LT(area, layout.containerArea());
}

// The words are sized by hand rather than by assignSizes. The second word is far wider than the
// 400-point canvas, so it can never be placed.
TEST(WordCloudLayout, TheFirstWordWithoutAPlaceEndsThePlacement)
{
    SeededRandom random(1);
    Rand48 generator;
    WordCloudLayout layout(QSizeF(400, 200), random, generator);
    layout.occupyMargins();
    auto big = std::make_shared<WordElement>(QStringLiteral("@wide"), 1);
    auto huge = std::make_shared<WordElement>(QStringLiteral("@muchwiderthanthecanvas"), 1);
    auto small = std::make_shared<WordElement>(QStringLiteral("@s"), 1);
    big->pointSize = 40;
    huge->pointSize = 60;
    small->pointSize = 10;
    WordList words = {big, huge, small};
    for (const auto &w : words) {
        // Each word is measured before placement so it has a box. All three start from the canvas
        // centre.
        w->measureWord(false);
        w->boundsCenter = QPointF(200, 100);
    }
    PlacementOptions options;
    // A limit of three searches keeps the hopeless search for the wide word short.
    options.maxSearches = 3;
    WordList app = words;
    // In the default mode, placement stops at the wide word. Only the first word counts, and the
    // list is left whole.
    EXPECT_EQ(layout.placeWords(app, options), 1);
    EXPECT_EQ(app.size(), 3); // the caller drops the rest

    // Going on past it, the small word still finds a place.
    options.stopAtFirstFailure = false;
    // The first call may have moved these centres, so both words start from the middle again.
    huge->boundsCenter = QPointF(200, 100);
    small->boundsCenter = QPointF(200, 100);
    WordList rest = {huge, small};
    // With stopAtFirstFailure off, placeWords skips the failing word and removes it from the list
    // itself.
    EXPECT_EQ(layout.placeWords(rest, options), 1);
    ASSERT_EQ(rest.size(), 1);
    EXPECT_EQ(rest.first(), small);
}

// These templates leave little or no room. Each run must still end with a count matching the list,
// within the given maximum and within 20 attempts, and without double ink. A template with every
// cell blocked must place nothing.
TEST(WordCloudLayout, HostileTemplatesEndWithADefinedCount)
{
    const QString row20(20, QChar(u'█'));
    QStringList allBlocked(20, QString(20, QLatin1Char(' ')));
    QStringList oneFree = allBlocked;
    oneFree[10][10] = QChar(u'█');
    QStringList checkerboard;
    for (int r = 0; r < 20; ++r) {
        QString row;
        for (int c = 0; c < 20; ++c)
            row += (r + c) % 2 ? QChar(u'█') : QLatin1Char(' ');
        checkerboard << row;
    }
    const struct
    {
        const char *name;
        QStringList cells;
        int maxCount;
    } cases[] = {
        {"all blocked", allBlocked, 0},
        {"one free cell", oneFree, 64},
        {"checkerboard", checkerboard, 64},
    };
    for (const auto &c : cases) {
        SeededRandom random(2);
        Rand48 generator;
        WordCloudLayout layout(QSizeF(1200, 1200), random, generator);
        layout.occupyMargins();
        layout.occupyCells(c.cells);
        WordList words = fanWords(64, 2);
        const int count = layout.layout(words);
        EXPECT_EQ(count, words.size()) << c.name;
        EXPECT_LE(count, c.maxCount) << c.name;
        EXPECT_LE(layout.statistics().attempts, 20) << c.name;
        const InkReport ink = inkReport(words, QSize(1200, 1200));
        EXPECT_EQ(ink.doublyInked, 0) << c.name;
    }
}

// Each case stresses one size at a time: a huge canvas, a NaN and negative canvas, a 2,000-row
// template, and 10,000 or 5,000 words. The limits below must hold for every case, and some words
// must still be placed wherever minCount asks for it.
TEST(WordCloudLayout, HostileSizesEndWithBoundedWorkAndTheBestWordsFound)
{
    QStringList fineCheckerboard;
    for (int r = 0; r < 2000; ++r) {
        // Each row starts fully usable. Every other cell is then blocked, starting at r % 2, so
        // the pattern shifts by one cell on each row.
        QString row(2000, QChar(u'█'));
        for (int c = (r % 2); c < 2000; c += 2)
            row[c] = QLatin1Char(' ');
        fineCheckerboard << row;
    }
    WordList equalWords = fanWords(10000, 3);
    for (const auto &w : equalWords)
        w->value = 1;
    WordList distinctWeights = fanWords(5000, 4);
    for (qsizetype i = 0; i < distinctWeights.size(); ++i)
        distinctWeights[i]->value = double(distinctWeights.size() - i);
    const struct
    {
        const char *name;
        QSizeF canvas;
        QStringList cells;
        WordList words;
        int minCount;
    } cases[] = {
        {"a canvas of a billion points a side", QSizeF(1e9, 1e9), {}, fanWords(64, 2), 1},
        {"a canvas that is no size", QSizeF(qQNaN(), -5), {}, fanWords(64, 2), 0},
        {"a 2,000 x 2,000 checkerboard", QSizeF(1200, 1200), fineCheckerboard, fanWords(64, 2), 0},
        {"10,000 words of one weight", QSizeF(1200, 1200), {}, equalWords, 1},
        {"5,000 distinct weights", QSizeF(1200, 1200), {}, distinctWeights, 1},
    };
    for (const auto &c : cases) {
        SeededRandom random(5);
        Rand48 generator;
        WordCloudLayout layout(c.canvas, random, generator);
        // The constructor keeps each canvas side within maxCanvasSide, including the side of a
        // billion points.
        EXPECT_LE(layout.canvasSize().width(), WordCloudLayout::maxCanvasSide) << c.name;
        EXPECT_LE(layout.canvasSize().height(), WordCloudLayout::maxCanvasSide) << c.name;
        layout.occupyMargins();
        layout.occupyCells(c.cells);
        std::vector<QRectF> occupied;
        // collectRects gathers every rectangle in the tree. The bound of four plus one per cell of
        // a maxTemplateSide grid means the 2,000-row template cannot add one rectangle per cell of
        // its own.
        layout.glyphBoundingRects().collectRects(occupied);
        EXPECT_LE(occupied.size(),
                  size_t(4 + WordCloudLayout::maxTemplateSide * WordCloudLayout::maxTemplateSide))
            << c.name;
        WordList words = c.words;
        const int count = layout.layout(words);
        EXPECT_EQ(count, words.size()) << c.name;
        EXPECT_GE(count, c.minCount) << c.name;
        EXPECT_LE(count, WordCloudLayout::maxWords) << c.name;
        // The count may run one past the limit, because the test that crosses it is counted too.
        EXPECT_LE(layout.statistics().candidateTests, WordCloudLayout::maxCandidateTests + 1) << c.name;
        EXPECT_LE(layout.statistics().attempts, 20) << c.name;
    }
}

// There are 5,000 words with values from 5,000 down to 1.
TEST(WordCloudLayout, OfMoreWordsThanFitTheHeaviestArePlaced)
{
    WordList words = fanWords(5000, 4);
    for (qsizetype i = 0; i < words.size(); ++i)
        words[i]->value = double(words.size() - i); // the first word is the heaviest
    const WordList all = words;
    SeededRandom random(5);
    Rand48 generator;
    WordCloudLayout layout(QSizeF(1200, 1200), random, generator);
    layout.occupyMargins();
    ASSERT_GT(layout.layout(words), 0);
    double lightestPlaced = std::numeric_limits<double>::infinity();
    for (const auto &w : words)
        lightestPlaced = std::min(lightestPlaced, w->value);
    // Every word heavier than the lightest placed one was laid out too (or had no place).
    EXPECT_GE(lightestPlaced, double(all.size() - WordCloudLayout::maxWords));
    const InkReport ink = inkReport(words, QSize(1200, 1200));
    EXPECT_EQ(ink.doublyInked, 0);
}

// Sizes are given rather than assigned. Word i gets round(40 - 30 * i / 199), so word 0 is 40,
// word 100 is 25 and word 199 is 10. Margins are not occupied, so the check is only that each box
// lies inside the 800 x 600 canvas.
TEST(WordCloudLayout, WordsAtGivenSizesReachIntoGapsWithoutInkingAPixelTwice)
{
    // The benchmark's case: 200 words from 40 down to 10 px on 800 x 600, padding 1, no rotation.
    const QSize canvas(800, 600);
    for (quint64 seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        SeededRandom random(seed);
        Rand48 generator(seed);
        WordCloudLayout layout(canvas, random, generator);
        WordList words;
        // The letters come from their own stream, so the texts do not share the layout's random
        // sequence.
        SeededRandom letters(seed + 100);
        for (int i = 0; i < 200; ++i) {
            QString text;
            const int length = 3 + int(letters.randomIndex(8));
            for (int k = 0; k < length; ++k)
                text += QChar(char16_t(u'a' + letters.randomIndex(26)));
            auto w = std::make_shared<WordElement>(text, 1, QStringLiteral("DejaVu Sans"));
            w->pointSize = std::round(40 - 30.0 * i / 199);
            words << w;
        }
        PlacementOptions options;
        options.maxSearches = 1;
        options.alongPadding = options.acrossPadding = 1;
        options.verticalProbabilityAfterSearch = 0;
        options.startInsideCanvas = true;
        options.testGlyphs = true;
        // placeAtGivenSizes keeps the sizes set above. As with layout(), the count must equal the
        // list's size after the call.
        const int placed = layout.placeAtGivenSizes(words, options);
        EXPECT_EQ(placed, words.size());
        EXPECT_GT(placed, 100);
        for (const auto &w : words)
            EXPECT_TRUE(rectContains(QRectF(0, 0, 800, 600), w->box())) << w->text.toStdString();
        const InkReport ink = inkReport(words, canvas);
        EXPECT_EQ(ink.doublyInked, 0);
        EXPECT_EQ(ink.outsideFootprint, 0);
    }
}

// The grid and the tree cover the same 200 x 100 area. A rectangle goes into the grid only if the
// tree accepted it, so both hold the same set.
TEST(OccupancyGrid, AnswersLikeTheRectanglesForBoxesOnHalfPoints)
{
    QuadTree tree(QRectF(0, 0, 200, 100));
    OccupancyGrid grid(200, 100);
    SeededRandom random(9);
    for (int i = 0; i < 60; ++i) {
        const QRectF r(random.randomIndex(1900) / 10.0, random.randomIndex(900) / 10.0,
                       0.3 + random.randomIndex(100) / 10.0, 0.3 + random.randomIndex(60) / 10.0);
        if (tree.insert(r))
            grid.add(r);
    }
    int hits = 0;
    for (int i = 0; i < 20000; ++i) {
        // Query boxes start and end on half points. The test asks that the grid answers exactly
        // like the rectangles for such boxes.
        const QRectF box(random.randomIndex(400) / 2.0, random.randomIndex(200) / 2.0,
                         (1 + random.randomIndex(40)) / 2.0, (1 + random.randomIndex(20)) / 2.0);
        ASSERT_EQ(grid.intersects(box), tree.intersects(box)) << box.x() << "," << box.y();
        hits += tree.intersects(box);
    }
    // The hit count must lie between 1,000 and 19,000 of the 20,000 queries, so the sample is
    // neither almost all misses nor almost all hits.
    EXPECT_GT(hits, 1000);
    EXPECT_LT(hits, 19000);
}

// hasFreeBox takes a width and height in cells plus a column and row parity. The brute force tries
// every box whose corner has those parities.
TEST(OccupancyGrid, FindsAFreeBoxExactlyWhenOneExists)
{
    for (quint64 seed = 1; seed <= 6; ++seed) {
        OccupancyGrid grid(70, 40); // 140 x 80 cells: rows of three 64-bit words
        SeededRandom random(seed);
        for (int i = 0; i < int(5 + 8 * seed); ++i)
            grid.add(QRectF(random.randomIndex(700) / 10.0, random.randomIndex(400) / 10.0,
                            0.2 + random.randomIndex(80) / 10.0, 0.2 + random.randomIndex(60) / 10.0));
        // Widths of 64 and 65 cross a 64-bit word boundary, and 140 spans the full row. A width of
        // 141 exceeds the 140 cells, so it can never be free.
        for (qint64 w : {1, 2, 7, 33, 64, 65, 100, 140, 141}) {
            for (qint64 h : {1, 3, 16, 40, 80}) {
                for (int cp = 0; cp < 2; ++cp) {
                    for (int rp = 0; rp < 2; ++rp) {
                        bool expected = false;
                        // The scan starts at the parity's offset, steps by 2 and stops at the
                        // first free box.
                        for (qint64 y = rp; y + h <= 80 && !expected; y += 2) {
                            for (qint64 x = cp; x + w <= 140 && !expected; x += 2)
                                expected = !grid.intersectsCells(x, x + w, y, y + h);
                        }
                        ASSERT_EQ(grid.hasFreeBox(w, h, cp, rp), expected)
                            << "seed " << seed << " box " << w << "x" << h << " parity " << cp << rp;
                    }
                }
            }
        }
    }
}
