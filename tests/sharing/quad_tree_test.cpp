/*
 * Tests QuadTree, which keeps rectangles inside a fixed frame. insert refuses any rectangle that
 * is not wholly inside the frame. A leaf holds nine rectangles, and the tenth splits it into four
 * equal quarters. Rectangles that cross a middle line stay in the node that split. intersects
 * searches every level, and copy() gives a tree whose later inserts leave the source unchanged.
 */
#include "sharing/wordcloud/quad_tree.h"

#include <QList>
#include <gtest/gtest.h>

using namespace velmorant;

namespace {

// Counts only the rectangles held directly in this node, not in its children; a null node or one
// whose optional list has no value counts as 0.
size_t storedHere(const QuadTree *node)
{
    return node && node->boundingRects() ? node->boundingRects()->size() : 0;
}

} // namespace

TEST(QuadTree, RectanglesReachingOutsideTheFrameAreRefusedAndNeverSeen)
{
    QuadTree tree(QRectF(0, 0, 100, 100));
    // The first reaches 110 on both axes and the second starts at x = -1, so both stick out of the
    // 0..100 frame.
    EXPECT_FALSE(tree.insert(QRectF(90, 90, 20, 5)));
    EXPECT_FALSE(tree.insert(QRectF(-1, 10, 5, 5)));
    // No list exists, so nothing of the refused rectangles was stored; the query below lies inside
    // the first refused one.
    EXPECT_FALSE(tree.boundingRects().has_value());
    EXPECT_FALSE(tree.intersects(QRectF(95, 92, 2, 2)));
    // The frame's own edges are inside.
    EXPECT_TRUE(tree.insert(QRectF(0, 0, 100, 100)));
}

TEST(QuadTree, TheTenthRectangleSplitsALeafAndCrossingRectanglesStay)
{
    QuadTree tree(QRectF(0, 0, 100, 100));
    // Seven rectangles inside quarters, two across the middle lines.
    const QList<QRectF> first = {
        {10, 60, 5, 5}, // y >= 50: topLeftQuad (y counts upwards in the names)
        {60, 60, 5, 5}, // topRightQuad
        {10, 10, 5, 5}, // bottomLeftQuad
        {60, 10, 5, 5}, // bottomRightQuad
        {20, 70, 5, 5}, {30, 80, 5, 5}, {70, 20, 5, 5}, {45, 10, 10, 5}, // crosses x = 50
        {10, 48, 5, 5}, // crosses y = 50
    };
    for (const QRectF &r : first)
        ASSERT_TRUE(tree.insert(r));
    EXPECT_FALSE(tree.hasChildren());
    EXPECT_EQ(storedHere(&tree), 9u);

    ASSERT_TRUE(tree.insert(QRectF(80, 80, 5, 5)));
    ASSERT_TRUE(tree.hasChildren());
    EXPECT_EQ(tree.topLeftQuad()->frame(), QRectF(0, 50, 50, 50));
    EXPECT_EQ(tree.topRightQuad()->frame(), QRectF(50, 50, 50, 50));
    EXPECT_EQ(tree.bottomLeftQuad()->frame(), QRectF(0, 0, 50, 50));
    EXPECT_EQ(tree.bottomRightQuad()->frame(), QRectF(50, 0, 50, 50));
    // Of the ten, only the two crossing x = 50 or y = 50 stay at the root, kept in insertion
    // order; the other eight go down as 3 + 2 + 1 + 2.
    ASSERT_EQ(storedHere(&tree), 2u);
    EXPECT_EQ(tree.boundingRects()->at(0), QRectF(45, 10, 10, 5));
    EXPECT_EQ(tree.boundingRects()->at(1), QRectF(10, 48, 5, 5));
    EXPECT_EQ(storedHere(tree.topLeftQuad()), 3u);
    EXPECT_EQ(storedHere(tree.topRightQuad()), 2u); // with the tenth
    EXPECT_EQ(storedHere(tree.bottomLeftQuad()), 1u);
    EXPECT_EQ(storedHere(tree.bottomRightQuad()), 2u);
    EXPECT_FALSE(tree.topLeftQuad()->hasChildren());

    // A later crossing rectangle stays at the root too.
    ASSERT_TRUE(tree.insert(QRectF(40, 40, 20, 20)));
    EXPECT_EQ(storedHere(&tree), 3u);
}

TEST(QuadTree, QueriesFindOverlapsButNotTouchingEdges)
{
    QuadTree tree(QRectF(0, 0, 100, 100));
    // An 8 by 5 grid of 4x4 squares 12 apart, which makes the root split; the squares in column 4
    // and row 4 span 49..53 and cross the middle lines.
    for (int i = 0; i < 40; ++i)
        tree.insert(QRectF((i % 8) * 12 + 1, (i / 8) * 12 + 1, 4, 4));
    tree.insert(QRectF(45, 45, 10, 10));
    // (5,1) meets the first square only along x = 5 and misses, while (4.9,1) overlaps it by 0.1
    // and hits, so a shared edge without area does not count; the band at y 52.5 hits row 4, which
    // reaches 53.
    const struct
    {
        QRectF query;
        bool hit;
    } cases[] = {
        {{2, 2, 1, 1}, true},     {{5, 1, 3, 3}, false}, // touches the right edge of (1, 1, 4, 4)
        {{4.9, 1, 3, 3}, true},   {{6, 6, 6, 6}, false}, // between four rectangles
        {{50, 50, 1, 1}, true}, // the crossing rectangle, stored at the root
        {{0, 60, 100, 1}, false}, {{0, 52.5, 100, 1}, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tree.intersects(c.query), c.hit) << c.query.x() << "," << c.query.y();
}

TEST(QuadTree, ACopyIsIndependent)
{
    QuadTree tree(QRectF(0, 0, 100, 100));
    // Twelve inserts, past the ten that split the root above, so the copy has child nodes to
    // carry; the last square spans 88..91, and both trees find it.
    for (int i = 0; i < 12; ++i)
        tree.insert(QRectF(i * 8, i * 8, 3, 3));
    QuadTree copy = tree.copy();
    copy.insert(QRectF(90, 5, 5, 5));
    copy.insert(QRectF(5, 90, 5, 5));
    EXPECT_TRUE(copy.intersects(QRectF(91, 6, 1, 1)));
    EXPECT_FALSE(tree.intersects(QRectF(91, 6, 1, 1)));
    EXPECT_FALSE(tree.intersects(QRectF(6, 91, 1, 1)));
    EXPECT_TRUE(tree.intersects(QRectF(89, 89, 1, 1)));
    EXPECT_TRUE(copy.intersects(QRectF(89, 89, 1, 1)));
}
