/*
 * Exercises the table, collection and header-view pools along with selection, batch updates, size
 * transitions, layout notifications and taps on controls inside scrolling content. Each test
 * builds a small data source that also records the delegate calls it hears, then creates a view,
 * registers factories for its reuse identifiers, sets source and delegate, calls reloadData, and
 * places the view in a shown window when taps must reach it. The views are then scrolled or
 * updated. Checking helpers compare every cell on view with the row or item it should show and
 * with the geometry the view itself reports, so that reuse, placement and selection are checked
 * together.
 */
#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_table_view.h"
#include "support/gallery.h"
#include "support/uikit_fixture.h"

#include <QImage>
#include <QPainter>
#include <numeric>

using namespace velmorant;
using namespace velmorant::platform::uik;

namespace {

/// Even rows show a title and a detail; odd rows set nothing, so a reused cell that kept the last
/// row's content would show it.
struct Rows final : UITableViewDataSource, UITableViewDelegate
{
    // The row count of the single section, used only while sections is empty.
    qint64 count = 0;
    // When not empty, one section per entry with that many rows, and each section gets the title
    // "Section n".
    std::vector<qint64> sections;
    // An empty function leaves every row at the table's default height, which the tests below take
    // as 44.
    std::function<std::optional<qreal>(const IndexPath &)> height;
    std::function<UIView *(qint64 section)> header;
    QList<IndexPath> selected;

    // An empty sections vector still reports one section, the one that count fills.
    qint64 numberOfSections(UITableView &) override { return sections.empty() ? 1 : qint64(sections.size()); }
    qint64 numberOfRows(UITableView &, qint64 section) override
    {
        return sections.empty() ? count : sections[std::size_t(section)];
    }
    QString titleForHeader(UITableView &, qint64 section) override
    {
        return sections.empty() ? QString() : QStringLiteral("Section %1").arg(section);
    }
    // Only even rows set their title, detail and accessory; an odd row relies on the dequeued cell
    // already being blank, so a cell reused from an even row that kept its content fails
    // expectCellsMatchRows.
    UITableViewCell *cellForRow(UITableView &table, const IndexPath &path) override
    {
        UITableViewCell *cell = table.dequeueReusableCell("row");
        if (path.row % 2 == 0) {
            cell->textLabel()->setText(QStringLiteral("Row %1.%2").arg(path.section).arg(path.row));
            cell->detailTextLabel()->setText(QStringLiteral("detail"));
            cell->setAccessoryType(UITableViewCell::AccessoryType::disclosureIndicator);
        }
        return cell;
    }
    std::optional<qreal> heightForRow(UITableView &, const IndexPath &path) override
    {
        // nullopt lets the table choose the height; a set function chooses it row by row.
        return height ? height(path) : std::nullopt;
    }
    UIView *viewForHeader(UITableView &, qint64 section) override
    {
        // A null return leaves the section to its title, if it has one.
        return header ? header(section) : nullptr;
    }
    void didSelectRow(UITableView &, const IndexPath &path) override { selected << path; }
};

class Lists : public test::UIKitTest
{
protected:
    // The table is 375x667 and is not placed in a window, so these tests drive it through offsets
    // and calls rather than taps.
    std::unique_ptr<UITableView> makeTable(const std::shared_ptr<Rows> &rows)
    {
        auto table = std::make_unique<UITableView>(QRectF(0, 0, 375, 667));
        // Every row uses the subtitle style under the one identifier "row", which gives each cell
        // a detail label.
        table->registerCell("row", [](const QString &id) {
            return new UITableViewCell(UITableViewCell::Style::subtitle, id);
        });
        table->setDataSource(rows);
        // The same object is source and delegate, so the rows it records come from the very table
        // it feeds.
        table->setDelegate(rows);
        table->reloadData();
        return table;
    }

    /// Every row on view has a cell showing that row and nothing of another.
    static void expectCellsMatchRows(UITableView &table)
    {
        // Odd rows must show an empty title and detail and no accessory; this holds only if the
        // table or the cell clears what a reused cell showed before.
        for (const IndexPath &path : table.indexPathsForVisibleRows()) {
            UITableViewCell *cell = table.cellForRow(path);
            ASSERT_TRUE(cell);
            const bool even = path.row % 2 == 0;
            EXPECT_EQ(cell->textLabel()->text(),
                      even ? QStringLiteral("Row %1.%2").arg(path.section).arg(path.row) : QString());
            EXPECT_EQ(cell->detailTextLabel()->text(), even ? QStringLiteral("detail") : QString());
            EXPECT_EQ(cell->accessoryType(),
                      even ? UITableViewCell::AccessoryType::disclosureIndicator
                           : UITableViewCell::AccessoryType::none);
            // A cell's frame is in the table's own coordinates: its row's content rect moved up by
            // the offset. For example, row 10 at y 440 with an offset of 400 sits at y 40.
            EXPECT_EQ(cell->frame(), table.rectForRow(path).translated(0, -table.contentOffset().y()));
            // Stops at the first failure so that a broken offset does not report every row on
            // view.
            if (::testing::Test::HasFailure())
                return;
        }
    }
};

// At the default 44-point height a million rows make 44,000,000 points of content.
TEST_F(Lists, AMillionRowsScrolledTopToBottomKeepOnlyTheVisibleRowsCells)
{
    auto rows = std::make_shared<Rows>();
    rows->count = 1'000'000;
    auto table = makeTable(rows);
    EXPECT_EQ(table->contentSize().height(), 44'000'000.0);
    const qreal screen = table->frame().height();
    const qreal bottom = table->maximumContentOffset().y();
    // For the 667-point frame: ceil(667 / 44) = 16, plus one for a row cut at each edge, gives 17.
    const std::size_t visibleRows = std::size_t(std::ceil(screen / 44)) + 1;

    std::vector<qreal> offsets;
    // Steps of 0.7 screen (about 467 points) overlap each page with the last by about a third, so
    // some cells stay while others move and are reused.
    for (qreal y = 0; y < 200 * screen; y += screen * 0.7) // overlapping pages: cells move and get reused
        offsets.push_back(y);
    // 999 evenly spread jumps through the whole height; the extra 13 keeps each offset off a row
    // boundary.
    for (int i = 1; i < 1000; ++i) // long jumps across the middle
        offsets.push_back(bottom * i / 1000 + 13);
    for (qreal y = bottom - 200 * screen; y <= bottom; y += screen * 0.7)
        offsets.push_back(y);
    offsets.push_back(bottom);

    std::size_t mostAlive = 0;
    for (qreal y : offsets) {
        table->setContentOffset(QPointF(0, y));
        // Counts the cells that are direct children of the content view, on view or not, so pooled
        // cells that are never freed show up here.
        const auto alive
            = table->contentView()->findChildren<UITableViewCell *>(Qt::FindDirectChildrenOnly).size();
        mostAlive = std::max<std::size_t>(mostAlive, alive);
        ASSERT_LE(table->visibleCells().size(), visibleRows);
        expectCellsMatchRows(*table);
        if (HasFailure())
            FAIL() << "at offset " << y;
    }
    // At most one cell beyond the visible bound exists at any one time, and at most that many were
    // ever made: offsets spread over a million rows are served by reuse alone.
    EXPECT_LE(mostAlive, visibleRows + 1);
    EXPECT_LE(table->cellsCreated(), visibleRows + 1);
    const auto last = table->indexPathsForVisibleRows().back();
    // At the bottom the last row on view is the millionth, index 999,999.
    EXPECT_EQ(last.row, 999'999);
}

TEST_F(Lists, VariableHeightsAndSectionsPlaceRowsByTheirOffsets)
{
    auto rows = std::make_shared<Rows>();
    rows->sections = {3, 1000, 0, 5};
    // Every third row (0, 3, 6, and so on) is 88 high and the others are 44.
    rows->height = [](const IndexPath &p) {
        return std::optional<qreal>(p.row % 3 == 0 ? 88 : 44);
    };
    auto table = makeTable(rows);
    // Section 0: header 28, rows 88+44+44; section 1 starts below.
    EXPECT_EQ(table->rectForHeader(1), QRectF(0, 28 + 176, 375, 28));
    // Section 1's rows start below its own 28-point header: 204 + 28 = 232.
    EXPECT_EQ(table->rectForRow({1, 0}), QRectF(0, 28 + 176 + 28, 375, 88));
    // Rows 0 to 3 of section 1 take 88 + 44 + 44 + 88 = 264, so row 4 starts at 232 + 264 = 496.
    EXPECT_EQ(table->rectForRow({1, 4}), QRectF(0, 232 + 88 + 44 + 44 + 88, 375, 44));
    // A point 10 points into that row hits it.
    EXPECT_EQ(table->indexPathForRow(QPointF(10, 232 + 88 + 44 + 44 + 88 + 10)), (IndexPath {1, 4}));
    EXPECT_EQ(table->indexPathForRow(QPointF(10, 28 + 176 + 5)), std::nullopt); // on a header

    // Row 500 is far below the first screen, so the table has to scroll to reach it.
    table->scrollToRow({1, 500}, UITableView::ScrollPosition::top, false);
    // The row comes right below its section's header, which stays at the top over the row before.
    EXPECT_EQ(table->rectForRow({1, 500}).top(), table->contentOffset().y() + 28);
    EXPECT_EQ(table->headerFrameOnView(1).top(), table->contentOffset().y());
    expectCellsMatchRows(*table);
    // Section 2 has no rows, so the table goes from section 1 straight to section 3; at the bottom
    // position the target row is the last one on view.
    table->scrollToRow({3, 4}, UITableView::ScrollPosition::bottom, false);
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath {3, 4}));
    expectCellsMatchRows(*table);
}

TEST_F(Lists, SelectionFollowsTheRowNotTheReusedCell)
{
    auto rows = std::make_shared<Rows>();
    rows->count = 500;
    auto table = makeTable(rows);
    // Placing the table in a shown window lets drive::select's tap reach it.
    place(*table, table->frame());
    drive::select(*table, {0, 2});
    EXPECT_EQ(rows->selected, QList<IndexPath>({IndexPath {0, 2}}));
    EXPECT_TRUE(table->cellForRow({0, 2})->isSelected());
    // At 4,400 points down, rows 100 and on are on view; the cell that showed row 2 may now show
    // one of them, and none of those is selected.
    table->setContentOffset(QPointF(0, 44 * 100));
    for (UITableViewCell *cell : table->visibleCells())
        EXPECT_FALSE(cell->isSelected());
    table->setContentOffset(QPointF(0, 0));
    // Back at the top, row 2 shows as selected again, on whatever cell now shows it.
    EXPECT_TRUE(table->cellForRow({0, 2})->isSelected());
    // A tap on a row that does not exist selects nothing and adds no delegate call.
    table->tapRow({0, 7000}); // no such row
    EXPECT_EQ(rows->selected.size(), 1);
}

struct Items final : UICollectionViewDataSource
{
    qint64 count = 0;
    qint64 numberOfItems(UICollectionView &, qint64) override { return count; }
    UICollectionViewCell *cellForItem(UICollectionView &view, const IndexPath &path) override
    {
        auto *cell = view.dequeueReusableCell("item");
        // The tag records which item the cell was last given, so the checks can tell a stale cell.
        cell->setTag(int(path.row));
        return cell;
    }
};

TEST_F(Lists, CollectionViewReusesItsCellsAcrossAGrid)
{
    auto items = std::make_shared<Items>();
    items->count = 10'000;
    UICollectionViewFlowLayout layout;
    // Each item is 100 square inside 10-point insets, which leaves 355 points across.
    layout.itemSize = QSizeF(100, 100);
    layout.sectionInset = {10, 10, 10, 10};
    UICollectionView grid(QRectF(0, 0, 375, 667), layout);
    grid.registerCell("item", [](const QString &id) { return new UICollectionViewCell(id); });
    grid.setDataSource(items);
    grid.reloadData();
    EXPECT_EQ(grid.itemsPerRow(), 3);
    // The expected frame of item 4 puts rows 110 apart: int(667 / 110) = 6 rows, plus two cut
    // rows, times three across gives 24.
    const std::size_t perScreen = 3 * (std::size_t(667 / 110) + 2);
    // Steps of 500 points, less than one screen, so every stop reuses some cells.
    for (qreal y = 0; y < grid.maximumContentOffset().y(); y += 500) {
        grid.setContentOffset(QPointF(0, y));
        for (const IndexPath &path : grid.indexPathsForVisibleItems())
            ASSERT_EQ(grid.cellForItem(path)->tag(), path.row);
        ASSERT_LE(grid.visibleCells().size(), perScreen);
    }
    // However far the grid scrolled, no more cells were ever made than one screen's bound.
    EXPECT_LE(grid.cellsCreated(), perScreen);
    // Three to a row; the spare width goes between them: (355 - 300) / 2.
    EXPECT_EQ(grid.frameForItem({0, 4}), QRectF(10 + 100 + 27.5, 10 + 110, 100, 100));
}

/// A picture in a frame: the selected background shows as a border round the picture while selected.
class PictureCell final : public UICollectionViewCell
{
public:
    // The picture sits inside the content view, and the background views fill the cell behind it,
    // so the 4-point margin around the picture is where the cell shows grey or, when selected,
    // blue.
    explicit PictureCell(const QString &id)
        : UICollectionViewCell(id)
        , picture(new UIImageView(QRectF(), contentView()))
    {
        picture->show();
        auto *frame = new UIView();
        frame->setBackgroundColor(QColor(36, 147, 207));
        setSelectedBackgroundView(frame);
        auto *plain = new UIView();
        plain->setBackgroundColor(QColor(230, 230, 230));
        setBackgroundView(plain);
    }
    void layoutSubviews() override
    {
        UICollectionViewCell::layoutSubviews();
        // A cell 40 wide and 80 high holds a 32x72 picture at (4, 4).
        picture->setFrame(bounds().adjusted(4, 4, -4, -4));
    }
    UIImageView *picture;
};

// Each item gets its own 60x60 diagonal gradient of hue item * 47 mod 360; item 8, for example,
// gets hue 376 mod 360 = 16.
UIImage pictureFor(qint64 item)
{
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 60, 60);
    gradient.setColorAt(0, QColor::fromHsv(int(item * 47 % 360), 160, 230));
    gradient.setColorAt(1, QColor::fromHsv(int(item * 47 % 360), 220, 140));
    painter.fillRect(image.rect(), gradient);
    return UIImage(image);
}

/// A strip of 1,000 items of different widths, 40 to 130.
struct Strip final : UICollectionViewDataSource, UICollectionViewDelegate
{
    // Widths cycle through seven values: 40, 55, 70, 85, 100, 115 and 130, in that order.
    std::vector<qreal> widths;
    // The delegate calls heard, in the order they came.
    QStringList heard;

    Strip()
    {
        for (int i = 0; i < 1000; ++i)
            widths.push_back(40 + qreal(i % 7) * 15);
    }
    qint64 numberOfItems(UICollectionView &, qint64) override { return qint64(widths.size()); }
    UICollectionViewCell *cellForItem(UICollectionView &view, const IndexPath &path) override
    {
        // The cast holds because makeStrip registers "picture" with a factory that makes
        // PictureCell.
        auto *cell = static_cast<PictureCell *>(view.dequeueReusableCell("picture"));
        cell->setTag(int(path.row));
        cell->picture->setImage(pictureFor(path.row));
        return cell;
    }
    std::optional<QSizeF> sizeForItem(UICollectionView &, const IndexPath &path) override
    {
        // Every item is 80 high, which the 100-high strip's 10-point insets just fit in one line.
        return QSizeF(widths[std::size_t(path.row)], 80);
    }
    void didSelectItem(UICollectionView &, const IndexPath &path) override
    {
        heard << QStringLiteral("select %1").arg(path.row);
    }
    void didDeselectItem(UICollectionView &, const IndexPath &path) override
    {
        heard << QStringLiteral("deselect %1").arg(path.row);
    }
};

class Collections : public test::UIKitTest
{
protected:
    // Shared by the view as source and delegate and kept by the fixture, so the tests can change
    // widths and read heard.
    std::shared_ptr<Strip> strip = std::make_shared<Strip>();

    /// A strip 100 high across the phone, on a shown screen so that taps reach it.
    std::unique_ptr<UICollectionView> makeStrip()
    {
        // Scrolling along x, line spacing here is the 8-point gap between items one after another,
        // as the frames in the first test show.
        UICollectionViewFlowLayout layout;
        layout.scrollDirection = UICollectionViewFlowLayout::ScrollDirection::horizontal;
        layout.minimumLineSpacing = 8;
        layout.sectionInset = {10, 10, 10, 10};
        auto view = std::make_unique<UICollectionView>(QRectF(0, 0, 375, 100), layout);
        view->registerCell("picture", [](const QString &id) { return new PictureCell(id); });
        view->setDataSource(strip);
        view->setDelegate(strip);
        view->reloadData();
        // Placed after reloadData, 200 points down in a shown window, so taps reach the items.
        place(*view, QRectF(0, 200, 375, 100));
        return view;
    }

    /// Every item on view, and only those, has a cell showing it at its place.
    static void expectCellsMatchItems(UICollectionView &view)
    {
        // The part of the content on view, in content coordinates.
        const QRectF band(view.contentOffset(), view.frame().size());
        for (qint64 item = 0; item < view.numberOfItems(0); ++item) {
            const QRectF frame = view.frameForItem({0, item});
            UICollectionViewCell *cell = view.cellForItem({0, item});
            // A cell must exist exactly when the item's frame meets the part on view: no missing
            // cells and none left over.
            ASSERT_EQ(cell != nullptr, frame.intersects(band)) << "item " << item;
            if (cell) {
                ASSERT_EQ(cell->tag(), item);
                // The cell's frame is the item's content frame moved by the offset, as in
                // expectCellsMatchRows.
                ASSERT_EQ(cell->frame(), frame.translated(-view.contentOffset()));
                ASSERT_FALSE(cell->isHidden());
            }
        }
    }
};

TEST_F(Collections, HorizontalStripOfSizedItemsKeepsOnlyTheVisibleCells)
{
    auto view = makeStrip();
    // Items lie one after another along x, 8 apart, each in the middle of the 80-point line.
    EXPECT_EQ(view->frameForItem({0, 0}), QRectF(10, 10, 40, 80));
    // The second item, 55 wide, starts after the first (10 to 50) and the 8-point gap.
    EXPECT_EQ(view->frameForItem({0, 1}), QRectF(10 + 40 + 8, 10, 55, 80));
    const qreal total = std::accumulate(strip->widths.begin(), strip->widths.end(), 0.0);
    // Insets at both ends, every width, and 999 gaps between 1,000 items.
    EXPECT_EQ(view->contentSize(), QSizeF(10 + total + 999 * 8 + 10, 100));
    EXPECT_EQ(view->indexPathForItem(QPointF(10 + 40 + 8 + 30, 50)), (IndexPath {0, 1}));
    // x 53 falls in the gap from 50 to 58, which belongs to no item.
    EXPECT_EQ(view->indexPathForItem(QPointF(10 + 40 + 3, 50)), std::nullopt); // between two items

    // The narrowest item with its gap takes 48 points: int(375 / 48) = 7, plus two cut at the
    // edges, gives 9.
    const std::size_t mostOnView = std::size_t(375 / (40 + 8)) + 2;
    std::vector<qreal> offsets;
    // Steps of 225 points, 0.6 of the strip's width.
    for (qreal x = 0; x < view->maximumContentOffset().x(); x += 375 * 0.6)
        offsets.push_back(x);
    // Going back to the middle after reaching the end makes reused cells take items before the
    // ones they showed.
    offsets.push_back(view->maximumContentOffset().x() / 2 + 3); // a jump back
    offsets.push_back(view->maximumContentOffset().x());
    for (qreal x : offsets) {
        view->setContentOffset(QPointF(x, 0));
        ASSERT_LE(view->visibleCells().size(), mostOnView);
        expectCellsMatchItems(*view);
        if (HasFailure())
            FAIL() << "at offset " << x;
    }
    EXPECT_LE(view->cellsCreated(), mostOnView + 1);
    // Every cell ever made is still a child of the content view, so reuse keeps cells instead of
    // freeing and remaking them.
    EXPECT_EQ(view->contentView()->findChildren<PictureCell *>(Qt::FindDirectChildrenOnly).size(),
              qsizetype(view->cellsCreated()));
    EXPECT_EQ(view->indexPathsForVisibleItems().back(), (IndexPath {0, 999}));

    // Lines wrap at the view's height: a strip twice as high holds two items in each column.
    view->setFrame(QRectF(0, 200, 375, 190));
    // 190 high less 20 of insets leaves 170, enough for two 80-high items 10 apart, so item 1
    // moves under item 0 rather than beside it.
    EXPECT_EQ(view->frameForItem({0, 1}), QRectF(10, 10 + 80 + 10, 55, 80));
    expectCellsMatchItems(*view);
}

TEST_F(Collections, TapsSelectItemsAndABatchUpdateCompletesAfterItsAnimation)
{
    auto view = makeStrip();
    // Item 500 is far off the first screen, so it lies away from where the strip starts.
    ASSERT_TRUE(drive::select(*view, {0, 500}));
    EXPECT_EQ(strip->heard, QStringList({"select 500"}));
    EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector<IndexPath>({{0, 500}}));
    EXPECT_TRUE(view->cellForItem({0, 500})->isSelected());
    // Selection shows the selected background view, the blue frame around the picture.
    EXPECT_FALSE(view->cellForItem({0, 500})->selectedBackgroundView()->isHidden());

    // Scrolled away and back, the item is selected again, whichever cell shows it now.
    const QPointF there = view->contentOffset();
    // At the start, item 500 is off view and its cell may be showing another item, none of them
    // selected.
    view->setContentOffset(QPointF(0, 0));
    for (UICollectionViewCell *cell : view->visibleCells()) {
        EXPECT_FALSE(cell->isSelected());
        EXPECT_TRUE(cell->selectedBackgroundView()->isHidden());
    }
    view->setContentOffset(there);
    EXPECT_TRUE(view->cellForItem({0, 500})->isSelected());

    // With single selection, tapping a second item first deselects the first, and the delegate
    // hears the two in that order.
    ASSERT_TRUE(drive::select(*view, {0, 501}));
    EXPECT_EQ(strip->heard, QStringList({"select 500", "deselect 500", "select 501"}));
    EXPECT_FALSE(view->cellForItem({0, 500})->isSelected());

    // Two items go in before the selected one and one before it goes, taking up the room it took: the
    // selection and the cells on view move with their items; the completion waits for the animation.
    UICollectionViewCell *shown = view->cellForItem({0, 501});
    int completions = 0;
    bool finished = false;
    view->performBatchUpdates(
        [&] {
            // The source is changed before the view is told; the view then reads the new widths
            // for its layout.
            strip->widths.erase(strip->widths.begin());
            strip->widths.insert(strip->widths.begin(), {16, 16});
            view->deleteItems({{0, 0}});
            // One item out and two in at the front gives 1000 - 1 + 2 = 1001 items, and selected
            // item 501 becomes 502.
            view->insertItems({{0, 0}, {0, 1}});
        },
        [&](bool done) {
            ++completions;
            finished = done;
        });
    // The completion is not called while performBatchUpdates runs, only when the animation ends.
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector<IndexPath>({{0, 502}}));
    // The same cell object follows its item to the new index, along with its selected state.
    EXPECT_EQ(view->cellForItem({0, 502}), shown);
    EXPECT_TRUE(shown->isSelected());
    EXPECT_EQ(view->numberOfItems(0), 1001);
    // One millisecond short of the batch duration nothing has completed; the last millisecond
    // completes it once with true, and settling later calls it no more.
    clock->advance(platform::seconds(UICollectionView::batchUpdateSeconds) - std::chrono::milliseconds(1));
    EXPECT_EQ(completions, 0);
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finished);
    clock->settle();
    EXPECT_EQ(completions, 1);
}

TEST_F(Collections, SelectionRules)
{
    auto view = makeStrip();
    struct Case
    {
        const char *name;
        bool allows;
        bool multiple;
        std::vector<qint64> taps;
        std::vector<qint64> selected;
        QStringList heard;
    };
    const Case cases[] = {
        {"not allowed", false, false, {3, 4}, {}, {}},
        {"single", true, false, {3, 4, 4}, {4}, {"select 3", "deselect 3", "select 4", "select 4"}},
        {"multiple", true, true, {3, 5, 3}, {5}, {"select 3", "select 5", "deselect 3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears any selection left by an earlier case without asking for a scroll.
        view->selectItem(std::nullopt, false, UICollectionView::none);
        strip->heard.clear();
        view->setAllowsSelection(c.allows);
        view->setAllowsMultipleSelection(c.multiple);
        // drive::select reports success even where selection is not allowed, and then nothing is
        // selected.
        for (qint64 item : c.taps)
            ASSERT_TRUE(drive::select(*view, {0, item}));
        std::vector<IndexPath> selected;
        for (qint64 item : c.selected)
            selected.push_back({0, item});
        EXPECT_EQ(view->indexPathsForSelectedItems(), selected);
        EXPECT_EQ(strip->heard, c.heard);
    }

    // In code: no delegate calls; a selection scrolled to the middle, within the content at the ends.
    view->setAllowsMultipleSelection(false);
    strip->heard.clear();
    // Item 400's centre ends up in the middle of the 375-wide strip, at 187.5.
    view->selectItem(IndexPath {0, 400}, false, UICollectionView::centeredHorizontally);
    EXPECT_EQ(view->frameForItem({0, 400}).center().x() - view->contentOffset().x(), 375 / 2.0);
    // Item 999 cannot be centred, so the offset stops at the end of the content.
    view->selectItem(IndexPath {0, 999}, false, UICollectionView::centeredHorizontally);
    EXPECT_EQ(view->contentOffset().x(), view->maximumContentOffset().x());
    // Item 1 starts at x 58, so left alignment puts the offset at 58; the vertical option changes
    // nothing in a strip whose content is as high as its view.
    view->selectItem(IndexPath {0, 1}, false, UICollectionView::left | UICollectionView::centeredVertically);
    EXPECT_EQ(view->contentOffset(), QPointF(58, 0));
    // Item 990 is far off view, yet with no position the offset stays where it was.
    view->selectItem(IndexPath {0, 990}, false, UICollectionView::none); // no scrolling
    EXPECT_EQ(view->contentOffset(), QPointF(58, 0));
    EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector<IndexPath>({{0, 990}}));
    view->deselectItem({0, 990}, false);
    EXPECT_TRUE(view->indexPathsForSelectedItems().empty());
    // Neither code selection nor code deselection called the delegate.
    EXPECT_TRUE(strip->heard.isEmpty());
}

struct Updates final : UICollectionViewDataSource
{
    QStringList items {"a", "b", "c", "d", "e"};
    // Counts the cells asked for, to show which items the view had to build again.
    int asked = 0;
    qint64 numberOfItems(UICollectionView &, qint64) override { return items.size(); }
    UICollectionViewCell *cellForItem(UICollectionView &view, const IndexPath &path) override
    {
        ++asked;
        auto *cell = view.dequeueReusableCell("item");
        // The object name carries the item's letter, so the shown order can be read back from the
        // cells.
        cell->setObjectName(items[path.row]);
        return cell;
    }
};

TEST_F(Collections, UpdatesKeepTheCellsOfItemsThatStayAndALaterBatchCutsAnEarlierShort)
{
    auto items = std::make_shared<Updates>();
    UICollectionViewFlowLayout layout;
    layout.itemSize = QSizeF(100, 100);
    UICollectionView grid(QRectF(0, 0, 375, 667), layout);
    grid.registerCell("item", [](const QString &id) { return new UICollectionViewCell(id); });
    grid.setDataSource(items);
    grid.reloadData();
    // Selects item d with no scroll.
    grid.selectItem(IndexPath {0, 3}, false, UICollectionView::none);
    auto *d = grid.cellForItem({0, 3});
    // All five 100x100 items fit in a 375x667 view, so one cell was asked for each.
    ASSERT_EQ(items->asked, 5);

    std::vector<bool> finished;
    // Within one batch, item 1 changes from b to x and item 2 (c) goes, with the source updated
    // before each call.
    grid.performBatchUpdates(
        [&] {
            items->items = {"a", "x", "c", "d", "e"};
            grid.reloadItems({{0, 1}});
            items->items = {"a", "x", "d", "e"};
            grid.deleteItems({{0, 2}});
        },
        [&](bool done) { finished.push_back(done); });
    // Only the reloaded item is built again; a, d and e keep their cells.
    EXPECT_EQ(items->asked, 6); // only the reloaded item
    // d moved from 3 to 2 and kept both its cell and its selection.
    EXPECT_EQ(grid.cellForItem({0, 2}), d);
    EXPECT_EQ(grid.indexPathsForSelectedItems(), std::vector<IndexPath>({{0, 2}}));
    QStringList shown;
    for (UICollectionViewCell *cell : grid.visibleCells())
        shown << cell->objectName();
    // The visible cells, in order, now read a, x, d, e.
    EXPECT_EQ(shown, items->items);

    // A change outside a batch is a batch of its own; the next batch ends the running one early.
    items->items.append("f");
    grid.insertItems({{0, 4}});
    EXPECT_EQ(grid.cellForItem({0, 4})->objectName(), QStringLiteral("f"));
    grid.performBatchUpdates({}, [&](bool done) { finished.push_back(done); });
    // By the time pending work has run, the first batch's completion has been called with false:
    // it was cut short by a later batch.
    clock->runPending();
    EXPECT_EQ(finished, std::vector<bool>({false}));
    clock->settle();
    // The empty batch completes with true only once its animation runs out in full.
    EXPECT_EQ(finished, std::vector<bool>({false, true}));

    grid.reloadData();
    // Reloading all data drops the selection.
    EXPECT_TRUE(grid.indexPathsForSelectedItems().empty());
}

/// Items of the widths given, 50 high but for the second (30).
struct Sized final : UICollectionViewDataSource, UICollectionViewDelegate
{
    std::vector<qreal> widths;
    qint64 numberOfItems(UICollectionView &, qint64) override { return qint64(widths.size()); }
    UICollectionViewCell *cellForItem(UICollectionView &view, const IndexPath &) override
    {
        return view.dequeueReusableCell("item");
    }
    std::optional<QSizeF> sizeForItem(UICollectionView &, const IndexPath &path) override
    {
        // Only the second item is 30 high, to show how a short item sits inside a taller line.
        return QSizeF(widths[std::size_t(path.row)], path.row == 1 ? 30 : 50);
    }
};

TEST_F(Collections, SizedItemsWrapIntoJustifiedLines)
{
    auto sized = std::make_shared<Sized>();
    sized->widths = {100, 100, 100, 200, 60, 60, 60};
    UICollectionViewFlowLayout layout;
    // 320 wide with 10-point insets left and right leaves 300 for each line.
    layout.sectionInset = {5, 10, 5, 10}; // 300 across
    UICollectionView view(QRectF(0, 0, 320, 400), layout);
    view.registerCell("item", [](const QString &id) { return new UICollectionViewCell(id); });
    view.setDataSource(sized);
    view.setDelegate(sized);
    view.reloadData();
    // Three of 100 do not fit with their spacing; two do, with the spare 100 between them, the shorter in
    // the line's middle.
    EXPECT_EQ(view.frameForItem({0, 0}), QRectF(10, 5, 100, 50));
    // The spare 100 of the line goes between the two items, so the second ends at 310. The 30-high
    // item is centred in the 50-high line: 5 + 10 = 15.
    EXPECT_EQ(view.frameForItem({0, 1}), QRectF(210, 15, 100, 30));
    // 100 and 200 do not fit together either.
    EXPECT_EQ(view.frameForItem({0, 2}), QRectF(10, 65, 100, 50));
    EXPECT_EQ(view.frameForItem({0, 3}), QRectF(10, 125, 200, 50));
    // 200 and 60 fit in 300 with spacing; justified, 60 ends at the right edge, so x = 310 - 60 =
    // 250.
    EXPECT_EQ(view.frameForItem({0, 4}), QRectF(250, 125, 60, 50));
    // The last line keeps the least spacing.
    EXPECT_EQ(view.frameForItem({0, 5}), QRectF(10, 185, 60, 50));
    // In the last line items are left-aligned 10 apart: 10 + 60 + 10 = 80.
    EXPECT_EQ(view.frameForItem({0, 6}), QRectF(80, 185, 60, 50));
    // 185 + 50 + the 5-point bottom inset gives 240.
    EXPECT_EQ(view.contentSize(), QSizeF(320, 240));
    EXPECT_EQ(view.indexPathForItem(QPointF(250, 20)), (IndexPath {0, 1}));
    // y 8 is inside the line but above the short item's top at 15, so it hits nothing.
    EXPECT_EQ(view.indexPathForItem(QPointF(250, 8)), std::nullopt); // above the short item
    EXPECT_EQ(view.visibleCells().size(), 7u);
}

TEST_F(Collections, GalleryStripWithASelectedItem)
{
    auto view = makeStrip();
    view->setBackgroundColor(Qt::white);
    // Item 3 is already on view, so no scroll is needed.
    view->selectItem(IndexPath {0, 3}, false, UICollectionView::none);
    const QString path = test::writeGalleryShot(*view, QStringLiteral("lists_horizontal_strip_selected"));
    ASSERT_FALSE(path.isEmpty());
    const QImage shot(path);
    // The selected item's border and an unselected item's frame, at their left edges.
    const QRectF selected = view->frameForItem({0, 3}), plain = view->frameForItem({0, 2});
    EXPECT_EQ(shot.pixelColor(QPointF(selected.left() + 1, selected.center().y()).toPoint()),
              QColor(36, 147, 207));
    EXPECT_EQ(shot.pixelColor(QPointF(plain.left() + 1, plain.center().y()).toPoint()),
              QColor(230, 230, 230));
}

/// Sections of three rows whose headers come from the table's pool, each showing its section.
struct Sections final : UITableViewDataSource, UITableViewDelegate
{
    // 300 sections of three rows each, with 32-point headers.
    qint64 sections = 300;
    // Counts the calls to the header factory, not the dequeues, so reuse keeps it low.
    int headersMade = 0;
    QStringList heard;

    qint64 numberOfSections(UITableView &) override { return sections; }
    qint64 numberOfRows(UITableView &, qint64) override { return 3; }
    UITableViewCell *cellForRow(UITableView &table, const IndexPath &path) override
    {
        UITableViewCell *cell = table.dequeueReusableCell("row");
        cell->textLabel()->setText(QStringLiteral("Follower %1.%2").arg(path.section).arg(path.row));
        return cell;
    }
    std::optional<qreal> heightForHeader(UITableView &, qint64) override { return 32; }
    UIView *viewForHeader(UITableView &table, qint64 section) override
    {
        UITableViewHeaderFooterView *header = table.dequeueReusableHeaderFooterView("header");
        // A header taken from the pool must come back with its label cleared, or a section could
        // briefly show another's title.
        EXPECT_TRUE(header->textLabel()->text().isEmpty()) << "a reused header keeps an earlier text";
        header->textLabel()->setText(QStringLiteral("SECTION %1").arg(section));
        return header;
    }
    void didSelectRow(UITableView &, const IndexPath &path) override
    {
        heard << QStringLiteral("select %1.%2").arg(path.section).arg(path.row);
    }
    void didDeselectRow(UITableView &, const IndexPath &path) override
    {
        heard << QStringLiteral("deselect %1.%2").arg(path.section).arg(path.row);
    }
};

class Tables : public test::UIKitTest
{
protected:
    std::shared_ptr<Sections> source = std::make_shared<Sections>();

    std::unique_ptr<UITableView> makeTable()
    {
        // 600 high, placed below at y 20 in a shown window so taps reach it.
        auto table = std::make_unique<UITableView>(QRectF(0, 0, 375, 600));
        table->registerCell(
            "row", [](const QString &id) { return new UITableViewCell(UITableViewCell::Style::basic, id); });
        // Headers get a blue band behind white text, and each one made is counted in headersMade.
        table->registerHeaderFooterView("header", [this](const QString &id) {
            ++source->headersMade;
            auto *header = new UITableViewHeaderFooterView(id);
            auto *band = new UIView();
            band->setBackgroundColor(QColor(36, 147, 207));
            header->setBackgroundView(band);
            header->textLabel()->setTextColor(Qt::white);
            return header;
        });
        table->setDataSource(source);
        table->setDelegate(source);
        table->reloadData();
        place(*table, QRectF(0, 20, 375, 600));
        return table;
    }
};

TEST_F(Tables, SectionHeadersComeFromThePoolAndShowTheirOwnSection)
{
    auto table = makeTable();
    // 32 for the header plus three 44-point rows gives 164.
    const qreal sectionHeight = 32 + 3 * 44;
    // int(600 / 164) = 3 sections, plus two cut at the edges, gives 5.
    const int mostOnView = int(600 / sectionHeight) + 2;
    for (qreal y = 0; y < table->maximumContentOffset().y(); y += 600 * 0.7) {
        table->setContentOffset(QPointF(0, y));
        for (qint64 s = 0; s < source->sections; ++s) {
            UIView *header = table->headerViewForSection(s);
            QRectF rect = table->rectForHeader(s).translated(0, -y);
            const qreal sectionBottom = rect.top() + sectionHeight;
            // A header exists exactly when some part of its section is on view.
            ASSERT_EQ(header != nullptr, sectionBottom > 0 && rect.top() < 600) << "section " << s;
            if (!header)
                continue;
            // The header of the section at the top stays there until its last row pushes it away.
            rect.moveTop(std::max(rect.top(), std::min(0.0, sectionBottom - 32)));
            auto *view = qobject_cast<UITableViewHeaderFooterView *>(header);
            ASSERT_TRUE(view);
            ASSERT_EQ(view->textLabel()->text(), QStringLiteral("SECTION %1").arg(s));
            ASSERT_EQ(view->frame(), rect);
            ASSERT_TRUE(view->isVisible());
        }
    }
    EXPECT_LE(source->headersMade, mostOnView + 1);
    // Each header ever made is still a child of the content view, so the pool reuses them rather
    // than freeing them.
    EXPECT_EQ(
        table->contentView()->findChildren<UITableViewHeaderFooterView *>(Qt::FindDirectChildrenOnly).size(),
        source->headersMade);
    // More than one header means the pool was used at all, unless an earlier failure cut the loop
    // short.
    EXPECT_TRUE(HasFailure() || source->headersMade > 1);
}

TEST_F(Tables, TitleHeadersAreReusedAndOtherHeaderViewsDeleted)
{
    auto rows = std::make_shared<Rows>();
    // 500 sections of two rows: 28 for the title header plus 88 for the rows, 116 each.
    rows->sections = std::vector<qint64>(500, 2);
    QList<QPointer<UIView>> plainHeaders;
    // Every 50th section gets a plain view from the delegate, 10 in all; the rest return null and
    // fall back to their title.
    rows->header = [&](qint64 section) -> UIView * {
        if (section % 50 != 0)
            return nullptr;
        plainHeaders << new UIView();
        return plainHeaders.back();
    };
    UITableView table(QRectF(0, 0, 375, 667));
    table.registerCell(
        "row", [](const QString &id) { return new UITableViewCell(UITableViewCell::Style::subtitle, id); });
    table.setDataSource(rows);
    table.setDelegate(rows);
    table.reloadData();
    for (qreal y = 0; y < table.maximumContentOffset().y(); y += 400) {
        table.setContentOffset(QPointF(0, y));
        for (qint64 s = 0; s < 500; ++s) {
            UIView *header = table.headerViewForSection(s);
            if (!header)
                continue;
            auto *titled = qobject_cast<UITableViewHeaderFooterView *>(header);
            // A titled header is of the pooled kind; a plain one is not.
            ASSERT_EQ(titled == nullptr, s % 50 == 0) << "section " << s;
            if (titled) {
                ASSERT_EQ(titled->textLabel()->text(), QStringLiteral("Section %1").arg(s));
            }
        }
    }
    const auto titled
        = table.contentView()->findChildren<UITableViewHeaderFooterView *>(Qt::FindDirectChildrenOnly);
    // int(667 / 116) = 5, plus 3, bounds how many titled headers were kept.
    EXPECT_LE(titled.size(), 667 / (28 + 88) + 3);
    EXPECT_EQ(plainHeaders.size(), 10);
    // Each QPointer has gone null: every plain header was deleted once off view instead of being
    // pooled.
    EXPECT_EQ(std::count_if(plainHeaders.begin(), plainHeaders.end(), [](const auto &view) { return view; }),
              0);
}

TEST_F(Tables, MultipleSelectionAddsAndTakesOutRowsByTaps)
{
    auto table = makeTable();
    table->setAllowsMultipleSelection(true);
    ASSERT_TRUE(drive::select(*table, {0, 1}));
    ASSERT_TRUE(drive::select(*table, {1, 0}));
    ASSERT_TRUE(drive::select(*table, {2, 2}));
    // With multiple selection, a second tap on a selected row deselects it.
    ASSERT_TRUE(drive::select(*table, {0, 1})); // taken out
    EXPECT_EQ(source->heard, QStringList({"select 0.1", "select 1.0", "select 2.2", "deselect 0.1"}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<IndexPath>({{1, 0}, {2, 2}}));
    // With several rows selected, the single accessor gives the first of them.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath {1, 0}));

    // The selection follows the rows, not the reused cells.
    table->setContentOffset(QPointF(0, 176 * 100));
    for (UITableViewCell *cell : table->visibleCells())
        EXPECT_FALSE(cell->isSelected());
    table->setContentOffset(QPointF(0, 0));
    EXPECT_FALSE(table->cellForRow({0, 1})->isSelected());
    EXPECT_TRUE(table->cellForRow({1, 0})->isSelected());
    EXPECT_TRUE(table->cellForRow({2, 2})->isSelected());

    // A single choice again keeps one row; a tap then replaces it.
    table->setAllowsMultipleSelection(false);
    EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<IndexPath>({{1, 0}}));
    EXPECT_FALSE(table->cellForRow({2, 2})->isSelected());
    source->heard.clear();
    ASSERT_TRUE(drive::select(*table, {0, 0}));
    // In single mode a tap on another row deselects the old one before selecting the new.
    EXPECT_EQ(source->heard, QStringList({"deselect 1.0", "select 0.0"}));
    // A null path clears the selection.
    table->selectRow(std::nullopt, false, UITableView::ScrollPosition::none);
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
}

TEST_F(Tables, CellBackgroundViewsLieUnderTheAccessoryAndSeparator)
{
    UITableViewCell cell(UITableViewCell::Style::basic, "row");
    cell.setFrame(QRectF(0, 0, 200, 44));
    auto *plain = new UIView();
    plain->setBackgroundColor(Qt::red);
    cell.setBackgroundView(plain);
    auto *chosen = new UIView();
    chosen->setBackgroundColor(Qt::green);
    cell.setSelectedBackgroundView(chosen);
    cell.setAccessoryType(UITableViewCell::AccessoryType::disclosureIndicator);
    cell.show();
    const auto shot = [&] {
        QImage image(200, 44, QImage::Format_ARGB32);
        image.fill(Qt::black);
        cell.render(&image);
        return image;
    };
    // The middle of the cell's body, a point on the bottom row of pixels where the separator lies,
    // and the chevron's tip near the right edge.
    const QPoint middle(60, 20), separator(100, 43), chevronTip(186, 22);

    QImage image = shot();
    EXPECT_EQ(image.pixelColor(middle), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(separator), QColor(Qt::red)); // half a point of gray over the red
    // The chevron is drawn over the background view.
    EXPECT_NE(image.pixelColor(chevronTip), QColor(Qt::red));
    // The selected background stays hidden until the cell is selected.
    EXPECT_TRUE(chosen->isHidden());

    cell.setSelected(true);
    image = shot();
    EXPECT_EQ(image.pixelColor(middle), QColor(Qt::green)); // not the gray of a plain selection
    EXPECT_NE(image.pixelColor(chevronTip), QColor(Qt::green));

    // No selection style, no selected background; a reused cell shows itself unselected.
    cell.setSelectionStyle(UITableViewCell::SelectionStyle::none);
    // With no selection style the selected background is hidden even though the cell is selected;
    // the gray style brings it back.
    EXPECT_TRUE(chosen->isHidden());
    cell.setSelectionStyle(UITableViewCell::SelectionStyle::gray);
    EXPECT_FALSE(chosen->isHidden());
    // Reuse leaves the cell unselected but keeps the background view it was given.
    cell.prepareForReuse();
    EXPECT_TRUE(chosen->isHidden());
    EXPECT_EQ(cell.backgroundView(), plain);
}

TEST_F(Tables, GalleryTableWithSectionHeaders)
{
    auto table = makeTable();
    table->selectRow(IndexPath {1, 1}, false, UITableView::ScrollPosition::none);
    const QString path = test::writeGalleryShot(*table, QStringLiteral("lists_table_section_headers"));
    ASSERT_FALSE(path.isEmpty());
    const QImage shot(path);
    const QRectF header = table->rectForHeader(1);
    // Three points in at the header's middle lands on its blue band. The header's content
    // coordinates are read straight off the shot, since the table is not scrolled.
    EXPECT_EQ(shot.pixelColor(QPointF(3, header.center().y()).toPoint()), QColor(36, 147, 207));
}

/// A screen in a navigation controller that notes its size transitions, as a screen that lays its list out
/// anew once a rotation has ended would.
class RotatingScreen final : public UIViewController
{
public:
    UIK_CLASS_NAME("RotatingScreen")
    QStringList events;

    // Calls the base first, records the new size, then registers both an animation and a
    // completion with the coordinator.
    void viewWillTransitionToSize(const QSizeF &size,
                                  UIViewControllerTransitionCoordinator &coordinator) override
    {
        UIViewController::viewWillTransitionToSize(size, coordinator);
        events << QStringLiteral("will %1x%2").arg(size.width()).arg(size.height());
        // The animation block records the view's width when it runs; the completion records only
        // that it ran.
        coordinator.animateAlongsideTransition(
            [this] { events << QStringLiteral("along, %1 wide").arg(view()->frame().width()); },
            [this] { events << QStringLiteral("ended"); });
    }
};

TEST_F(Lists, SizeTransitionCompletesOnceTheTransitionHasEnded)
{
    auto screen = std::make_shared<RotatingScreen>();
    show(UINavigationController::withRoot(screen));
    clock->settle();
    EXPECT_TRUE(screen->events.isEmpty()); // taking the first size is no transition

    // Portrait 375x667 turned to landscape.
    window->setFrame(QRectF(0, 0, 667, 375));
    // Both the will call and the animation block run inside setFrame, and the block already sees
    // the new 667 width.
    EXPECT_EQ(screen->events, QStringList({"will 667x375", "along, 667 wide"}));
    // The completion waits for the full transition duration: nothing at one millisecond before,
    // then "ended" at exactly the duration.
    clock->advance(UIViewController::transitionDuration(true) - std::chrono::milliseconds(1));
    EXPECT_EQ(screen->events.size(), 2);
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(screen->events.last(), QStringLiteral("ended"));
    clock->settle();
    EXPECT_EQ(screen->events.size(), 3);

    // The same size again is no transition.
    window->setFrame(QRectF(0, 0, 667, 375));
    clock->settle();
    EXPECT_EQ(screen->events.size(), 3);
}

} // namespace

namespace {

/// A screen that lays a bar out across its view, as the screens do, and notes each layout it hears of.
class LayingOutScreen final : public UIViewController
{
public:
    UIK_CLASS_NAME("LayingOutScreen")
    QStringList events;
    UIView *bar = nullptr;

    void viewDidLoad() override
    {
        events << QStringLiteral("load");
        bar = new UIView();
        view()->addSubview(bar);
    }
    void viewWillLayoutSubviews() override { events << QStringLiteral("will"); }
    // Each layout records the bounds it sees and stretches the bar across the view's width.
    void viewDidLayoutSubviews() override
    {
        events << QStringLiteral("did %1x%2").arg(view()->bounds().width()).arg(view()->bounds().height());
        bar->setFrame(QRectF(0, 0, view()->bounds().width(), 44));
    }
};

TEST_F(Lists, AScreenHearsOfEveryLayoutOfItsViewAfterItHasLoaded)
{
    auto screen = std::make_shared<LayingOutScreen>();
    show(UINavigationController::withRoot(screen));
    clock->settle();
    ASSERT_GE(screen->events.size(), 3);
    // Loading comes first, then the first will-layout.
    EXPECT_EQ(screen->events.mid(0, 2), QStringList({"load", "will"}));
    const qreal width = screen->view()->bounds().width();
    EXPECT_EQ(screen->bar->frame().width(), width);

    // A change of size, a rotation among them.
    screen->events.clear();
    window->setFrame(QRectF(0, 0, 667, 375));
    clock->settle();
    ASSERT_FALSE(screen->events.isEmpty());
    // The last event reports the new landscape bounds, and the bar has followed them to 667.
    EXPECT_EQ(screen->events.last(),
              QStringLiteral("did %1x%2")
                  .arg(screen->view()->bounds().width())
                  .arg(screen->view()->bounds().height()));
    EXPECT_EQ(screen->view()->bounds().width(), 667);
    EXPECT_EQ(screen->bar->frame().width(), 667);

    // A layout asked for, and none while nothing asks.
    screen->events.clear();
    // setNeedsLayout defers the layout to pending work, which then runs exactly one will/did pair.
    screen->view()->setNeedsLayout();
    clock->runPending();
    EXPECT_EQ(screen->events,
              QStringList({"will", "did 667x" + QString::number(screen->view()->bounds().height())}));
    screen->events.clear();
    // With no layout pending, layoutIfNeeded does nothing.
    screen->view()->layoutIfNeeded();
    clock->settle();
    EXPECT_TRUE(screen->events.isEmpty());
}

/// A list whose header view and rows carry buttons, as a search panel at the top of a list does.
class ListWithButtons final : public UITableViewDataSource, public UITableViewDelegate
{
public:
    // A single section of 30 rows, more than the 400-high table shows at once.
    qint64 numberOfRows(UITableView &, qint64) override { return 30; }
    UITableViewCell *cellForRow(UITableView &table, const IndexPath &path) override
    {
        auto *cell = static_cast<UITableViewCell *>(table.dequeueReusableCell("row"));
        cell->textLabel()->setText(QStringLiteral("Row %1").arg(path.row));
        return cell;
    }
    void didSelectRow(UITableView &, const IndexPath &path) override
    {
        heard << QStringLiteral("select %1").arg(path.row);
    }
    QStringList heard;
};

TEST_F(Lists, AControlInTheContentTakesATapWhileADragThatStartsOnItScrolls)
{
    auto rows = std::make_shared<ListWithButtons>();
    auto table = std::make_unique<UITableView>(QRectF(0, 0, 375, 400));
    // Each cell gets an Open button. Its action reads the cell's label when tapped, so it names
    // whichever row the reused cell shows by then.
    table->registerCell("row", [&](const QString &id) {
        auto *cell = new UITableViewCell(UITableViewCell::Style::basic, id);
        auto *button = new UIButton(UIButton::ButtonType::system);
        button->setTitle(QStringLiteral("Open"));
        button->setFrame(QRectF(300, 4, 60, 36));
        button->addAction(UIControl::touchUpInside, [&rows, cell](UIControl &) {
            rows->heard << QStringLiteral("open in %1").arg(cell->textLabel()->text());
        });
        cell->contentView()->addSubview(button);
        return cell;
    });
    // The header panel is 120 high, with its Search button 40 points down.
    auto *panel = new UIView(QRectF(0, 0, 375, 120));
    auto *search = new UIButton(UIButton::ButtonType::system);
    search->setTitle(QStringLiteral("Search"));
    search->setFrame(QRectF(20, 40, 200, 44));
    search->addAction(UIControl::touchUpInside,
                      [&rows](UIControl &) { rows->heard << QStringLiteral("search"); });
    panel->addSubview(search);
    table->setTableHeaderView(panel);
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->reloadData();
    place(*table, QRectF(0, 20, 375, 400));

    ASSERT_TRUE(drive::tap(*search));
    EXPECT_EQ(rows->heard, QStringList({"search"}));

    // A drag that starts on the button scrolls the list; the button hears nothing of it.
    ASSERT_TRUE(drive::drag(*search, QPointF(0, -100)));
    EXPECT_EQ(table->contentOffset().y(), 100);
    EXPECT_FALSE(search->isHighlighted());
    EXPECT_EQ(rows->heard, QStringList({"search"}));
    // The drag selected no row either.
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty());

    // In a row: the button acts, anywhere else the row is selected.
    const IndexPath third {0, 2};
    // Row 2's cell holds its own Open button, found in its content view.
    auto *button = table->cellForRow(third)->contentView()->findChild<UIButton *>();
    ASSERT_TRUE(button);
    ASSERT_TRUE(drive::tap(*button));
    ASSERT_TRUE(drive::select(*table, third));
    // The button tap is reported under the row it sits in, and a tap elsewhere in the row selects
    // it.
    EXPECT_EQ(rows->heard, QStringList({"search", "open in Row 2", "select 2"}));

    // A drag from a row's button ends in no selection either.
    rows->heard.clear();
    // Dragging 60 points up from a row's button neither fires the button nor selects the row.
    ASSERT_TRUE(drive::drag(*button, QPointF(0, -60)));
    EXPECT_TRUE(rows->heard.isEmpty());
}

} // namespace
