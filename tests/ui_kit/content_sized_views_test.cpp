/*
 * Checks table and collection views that size themselves to their content inside a vertical stack.
 * The fixture puts the view under test above a 20-point label in a 375 by 600 column in the
 * window, so the label's top shows where the view's height ends. Small data sources return
 * whatever row or item count the test sets and dequeue cells by the identifiers the tests
 * register. A last test checks that a label handed to the no-results cell lands in its content
 * view.
 */
#include "platform/qtuikit/ui_stack_view.h"
#include "support/uikit_fixture.h"
#include "ui_kit/controls/content_sized_views.h"
#include "ui_kit/controls/no_results_table_view_cell.h"

using namespace velmorant;

namespace {

// Reports the row count set by the test for every section and dequeues cells by the "Row"
// identifier, which must be registered first.
class Rows : public uik::UITableViewDataSource
{
public:
    qint64 rows = 0;
    qint64 numberOfRows(uik::UITableView &, qint64) override { return rows; }
    uik::UITableViewCell *cellForRow(uik::UITableView &table, const uik::IndexPath &) override
    {
        return table.dequeueReusableCell(QStringLiteral("Row"));
    }
};

// Collection counterpart of Rows, using the "Item" identifier.
class Items : public uik::UICollectionViewDataSource
{
public:
    qint64 items = 0;
    qint64 numberOfItems(uik::UICollectionView &, qint64) override { return items; }
    uik::UICollectionViewCell *cellForItem(uik::UICollectionView &view, const uik::IndexPath &) override
    {
        return view.dequeueReusableCell(QStringLiteral("Item"));
    }
};

/// A column in the window: the content-sized view on top, a label below it that shows where it ends.
class ContentSizedViewsTest : public test::UIKitTest
{
protected:
    // Builds a fresh column on each call and replaces column and below. It returns the view it was
    // given, now first in the stack.
    template<typename View> View *stack(View *view)
    {
        column = new uik::UIStackView(QRectF(0, 0, 375, 600));
        column->setAxis(uik::UIStackView::Axis::vertical);
        below = new uik::UILabel(QRectF(0, 0, 375, 20));
        column->addArrangedSubview(view);
        column->addArrangedSubview(below);
        window->addSubview(column);
        return view;
    }
    uik::UIStackView *column = nullptr;
    uik::UILabel *below = nullptr;
};

TEST_F(ContentSizedViewsTest, TableStaysAtItsLargestContentUntilItMovesToAnotherWindow)
{
    auto rows = std::make_shared<Rows>();
    auto *table = stack(new ContentSizedTableView(QRectF(0, 0, 375, 44)));
    table->setRowHeight(50);
    table->registerCell(QStringLiteral("Row"), [](const QString &id) {
        return new uik::UITableViewCell(uik::UITableViewCell::Style::basic, id);
    });
    table->setDataSource(rows);
    // Scrolling is expected to be off, since the table grows to fit its content.
    EXPECT_FALSE(table->isScrollEnabled());

    struct Step
    {
        qint64 rows;
        qreal content, height;
    };
    // Rows are 50 points: 4 rows give 200 and 8 give 400. With 6 rows the content is 300, but the
    // frame stays at 400, the largest height seen so far. The intrinsic width of -1 leaves the
    // width unset.
    for (const Step &step : {Step {4, 200, 200}, Step {8, 400, 400}, Step {6, 300, 400}}) {
        SCOPED_TRACE(step.rows);
        rows->rows = step.rows;
        table->reloadData();
        EXPECT_EQ(table->contentSize().height(), step.content);
        EXPECT_EQ(table->intrinsicContentSize(), QSizeF(-1, step.height));
        EXPECT_EQ(table->frame().height(), step.height);
        EXPECT_EQ(below->frame().top(), step.height);
        // Every row has a visible cell, because the frame is never shorter than the content.
        EXPECT_EQ(table->visibleCells().size(), static_cast<std::size_t>(step.rows));
    }

    // In another window the measure starts again, so less content gives a lower table.
    uik::UIWindow other;
    // Moving the column into another window drops the remembered largest height. Then 5 rows give
    // 250, and maxHeight reports 250.
    other.addSubview(column);
    rows->rows = 5;
    table->reloadData();
    EXPECT_EQ(table->frame().height(), 250);
    EXPECT_EQ(below->frame().top(), 250);
    EXPECT_EQ(table->maxHeight(), 250);
}

TEST_F(ContentSizedViewsTest, CollectionFollowsItsContentBothWays)
{
    auto items = std::make_shared<Items>();
    // 50-point items with 10 points between them: six to a row at 375 points.
    auto *collection = stack(new ContentSizedCollectionView(QRectF(0, 0, 375, 44)));
    collection->registerCell(QStringLiteral("Item"),
                             [](const QString &id) { return new uik::UICollectionViewCell(id); });
    collection->setDataSource(items);
    // At six items to a row, 18 items make three rows: 3 × 50 + 2 × 10 = 170. 12 items make two
    // rows, 110, and no items give 0. Unlike the table, the height follows the content down as
    // well as up.
    for (const auto &[count, height] : {std::pair {6, 50.0}, {18, 170.0}, {12, 110.0}, {0, 0.0}}) {
        SCOPED_TRACE(count);
        items->items = count;
        collection->reloadData();
        EXPECT_EQ(collection->intrinsicContentSize(), QSizeF(-1, height));
        EXPECT_EQ(collection->frame().height(), height);
        EXPECT_EQ(below->frame().top(), height);
    }
}

TEST_F(ContentSizedViewsTest, NoResultsCellShowsTheLabelItIsGiven)
{
    auto *table = new uik::UITableView(QRectF(0, 0, 375, 300));
    window->addSubview(table);
    table->registerCell(QStringLiteral("NoResultsTableViewCell"), [](const QString &id) {
        auto *cell = new NoResultsTableViewCell(uik::UITableViewCell::Style::basic, id);
        // A fresh cell has no label until one is set.
        EXPECT_EQ(cell->noResultsLabel(), nullptr);
        auto *label = new uik::UILabel(QRectF(16, 0, 343, 134));
        label->setText(QStringLiteral("No results"));
        cell->setNoResultsLabel(label);
        return cell;
    });
    auto *cell = static_cast<NoResultsTableViewCell *>(
        table->dequeueReusableCell(QStringLiteral("NoResultsTableViewCell")));
    ASSERT_NE(cell->noResultsLabel(), nullptr);
    // Setting the label is expected to add it to the cell's content view.
    EXPECT_EQ(cell->noResultsLabel()->superview(), cell->contentView());
    EXPECT_EQ(cell->noResultsLabel()->text(), QStringLiteral("No results"));
    // The test frees the cell it dequeued.
    delete cell;
}

} // namespace
