#pragma once

#include "reuse_pool.h"
#include "ui_scroll_view.h"

#include <QHash>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace velmorant::platform::uik {

class GridView;

/// A cell of a grid, under the name of its class; reused as table cells are.
class GridViewCell : public UIView
{
    Q_OBJECT
public:
    explicit GridViewCell(QString reuseIdentifier = {}, QWidget *parent = nullptr);
    const QString &reuseIdentifier() const { return m_reuseIdentifier; }
    /// Called before a cell is handed out again; a subclass clears what its last item set.
    virtual void prepareForReuse() { }

private:
    QString m_reuseIdentifier;
};

/// A cell's place: row and column from the top-left corner, headers included.
struct GridIndex
{
    qint64 row = 0;
    qint64 column = 0;

    friend auto operator<=>(const GridIndex &, const GridIndex &) = default;
};

class GridViewDataSource
{
public:
    virtual ~GridViewDataSource() = default;
    virtual qint64 numberOfColumns(GridView &view) = 0;
    virtual qint64 numberOfRows(GridView &view) = 0;
    virtual qreal widthForColumn(GridView &view, qint64 column) = 0;
    virtual qreal heightForRow(GridView &view, qint64 row) = 0;
    /// The leading columns that stay in place while the grid scrolls sideways.
    virtual qint64 frozenColumns(GridView &) { return 0; }
    /// The leading rows that stay in place while the grid scrolls up and down.
    virtual qint64 frozenRows(GridView &) { return 0; }
    /// A cell from `GridView::dequeueReusableCell`, set up for the place.
    virtual GridViewCell *cellForItem(GridView &view, const GridIndex &index) = 0;
};

/// Lines drawn along the middle of the spacing between neighbouring cells; none while the width is 0.
struct GridStyle
{
    qreal width = 0;
    QColor color = Qt::white;
};

/// A spreadsheet-like grid: rows and columns of their own sizes, leading rows and columns frozen in place
/// while the rest scrolls under them, cell classes registered by name, spacing between cells and grid lines
/// in it. Only the cells on view exist as widgets; a tap selects nothing. Main thread only.
class GridView : public UIScrollView
{
    Q_OBJECT
public:
    using CellFactory = ReusePool<GridViewCell>::Factory;

    explicit GridView(const QRectF &frame = {}, QWidget *parent = nullptr);

    void setDataSource(std::weak_ptr<GridViewDataSource> dataSource);
    void registerCellClass(const QString &name, CellFactory factory);
    template<typename Cell> void registerCellClass(const QString &name)
    {
        registerCellClass(name, [](const QString &id) { return new Cell(id); });
    }
    /// A cell of the class registered under the name: one put aside, or a new one; none for an unknown
    /// name.
    GridViewCell *dequeueReusableCell(const QString &name);

    /// Between columns (width) and between rows (height).
    QSizeF intercellSpacing() const { return m_spacing; }
    void setIntercellSpacing(const QSizeF &spacing);
    GridStyle gridStyle() const { return m_gridStyle; }
    void setGridStyle(const GridStyle &style);

    /// Forgets every cell and asks the data source again.
    void reloadData();

    qint64 numberOfRows() const { return static_cast<qint64>(m_rowStarts.size()) - 1; }
    qint64 numberOfColumns() const { return static_cast<qint64>(m_columnStarts.size()) - 1; }
    qint64 frozenRows() const { return m_frozenRows; }
    qint64 frozenColumns() const { return m_frozenColumns; }
    /// The cell's rectangle in the content, as if nothing were frozen.
    QRectF rectForItem(const GridIndex &index) const;
    /// The cell's rectangle in the view as it now shows.
    QRectF rectOnViewForItem(const GridIndex &index) const;
    /// The cell on view at the place, if any.
    GridViewCell *cellForItem(const GridIndex &index) const;
    std::vector<GridViewCell *> visibleCells() const;
    std::size_t cellsCreated() const { return m_cells.created(); }

protected:
    void contentOffsetChanged() override;

private:
    class Pane;
    /// Which part of the grid: frozen corner, frozen rows, frozen columns, the scrolling rest.
    enum PaneKind { corner, top, left, body };

    void computeLayout();
    void tile();
    void placePanes();
    PaneKind paneOf(const GridIndex &index) const;
    /// Where the pane's top-left corner lies in the content.
    QPointF paneOrigin(PaneKind pane) const;
    /// The rows or columns from first to end (exclusive) that meet [from, to) of the content.
    static std::pair<qint64, qint64> span(const std::vector<qreal> &starts, qreal spacing, qint64 first,
                                          qint64 end, qreal from, qreal to);

    std::weak_ptr<GridViewDataSource> m_dataSource;
    ReusePool<GridViewCell> m_cells;
    std::map<GridIndex, GridViewCell *> m_visible;
    std::array<Pane *, 4> m_panes {};
    /// Where each row and column starts, spacing included, with one more entry for the end.
    std::vector<qreal> m_rowStarts {0};
    std::vector<qreal> m_columnStarts {0};
    qint64 m_frozenRows = 0;
    qint64 m_frozenColumns = 0;
    QSizeF m_spacing;
    GridStyle m_gridStyle;
    bool m_loaded = false;
    bool m_tiling = false;
    QSizeF m_laidOutSize;
};

} // namespace velmorant::platform::uik
