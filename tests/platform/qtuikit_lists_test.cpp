#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_table_view.h"
#include "support/uikit_fixture.h"

using namespace velmorant;
using namespace velmorant::platform::uik;

namespace {

/// Even rows show a title and a detail; odd rows set nothing, so a reused cell that kept the last
/// row's content would show it.
struct Rows final : UITableViewDataSource, UITableViewDelegate
{
    qint64 count = 0;
    std::vector<qint64> sections;
    std::function<std::optional<qreal>(const IndexPath &)> height;
    QList<IndexPath> selected;

    qint64 numberOfSections(UITableView &) override { return sections.empty() ? 1 : qint64(sections.size()); }
    qint64 numberOfRows(UITableView &, qint64 section) override
    {
        return sections.empty() ? count : sections[std::size_t(section)];
    }
    QString titleForHeader(UITableView &, qint64 section) override
    {
        return sections.empty() ? QString() : QStringLiteral("Section %1").arg(section);
    }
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
        return height ? height(path) : std::nullopt;
    }
    void didSelectRow(UITableView &, const IndexPath &path) override { selected << path; }
};

class Lists : public test::UIKitTest
{
protected:
    std::unique_ptr<UITableView> makeTable(const std::shared_ptr<Rows> &rows)
    {
        auto table = std::make_unique<UITableView>(QRectF(0, 0, 375, 667));
        table->registerCell("row", [](const QString &id) {
            return new UITableViewCell(UITableViewCell::Style::subtitle, id);
        });
        table->setDataSource(rows);
        table->setDelegate(rows);
        table->reloadData();
        return table;
    }

    /// Every row on view has a cell showing that row and nothing of another.
    static void expectCellsMatchRows(UITableView &table)
    {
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
            EXPECT_EQ(cell->frame(), table.rectForRow(path).translated(0, -table.contentOffset().y()));
            if (::testing::Test::HasFailure())
                return;
        }
    }
};

TEST_F(Lists, AMillionRowsScrolledTopToBottomKeepOnlyTheVisibleRowsCells)
{
    auto rows = std::make_shared<Rows>();
    rows->count = 1'000'000;
    auto table = makeTable(rows);
    EXPECT_EQ(table->contentSize().height(), 44'000'000.0);
    const qreal screen = table->frame().height();
    const qreal bottom = table->maximumContentOffset().y();
    const std::size_t visibleRows = std::size_t(std::ceil(screen / 44)) + 1;

    std::vector<qreal> offsets;
    for (qreal y = 0; y < 200 * screen; y += screen * 0.7) // overlapping pages: cells move and get reused
        offsets.push_back(y);
    for (int i = 1; i < 1000; ++i) // long jumps across the middle
        offsets.push_back(bottom * i / 1000 + 13);
    for (qreal y = bottom - 200 * screen; y <= bottom; y += screen * 0.7)
        offsets.push_back(y);
    offsets.push_back(bottom);

    std::size_t mostAlive = 0;
    for (qreal y : offsets) {
        table->setContentOffset(QPointF(0, y));
        const auto alive
            = table->contentView()->findChildren<UITableViewCell *>(Qt::FindDirectChildrenOnly).size();
        mostAlive = std::max<std::size_t>(mostAlive, alive);
        ASSERT_LE(table->visibleCells().size(), visibleRows);
        expectCellsMatchRows(*table);
        if (HasFailure())
            FAIL() << "at offset " << y;
    }
    EXPECT_LE(mostAlive, visibleRows + 1);
    EXPECT_LE(table->cellsCreated(), visibleRows + 1);
    const auto last = table->indexPathsForVisibleRows().back();
    EXPECT_EQ(last.row, 999'999);
}

TEST_F(Lists, VariableHeightsAndSectionsPlaceRowsByTheirOffsets)
{
    auto rows = std::make_shared<Rows>();
    rows->sections = {3, 1000, 0, 5};
    rows->height = [](const IndexPath &p) {
        return std::optional<qreal>(p.row % 3 == 0 ? 88 : 44);
    };
    auto table = makeTable(rows);
    // Section 0: header 28, rows 88+44+44; section 1 starts below.
    EXPECT_EQ(table->rectForHeader(1), QRectF(0, 28 + 176, 375, 28));
    EXPECT_EQ(table->rectForRow({1, 0}), QRectF(0, 28 + 176 + 28, 375, 88));
    EXPECT_EQ(table->rectForRow({1, 4}), QRectF(0, 232 + 88 + 44 + 44 + 88, 375, 44));
    EXPECT_EQ(table->indexPathForRow(QPointF(10, 232 + 88 + 44 + 44 + 88 + 10)), (IndexPath {1, 4}));
    EXPECT_EQ(table->indexPathForRow(QPointF(10, 28 + 176 + 5)), std::nullopt); // on a header

    table->scrollToRow({1, 500}, UITableView::ScrollPosition::top, false);
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath {1, 500}));
    expectCellsMatchRows(*table);
    table->scrollToRow({3, 4}, UITableView::ScrollPosition::bottom, false);
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath {3, 4}));
    expectCellsMatchRows(*table);
}

TEST_F(Lists, SelectionFollowsTheRowNotTheReusedCell)
{
    auto rows = std::make_shared<Rows>();
    rows->count = 500;
    auto table = makeTable(rows);
    place(*table, table->frame());
    drive::select(*table, {0, 2});
    EXPECT_EQ(rows->selected, QList<IndexPath>({IndexPath {0, 2}}));
    EXPECT_TRUE(table->cellForRow({0, 2})->isSelected());
    table->setContentOffset(QPointF(0, 44 * 100));
    for (UITableViewCell *cell : table->visibleCells())
        EXPECT_FALSE(cell->isSelected());
    table->setContentOffset(QPointF(0, 0));
    EXPECT_TRUE(table->cellForRow({0, 2})->isSelected());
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
        cell->setTag(int(path.row));
        return cell;
    }
};

TEST_F(Lists, CollectionViewReusesItsCellsAcrossAGrid)
{
    auto items = std::make_shared<Items>();
    items->count = 10'000;
    UICollectionViewFlowLayout layout;
    layout.itemSize = QSizeF(100, 100);
    layout.sectionInset = {10, 10, 10, 10};
    UICollectionView grid(QRectF(0, 0, 375, 667), layout);
    grid.registerCell("item", [](const QString &id) { return new UICollectionViewCell(id); });
    grid.setDataSource(items);
    grid.reloadData();
    EXPECT_EQ(grid.itemsPerRow(), 3);
    const std::size_t perScreen = 3 * (std::size_t(667 / 110) + 2);
    for (qreal y = 0; y < grid.maximumContentOffset().y(); y += 500) {
        grid.setContentOffset(QPointF(0, y));
        for (const IndexPath &path : grid.indexPathsForVisibleItems())
            ASSERT_EQ(grid.cellForItem(path)->tag(), path.row);
        ASSERT_LE(grid.visibleCells().size(), perScreen);
    }
    EXPECT_LE(grid.cellsCreated(), perScreen);
    // Three to a row; the spare width goes between them: (355 - 300) / 2.
    EXPECT_EQ(grid.frameForItem({0, 4}), QRectF(10 + 100 + 27.5, 10 + 110, 100, 100));
}

} // namespace
