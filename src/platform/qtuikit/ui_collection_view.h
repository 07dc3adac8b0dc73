#pragma once

#include "ui_scroll_view.h"

#include <QHash>
#include <functional>
#include <map>
#include <optional>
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
    virtual void prepareForReuse();
    void layoutSubviews() override;

private:
    QString m_reuseIdentifier;
    UIView *m_content;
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
    virtual void didSelectItem(UICollectionView &, const IndexPath &) { }
    virtual void willDisplayCell(UICollectionView &, UICollectionViewCell &, const IndexPath &) { }
};

/// The flow layout: items of one size in rows, wrapped at the view's width, sections one below another.
struct UICollectionViewFlowLayout
{
    QSizeF itemSize {50, 50};
    qreal minimumLineSpacing = 10;
    qreal minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
};

/// A grid of items in sections with real cell reuse: only the items on view have cells. Main thread only.
class UICollectionView : public UIScrollView
{
    Q_OBJECT
public:
    using CellFactory = std::function<UICollectionViewCell *(const QString &reuseIdentifier)>;

    explicit UICollectionView(const QRectF &frame = {}, UICollectionViewFlowLayout layout = {},
                              QWidget *parent = nullptr);

    const UICollectionViewFlowLayout &layout() const { return m_layout; }
    void setLayout(const UICollectionViewFlowLayout &layout);
    void setDataSource(std::weak_ptr<UICollectionViewDataSource> dataSource);
    void setDelegate(std::weak_ptr<UICollectionViewDelegate> delegate);
    void registerCell(const QString &reuseIdentifier, CellFactory factory);
    UICollectionViewCell *dequeueReusableCell(const QString &reuseIdentifier);
    void reloadData();

    qint64 numberOfSections() const { return static_cast<qint64>(m_sections.size()); }
    qint64 numberOfItems(qint64 section) const;
    /// How many items a row holds at the current width.
    qint64 itemsPerRow() const;
    QRectF frameForItem(const IndexPath &indexPath) const;
    std::optional<IndexPath> indexPathForItem(const QPointF &contentPoint) const;
    UICollectionViewCell *cellForItem(const IndexPath &indexPath) const;
    std::vector<UICollectionViewCell *> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    void scrollToItem(const IndexPath &indexPath, bool animated);
    /// What a tap on the item does.
    void tapItem(const IndexPath &indexPath);
    std::size_t cellsCreated() const { return m_created; }

protected:
    void contentOffsetChanged() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Section
    {
        qreal top = 0;
        qint64 items = 0;
        qreal height = 0;
    };
    void computeLayout();
    void tile();

    UICollectionViewFlowLayout m_layout;
    std::weak_ptr<UICollectionViewDataSource> m_dataSource;
    std::weak_ptr<UICollectionViewDelegate> m_delegate;
    std::vector<Section> m_sections;
    std::map<IndexPath, UICollectionViewCell *> m_visible;
    QHash<QString, std::vector<UICollectionViewCell *>> m_pool;
    QHash<QString, CellFactory> m_factories;
    std::size_t m_created = 0;
    bool m_loaded = false;
    bool m_tiling = false;
    QPointF m_pressPosition;
};

} // namespace velmorant::platform::uik
