#include "platform/qtuikit/grid_view.h"
#include "support/gallery.h"
#include "support/uikit_fixture.h"

#include <QImage>

using namespace velmorant;
using namespace velmorant::platform::uik;

namespace {

/// A sheet whose cells carry their place in their tag (row * 1000 + column), headers grey, the rest blue.
/// The first column is twice as wide as the others.
struct Sheet final : GridViewDataSource
{
    qint64 rows = 50;
    qint64 columns = 20;
    qint64 frozen = 1;
    qreal width = 40;
    qreal height = 30;

    qint64 numberOfColumns(GridView &) override { return columns; }
    qint64 numberOfRows(GridView &) override { return rows; }
    qreal widthForColumn(GridView &, qint64 column) override { return column == 0 ? 2 * width : width; }
    qreal heightForRow(GridView &, qint64) override { return height; }
    qint64 frozenColumns(GridView &) override { return frozen; }
    qint64 frozenRows(GridView &) override { return frozen; }
    GridViewCell *cellForItem(GridView &grid, const GridIndex &index) override
    {
        const bool header = index.row < frozen || index.column < frozen;
        GridViewCell *cell
            = grid.dequeueReusableCell(header ? QStringLiteral("Header") : QStringLiteral("Body"));
        if (cell) {
            cell->setTag(int(index.row * 1000 + index.column));
            cell->setBackgroundColor(header ? QColor(Qt::gray) : QColor(Qt::blue));
        }
        return cell;
    }
};

class Grid : public test::UIKitTest
{
protected:
    std::unique_ptr<GridView> makeGrid(const std::shared_ptr<Sheet> &sheet, QRectF frame,
                                       QSizeF spacing = {2, 2})
    {
        auto grid = std::make_unique<GridView>();
        grid->registerCellClass<GridViewCell>(QStringLiteral("Header"));
        grid->registerCellClass<GridViewCell>(QStringLiteral("Body"));
        grid->setIntercellSpacing(spacing);
        grid->setDataSource(sheet);
        place(*grid, frame);
        grid->reloadData();
        return grid;
    }

    /// Every cell on view shows its own place where the grid says it lies, and nothing else is on view.
    static void expectCellsInPlace(GridView &grid)
    {
        for (GridViewCell *cell : grid.visibleCells()) {
            const GridIndex index {cell->tag() / 1000, cell->tag() % 1000};
            EXPECT_EQ(grid.cellForItem(index), cell) << index.row << "," << index.column;
            EXPECT_EQ(cell->convertRect(cell->bounds(), &grid), grid.rectOnViewForItem(index))
                << index.row << "," << index.column;
        }
    }
};

TEST_F(Grid, OnlyTheCellsOnViewExistAndTheFrozenOnesStayWhileTheRestScrolls)
{
    auto sheet = std::make_shared<Sheet>();
    auto grid = makeGrid(sheet, QRectF(0, 0, 300, 200));
    // Columns: 80 + 2, then 42 each: 0 to 6 reach into 300. Rows: 32 each: 0 to 6 reach into 200.
    EXPECT_EQ(grid->contentSize(), QSizeF(80 + 19 * 42, 50 * 32 - 2));
    EXPECT_EQ(grid->rectForItem({2, 3}), QRectF(82 + 2 * 42, 64, 40, 30));
    EXPECT_EQ(grid->visibleCells().size(), 7u * 7u);
    expectCellsInPlace(*grid);

    ASSERT_TRUE(drive::drag(*grid, QPointF(-100, -150), QPointF(200, 150)));
    const QPointF offset = grid->contentOffset();
    ASSERT_GT(offset.x(), 50);
    ASSERT_GT(offset.y(), 50);
    // The corner and the header row stay at the top, the header column at the left; the body moved.
    EXPECT_EQ(grid->rectOnViewForItem({0, 0}), QRectF(0, 0, 80, 30));
    EXPECT_EQ(grid->rectOnViewForItem({0, 5}).top(), 0);
    EXPECT_EQ(grid->rectOnViewForItem({9, 0}).left(), 0);
    EXPECT_EQ(grid->rectOnViewForItem({9, 5}), grid->rectForItem({9, 5}).translated(-offset));
    EXPECT_TRUE(grid->cellForItem({0, 0}));
    EXPECT_FALSE(grid->cellForItem({1, 1})) << "scrolled under the frozen corner";
    expectCellsInPlace(*grid);

    // At the far end the cells on view are reused ones, each showing its new place.
    const std::size_t created = grid->cellsCreated();
    grid->setContentOffset(grid->maximumContentOffset());
    EXPECT_TRUE(grid->cellForItem({49, 19}));
    EXPECT_TRUE(grid->cellForItem({0, 19}));
    EXPECT_TRUE(grid->cellForItem({49, 0}));
    EXPECT_LE(grid->cellsCreated(), created + 8 + 8) << "no more than a row and a column of new cells";
    EXPECT_LE(grid->visibleCells().size(), 8u * 8u);
    expectCellsInPlace(*grid);
}

TEST_F(Grid, ANewSizeAsksForTheSizesAgainAndANewSourceReplacesTheCells)
{
    auto sheet = std::make_shared<Sheet>();
    auto grid = makeGrid(sheet, QRectF(0, 0, 300, 200));
    sheet->width = 60;
    grid->setFrame(QRectF(0, 0, 320, 200));
    EXPECT_EQ(grid->rectForItem({1, 1}), QRectF(122, 32, 60, 30));
    expectCellsInPlace(*grid);

    auto small = std::make_shared<Sheet>();
    small->rows = 2;
    small->columns = 2;
    small->frozen = 5; // more than there are: everything is frozen
    grid->setDataSource(small);
    grid->reloadData();
    EXPECT_EQ(grid->numberOfRows(), 2);
    EXPECT_EQ(grid->frozenRows(), 2);
    EXPECT_EQ(grid->visibleCells().size(), 4u);
    expectCellsInPlace(*grid);
}

TEST_F(Grid, LinesFillTheMiddleOfTheSpacingAndScrolledCellsNeverShowThroughIt)
{
    auto sheet = std::make_shared<Sheet>();
    sheet->width = 20;
    sheet->height = 20;
    // Spacing 4 with lines 2 wide: each gap is background, line, line, background.
    auto grid = makeGrid(sheet, QRectF(0, 0, 150, 100), QSizeF(4, 4));
    grid->setBackgroundColor(Qt::white);
    grid->setGridStyle(GridStyle {2, Qt::red});
    grid->setContentOffset(QPointF(0, 10));
    const QImage image = grid->grab().toImage();
    const auto at = [&image](int x, int y) {
        return image.pixelColor(x, y);
    };
    EXPECT_EQ(at(10, 10), QColor(Qt::gray)) << "the frozen corner";
    // The gap after the frozen column: x 40 to 44, the line at 41 and 42.
    EXPECT_EQ(at(40, 10), QColor(Qt::white));
    EXPECT_EQ(at(41, 10), QColor(Qt::red));
    EXPECT_EQ(at(42, 60), QColor(Qt::red));
    EXPECT_EQ(at(43, 10), QColor(Qt::white));
    // Below the frozen row (y 20 to 24) nothing of the body that scrolled 10 pt up shows.
    EXPECT_EQ(at(60, 20), QColor(Qt::white));
    EXPECT_EQ(at(60, 21), QColor(Qt::red));
    EXPECT_EQ(at(60, 23), QColor(Qt::white));
    // Body row 1 starts at 24 in the content, so at 14 on view: hidden until 24.
    EXPECT_EQ(at(60, 30), QColor(Qt::blue));
    // Body row 2 starts at 48 - 10 = 38; the line between rows 1 and 2 is at 35 and 36.
    EXPECT_EQ(at(60, 35), QColor(Qt::red));

    test::writeGalleryShot(*grid, QStringLiteral("grid_view_frozen_header_scrolled"));
}

} // namespace
