#include "ui_collection_view.h"

#include "trace.h"

#include <QMouseEvent>
#include <cmath>

namespace velmorant::platform::uik {

UICollectionViewCell::UICollectionViewCell(QString reuseIdentifier, QWidget *parent)
    : UIView({}, parent)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_content(new UIView({}, this))
{
    m_content->show();
    m_content->setUserInteractionEnabled(false);
}

void UICollectionViewCell::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void UICollectionViewCell::prepareForReuse()
{
    m_selected = false;
    setAlpha(1);
}

void UICollectionViewCell::layoutSubviews()
{
    m_content->setFrame(bounds());
}

UICollectionView::UICollectionView(const QRectF &frame, UICollectionViewFlowLayout layout, QWidget *parent)
    : UIScrollView(frame, parent)
    , m_layout(layout)
{
    setManagesContentLayout(true);
    contentView()->setUserInteractionEnabled(false);
}

void UICollectionView::setLayout(const UICollectionViewFlowLayout &layout)
{
    m_layout = layout;
    if (m_loaded)
        reloadData();
}

void UICollectionView::setDataSource(std::weak_ptr<UICollectionViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    m_loaded = false;
}

void UICollectionView::setDelegate(std::weak_ptr<UICollectionViewDelegate> delegate)
{
    m_delegate = std::move(delegate);
}

void UICollectionView::registerCell(const QString &reuseIdentifier, CellFactory factory)
{
    m_factories.insert(reuseIdentifier, std::move(factory));
}

UICollectionViewCell *UICollectionView::dequeueReusableCell(const QString &reuseIdentifier)
{
    auto &pool = m_pool[reuseIdentifier];
    if (!pool.empty()) {
        UICollectionViewCell *cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto factory = m_factories.constFind(reuseIdentifier);
    if (factory == m_factories.constEnd() || !*factory)
        return nullptr;
    UICollectionViewCell *cell = (*factory)(reuseIdentifier);
    if (cell)
        ++m_created;
    return cell;
}

qint64 UICollectionView::numberOfItems(qint64 section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return m_sections[static_cast<std::size_t>(section)].items;
}

qint64 UICollectionView::itemsPerRow() const
{
    const qreal available = frame().width() - m_layout.sectionInset.left - m_layout.sectionInset.right;
    const qreal step = m_layout.itemSize.width() + m_layout.minimumInteritemSpacing;
    if (step <= 0)
        return 1;
    return std::max<qint64>(1, static_cast<qint64>((available + m_layout.minimumInteritemSpacing) / step));
}

void UICollectionView::computeLayout()
{
    m_sections.clear();
    auto source = m_dataSource.lock();
    qreal y = 0;
    const qint64 perRow = itemsPerRow();
    if (source) {
        const qint64 count = std::max<qint64>(0, source->numberOfSections(*this));
        for (qint64 s = 0; s < count; ++s) {
            Section section;
            section.top = y;
            section.items = std::max<qint64>(0, source->numberOfItems(*this, s));
            const qint64 rows = (section.items + perRow - 1) / perRow;
            section.height = m_layout.sectionInset.top + m_layout.sectionInset.bottom
                + rows * m_layout.itemSize.height()
                + std::max<qint64>(0, rows - 1) * m_layout.minimumLineSpacing;
            y += section.height;
            m_sections.push_back(section);
        }
    }
    m_loaded = true;
    setContentSize(QSizeF(frame().width(), y));
}

QRectF UICollectionView::frameForItem(const IndexPath &indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= numberOfSections())
        return {};
    const Section &section = m_sections[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= section.items)
        return {};
    const qint64 perRow = itemsPerRow();
    const qint64 row = indexPath.row / perRow, column = indexPath.row % perRow;
    // Spare width goes between the items, as the flow layout justifies full rows.
    const qreal available = frame().width() - m_layout.sectionInset.left - m_layout.sectionInset.right;
    const qreal spacing = perRow > 1
        ? std::max(m_layout.minimumInteritemSpacing,
                   (available - perRow * m_layout.itemSize.width()) / (perRow - 1))
        : 0;
    const qreal x = m_layout.sectionInset.left + column * (m_layout.itemSize.width() + spacing);
    const qreal y = section.top + m_layout.sectionInset.top
        + row * (m_layout.itemSize.height() + m_layout.minimumLineSpacing);
    return QRectF(QPointF(x, y), m_layout.itemSize);
}

std::optional<IndexPath> UICollectionView::indexPathForItem(const QPointF &contentPoint) const
{
    for (qint64 s = 0; s < numberOfSections(); ++s) {
        const Section &section = m_sections[static_cast<std::size_t>(s)];
        if (contentPoint.y() < section.top || contentPoint.y() >= section.top + section.height)
            continue;
        const qreal within = contentPoint.y() - section.top - m_layout.sectionInset.top;
        const qreal rowStep = m_layout.itemSize.height() + m_layout.minimumLineSpacing;
        if (within < 0 || rowStep <= 0)
            return std::nullopt;
        const qint64 row = static_cast<qint64>(within / rowStep);
        const qint64 perRow = itemsPerRow();
        for (qint64 c = 0; c < perRow; ++c) {
            const IndexPath path {s, row * perRow + c};
            if (frameForItem(path).contains(contentPoint))
                return path;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

UICollectionViewCell *UICollectionView::cellForItem(const IndexPath &indexPath) const
{
    auto it = m_visible.find(indexPath);
    return it == m_visible.end() ? nullptr : it->second;
}

std::vector<UICollectionViewCell *> UICollectionView::visibleCells() const
{
    std::vector<UICollectionViewCell *> cells;
    for (const auto &[path, cell] : m_visible)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> UICollectionView::indexPathsForVisibleItems() const
{
    std::vector<IndexPath> paths;
    for (const auto &[path, cell] : m_visible)
        paths.push_back(path);
    return paths;
}

void UICollectionView::reloadData()
{
    for (auto &[path, cell] : m_visible) {
        cell->hide();
        m_pool[cell->reuseIdentifier()].push_back(cell);
    }
    m_visible.clear();
    computeLayout();
    tile();
}

void UICollectionView::contentOffsetChanged()
{
    UIScrollView::contentOffsetChanged();
    if (!m_loaded) {
        if (m_dataSource.expired())
            return;
        computeLayout();
    }
    tile();
}

void UICollectionView::tile()
{
    if (m_tiling || !m_loaded)
        return;
    m_tiling = true;
    auto source = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    const qreal top = contentOffset().y(), bottom = top + frame().height();
    const qint64 perRow = itemsPerRow();
    const qreal rowStep = m_layout.itemSize.height() + m_layout.minimumLineSpacing;
    std::vector<IndexPath> wanted;
    for (qint64 s = 0; s < numberOfSections(); ++s) {
        const Section &section = m_sections[static_cast<std::size_t>(s)];
        if (section.top >= bottom)
            break;
        if (section.top + section.height <= top || section.items == 0)
            continue;
        const qreal first = section.top + m_layout.sectionInset.top;
        const qint64 firstRow
            = rowStep > 0 ? std::max<qint64>(0, static_cast<qint64>((top - first) / rowStep)) : 0;
        for (qint64 row = firstRow;; ++row) {
            const qreal rowTop = first + row * rowStep;
            if (rowTop >= bottom || row * perRow >= section.items)
                break;
            for (qint64 c = 0; c < perRow && row * perRow + c < section.items; ++c) {
                if (rowTop + m_layout.itemSize.height() > top)
                    wanted.push_back(IndexPath {s, row * perRow + c});
            }
        }
    }
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            it->second->hide();
            m_pool[it->second->reuseIdentifier()].push_back(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (const IndexPath &path : wanted) {
        auto found = m_visible.find(path);
        UICollectionViewCell *cell = found == m_visible.end() ? nullptr : found->second;
        const bool fresh = !cell;
        if (fresh && source) {
            cell = source->cellForItem(*this, path);
            if (!cell)
                continue;
            if (cell->parentWidget() != contentView())
                cell->setParent(contentView());
            auto &pool = m_pool[cell->reuseIdentifier()];
            pool.erase(std::remove(pool.begin(), pool.end(), cell), pool.end());
            m_visible.emplace(path, cell);
        }
        if (!cell)
            continue;
        cell->setFrame(frameForItem(path).translated(0, -top));
        if (fresh) {
            if (delegate)
                delegate->willDisplayCell(*this, *cell, path);
            cell->show();
        }
    }
    m_tiling = false;
}

void UICollectionView::scrollToItem(const IndexPath &indexPath, bool animated)
{
    const QRectF rect = frameForItem(indexPath);
    if (!rect.isNull())
        scrollRectToVisible(rect, animated);
}

void UICollectionView::tapItem(const IndexPath &indexPath)
{
    if (frameForItem(indexPath).isNull())
        return;
    trace(QStringLiteral("action"),
          QStringLiteral("select item %1.%2").arg(indexPath.section).arg(indexPath.row));
    if (auto delegate = m_delegate.lock())
        delegate->didSelectItem(*this, indexPath);
}

void UICollectionView::mousePressEvent(QMouseEvent *event)
{
    m_pressPosition = event->position();
    UIScrollView::mousePressEvent(event);
}

void UICollectionView::mouseReleaseEvent(QMouseEvent *event)
{
    UIScrollView::mouseReleaseEvent(event);
    const QPointF moved = event->position() - m_pressPosition;
    if (std::abs(moved.x()) + std::abs(moved.y()) > 6)
        return;
    if (auto path = indexPathForItem(event->position() + contentOffset()))
        tapItem(*path);
}

} // namespace velmorant::platform::uik
