#pragma once

#include "reuse_pool.h"
#include "ui_control.h"
#include "ui_scroll_view.h"
#include "ui_table_view_header_footer_view.h"

#include <QHash>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

class QPainter;

namespace velmorant::platform::uik {

class UITableView;

/// How far the line under a cell stays from the cell's sides, unless its table says otherwise.
inline constexpr EdgeInsets defaultSeparatorInset {0, 15, 0, 0};

/// A row of a table. Cells are reused: when a row scrolls out, its cell waits in the table's pool for
/// the next row that asks for its identifier, and `prepareForReuse` clears what the last row showed.
class UITableViewCell : public UIView
{
    Q_OBJECT
public:
    enum class Style { basic, subtitle, value1 };
    enum class AccessoryType { none, disclosureIndicator, checkmark };
    enum class SelectionStyle { none, gray };

    explicit UITableViewCell(Style style = Style::basic, QString reuseIdentifier = {},
                             QWidget *parent = nullptr);

    const QString &reuseIdentifier() const { return m_reuseIdentifier; }
    /// The view custom content goes into.
    UIView *contentView() const { return m_content; }
    UILabel *textLabel();
    UILabel *detailTextLabel();
    UIImageView *imageView();
    AccessoryType accessoryType() const { return m_accessory; }
    void setAccessoryType(AccessoryType type);
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    /// Whether a line is drawn under the cell, and how far in from the cell's sides (the table decides).
    void setSeparatorVisible(bool visible);
    void setSeparatorInset(const EdgeInsets &inset);
    /// Views behind the content, owned by the cell; none removes one. The selected background shows
    /// while the cell is selected, in place of the gray of its selection style (none shows neither).
    UIView *backgroundView() const { return m_backgrounds.background(); }
    void setBackgroundView(UIView *view) { m_backgrounds.setBackground(*this, view); }
    UIView *selectedBackgroundView() const { return m_backgrounds.selectedBackground(); }
    void setSelectedBackgroundView(UIView *view);

    /// Clears the row-specific state before the cell shows another row; subclasses call the base.
    virtual void prepareForReuse();
    void layoutSubviews() override;

private:
    void paintDecorations(QPainter &painter) const;

    Style m_style;
    QString m_reuseIdentifier;
    UIView *m_content;
    UIView *m_decoration;
    CellBackgroundViews m_backgrounds;
    UILabel *m_text = nullptr;
    UILabel *m_detail = nullptr;
    UIImageView *m_image = nullptr;
    AccessoryType m_accessory = AccessoryType::none;
    SelectionStyle m_selectionStyle = SelectionStyle::gray;
    bool m_selected = false;
    bool m_separator = true;
    EdgeInsets m_separatorInset = defaultSeparatorInset;
};

class UITableViewDataSource
{
public:
    virtual ~UITableViewDataSource() = default;
    virtual qint64 numberOfSections(UITableView &) { return 1; }
    virtual qint64 numberOfRows(UITableView &table, qint64 section) = 0;
    /// The cell for the row, normally from `table.dequeueReusableCell`.
    virtual UITableViewCell *cellForRow(UITableView &table, const IndexPath &indexPath) = 0;
    virtual QString titleForHeader(UITableView &, qint64) { return {}; }
};

class UITableViewDelegate
{
public:
    virtual ~UITableViewDelegate() = default;
    /// None: the table's row height for every row (asked once, for the first row).
    virtual std::optional<qreal> heightForRow(UITableView &, const IndexPath &) { return std::nullopt; }
    virtual std::optional<qreal> heightForHeader(UITableView &, qint64) { return std::nullopt; }
    /// A view for the section header, normally from `table.dequeueReusableHeaderFooterView`; none: the
    /// title, if any. A header view with a reuse identifier goes back to the table's pool when its section
    /// leaves the view; any other view is the table's from then on and is deleted then.
    virtual UIView *viewForHeader(UITableView &, qint64) { return nullptr; }
    virtual void willDisplayCell(UITableView &, UITableViewCell &, const IndexPath &) { }
    virtual void didEndDisplayingCell(UITableView &, UITableViewCell &, const IndexPath &) { }
    virtual void didSelectRow(UITableView &, const IndexPath &) { }
    virtual void didDeselectRow(UITableView &, const IndexPath &) { }
    virtual void scrollViewDidScroll(UITableView &) { }
};

/// A list of rows in sections. Only the rows on view have cells (a million rows cost a few dozen widgets);
/// rows are placed from their offsets (uniform heights by arithmetic, variable ones by a prefix sum), so
/// the content can be taller than a Qt widget may be. A touch on a control in a row, a header or the table's
/// header view goes to the control (a drag that starts on it still scrolls); any other touch is the table's:
/// a drag scrolls, a tap selects the row. A plain list keeps each section's header at its top while the
/// section's rows pass under it. Main thread only.
class UITableView : public UIScrollView
{
    Q_OBJECT
public:
    enum class Style { plain, grouped };
    enum class ScrollPosition { none, top, middle, bottom };
    using CellFactory = ReusePool<UITableViewCell>::Factory;

    explicit UITableView(const QRectF &frame = {}, Style style = Style::plain, QWidget *parent = nullptr);
    ~UITableView() override;

    Style style() const { return m_style; }
    void setDataSource(std::weak_ptr<UITableViewDataSource> dataSource);
    void setDelegate(std::weak_ptr<UITableViewDelegate> delegate);
    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal height);
    qreal sectionHeaderHeight() const { return m_headerHeight; }
    void setSectionHeaderHeight(qreal height) { m_headerHeight = height; }
    bool showsSeparators() const { return m_separators; }
    void setShowsSeparators(bool shows);
    /// How far the lines between rows stay from the cells' left and right sides.
    const EdgeInsets &separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const EdgeInsets &inset);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    /// Whether a tap adds its row to the selection (and a tap on a selected row takes it out) instead of
    /// replacing the selection.
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);
    /// A view above the first section, owned by the table.
    void setTableHeaderView(UIView *view);
    UIView *tableHeaderView() const { return m_tableHeader; }
    void setTableFooterView(UIView *view);
    UIView *tableFooterView() const { return m_tableFooter; }

    /// Makes cells for an identifier when its pool is empty.
    void registerCell(const QString &reuseIdentifier, CellFactory factory);
    /// A waiting cell of the identifier, else a new one from its factory; none without a factory.
    UITableViewCell *dequeueReusableCell(const QString &reuseIdentifier);
    /// The same for section header views.
    using HeaderFooterViewFactory = ReusePool<UITableViewHeaderFooterView>::Factory;
    void registerHeaderFooterView(const QString &reuseIdentifier, HeaderFooterViewFactory factory);
    UITableViewHeaderFooterView *dequeueReusableHeaderFooterView(const QString &reuseIdentifier);

    /// Forgets every row and asks the data source again.
    void reloadData();
    /// Asks again for the cells of these rows if they are on view.
    void reloadRows(const std::vector<IndexPath> &indexPaths);

    qint64 numberOfSections() const { return static_cast<qint64>(m_sections.size()); }
    qint64 numberOfRows(qint64 section) const;
    QRectF rectForRow(const IndexPath &indexPath) const;
    QRectF rectForHeader(qint64 section) const;
    /// Where the section's header shows, in the content: in a plain list it stays at the top of the view
    /// while its section's rows scroll under it.
    QRectF headerFrameOnView(qint64 section) const;
    /// The row at a point of the content, if any.
    std::optional<IndexPath> indexPathForRow(const QPointF &contentPoint) const;
    /// The cell of a row on view; none when the row is off view.
    UITableViewCell *cellForRow(const IndexPath &indexPath) const;
    std::vector<UITableViewCell *> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    /// The header view of a section on view; none when its header is off view or it has none.
    UIView *headerViewForSection(qint64 section) const;
    void scrollToRow(const IndexPath &indexPath, ScrollPosition position, bool animated);

    /// The first selected row, if any.
    std::optional<IndexPath> indexPathForSelectedRow() const;
    /// The selected rows in order.
    std::vector<IndexPath> indexPathsForSelectedRows() const
    {
        return {m_selected.begin(), m_selected.end()};
    }
    /// Selects the row: in addition to the others with multiple selection, else instead of them; none
    /// deselects every row. The delegate hears nothing of selections made in code.
    void selectRow(const std::optional<IndexPath> &indexPath, bool animated, ScrollPosition position);
    void deselectRow(const IndexPath &indexPath, bool animated);
    /// What a tap on the row does: selects it (or, with multiple selection, takes a selected row out) and
    /// tells the delegate.
    void tapRow(const IndexPath &indexPath);
    void touchesCancelled() override;

    /// Cells made so far and cells waiting in the pools (for tests and benchmarks).
    std::size_t cellsCreated() const { return m_cells.created(); }
    std::size_t pooledCellCount() const { return m_cells.waitingCount(); }

protected:
    void contentOffsetChanged() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Section
    {
        qreal top = 0; // content offset of the section's header
        qreal headerHeight = 0;
        qint64 rows = 0;
        qreal uniformHeight = 44;
        std::vector<qreal> rowOffsets; // rows + 1 prefix sums when heights differ, else empty
        qreal rowsTop() const { return top + headerHeight; }
        qreal rowTop(qint64 row) const;
        qreal rowHeight(qint64 row) const;
        qreal height() const;
        qint64 rowAt(qreal y) const; // y relative to the first row
    };

    void computeLayout();
    void tile();
    UIView *makeHeader(qint64 section);
    /// Puts a header that left the view back in its pool, or deletes it when it has no identifier.
    void retireHeader(UIView *header);

    Style m_style;
    std::weak_ptr<UITableViewDataSource> m_dataSource;
    std::weak_ptr<UITableViewDelegate> m_delegate;
    qreal m_rowHeight = 44;
    qreal m_headerHeight = 28;
    bool m_separators = true;
    EdgeInsets m_separatorInset = defaultSeparatorInset;
    bool m_allowsSelection = true;
    bool m_allowsMultipleSelection = false;
    QPointer<UIView> m_tableHeader;
    QPointer<UIView> m_tableFooter;
    std::vector<Section> m_sections;
    qreal m_rowsStart = 0;
    std::map<IndexPath, UITableViewCell *> m_visible;
    std::map<qint64, QPointer<UIView>> m_headers;
    ReusePool<UITableViewCell> m_cells;
    ReusePool<UITableViewHeaderFooterView> m_headerViews;
    std::set<IndexPath> m_selected;
    bool m_loaded = false;
    bool m_tiling = false;
    QPointF m_pressPosition;
    bool m_touchBegan = false;
};

} // namespace velmorant::platform::uik
