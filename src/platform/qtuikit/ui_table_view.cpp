/*
 * Shows a sectioned list on top of a scroll view, giving cells only to the rows that are on view,
 * and also implements those cells. computeLayout asks the data source and delegate for counts and
 * heights and turns them into per-section offsets and a content size. tile then uses the current
 * offset to pick the rows and headers that meet the visible band, returns the others to the reuse
 * pools, asks the data source only for rows that just came on view, and places every view.
 * Selection is kept in m_selected apart from the cells and is applied to a cell when it appears.
 * No cells are placed until reloadData runs, or the offset changes once a data source is set.
 */
#include "ui_table_view.h"

#include "appearance.h"
#include "trace.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmorant::platform::uik {

namespace {
/// The space left of a cell's picture and text, and between them.
constexpr qreal contentMargin = 15;
/// The pool of the headers the table makes for sections that only have a title.
const QString titleHeaderIdentifier = QStringLiteral("UITableView.titleHeader");

/// What a cell draws over its background views and under its content: the gray of a selection, the
/// accessory and the separator.
class CellDecoration final : public UIView
{
public:
    // The painting is passed in as a callback, so the cell can draw with its own private state
    // while this view owns only the painter.
    CellDecoration(std::function<void(QPainter &)> paint, QWidget *parent)
        : UIView({}, parent)
        , m_paint(std::move(paint))
    {
        // Turned off so the decoration takes no touches; it covers the whole cell.
        setUserInteractionEnabled(false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter &)> m_paint;
};
} // namespace

UITableViewCell::UITableViewCell(Style style, QString reuseIdentifier, QWidget *parent)
    : UIView({}, parent)
    , m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_content(new UIView({}, this))
{
    setBackgroundColor(Qt::white);
    m_content->show();
    // The callback captures the cell, which also owns the decoration as its Qt child, so the
    // decoration never outlives what it paints.
    m_decoration = new CellDecoration([this](QPainter &painter) { paintDecorations(painter); }, this);
    m_decoration->show();
    // Stacking under the content view lets the labels and image draw over the selection gray and
    // the accessory.
    m_decoration->stackUnder(m_content);
}

UILabel *UITableViewCell::textLabel()
{
    if (!m_text) {
        m_text = new UILabel({}, m_content);
        m_text->setFont(UIFont::systemFont(17));
        m_text->show();
        setNeedsLayout();
    }
    return m_text;
}

UILabel *UITableViewCell::detailTextLabel()
{
    if (!m_detail) {
        m_detail = new UILabel({}, m_content);
        // Subtitle details are smaller because they sit under the title; the other styles show the
        // detail at title size.
        m_detail->setFont(UIFont::systemFont(m_style == Style::subtitle ? 12 : 17));
        m_detail->setTextColor(QColor(142, 142, 147));
        if (m_style == Style::value1)
            m_detail->setTextAlignment(Qt::AlignRight);
        m_detail->show();
        setNeedsLayout();
    }
    return m_detail;
}

UIImageView *UITableViewCell::imageView()
{
    if (!m_image) {
        m_image = new UIImageView(QRectF(), m_content);
        m_image->setContentMode(ContentMode::scaleAspectFit);
        m_image->show();
        setNeedsLayout();
    }
    return m_image;
}

void UITableViewCell::setAccessoryType(AccessoryType type)
{
    m_accessory = type;
    setNeedsLayout();
    // The layout runs at once, not on the next pass, because the accessory changes the content
    // view's width by 30 and the labels must shrink before the repaint.
    layoutIfNeeded();
    update();
}

void UITableViewCell::setSelected(bool selected, bool)
{
    m_selected = selected;
    // The backgrounds' selected state follows the cell only when a selection style is set;
    // m_selected still records the selection with style none.
    m_backgrounds.setSelected(selected && m_selectionStyle != SelectionStyle::none);
    m_decoration->update();
}

void UITableViewCell::setSelectionStyle(SelectionStyle style)
{
    m_selectionStyle = style;
    // Reapplies the stored selection so the new style takes effect on a cell that is already
    // selected.
    setSelected(m_selected);
}

void UITableViewCell::setSelectedBackgroundView(UIView *view)
{
    m_backgrounds.setSelectedBackground(*this, view);
    setSelected(m_selected);
}

void UITableViewCell::setSeparatorVisible(bool visible)
{
    m_separator = visible;
    m_decoration->update();
}

void UITableViewCell::setSeparatorInset(const EdgeInsets &inset)
{
    m_separatorInset = inset;
    m_decoration->update();
}

// The accessory and the selection are reset here because the table sets selection and separators
// on every cell it places, but not the accessory.
void UITableViewCell::prepareForReuse()
{
    // The next row must not show anything of this one's.
    if (m_text)
        m_text->setText({});
    if (m_detail)
        m_detail->setText({});
    if (m_image)
        m_image->setImage(std::nullopt);
    m_accessory = AccessoryType::none;
    setSelected(false);
    setAlpha(1);
}

void UITableViewCell::layoutSubviews()
{
    // The 30 points reserved on the right are where paintDecorations draws the chevron or
    // checkmark, so the content never runs under them.
    const qreal accessory = m_accessory == AccessoryType::none ? 0 : 30;
    m_backgrounds.layout(bounds());
    m_decoration->setFrame(bounds());
    m_content->setFrame(QRectF(0, 0, frame().width() - accessory, frame().height()));
    const qreal h = frame().height();
    qreal x = contentMargin;
    if (m_image && m_image->image()) {
        // The image is a square at most 40 wide, with 6 points above and below on short rows: for
        // a 44-high row the side is 32, placed at y 6, and the text starts at x 15 + 32 + 15 = 62.
        const qreal side = std::min<qreal>(h - 12, 40);
        m_image->setFrame(QRectF(x, (h - side) / 2, side, side));
        x += side + contentMargin;
    }
    // 8 points are kept clear at the right. For example, a 320-wide cell with an accessory has a
    // 290-wide content view, so text next to a 32-point image gets 290 - 62 - 8 = 220.
    const qreal width = m_content->frame().width() - x - 8;
    // Subtitle layout applies only when there is detail text; otherwise the title is centred in
    // the full height like a basic cell.
    if (m_style == Style::subtitle && m_detail && !m_detail->text().isEmpty()) {
        if (m_text)
            m_text->setFrame(QRectF(x, h / 2 - 21, width, 22));
        m_detail->setFrame(QRectF(x, h / 2 + 1, width, 18));
    } else if (m_style == Style::value1 && m_detail) {
        if (m_text)
            m_text->setFrame(QRectF(x, 0, width * 0.6, h));
        m_detail->setFrame(QRectF(x + width * 0.4, 0, width * 0.6, h));
    } else if (m_text) {
        m_text->setFrame(QRectF(x, 0, width, h));
    }
}

// Runs from the decoration's paintEvent, so everything here lies under the content view's
// subviews.
void UITableViewCell::paintDecorations(QPainter &painter) const
{
    const QRectF r(m_decoration->rect());
    // A selected background view stands in for the gray fill.
    if (m_selected && m_selectionStyle != SelectionStyle::none && !selectedBackgroundView())
        painter.fillRect(r, QColor(217, 217, 217));
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor gray(199, 199, 204);
    if (m_accessory == AccessoryType::disclosureIndicator) {
        QPainterPath chevron;
        // The chevron is a 6-point open angle whose tip lies 14 points from the right edge, inside
        // the 30 points reserved by layoutSubviews.
        const qreal x = r.right() - 20, y = r.center().y();
        chevron.moveTo(x, y - 6);
        chevron.lineTo(x + 6, y);
        chevron.lineTo(x, y + 6);
        painter.setPen(QPen(gray, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(chevron);
    } else if (m_accessory == AccessoryType::checkmark) {
        QPainterPath check;
        const qreal x = r.right() - 26, y = r.center().y();
        check.moveTo(x, y);
        check.lineTo(x + 5, y + 5);
        check.lineTo(x + 14, y - 6);
        painter.setPen(QPen(tintColor(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(check);
    }
    // The separator is a half-point line along the bottom, shortened by the left and right insets:
    // 15 on the left by default.
    if (m_separator)
        painter.fillRect(QRectF(m_separatorInset.left, r.bottom() - 0.5,
                                r.width() - m_separatorInset.left - m_separatorInset.right, 0.5),
                         gray);
}

// Uniform sections compute the top by multiplication, so no per-row storage is needed. Offsets are
// relative to the section's first row, and row must be in range because the vector is indexed
// unchecked.
qreal UITableView::Section::rowTop(qint64 row) const
{
    if (rowOffsets.empty())
        return rowsTop() + uniformHeight * static_cast<qreal>(row);
    return rowsTop() + rowOffsets[static_cast<std::size_t>(row)];
}

qreal UITableView::Section::rowHeight(qint64 row) const
{
    if (rowOffsets.empty())
        return uniformHeight;
    // The offsets hold rows + 1 prefix sums, so each height is the difference between two
    // neighbours.
    return rowOffsets[static_cast<std::size_t>(row) + 1] - rowOffsets[static_cast<std::size_t>(row)];
}

qreal UITableView::Section::height() const
{
    const qreal rowsHeight
        = rowOffsets.empty() ? uniformHeight * static_cast<qreal>(rows) : rowOffsets.back();
    return headerHeight + rowsHeight;
}

// Maps a y relative to the first row to a row, clamped to the section. With a uniform 44, y 100
// gives row 2; a zero height gives row 0.
qint64 UITableView::Section::rowAt(qreal y) const
{
    if (rows == 0)
        return 0;
    if (rowOffsets.empty())
        return std::clamp<qint64>(uniformHeight > 0 ? static_cast<qint64>(y / uniformHeight) : 0, 0,
                                  rows - 1);
    // upper_bound finds the first offset above y, and the row is the one before it. With offsets
    // {0, 44, 100, 144}, y 50 gives row 1, and y 144 gives index 4, which is clamped to row 2.
    auto it = std::upper_bound(rowOffsets.begin(), rowOffsets.end(), y);
    return std::clamp<qint64>(static_cast<qint64>(it - rowOffsets.begin()) - 1, 0, rows - 1);
}

UITableView::UITableView(const QRectF &frame, Style style, QWidget *parent)
    : UIScrollView(frame, parent)
    , m_style(style)
{
    setManagesContentLayout(true);
    // Grouped tables show a light gray behind their sections, and plain ones white.
    setBackgroundColor(style == Style::grouped ? QColor(239, 239, 244) : QColor(Qt::white));
}

// Both hold only pointers, so clearing them deletes nothing.
UITableView::~UITableView()
{
    // Cells and headers are children of the content view: Qt deletes them with it.
    m_visible.clear();
    m_cells.clear();
}

void UITableView::setDataSource(std::weak_ptr<UITableViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    // Marks the layout stale; the next reloadData or scroll rebuilds it from the new source.
    m_loaded = false;
}

void UITableView::setDelegate(std::weak_ptr<UITableViewDelegate> delegate)
{
    m_delegate = std::move(delegate);
    m_loaded = false;
}

void UITableView::setRowHeight(qreal height)
{
    // Negative heights count as zero. The layout is rebuilt only if it exists, since an unloaded
    // table is laid out later anyway.
    m_rowHeight = std::max<qreal>(0, height);
    if (m_loaded)
        reloadData();
}

void UITableView::setAllowsMultipleSelection(bool allows)
{
    // Rows are removed from the end of the ordered set, so the first selected row is the one that
    // stays.
    m_allowsMultipleSelection = allows;
    // One selected row is what is left of a multiple selection in a table that allows one.
    while (!allows && m_selected.size() > 1)
        deselectRow(IndexPath(*std::prev(m_selected.end())), false);
}

void UITableView::setShowsSeparators(bool shows)
{
    m_separators = shows;
    for (auto &[path, cell] : m_visible)
        cell->setSeparatorVisible(shows);
}

void UITableView::setSeparatorInset(const EdgeInsets &inset)
{
    m_separatorInset = inset;
    for (auto &[path, cell] : m_visible)
        cell->setSeparatorInset(inset);
}

void UITableView::setTableHeaderView(UIView *view)
{
    // Any previous header is deleted, since the table owns it.
    delete m_tableHeader.data();
    m_tableHeader = view;
    if (view)
        contentView()->addSubview(view);
    if (m_loaded)
        reloadData();
}

void UITableView::setTableFooterView(UIView *view)
{
    delete m_tableFooter.data();
    m_tableFooter = view;
    if (view)
        contentView()->addSubview(view);
    if (m_loaded)
        reloadData();
}

void UITableView::registerCell(const QString &reuseIdentifier, CellFactory factory)
{
    m_cells.registerFactory(reuseIdentifier, std::move(factory));
}

UITableViewCell *UITableView::dequeueReusableCell(const QString &reuseIdentifier)
{
    return m_cells.dequeue(reuseIdentifier);
}

void UITableView::registerHeaderFooterView(const QString &reuseIdentifier, HeaderFooterViewFactory factory)
{
    m_headerViews.registerFactory(reuseIdentifier, std::move(factory));
}

UITableViewHeaderFooterView *UITableView::dequeueReusableHeaderFooterView(const QString &reuseIdentifier)
{
    return m_headerViews.dequeue(reuseIdentifier);
}

qint64 UITableView::numberOfRows(qint64 section) const
{
    // Out-of-range sections report zero rows rather than failing.
    if (section < 0 || section >= numberOfSections())
        return 0;
    return m_sections[static_cast<std::size_t>(section)].rows;
}

// Rebuilds every Section from scratch. The table header takes the space above the first section,
// and the footer goes below the last.
void UITableView::computeLayout()
{
    m_sections.clear();
    auto source = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    qreal y = 0;
    if (m_tableHeader) {
        m_tableHeader->setFrame(QRectF(0, 0, frame().width(), m_tableHeader->frame().height()));
        y = m_tableHeader->frame().height();
    }
    m_rowsStart = y;
    if (source) {
        // Negative counts from the data source are treated as zero.
        const qint64 count = std::max<qint64>(0, source->numberOfSections(*this));
        m_sections.resize(static_cast<std::size_t>(count));
        for (qint64 s = 0; s < count; ++s) {
            Section &section = m_sections[static_cast<std::size_t>(s)];
            section.top = y;
            section.rows = std::max<qint64>(0, source->numberOfRows(*this, s));
            std::optional<qreal> header = delegate ? delegate->heightForHeader(*this, s) : std::nullopt;
            // Without a delegate height, a header takes m_headerHeight (28 by default) if the
            // section has a title, and no space otherwise.
            if (!header)
                header = source->titleForHeader(*this, s).isEmpty() ? 0.0 : m_headerHeight;
            section.headerHeight = std::max<qreal>(0, *header);
            section.uniformHeight = m_rowHeight;
            // Heights per row only when the delegate gives them; a million rows of one height need none.
            if (delegate && section.rows > 0 && delegate->heightForRow(*this, IndexPath {s, 0})) {
                // The first row's answer decides the mode for the whole section: if it has a
                // height, every row is asked, and any row that then answers none gets m_rowHeight.
                section.rowOffsets.resize(static_cast<std::size_t>(section.rows) + 1);
                section.rowOffsets[0] = 0;
                for (qint64 r = 0; r < section.rows; ++r) {
                    const qreal h = std::max<qreal>(
                        0, delegate->heightForRow(*this, IndexPath {s, r}).value_or(m_rowHeight));
                    section.rowOffsets[static_cast<std::size_t>(r) + 1]
                        = section.rowOffsets[static_cast<std::size_t>(r)] + h;
                }
            }
            // Sections follow each other with no gap; each top is the running sum of the heights
            // before it.
            y += section.height();
        }
    }
    if (m_tableFooter) {
        m_tableFooter->setFrame(QRectF(0, y, frame().width(), m_tableFooter->frame().height()));
        y += m_tableFooter->frame().height();
    }
    m_loaded = true;
    // The content size is the full logical height even for huge tables, because tile places
    // widgets only near the view.
    setContentSize(QSizeF(frame().width(), y));
}

void UITableView::reloadData()
{
    trace(QStringLiteral("table"), QStringLiteral("reload"));
    // Visible cells go back to the pool instead of being deleted, so the fresh tile below can
    // reuse them.
    for (auto &[path, cell] : m_visible)
        m_cells.enqueue(cell);
    m_visible.clear();
    for (auto &[section, header] : m_headers)
        retireHeader(header);
    m_headers.clear();
    // Selection is forgotten on reload, because the row index paths may now mean different rows.
    m_selected.clear();
    computeLayout();
    tile();
}

void UITableView::reloadRows(const std::vector<IndexPath> &indexPaths)
{
    for (const IndexPath &path : indexPaths) {
        auto it = m_visible.find(path);
        if (it == m_visible.end())
            continue;
        // Removing a row from m_visible makes tile treat it as fresh, so it asks the data source
        // again and calls willDisplayCell.
        m_cells.enqueue(it->second);
        m_visible.erase(it);
    }
    tile();
}

QRectF UITableView::rectForRow(const IndexPath &indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= numberOfSections())
        return {};
    const Section &section = m_sections[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= section.rows)
        return {};
    // Returns content coordinates; a null rect means an out-of-range path, which callers check
    // for.
    return QRectF(0, section.rowTop(indexPath.row), frame().width(), section.rowHeight(indexPath.row));
}

QRectF UITableView::rectForHeader(qint64 section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section &s = m_sections[static_cast<std::size_t>(section)];
    return QRectF(0, s.top, frame().width(), s.headerHeight);
}

// Only plain tables pin headers; grouped ones, and sections with no header, get the plain content
// rect.
QRectF UITableView::headerFrameOnView(qint64 section) const
{
    QRectF rect = rectForHeader(section);
    if (m_style != Style::plain || rect.isNull())
        return rect;
    const Section &s = m_sections[static_cast<std::size_t>(section)];
    // Pinned to the top of the view, but never below its section's last row.
    const qreal pinned = std::min(contentOffset().y(), s.top + s.height() - s.headerHeight);
    // For example, a section at 200 that is 300 high with a 28-high header: at offset 250 the
    // header moves to 250; at 480 it stops at 472, so its bottom meets the section's end; at 100
    // it stays at 200.
    rect.moveTop(std::max(rect.top(), pinned));
    return rect;
}

std::optional<IndexPath> UITableView::indexPathForRow(const QPointF &contentPoint) const
{
    const qreal y = contentPoint.y();
    // Section tops rise in order, so upper_bound finds the first section starting below y, and the
    // step back picks the section containing it.
    auto it = std::upper_bound(m_sections.begin(), m_sections.end(), y,
                               [](qreal value, const Section &s) { return value < s.top; });
    if (it == m_sections.begin())
        return std::nullopt;
    --it;
    const Section &section = *it;
    const qreal within = y - section.rowsTop();
    // Points in a header, past a section's end or in an empty section hit no row.
    if (within < 0 || section.rows == 0 || y >= section.top + section.height())
        return std::nullopt;
    return IndexPath {static_cast<qint64>(it - m_sections.begin()), section.rowAt(within)};
}

UITableViewCell *UITableView::cellForRow(const IndexPath &indexPath) const
{
    auto it = m_visible.find(indexPath);
    return it == m_visible.end() ? nullptr : it->second;
}

std::vector<UITableViewCell *> UITableView::visibleCells() const
{
    std::vector<UITableViewCell *> cells;
    for (const auto &[path, cell] : m_visible)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> UITableView::indexPathsForVisibleRows() const
{
    std::vector<IndexPath> paths;
    for (const auto &[path, cell] : m_visible)
        paths.push_back(path);
    return paths;
}

void UITableView::contentOffsetChanged()
{
    UIScrollView::contentOffsetChanged();
    if (!m_loaded) {
        if (m_dataSource.expired())
            return;
        // Setting a data source alone does not lay out the table; the first scroll builds the
        // layout here.
        computeLayout();
    }
    tile();
}

UIView *UITableView::headerViewForSection(qint64 section) const
{
    auto it = m_headers.find(section);
    return it == m_headers.end() ? nullptr : it->second.data();
}

// Gives the header for a section in this order: the delegate's view, then a title header from the
// table's own pool, then nothing when the title is empty.
UIView *UITableView::makeHeader(qint64 section)
{
    auto delegate = m_delegate.lock();
    UIView *view = delegate ? delegate->viewForHeader(*this, section) : nullptr;
    if (!view) {
        auto source = m_dataSource.lock();
        const QString title = source ? source->titleForHeader(*this, section) : QString();
        if (title.isEmpty())
            return nullptr;
        auto *header = dequeueReusableHeaderFooterView(titleHeaderIdentifier);
        if (!header)
            header = new UITableViewHeaderFooterView(titleHeaderIdentifier);
        header->textLabel()->setText(title);
        view = header;
    }
    // A header the delegate took from the pool itself is no longer waiting there.
    if (auto *reusable = qobject_cast<UITableViewHeaderFooterView *>(view))
        m_headerViews.claim(reusable);
    return view;
}

void UITableView::retireHeader(UIView *header)
{
    if (!header)
        return;
    auto *reusable = qobject_cast<UITableViewHeaderFooterView *>(header);
    // Views without a reuse identifier cannot be pooled, so the table, which owns them, deletes
    // them.
    if (!reusable || reusable->reuseIdentifier().isEmpty()) {
        delete header;
        return;
    }
    m_headerViews.enqueue(reusable);
}

void UITableView::tile()
{
    // The flag stops a callback made during tiling, such as a delegate that scrolls, from starting
    // a second tile over half-updated maps.
    if (m_tiling || !m_loaded)
        return;
    m_tiling = true;
    auto source = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    // The visible band in content coordinates, [top, bottom).
    const qreal top = contentOffset().y();
    const qreal bottom = top + frame().height();
    const qreal width = frame().width();

    // Which rows and headers meet the visible band.
    std::vector<IndexPath> wanted;
    std::vector<qint64> wantedHeaders;
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections[s];
        // Sections are in order, so the scan stops at the first section below the band.
        if (section.top >= bottom)
            break;
        if (section.top + section.height() <= top)
            continue;
        // A plain list keeps the header of the section at its top on view while the section's rows pass.
        if (section.headerHeight > 0 && (m_style == Style::plain || section.rowsTop() > top))
            wantedHeaders.push_back(static_cast<qint64>(s));
        // A grouped header is wanted only while part of it is still below the top of the view.
        if (section.rows == 0)
            continue;
        // The scan starts at the first row that reaches the band, so the cost depends on rows on
        // view, not on the section's size.
        qint64 first = section.rowAt(std::max<qreal>(0, top - section.rowsTop()));
        for (qint64 r = first; r < section.rows; ++r) {
            const qreal rowTop = section.rowTop(r);
            if (rowTop >= bottom)
                break;
            if (rowTop + section.rowHeight(r) > top)
                wanted.push_back(IndexPath {static_cast<qint64>(s), r});
        }
    }

    // Rows that left the band go back to the pool before new rows ask for cells.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        // The binary search needs wanted to be sorted; it is built in ascending section order, and
        // rows in ascending order within each section.
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            UITableViewCell *cell = it->second;
            const IndexPath path = it->first;
            it = m_visible.erase(it);
            m_cells.enqueue(cell);
            // The cell is already in the pool when the delegate hears of it, so the delegate must
            // not keep it.
            if (delegate)
                delegate->didEndDisplayingCell(*this, *cell, path);
        } else {
            ++it;
        }
    }
    for (auto it = m_headers.begin(); it != m_headers.end();) {
        if (std::find(wantedHeaders.begin(), wantedHeaders.end(), it->first) == wantedHeaders.end()) {
            retireHeader(it->second.data());
            it = m_headers.erase(it);
        } else {
            ++it;
        }
    }

    for (const IndexPath &path : wanted) {
        // Frames are set in view coordinates (content position minus the offset), so no widget
        // ever sits at the full content height.
        const QRectF rect = rectForRow(path).translated(0, -top);
        auto found = m_visible.find(path);
        UITableViewCell *cell = found == m_visible.end() ? nullptr : found->second;
        const bool fresh = !cell;
        if (fresh && source) {
            cell = source->cellForRow(*this, path);
            // A row whose data source gives no cell simply stays empty until the next tile.
            if (!cell)
                continue;
            if (cell->parentWidget() != contentView())
                cell->setParent(contentView());
            // A cell the data source took from the pool itself is no longer waiting there.
            m_cells.claim(cell);
            // A new cell takes the table's selection and separator settings, which may differ from
            // what it showed for an earlier row.
            cell->setSelected(m_selected.contains(path));
            cell->setSeparatorVisible(m_separators);
            cell->setSeparatorInset(m_separatorInset);
            m_visible.emplace(path, cell);
        }
        if (!cell)
            continue;
        // Every visible cell is moved on every tile, because its view position shifts with the
        // offset.
        cell->setFrame(QRectF(0, rect.top(), width, rect.height()));
        if (fresh) {
            if (delegate)
                delegate->willDisplayCell(*this, *cell, path);
            cell->show();
        }
    }
    for (qint64 s : wantedHeaders) {
        // operator[] inserts an empty entry when makeHeader gives nothing; the entry stays null,
        // so the next tile tries again.
        auto &header = m_headers[s];
        if (!header) {
            header = makeHeader(s);
            if (!header)
                continue;
            contentView()->addSubview(header);
            header->show();
        }
        header->setFrame(headerFrameOnView(s).translated(0, -top));
        // Raised so that pinned headers cover the rows passing under them.
        header->raise();
    }
    // The table header scrolls away with the content; it is moved but never recycled.
    if (m_tableHeader)
        m_tableHeader->setFrame(QRectF(0, -top, width, m_tableHeader->frame().height()));
    if (m_tableFooter && !m_sections.empty()) {
        const Section &last = m_sections.back();
        m_tableFooter->setFrame(
            QRectF(0, last.top + last.height() - top, width, m_tableFooter->frame().height()));
    }
    // Cleared before the scroll callback, so a delegate that scrolls in response gets a real tile.
    m_tiling = false;
    if (delegate)
        delegate->scrollViewDidScroll(*this);
}

void UITableView::scrollToRow(const IndexPath &indexPath, ScrollPosition position, bool animated)
{
    const QRectF rect = rectForRow(indexPath);
    if (rect.isNull())
        return;
    // With no position to apply, the offset stays as it is.
    qreal y = contentOffset().y();
    // In a plain list the section's header covers the top of the view: the row shows below it.
    const qreal covered
        = m_style == Style::plain ? m_sections[static_cast<std::size_t>(indexPath.section)].headerHeight : 0;
    switch (position) {
    case ScrollPosition::top:
        y = rect.top() - covered;
        break;
    case ScrollPosition::middle:
        y = rect.center().y() - frame().height() / 2;
        break;
    case ScrollPosition::bottom:
        y = rect.bottom() - frame().height();
        break;
    case ScrollPosition::none:
        // none scrolls only as far as needed: a row above the view (or under a pinned header) is
        // brought to the top, and one below is brought to the bottom.
        if (rect.top() - covered < y)
            y = rect.top() - covered;
        else if (rect.bottom() > y + frame().height())
            y = rect.bottom() - frame().height();
        break;
    }
    const qreal max = maximumContentOffset().y();
    // The result is clamped between the top inset and the largest offset, so rows near the ends do
    // not overscroll.
    setContentOffset(QPointF(contentOffset().x(), std::clamp(y, -contentInset().top, max)), animated);
}

std::optional<IndexPath> UITableView::indexPathForSelectedRow() const
{
    if (m_selected.empty())
        return std::nullopt;
    return *m_selected.begin();
}

void UITableView::selectRow(const std::optional<IndexPath> &indexPath, bool animated, ScrollPosition position)
{
    // Other rows are deselected when selection is single or when none is passed; the row being
    // selected is skipped so it does not flicker.
    if (!indexPath || !m_allowsMultipleSelection) {
        for (const IndexPath &selected : indexPathsForSelectedRows()) {
            if (selected != indexPath)
                deselectRow(selected, animated);
        }
    }
    if (!indexPath)
        return;
    // The set takes duplicates without harm, so reselecting a selected row only refreshes its
    // cell.
    m_selected.insert(*indexPath);
    if (position != ScrollPosition::none)
        scrollToRow(*indexPath, position, animated);
    if (auto *cell = cellForRow(*indexPath))
        cell->setSelected(true, animated);
}

void UITableView::deselectRow(const IndexPath &indexPath, bool animated)
{
    if (!m_selected.erase(indexPath))
        return;
    if (auto *cell = cellForRow(indexPath))
        cell->setSelected(false, animated);
}

void UITableView::tapRow(const IndexPath &indexPath)
{
    if (!m_allowsSelection || rectForRow(indexPath).isNull())
        return;
    trace(QStringLiteral("action"), QStringLiteral("select %1.%2").arg(indexPath.section).arg(indexPath.row));
    auto delegate = m_delegate.lock();
    // With multiple selection, a tap on a selected row toggles it off and stops there.
    if (m_allowsMultipleSelection && m_selected.contains(indexPath)) {
        deselectRow(indexPath, false);
        if (delegate)
            delegate->didDeselectRow(*this, indexPath);
        return;
    }
    // The same deselection as selectRow, done here so that the delegate hears of each row taken
    // out, which selectRow never reports.
    if (!m_allowsMultipleSelection) {
        for (const IndexPath &previous : indexPathsForSelectedRows()) {
            if (previous == indexPath)
                continue;
            deselectRow(previous, false);
            if (delegate)
                delegate->didDeselectRow(*this, previous);
        }
    }
    // The tapped row is never scrolled; in single mode the delegate hears didSelectRow again on a
    // row that is already selected.
    selectRow(indexPath, false, ScrollPosition::none);
    if (delegate)
        delegate->didSelectRow(*this, indexPath);
}

void UITableView::touchesCancelled()
{
    m_touchBegan = false;
    UIScrollView::touchesCancelled();
}

void UITableView::mousePressEvent(QMouseEvent *event)
{
    m_pressPosition = event->position();
    m_touchBegan = true;
    UIScrollView::mousePressEvent(event);
}

void UITableView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class handles the scroll gesture first; std::exchange below also resets the touch
    // flag on every release.
    UIScrollView::mouseReleaseEvent(event);
    // A drag a control of the content let go of began on the control, not on a row.
    if (!std::exchange(m_touchBegan, false) || isDrag(event->position() - m_pressPosition))
        return;
    // A header on view lies over the rows that pass under it.
    for (const auto &[section, header] : m_headers) {
        if (header && header->isVisible() && header->frame().contains(event->position()))
            return;
    }
    // The release point is in view coordinates, so the offset is added to find the row in the
    // content.
    if (auto path = indexPathForRow(event->position() + contentOffset()))
        tapRow(*path);
}

} // namespace velmorant::platform::uik
