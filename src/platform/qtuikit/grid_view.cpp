/*
 * Lays out a data source's grid of cells in four clipping panes over the scroll view: the frozen
 * corner, the frozen top rows, the frozen left columns and the scrolling body. computeLayout asks
 * the source for counts and sizes and stores cumulative starts, each including the spacing after
 * its row or column. placePanes sizes the panes from the frozen extent. tile works out each pane's
 * visible rows and columns through span, recycles the cells no longer wanted, asks for new ones,
 * and places each in its pane relative to paneOrigin.
 */
#include "grid_view.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace velmorant::platform::uik {

GridViewCell::GridViewCell(QString reuseIdentifier, QWidget *parent)
    : UIView({}, parent)
    , m_reuseIdentifier(std::move(reuseIdentifier))
{
}

/// One of the four parts of the grid: it clips its cells, so cells scrolling under a frozen part never
/// show through the spacing, and draws the grid lines of its rows and columns under them.
class GridView::Pane : public UIView
{
public:
    Pane(GridView &grid, PaneKind kind)
        : m_grid(grid)
        , m_kind(kind)
    {
        setUserInteractionEnabled(false);
        setClipsToBounds(true);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        UIView::paintEvent(event);
        const GridStyle style = m_grid.m_gridStyle;
        if (style.width <= 0 || !style.color.isValid())
            return;
        const bool frozenColumns = m_kind == corner || m_kind == left;
        const bool frozenRows = m_kind == corner || m_kind == top;
        const qint64 columns = m_grid.numberOfColumns(), rows = m_grid.numberOfRows();
        const qint64 fc = m_grid.m_frozenColumns, fr = m_grid.m_frozenRows;
        // A frozen part owns the spacing after its last row or column; the scrolling part draws the lines
        // between its own.
        const qint64 c0 = frozenColumns ? 0 : fc, c1 = frozenColumns ? fc : columns - 1;
        // A frozen pane draws a line after each of its rows, including the last; the body draws
        // only between its own. With 5 rows and 2 frozen, the top pane draws after rows 0 and 1,
        // and the body after rows 2 and 3.
        const qint64 r0 = frozenRows ? 0 : fr, r1 = frozenRows ? fr : rows - 1;
        const auto &xs = m_grid.m_columnStarts;
        const auto &ys = m_grid.m_rowStarts;
        const QSizeF spacing = m_grid.m_spacing;
        const QPointF origin = m_grid.paneOrigin(m_kind);
        const auto at = [](const std::vector<qreal> &starts, qint64 i) {
            return starts[static_cast<std::size_t>(i)];
        };
        // Lines of a frozen part reach across the spacing that follows it, to meet those of its neighbour.
        const qreal top = at(ys, r0) - origin.y();
        // A frozen pane's lines run to the start of the first scrolling row, across the spacing; a
        // scrolling pane's lines stop at its last row's bottom edge. Subtracting the origin turns
        // content coordinates into pane coordinates.
        const qreal bottom = (frozenRows ? at(ys, fr) : at(ys, rows) - spacing.height()) - origin.y();
        const qreal leftEdge = at(xs, c0) - origin.x();
        const qreal rightEdge = (frozenColumns ? at(xs, fc) : at(xs, columns) - spacing.width()) - origin.x();
        QPainter painter(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(style.color);
        for (qint64 c = c0; c < c1; ++c) {
            // Each line is centred in the spacing before the next column: starts [0, 102] with
            // spacing 2 put it at x 101.
            const qreal x = at(xs, c + 1) - spacing.width() / 2 - origin.x();
            painter.drawRect(QRectF(x - style.width / 2, top, style.width, bottom - top));
        }
        for (qint64 r = r0; r < r1; ++r) {
            const qreal y = at(ys, r + 1) - spacing.height() / 2 - origin.y();
            painter.drawRect(QRectF(leftEdge, y - style.width / 2, rightEdge - leftEdge, style.width));
        }
    }

private:
    GridView &m_grid;
    PaneKind m_kind;
};

GridView::GridView(const QRectF &frame, QWidget *parent)
    : UIScrollView(frame, parent)
{
    setManagesContentLayout(true);
    contentView()->setUserInteractionEnabled(false);
    for (PaneKind kind : {body, left, top, corner}) {
        auto *pane = new Pane(*this, kind);
        UIScrollView::addSubview(pane);
        pane->show();
        m_panes[kind] = pane;
    }
    placePanes();
}

void GridView::setDataSource(std::weak_ptr<GridViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    // The grid is only marked unloaded here; the next contentOffsetChanged lays it out.
    m_loaded = false;
}

void GridView::registerCellClass(const QString &name, CellFactory factory)
{
    m_cells.registerFactory(name, std::move(factory));
}

GridViewCell *GridView::dequeueReusableCell(const QString &name)
{
    return m_cells.dequeue(name);
}

void GridView::setIntercellSpacing(const QSizeF &spacing)
{
    m_spacing = spacing;
    // Before the first load, the new spacing is simply picked up by that load.
    if (m_loaded)
        reloadData();
}

void GridView::setGridStyle(const GridStyle &style)
{
    m_gridStyle = style;
    // The style affects only drawing, so the panes repaint without a relayout.
    for (Pane *pane : m_panes)
        pane->update();
}

void GridView::reloadData()
{
    // Every shown cell goes back to the reuse queue, so each is asked again from the source.
    for (auto &[index, cell] : m_visible)
        m_cells.enqueue(cell);
    m_visible.clear();
    computeLayout();
    tile();
}

void GridView::computeLayout()
{
    auto source = m_dataSource.lock();
    // Each starts vector holds a single 0 when there is no source or no rows or columns.
    m_rowStarts.assign(1, 0);
    m_columnStarts.assign(1, 0);
    m_frozenRows = m_frozenColumns = 0;
    m_loaded = source != nullptr;
    // Remembers the size laid out for, so contentOffsetChanged can tell when the frame changes.
    m_laidOutSize = frame().size();
    if (source) {
        const qint64 columns = std::max<qint64>(0, source->numberOfColumns(*this));
        const qint64 rows = std::max<qint64>(0, source->numberOfRows(*this));
        // Widths 100 and 50 with spacing 2 give starts [0, 102, 154]; negative counts and sizes
        // count as 0.
        for (qint64 c = 0; c < columns; ++c)
            m_columnStarts.push_back(m_columnStarts.back()
                                     + std::max<qreal>(0, source->widthForColumn(*this, c))
                                     + m_spacing.width());
        for (qint64 r = 0; r < rows; ++r)
            m_rowStarts.push_back(m_rowStarts.back() + std::max<qreal>(0, source->heightForRow(*this, r))
                                  + m_spacing.height());
        // Frozen counts are clamped to the number of columns and rows.
        m_frozenColumns = std::clamp<qint64>(source->frozenColumns(*this), 0, columns);
        m_frozenRows = std::clamp<qint64>(source->frozenRows(*this), 0, rows);
    }
    const auto extent = [](const std::vector<qreal> &starts, qreal spacing) {
        // The trailing spacing is dropped: [0, 102, 154] with spacing 2 gives a width of 152.
        return starts.size() > 1 ? starts.back() - spacing : 0.0;
    };
    setContentSize(
        QSizeF(extent(m_columnStarts, m_spacing.width()), extent(m_rowStarts, m_spacing.height())));
    for (Pane *pane : m_panes)
        pane->update();
}

// Out-of-range indexes give a null rectangle. Otherwise the size is the distance to the next start
// minus the spacing: column 1 is 154 - 102 - 2 = 50 wide, in content coordinates.
QRectF GridView::rectForItem(const GridIndex &index) const
{
    if (index.row < 0 || index.row >= numberOfRows() || index.column < 0 || index.column >= numberOfColumns())
        return {};
    const auto r = static_cast<std::size_t>(index.row), c = static_cast<std::size_t>(index.column);
    return QRectF(m_columnStarts[c], m_rowStarts[r],
                  m_columnStarts[c + 1] - m_columnStarts[c] - m_spacing.width(),
                  m_rowStarts[r + 1] - m_rowStarts[r] - m_spacing.height());
}

GridView::PaneKind GridView::paneOf(const GridIndex &index) const
{
    const bool frozenRow = index.row < m_frozenRows, frozenColumn = index.column < m_frozenColumns;
    return frozenRow ? (frozenColumn ? corner : top) : (frozenColumn ? left : body);
}

QPointF GridView::paneOrigin(PaneKind pane) const
{
    // Frozen axes show content from 0; scrolling axes show it from the frozen extent plus the
    // offset. With a frozen width of 102 and an offset x of 40, the body's origin x is 142.
    const qreal fw = m_columnStarts[static_cast<std::size_t>(m_frozenColumns)];
    const qreal fh = m_rowStarts[static_cast<std::size_t>(m_frozenRows)];
    const QPointF offset = contentOffset();
    const bool scrollsSideways = pane == top || pane == body, scrollsUpAndDown = pane == left || pane == body;
    return {scrollsSideways ? fw + offset.x() : 0, scrollsUpAndDown ? fh + offset.y() : 0};
}

QRectF GridView::rectOnViewForItem(const GridIndex &index) const
{
    const QRectF rect = rectForItem(index);
    if (rect.isNull())
        return rect;
    const PaneKind pane = paneOf(index);
    // Content coordinates become pane coordinates, then view coordinates through the pane's frame.
    return rect.translated(-paneOrigin(pane)).translated(m_panes[pane]->frame().topLeft());
}

GridViewCell *GridView::cellForItem(const GridIndex &index) const
{
    auto found = m_visible.find(index);
    return found == m_visible.end() ? nullptr : found->second;
}

std::vector<GridViewCell *> GridView::visibleCells() const
{
    std::vector<GridViewCell *> cells;
    cells.reserve(m_visible.size());
    for (const auto &[index, cell] : m_visible)
        cells.push_back(cell);
    return cells;
}

void GridView::contentOffsetChanged()
{
    UIScrollView::contentOffsetChanged();
    // Sizes may follow the grid's width (a data source sharing it out between columns): a new size asks
    // again.
    if ((!m_loaded || frame().size() != m_laidOutSize) && !m_dataSource.expired() && !m_tiling) {
        // A changed frame may change sizes, so every cell is recycled before the layout is
        // recomputed; the same path first loads a grid with a live source.
        for (auto &[index, cell] : m_visible)
            m_cells.enqueue(cell);
        m_visible.clear();
        computeLayout();
    }
    // tile reads the pane frames, so the panes are placed first.
    placePanes();
    tile();
}

void GridView::placePanes()
{
    const qreal fw = m_columnStarts[static_cast<std::size_t>(m_frozenColumns)];
    const qreal fh = m_rowStarts[static_cast<std::size_t>(m_frozenRows)];
    const QSizeF size = frame().size();
    // The remaining area after the frozen extent never goes negative, and the frozen panes are cut
    // to the view's size.
    const qreal restW = std::max(0.0, size.width() - fw), restH = std::max(0.0, size.height() - fh);
    m_panes[corner]->setFrame(QRectF(0, 0, std::min(fw, size.width()), std::min(fh, size.height())));
    m_panes[top]->setFrame(QRectF(fw, 0, restW, std::min(fh, size.height())));
    m_panes[left]->setFrame(QRectF(0, fh, std::min(fw, size.width()), restH));
    m_panes[body]->setFrame(QRectF(fw, fh, restW, restH));
    // The scrolling parts draw their lines at the new offset.
    for (Pane *pane : m_panes)
        pane->update();
}

// Returns the half-open range of indexes in [first, end) whose item overlaps [from, to). With
// starts [0, 22, 54, 86], spacing 2 and from 30 to 60, the first start past 32 is 54, so lo is 1.
// The first start at or past 60 is index 3, so the range holds rows 1 and 2.
std::pair<qint64, qint64> GridView::span(const std::vector<qreal> &starts, qreal spacing, qint64 first,
                                         qint64 end, qreal from, qreal to)
{
    if (first >= end || to <= from)
        return {end, end};
    const auto begin = starts.begin();
    // The first whose far edge lies past `from`, then the first that starts at `to` or beyond.
    const auto afterFrom = std::upper_bound(begin + first + 1, begin + end + 1, from + spacing);
    const qint64 lo = (afterFrom - begin) - 1;
    // from lies past the last item, so the range is empty.
    if (lo >= end)
        return {end, end};
    const qint64 hi = std::lower_bound(begin + lo, begin + end, to) - begin;
    return {lo, hi};
}

void GridView::tile()
{
    // Skips a call made during tiling, or one before any load.
    if (m_tiling || !m_loaded)
        return;
    m_tiling = true;
    auto source = m_dataSource.lock();
    const qint64 rows = numberOfRows(), columns = numberOfColumns();
    std::vector<GridIndex> wanted;
    for (PaneKind kind : {corner, top, left, body}) {
        const QPointF origin = paneOrigin(kind);
        const QSizeF size = m_panes[kind]->frame().size();
        const bool frozenRows = kind == corner || kind == top;
        const bool frozenColumns = kind == corner || kind == left;
        const auto [r0, r1] = span(m_rowStarts, m_spacing.height(), frozenRows ? 0 : m_frozenRows,
                                   frozenRows ? m_frozenRows : rows, origin.y(), origin.y() + size.height());
        const auto [c0, c1]
            = span(m_columnStarts, m_spacing.width(), frozenColumns ? 0 : m_frozenColumns,
                   frozenColumns ? m_frozenColumns : columns, origin.x(), origin.x() + size.width());
        for (qint64 r = r0; r < r1; ++r)
            for (qint64 c = c0; c < c1; ++c)
                wanted.push_back(GridIndex {r, c});
    }
    // Sorted so that binary_search below can check which visible cells are still wanted.
    std::sort(wanted.begin(), wanted.end());
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            m_cells.enqueue(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (const GridIndex &index : wanted) {
        GridViewCell *cell = cellForItem(index);
        const bool fresh = !cell;
        Pane *pane = m_panes[paneOf(index)];
        // Kept cells are reused as they are; a null cell from the source is skipped and asked for
        // again on the next tile.
        if (fresh && source) {
            cell = source->cellForItem(*this, index);
            if (!cell)
                continue;
            m_cells.claim(cell);
            m_visible.emplace(index, cell);
        }
        // With the source gone, a new index has no cell and is skipped.
        if (!cell)
            continue;
        // A dequeued cell may come from another pane, so it is moved into this one.
        if (cell->parentWidget() != pane)
            cell->setParent(pane);
        cell->setFrame(rectForItem(index).translated(-paneOrigin(paneOf(index))));
        // Qt hides a widget when its parent changes, so reparented cells, as well as new ones, are
        // shown here.
        if (fresh || cell->QWidget::isHidden())
            cell->show();
    }
    m_tiling = false;
}

} // namespace velmorant::platform::uik
