#pragma once

#include "cell_background_views.h"
#include "reuse_pool.h"
#include "ui_scroll_view.h"

#include <QFlags>
#include <QHash>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace velmorant::platform::uik {

class UICollectionView;

/// An item of a collection; reused as table cells are.
class UICollectionViewCell : public UIView
{
    Q_OBJECT
public:
    explicit UICollectionViewCell(QString reuseIdentifier = {}, QWidget *parent = nullptr);
    const QString &reuseIdentifier() const { return m_reuseIdentifier; }
    UIView *contentView() const { return m_content; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    /// Views behind the content, owned by the cell; none removes one. The selected background shows while
    /// the cell is selected.
    UIView *backgroundView() const { return m_backgrounds.background(); }
    void setBackgroundView(UIView *view) { m_backgrounds.setBackground(*this, view); }
    UIView *selectedBackgroundView() const { return m_backgrounds.selectedBackground(); }
    void setSelectedBackgroundView(UIView *view);
    virtual void prepareForReuse();
    void layoutSubviews() override;

private:
    QString m_reuseIdentifier;
    UIView *m_content;
    CellBackgroundViews m_backgrounds;
    bool m_selected = false;
};

class UICollectionViewDataSource
{
public:
    virtual ~UICollectionViewDataSource() = default;
    virtual qint64 numberOfSections(UICollectionView &) { return 1; }
    virtual qint64 numberOfItems(UICollectionView &view, qint64 section) = 0;
    virtual UICollectionViewCell *cellForItem(UICollectionView &view, const IndexPath &indexPath) = 0;
};

class UICollectionViewDelegate
{
public:
    virtual ~UICollectionViewDelegate() = default;
    /// The size of one item. None for the first item of a section: the layout's item size for every item
    /// of the section (asked once); none for a later item: the layout's item size for that item.
    virtual std::optional<QSizeF> sizeForItem(UICollectionView &, const IndexPath &) { return std::nullopt; }
    virtual void didSelectItem(UICollectionView &, const IndexPath &) { }
    virtual void didDeselectItem(UICollectionView &, const IndexPath &) { }
    virtual void willDisplayCell(UICollectionView &, UICollectionViewCell &, const IndexPath &) { }
};

/// The flow layout: items in lines across the scroll direction, a line wrapping when the next item does not
/// fit, lines one after another along it, sections one after another. Scrolling vertically, a line is a
/// row (as wide as the view); horizontally, a column (as high as the view). Full lines of items of one
/// size share out their spare room between the items; with sizes per item, every line but a section's last
/// does, and an item smaller than its line lies in the line's middle.
struct UICollectionViewFlowLayout
{
    enum class ScrollDirection { vertical, horizontal };

    QSizeF itemSize {50, 50};
    /// Between lines.
    qreal minimumLineSpacing = 10;
    /// Between the items of a line.
    qreal minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    ScrollDirection scrollDirection = ScrollDirection::vertical;
};

/// A grid of items in sections with real cell reuse: only the items on view have cells. Main thread only.
class UICollectionView : public UIScrollView
{
    Q_OBJECT
public:
    using CellFactory = ReusePool<UICollectionViewCell>::Factory;
    /// Where an item comes to lie when the view scrolls to it: at most one of each axis.
    enum ScrollPositionFlag {
        none = 0,
        top = 1,
        centeredVertically = 2,
        bottom = 4,
        left = 8,
        centeredHorizontally = 16,
        right = 32
    };
    Q_DECLARE_FLAGS(ScrollPosition, ScrollPositionFlag)

    /// How long the animation of a batch of updates takes.
    static constexpr double batchUpdateSeconds = 0.3;

    explicit UICollectionView(const QRectF &frame = {}, UICollectionViewFlowLayout layout = {},
                              QWidget *parent = nullptr);

    const UICollectionViewFlowLayout &layout() const { return m_layout; }
    void setLayout(const UICollectionViewFlowLayout &layout);
    void setDataSource(std::weak_ptr<UICollectionViewDataSource> dataSource);
    void setDelegate(std::weak_ptr<UICollectionViewDelegate> delegate);
    void registerCell(const QString &reuseIdentifier, CellFactory factory);
    UICollectionViewCell *dequeueReusableCell(const QString &reuseIdentifier);
    /// Forgets every item and the selection, and asks the data source again.
    void reloadData();

    qint64 numberOfSections() const { return static_cast<qint64>(m_sections.size()); }
    qint64 numberOfItems(qint64 section) const;
    /// How many items of the layout's item size a line holds at the current size.
    qint64 itemsPerRow() const;
    QRectF frameForItem(const IndexPath &indexPath) const;
    std::optional<IndexPath> indexPathForItem(const QPointF &contentPoint) const;
    UICollectionViewCell *cellForItem(const IndexPath &indexPath) const;
    std::vector<UICollectionViewCell *> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    /// Scrolls the least that brings the item on view.
    void scrollToItem(const IndexPath &indexPath, bool animated);
    /// Scrolls the item to the position along each axis it names, within the content.
    void scrollToItem(const IndexPath &indexPath, ScrollPosition position, bool animated);

    // Selection.
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    /// Whether a tap adds its item to the selection (and a tap on a selected item takes it out) instead
    /// of replacing the selection.
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);
    /// The selected items in order.
    std::vector<IndexPath> indexPathsForSelectedItems() const
    {
        return {m_selected.begin(), m_selected.end()};
    }
    /// Selects the item (in addition to the others with multiple selection, else instead of them) and
    /// scrolls it to the position; none deselects every item. The delegate hears nothing of it.
    void selectItem(const std::optional<IndexPath> &indexPath, bool animated, ScrollPosition position);
    void deselectItem(const IndexPath &indexPath, bool animated);
    /// What a tap on the item does: selects it (or, with multiple selection, takes a selected item out)
    /// and tells the delegate; nothing when selection is not allowed.
    void tapItem(const IndexPath &indexPath);

    // Updates. Inside a batch the changes are gathered and applied together when the batch ends; outside
    // one each call is a batch of its own. Deleted and reloaded paths count before the update, inserted
    // ones after it; the data source already answers with the new counts.
    void insertItems(const std::vector<IndexPath> &indexPaths);
    void deleteItems(const std::vector<IndexPath> &indexPaths);
    void reloadItems(const std::vector<IndexPath> &indexPaths);
    /// Runs the updates, lays the items out anew keeping the cells and the selection of the items that
    /// stay, and runs the completion on the main queue once the animation of the change has ended (never
    /// inside this call); finished is false when a later batch cut it short.
    void performBatchUpdates(const std::function<void()> &updates,
                             std::function<void(bool finished)> completion = {});

    std::size_t cellsCreated() const { return m_cells.created(); }

protected:
    void contentOffsetChanged() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    /// Lines of items with sizes of their own, in flow coordinates (see the .cpp).
    struct Line
    {
        qreal top = 0;
        qreal height = 0;
        qint64 first = 0;
    };
    struct Section
    {
        qreal top = 0;
        qint64 items = 0;
        qreal height = 0;
        std::vector<QRectF> frames; // per item when the delegate sizes items, else empty
        std::vector<Line> lines;
    };
    struct PendingUpdates
    {
        std::vector<IndexPath> inserted;
        std::vector<IndexPath> deleted;
        std::vector<IndexPath> reloaded;
    };

    bool isHorizontal() const;
    QRectF flow(const QRectF &rect) const;
    QPointF flow(const QPointF &point) const;
    QSizeF flow(const QSizeF &size) const;
    EdgeInsets flowInset() const;
    qreal flowBreadth() const;
    QRectF flowFrameForItem(const IndexPath &indexPath) const;
    void layOutSizedItems(Section &section, qint64 index, UICollectionViewDelegate &delegate);
    void computeLayout();
    void tile();
    void applyUpdates();
    /// Where an item is after the updates; none when they delete it.
    static std::optional<IndexPath> pathAfterUpdates(const PendingUpdates &updates, IndexPath path);

    UICollectionViewFlowLayout m_layout;
    std::weak_ptr<UICollectionViewDataSource> m_dataSource;
    std::weak_ptr<UICollectionViewDelegate> m_delegate;
    std::vector<Section> m_sections;
    std::map<IndexPath, UICollectionViewCell *> m_visible;
    ReusePool<UICollectionViewCell> m_cells;
    std::set<IndexPath> m_selected;
    bool m_allowsSelection = true;
    bool m_allowsMultipleSelection = false;
    PendingUpdates m_pending;
    int m_batchDepth = 0;
    bool m_loaded = false;
    QSizeF m_laidOutSize;
    bool m_tiling = false;
    QPointF m_pressPosition;
};

} // namespace velmorant::platform::uik

Q_DECLARE_OPERATORS_FOR_FLAGS(velmorant::platform::uik::UICollectionView::ScrollPosition)
