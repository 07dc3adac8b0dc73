/*
 * Lays out and shows cells in sections, either as a uniform grid from the layout's item size or,
 * when the delegate gives a size for a section's first item, line by line from per-item sizes.
 * computeLayout builds m_sections (each section's top and height, plus item frames and lines for
 * sized sections) and sets the content size. tile then finds the items that meet the visible
 * range, returns cells that left it to the pool and asks the data source for new ones. Selection
 * is kept in m_selected and mirrored in visible cells. Insert, delete and reload calls queue in
 * m_pending and are applied alone or at the end of the outermost batch, by remapping visible cells
 * and selected paths and then laying out again.
 */
#include "ui_collection_view.h"

#include "animator.h"
#include "trace.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>

// The layout works in flow coordinates: x runs across the lines and y along the scroll direction, so one
// piece of code serves both directions. Scrolling vertically they are the view's own; horizontally they
// are its coordinates transposed (x for y and width for height), and `flow` turns either way.

namespace velmorant::platform::uik {

UICollectionViewCell::UICollectionViewCell(QString reuseIdentifier, QWidget *parent)
    : UIView({}, parent)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_content(new UIView({}, this))
{
    m_content->show();
    // The content view takes no input; item taps are found from positions in the collection view's
    // mouse handlers instead.
    m_content->setUserInteractionEnabled(false);
}

void UICollectionViewCell::setSelected(bool selected)
{
    m_selected = selected;
    // The background helper switches to the selected background when one is set; update repaints
    // the cell either way.
    m_backgrounds.setSelected(selected);
    update();
}

void UICollectionViewCell::setSelectedBackgroundView(UIView *view)
{
    m_backgrounds.setSelectedBackground(*this, view);
    // Applying the current state again makes a new selected background appear at once if the cell
    // is already selected.
    m_backgrounds.setSelected(m_selected);
}

void UICollectionViewCell::prepareForReuse()
{
    // A reused cell starts unselected and opaque; tile sets its selection again from m_selected
    // when it is placed.
    setSelected(false);
    setAlpha(1);
}

void UICollectionViewCell::layoutSubviews()
{
    m_backgrounds.layout(bounds());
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
    // Before the first layout there is nothing to redo; the next offset change lays out with the
    // new settings.
    if (m_loaded)
        reloadData();
}

void UICollectionView::setDataSource(std::weak_ptr<UICollectionViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    // Nothing reloads here: clearing m_loaded makes the next contentOffsetChanged lay out from the
    // new source. Visible cells are not dropped at this point.
    m_loaded = false;
}

void UICollectionView::setDelegate(std::weak_ptr<UICollectionViewDelegate> delegate)
{
    m_delegate = std::move(delegate);
    m_loaded = false;
}

void UICollectionView::registerCell(const QString &reuseIdentifier, CellFactory factory)
{
    m_cells.registerFactory(reuseIdentifier, std::move(factory));
}

UICollectionViewCell *UICollectionView::dequeueReusableCell(const QString &reuseIdentifier)
{
    return m_cells.dequeue(reuseIdentifier);
}

bool UICollectionView::isHorizontal() const
{
    return m_layout.scrollDirection == UICollectionViewFlowLayout::ScrollDirection::horizontal;
}

QRectF UICollectionView::flow(const QRectF &rect) const
{
    // Swapping x with y and width with height undoes itself, so one function maps both into flow
    // coordinates and back out.
    return isHorizontal() ? QRectF(rect.y(), rect.x(), rect.height(), rect.width()) : rect;
}

QPointF UICollectionView::flow(const QPointF &point) const
{
    return isHorizontal() ? point.transposed() : point;
}

QSizeF UICollectionView::flow(const QSizeF &size) const
{
    return isHorizontal() ? size.transposed() : size;
}

EdgeInsets UICollectionView::flowInset() const
{
    const EdgeInsets &in = m_layout.sectionInset;
    // Horizontal scrolling reorders the insets so that, like frames, they read in flow
    // coordinates.
    return isHorizontal() ? EdgeInsets {in.left, in.top, in.right, in.bottom} : in;
}

qreal UICollectionView::flowBreadth() const
{
    // The breadth is the view's extent across the lines: its width when scrolling vertically, its
    // height when scrolling horizontally.
    return flow(frame().size()).width();
}

qint64 UICollectionView::numberOfItems(qint64 section) const
{
    // Sections out of range count as empty.
    if (section < 0 || section >= numberOfSections())
        return 0;
    return m_sections[static_cast<std::size_t>(section)].items;
}

qint64 UICollectionView::itemsPerRow() const
{
    const EdgeInsets in = flowInset();
    const qreal available = flowBreadth() - in.left - in.right;
    const qreal step = flow(m_layout.itemSize).width() + m_layout.minimumInteritemSpacing;
    // A zero or negative step would make the division below meaningless, so one item per line is
    // assumed.
    if (step <= 0)
        return 1;
    // n items fit when n*step <= available + spacing. Example: breadth 320, insets 10 each, item
    // width 90, spacing 10: available 300, step 100, (300+10)/100 = 3. At least one item per line
    // is always reported, even if it overflows.
    return std::max<qint64>(1, static_cast<qint64>((available + m_layout.minimumInteritemSpacing) / step));
}

// Packs items greedily: an item starts a new line when it would not fit after the previous one
// plus spacing. The first item always starts a line, even if it is wider than the breadth.
void UICollectionView::layOutSizedItems(Section &section, qint64 index, UICollectionViewDelegate &delegate)
{
    const EdgeInsets in = flowInset();
    const qreal available = flowBreadth() - in.left - in.right;
    const qreal spacing = m_layout.minimumInteritemSpacing;
    section.frames.assign(static_cast<std::size_t>(section.items), QRectF());
    section.lines.clear();

    // First the sizes and the lines they fall into; then the places, once the last line is known.
    qreal used = 0;
    for (qint64 i = 0; i < section.items; ++i) {
        const QSizeF given = delegate.sizeForItem(*this, IndexPath {index, i}).value_or(m_layout.itemSize);
        const QSizeF size
            = flow(QSizeF(std::max<qreal>(0, given.width()), std::max<qreal>(0, given.height())));
        if (section.lines.empty() || used + spacing + size.width() > available) {
            section.lines.push_back(Line {0, 0, i});
            used = size.width();
        } else {
            used += spacing + size.width();
        }
        // A line is as tall as its tallest item; shorter items are centred in it below.
        section.lines.back().height = std::max(section.lines.back().height, size.height());
        section.frames[static_cast<std::size_t>(i)] = QRectF(QPointF(), size);
    }

    qreal y = section.top + in.top;
    for (std::size_t l = 0; l < section.lines.size(); ++l) {
        Line &line = section.lines[l];
        line.top = y;
        const bool last = l + 1 == section.lines.size();
        const qint64 end = last ? section.items : section.lines[l + 1].first;
        const qint64 count = end - line.first;
        qreal widths = 0;
        for (qint64 i = line.first; i < end; ++i)
            widths += section.frames[static_cast<std::size_t>(i)].width();
        qreal gap = spacing;
        // Lines other than the last are justified by sharing the spare breadth equally among their
        // count-1 gaps. Example: available 300, three items 80 wide, spacing 10: spare 300-240-20
        // = 40, so gap 30 and items at 0, 110, 220 past the left inset. The last line and
        // single-item lines keep the plain spacing and start at the left.
        if (count > 1 && !last)
            gap += std::max<qreal>(0, available - widths - spacing * (count - 1)) / (count - 1);
        qreal x = in.left;
        for (qint64 i = line.first; i < end; ++i) {
            QRectF &frame = section.frames[static_cast<std::size_t>(i)];
            frame.moveTo(x, y + (line.height - frame.height()) / 2);
            x += frame.width() + gap;
        }
        // No line spacing follows the last line; the bottom inset does instead.
        y += line.height + (last ? 0 : m_layout.minimumLineSpacing);
    }
    // The height is measured from the section's own top, which the caller has already placed.
    section.height = y + in.bottom - section.top;
}

void UICollectionView::computeLayout()
{
    m_sections.clear();
    // Both are weak. With no data source the layout is empty; with no delegate every section is a
    // uniform grid.
    auto source = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    const EdgeInsets in = flowInset();
    const QSizeF itemSize = flow(m_layout.itemSize);
    const qint64 perRow = itemsPerRow();
    qreal y = 0;
    if (source) {
        const qint64 count = std::max<qint64>(0, source->numberOfSections(*this));
        for (qint64 s = 0; s < count; ++s) {
            Section section;
            section.top = y;
            section.items = std::max<qint64>(0, source->numberOfItems(*this, s));
            // Sizes per item only when the delegate gives them; a grid of one size needs no frames.
            if (delegate && section.items > 0 && delegate->sizeForItem(*this, IndexPath {s, 0})) {
                layOutSizedItems(section, s, *delegate);
            } else {
                // Rounds up. Example: 10 items, 3 per row: (10+2)/3 = 4 rows, so the height is the
                // insets plus 4 item heights plus 3 line spacings. An empty section has 0 rows and
                // is only its insets tall.
                const qint64 rows = (section.items + perRow - 1) / perRow;
                section.height = in.top + in.bottom + rows * itemSize.height()
                    + std::max<qint64>(0, rows - 1) * m_layout.minimumLineSpacing;
            }
            y += section.height;
            m_sections.push_back(std::move(section));
        }
    }
    m_loaded = true;
    // Kept so contentOffsetChanged can tell when a resize needs a new layout.
    m_laidOutSize = frame().size();
    // Content grows only along the scroll direction; across it, it matches the view.
    setContentSize(isHorizontal() ? QSizeF(y, frame().height()) : QSizeF(frame().width(), y));
}

QRectF UICollectionView::flowFrameForItem(const IndexPath &indexPath) const
{
    // An invalid path gives a null rectangle, which callers treat as "no such item".
    if (indexPath.section < 0 || indexPath.section >= numberOfSections())
        return {};
    const Section &section = m_sections[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= section.items)
        return {};
    if (!section.frames.empty())
        return section.frames[static_cast<std::size_t>(indexPath.row)];
    const EdgeInsets in = flowInset();
    const QSizeF itemSize = flow(m_layout.itemSize);
    const qint64 perRow = itemsPerRow();
    const qint64 row = indexPath.row / perRow, column = indexPath.row % perRow;
    // Spare room goes between the items, as the flow layout justifies full lines.
    const qreal available = flowBreadth() - in.left - in.right;
    // Example: available 300, 3 per row, item 90, minimum spacing 10: spacing is max(10,
    // (300-270)/2) = 15, so columns start at 0, 105 and 210 past the left inset, and the last one
    // ends at the right edge. With one item per row the spacing is never used.
    const qreal spacing = perRow > 1
        ? std::max(m_layout.minimumInteritemSpacing, (available - perRow * itemSize.width()) / (perRow - 1))
        : 0;
    const qreal x = in.left + column * (itemSize.width() + spacing);
    const qreal y = section.top + in.top + row * (itemSize.height() + m_layout.minimumLineSpacing);
    return QRectF(QPointF(x, y), itemSize);
}

QRectF UICollectionView::frameForItem(const IndexPath &indexPath) const
{
    // The frame is computed in flow coordinates and transposed back to content coordinates.
    return flow(flowFrameForItem(indexPath));
}

std::optional<IndexPath> UICollectionView::indexPathForItem(const QPointF &contentPoint) const
{
    const QPointF point = flow(contentPoint);
    for (qint64 s = 0; s < numberOfSections(); ++s) {
        const Section &section = m_sections[static_cast<std::size_t>(s)];
        if (point.y() < section.top || point.y() >= section.top + section.height)
            continue;
        if (!section.frames.empty()) {
            // upper_bound finds the first line that starts below the point; the one before it
            // holds the point. A point above the first line, in the top inset, hits nothing.
            auto line = std::upper_bound(section.lines.begin(), section.lines.end(), point.y(),
                                         [](qreal y, const Line &l) { return y < l.top; });
            if (line == section.lines.begin())
                return std::nullopt;
            --line;
            const qint64 end = line + 1 == section.lines.end() ? section.items : (line + 1)->first;
            // The point can still miss every item, for example in a gap or beside a short item
            // centred in its line.
            for (qint64 i = line->first; i < end; ++i) {
                if (section.frames[static_cast<std::size_t>(i)].contains(point))
                    return IndexPath {s, i};
            }
            return std::nullopt;
        }
        const qreal within = point.y() - section.top - flowInset().top;
        const qreal rowStep = flow(m_layout.itemSize).height() + m_layout.minimumLineSpacing;
        if (within < 0 || rowStep <= 0)
            return std::nullopt;
        // The row comes from division, then each column's frame is tested, so points in the
        // spacing hit nothing. Paths past the section's last item get null frames, which contain
        // no point.
        const qint64 row = static_cast<qint64>(within / rowStep);
        const qint64 perRow = itemsPerRow();
        for (qint64 c = 0; c < perRow; ++c) {
            const IndexPath path {s, row * perRow + c};
            if (flowFrameForItem(path).contains(point))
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
    // The cells come in m_visible's key order, the same order indexPathsForVisibleItems uses.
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
    // Every visible cell goes back to the pool and the selection is forgotten before the new
    // layout; tile then asks the data source again for each visible item.
    for (auto &[path, cell] : m_visible)
        m_cells.enqueue(cell);
    m_visible.clear();
    m_selected.clear();
    computeLayout();
    tile();
}

void UICollectionView::contentOffsetChanged()
{
    UIScrollView::contentOffsetChanged();
    if (!m_loaded) {
        // The first layout waits for a data source; until then an offset change only moves the
        // scroll view.
        if (m_dataSource.expired())
            return;
        computeLayout();
    } else if (frame().size() != m_laidOutSize && !m_tiling) {
        // Lines wrap at the view's breadth: a new size lays the items out anew.
        computeLayout();
    }
    // tile returns at once when re-entered, so an offset change made during a tile pass does not
    // retile.
    tile();
}

void UICollectionView::tile()
{
    // No pass runs inside another, and nothing is shown before the first layout.
    if (m_tiling || !m_loaded)
        return;
    m_tiling = true;
    auto source = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    const QPointF offset = contentOffset();
    const qreal top = flow(offset).y(), bottom = top + flow(frame().size()).height();
    const qint64 perRow = itemsPerRow();
    const qreal itemHeight = flow(m_layout.itemSize).height();
    const qreal rowStep = itemHeight + m_layout.minimumLineSpacing;
    std::vector<IndexPath> wanted;
    for (qint64 s = 0; s < numberOfSections(); ++s) {
        const Section &section = m_sections[static_cast<std::size_t>(s)];
        // Sections are stacked in order, so once one starts below the visible range no later one
        // can be visible.
        if (section.top >= bottom)
            break;
        if (section.top + section.height <= top || section.items == 0)
            continue;
        if (!section.frames.empty()) {
            // Lines are ordered and do not overlap, so partition_point finds the first line whose
            // bottom lies below the range's top.
            auto line = std::partition_point(section.lines.begin(), section.lines.end(),
                                             [top](const Line &l) { return l.top + l.height <= top; });
            for (; line != section.lines.end() && line->top < bottom; ++line) {
                const qint64 end = line + 1 == section.lines.end() ? section.items : (line + 1)->first;
                for (qint64 i = line->first; i < end; ++i) {
                    const QRectF &frame = section.frames[static_cast<std::size_t>(i)];
                    if (frame.bottom() > top && frame.top() < bottom)
                        wanted.push_back(IndexPath {s, i});
                }
            }
            continue;
        }
        const qreal first = section.top + flowInset().top;
        const qint64 firstRow
            = rowStep > 0 ? std::max<qint64>(0, static_cast<qint64>((top - first) / rowStep)) : 0;
        for (qint64 row = firstRow;; ++row) {
            const qreal rowTop = first + row * rowStep;
            if (rowTop >= bottom || row * perRow >= section.items)
                break;
            for (qint64 c = 0; c < perRow && row * perRow + c < section.items; ++c) {
                if (rowTop + itemHeight > top)
                    wanted.push_back(IndexPath {s, row * perRow + c});
            }
        }
    }
    // Cells whose items left the range go back to the pool first, so the data source can dequeue
    // them for the items coming in.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            m_cells.enqueue(it->second);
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
            // An item for which the source gives no cell is skipped and asked for again on the
            // next pass.
            if (!cell)
                continue;
            // A new cell is moved under the content view if needed, taken out of the pool's
            // bookkeeping and given its selection from m_selected.
            if (cell->parentWidget() != contentView())
                cell->setParent(contentView());
            m_cells.claim(cell);
            cell->setSelected(m_selected.contains(path));
            m_visible.emplace(path, cell);
        }
        if (!cell)
            continue;
        // Frames are shifted by the current offset, so every visible cell, old or new, is placed
        // again on each pass.
        cell->setFrame(frameForItem(path).translated(-offset));
        // willDisplayCell runs only for a cell just placed, and before it is shown.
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

void UICollectionView::scrollToItem(const IndexPath &indexPath, ScrollPosition position, bool animated)
{
    const QRectF rect = frameForItem(indexPath);
    if (rect.isNull())
        return;
    // none falls back to scrolling just enough to show the item.
    if (position == none) {
        scrollToItem(indexPath, animated);
        return;
    }
    const QSizeF size = frame().size();
    const QPointF max = maximumContentOffset();
    QPointF offset = contentOffset();
    // ScrollPosition is a set of bits; on each axis the first flag found in top, centred, bottom
    // order (or left, centred, right) wins. Example: view height 400, item from 900 to 1000,
    // centredVertically: y = 950 - 200 = 750.
    if (position & top)
        offset.setY(rect.top());
    else if (position & centeredVertically)
        offset.setY(rect.center().y() - size.height() / 2);
    else if (position & bottom)
        offset.setY(rect.bottom() - size.height());
    if (position & left)
        offset.setX(rect.left());
    else if (position & centeredHorizontally)
        offset.setX(rect.center().x() - size.width() / 2);
    else if (position & right)
        offset.setX(rect.right() - size.width());
    // Only the axes asked for are clamped, between minus the leading inset and the largest offset,
    // so an item near the end cannot scroll past the content.
    if (position & (top | centeredVertically | bottom))
        offset.setY(std::clamp(offset.y(), -contentInset().top, max.y()));
    if (position & (left | centeredHorizontally | right))
        offset.setX(std::clamp(offset.x(), -contentInset().left, max.x()));
    setContentOffset(offset, animated);
}

void UICollectionView::setAllowsMultipleSelection(bool allows)
{
    // Turning multiple selection off deselects paths from the end of m_selected until one is left,
    // without telling the delegate.
    m_allowsMultipleSelection = allows;
    // One selected item is what is left of a multiple selection in a view that allows one.
    while (!allows && m_selected.size() > 1)
        deselectItem(IndexPath(*std::prev(m_selected.end())), false);
}

void UICollectionView::selectItem(const std::optional<IndexPath> &indexPath, bool animated,
                                  ScrollPosition position)
{
    // A single-selection view, or a null path, first clears every other selected item.
    if (!indexPath || !m_allowsMultipleSelection) {
        for (const IndexPath &selected : indexPathsForSelectedItems()) {
            if (selected != indexPath)
                deselectItem(selected, animated);
        }
    }
    // Invalid paths are not recorded; with a null path the call only deselects.
    if (!indexPath || frameForItem(*indexPath).isNull())
        return;
    m_selected.insert(*indexPath);
    if (position != none)
        scrollToItem(*indexPath, position, animated);
    // An off-screen item is only recorded; tile marks its cell when it appears.
    if (auto *cell = cellForItem(*indexPath))
        cell->setSelected(true);
}

void UICollectionView::deselectItem(const IndexPath &indexPath, bool)
{
    // Deselecting an item that is not selected does nothing.
    if (!m_selected.erase(indexPath))
        return;
    if (auto *cell = cellForItem(indexPath))
        cell->setSelected(false);
}

void UICollectionView::tapItem(const IndexPath &indexPath)
{
    // Taps on invalid paths, or while selection is off, are ignored before any trace.
    if (!m_allowsSelection || frameForItem(indexPath).isNull())
        return;
    trace(QStringLiteral("action"),
          QStringLiteral("select item %1.%2").arg(indexPath.section).arg(indexPath.row));
    auto delegate = m_delegate.lock();
    // With multiple selection a tap toggles: a selected item is deselected, and the delegate hears
    // didDeselectItem in place of didSelectItem.
    if (m_allowsMultipleSelection && m_selected.contains(indexPath)) {
        deselectItem(indexPath, false);
        if (delegate)
            delegate->didDeselectItem(*this, indexPath);
        return;
    }
    if (!m_allowsMultipleSelection) {
        // Unlike selectItem, a tap reports each item it deselects to the delegate before the new
        // selection is made.
        for (const IndexPath &previous : indexPathsForSelectedItems()) {
            if (previous == indexPath)
                continue;
            deselectItem(previous, false);
            if (delegate)
                delegate->didDeselectItem(*this, previous);
        }
    }
    // Nothing is left for selectItem to clear, and with none it does not scroll.
    selectItem(indexPath, false, none);
    if (delegate)
        delegate->didSelectItem(*this, indexPath);
}

void UICollectionView::insertItems(const std::vector<IndexPath> &indexPaths)
{
    // Paths accumulate; outside a batch they apply at once, inside one they wait for the outermost
    // performBatchUpdates to finish.
    m_pending.inserted.insert(m_pending.inserted.end(), indexPaths.begin(), indexPaths.end());
    if (m_batchDepth == 0)
        applyUpdates();
}

void UICollectionView::deleteItems(const std::vector<IndexPath> &indexPaths)
{
    m_pending.deleted.insert(m_pending.deleted.end(), indexPaths.begin(), indexPaths.end());
    if (m_batchDepth == 0)
        applyUpdates();
}

void UICollectionView::reloadItems(const std::vector<IndexPath> &indexPaths)
{
    m_pending.reloaded.insert(m_pending.reloaded.end(), indexPaths.begin(), indexPaths.end());
    if (m_batchDepth == 0)
        applyUpdates();
}

void UICollectionView::performBatchUpdates(const std::function<void()> &updates,
                                           std::function<void(bool finished)> completion)
{
    // Counting depth makes nested batches apply only once, at the end of the outermost one.
    ++m_batchDepth;
    if (updates)
        updates();
    --m_batchDepth;
    if (m_batchDepth == 0)
        applyUpdates();
    if (completion) {
        // The completion is not called here; it goes to the Animator with an empty animation block
        // and a duration of batchUpdateSeconds.
        Animator::shared().animate(
            seconds(batchUpdateSeconds), this, QStringLiteral("batchUpdates"), [] {}, std::move(completion));
    }
}

// Maps a path from before the updates to after: deletions count in old rows, insertions in new
// rows. Example: deletions at rows 1 and 3, insertions at 0 and 2: old row 4 becomes 2, then
// insertion 0 makes it 3, and insertion 2 makes it 4.
std::optional<IndexPath> UICollectionView::pathAfterUpdates(const PendingUpdates &updates, IndexPath path)
{
    qint64 before = 0;
    for (const IndexPath &deleted : updates.deleted) {
        if (deleted.section != path.section)
            continue;
        if (deleted.row == path.row)
            return std::nullopt;
        if (deleted.row < path.row)
            ++before;
    }
    path.row -= before;
    // In ascending order, each insertion at or before the item moves it one further.
    for (const IndexPath &inserted : updates.inserted) {
        if (inserted.section == path.section && inserted.row <= path.row)
            ++path.row;
    }
    return path;
}

void UICollectionView::applyUpdates()
{
    // Swapping the queue out leaves m_pending empty for calls made while this one runs.
    PendingUpdates updates = std::exchange(m_pending, {});
    std::sort(updates.deleted.begin(), updates.deleted.end());
    // Duplicates are removed so a row listed twice counts once in pathAfterUpdates; reloaded only
    // needs sorting, for binary_search.
    updates.deleted.erase(std::unique(updates.deleted.begin(), updates.deleted.end()), updates.deleted.end());
    std::sort(updates.inserted.begin(), updates.inserted.end());
    updates.inserted.erase(std::unique(updates.inserted.begin(), updates.inserted.end()),
                           updates.inserted.end());
    std::sort(updates.reloaded.begin(), updates.reloaded.end());

    // The cells of deleted and reloaded items go back to the pool; the others move with their items.
    std::map<IndexPath, UICollectionViewCell *> kept;
    for (const auto &[path, cell] : m_visible) {
        const bool reloaded = std::binary_search(updates.reloaded.begin(), updates.reloaded.end(), path);
        // A reloaded item's cell goes back to the pool so tile asks for a fresh one, while its
        // selection still follows pathAfterUpdates below.
        const auto after = reloaded ? std::nullopt : pathAfterUpdates(updates, path);
        if (after)
            kept.emplace(*after, cell);
        else
            m_cells.enqueue(cell);
    }
    m_visible = std::move(kept);
    std::set<IndexPath> selected;
    for (const IndexPath &path : m_selected) {
        if (const auto after = pathAfterUpdates(updates, path))
            selected.insert(*after);
    }
    m_selected = std::move(selected);
    // Without a data source the remapped state is kept, but nothing is laid out or tiled.
    if (m_dataSource.expired())
        return;
    computeLayout();
    tile();
}

void UICollectionView::mousePressEvent(QMouseEvent *event)
{
    // The press position is kept so the release can tell a tap from a drag.
    m_pressPosition = event->position();
    UIScrollView::mousePressEvent(event);
}

void UICollectionView::mouseReleaseEvent(QMouseEvent *event)
{
    UIScrollView::mouseReleaseEvent(event);
    const QPointF moved = event->position() - m_pressPosition;
    // A release more than 6 points from the press, with the two axes summed, counts as a drag and
    // selects nothing.
    if (std::abs(moved.x()) + std::abs(moved.y()) > 6)
        return;
    // Adding the offset turns a widget position into content coordinates, reversing the shift tile
    // applies to frames.
    if (auto path = indexPathForItem(event->position() + contentOffset()))
        tapItem(*path);
}

} // namespace velmorant::platform::uik
