#include "occupancy_grid.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace velmorant {

namespace {

constexpr qreal cellsPerPoint = 2;

bool onHalfPoint(qreal v)
{
    const qreal c = v * cellsPerPoint;
    return c == std::floor(c);
}

// Cells [first, last] of a span whose inside is (from, to): a cell k covers [k, k + 1) in cell units.
std::pair<qint64, qint64> cellSpan(qreal from, qreal to, int count)
{
    const qint64 first = std::max<qint64>(0, qint64(std::floor(from * cellsPerPoint)));
    const qint64 last = std::min<qint64>(count - 1, qint64(std::ceil(to * cellsPerPoint)) - 1);
    return {first, last};
}

std::vector<std::vector<quint64>> &pool()
{
    thread_local std::vector<std::vector<quint64>> buffers;
    return buffers;
}

std::vector<quint64> takeFromPool(size_t words)
{
    auto &buffers = pool();
    for (auto it = buffers.begin(); it != buffers.end(); ++it) {
        if (it->capacity() >= words) {
            std::vector<quint64> taken = std::move(*it);
            buffers.erase(it);
            taken.resize(words);
            return taken;
        }
    }
    return std::vector<quint64>(words);
}

} // namespace

OccupancyGrid::Buffer::Buffer(size_t words)
    : m_words(takeFromPool(words))
{
}

OccupancyGrid::Buffer::Buffer(const Buffer &other)
    : m_words(takeFromPool(other.size()))
{
    std::copy(other.m_words.begin(), other.m_words.end(), m_words.begin());
}

OccupancyGrid::Buffer &OccupancyGrid::Buffer::operator=(const Buffer &other)
{
    if (this != &other) {
        resize(other.size());
        std::copy(other.m_words.begin(), other.m_words.end(), m_words.begin());
    }
    return *this;
}

OccupancyGrid::Buffer::~Buffer()
{
    auto &buffers = pool();
    if (m_words.capacity() > 0 && buffers.size() < 4)
        buffers.push_back(std::move(m_words));
}

void OccupancyGrid::Buffer::resize(size_t words)
{
    if (m_words.capacity() < words)
        m_words = takeFromPool(words);
    m_words.resize(words);
}

OccupancyGrid::OccupancyGrid(qreal width, qreal height)
{
    const qreal w = std::isfinite(width) ? std::max<qreal>(0, width) : 0;
    const qreal h = std::isfinite(height) ? std::max<qreal>(0, height) : 0;
    m_columns = int(std::ceil(w * cellsPerPoint));
    m_rows = int(std::ceil(h * cellsPerPoint));
    m_stride = (m_columns + 63) / 64;
    m_bits = Buffer(size_t(m_stride) * size_t(m_rows));
    m_bands = Buffer(size_t(m_stride) * size_t((m_rows + (1 << bandShift) - 1) >> bandShift));
    clear();
}

void OccupancyGrid::clear()
{
    m_lastFound = {};
    std::fill(m_bits.data(), m_bits.data() + m_bits.size(), 0);
    std::fill(m_bands.data(), m_bands.data() + m_bands.size(), 0);
}

void OccupancyGrid::add(const QRectF &rect)
{
    if (!(rect.width() > 0 && rect.height() > 0))
        return;
    const auto [c0, c1] = cellSpan(rect.left(), rect.right(), m_columns);
    const auto [r0, r1] = cellSpan(rect.top(), rect.bottom(), m_rows);
    if (c0 > c1 || r0 > r1)
        return;
    const qint64 w0 = c0 >> 6, w1 = c1 >> 6;
    const quint64 firstMask = ~quint64(0) << (c0 & 63);
    const quint64 lastMask = ~quint64(0) >> (63 - (c1 & 63));
    for (qint64 r = r0; r <= r1; ++r) {
        quint64 *row = m_bits.data() + r * m_stride;
        quint64 *bandRow = m_bands.data() + (r >> bandShift) * m_stride;
        for (qint64 w = w0; w <= w1; ++w) {
            quint64 mask = ~quint64(0);
            if (w == w0)
                mask &= firstMask;
            if (w == w1)
                mask &= lastMask;
            row[w] |= mask;
            bandRow[w] |= mask;
        }
    }
}

bool OccupancyGrid::intersects(const QRectF &box) const
{
    const auto [c0, c1] = cellSpan(box.left(), box.right(), m_columns);
    const auto [r0, r1] = cellSpan(box.top(), box.bottom(), m_rows);
    return intersectsCells(c0, c1 + 1, r0, r1 + 1);
}

namespace {

// The first column at or after `from` and before `end` whose bit in `line` is `marked`; `end` when none.
qint64 nextColumn(const quint64 *line, qint64 from, qint64 end, bool marked)
{
    const quint64 flip = marked ? 0 : ~quint64(0);
    qint64 w = from >> 6;
    quint64 bits = (line[w] ^ flip) & (~quint64(0) << (from & 63));
    const qint64 lastWord = (end - 1) >> 6;
    while (bits == 0) {
        if (++w > lastWord)
            return end;
        bits = line[w] ^ flip;
    }
    return std::min(end, (w << 6) + qint64(std::countr_zero(bits)));
}

} // namespace

bool OccupancyGrid::hasFreeBox(qint64 width, qint64 height, int columnParity, int rowParity) const
{
    if (width <= 0 || height <= 0 || width > m_columns || height > m_rows)
        return false;
    const qint64 lastStart = m_rows - height;
    if (lastStart < rowParity)
        return false;
    const size_t stride = size_t(m_stride);
    // Down the columns first, and only for top rows of the given parity: lines[i] gathers the marked cells
    // of the rows [r, r + run) from r = rowParity + 2 i on, doubling the run at each pass. Runs of even
    // length keep every line on a row of that parity, so each pass reads half the rows.
    const auto top = [&](qint64 i) { return rowParity + 2 * i; };
    // Lines whose run of rows ends inside the grid.
    const auto lineCount = [&](qint64 run) { return (m_rows - run - rowParity) / 2 + 1; };
    Buffer &lines = m_scratch; // every line is written before it is read
    lines.resize(size_t(lineCount(1)) * stride);
    const auto line = [&](qint64 i) { return lines.data() + size_t(i) * stride; };
    const auto row = [&](qint64 r) { return m_bits.data() + size_t(r) * stride; };
    const auto orRow = [&](qint64 count, qint64 rowOffset) {
        for (qint64 i = 0; i < count; ++i) {
            quint64 *to = line(i);
            const quint64 *from = row(top(i) + rowOffset);
            for (size_t w = 0; w < stride; ++w)
                to[w] |= from[w];
        }
    };
    // Lines [0, count) each take the line `offset` further down, which has not been widened in this pass.
    const auto orLines = [&](qint64 count, qint64 offset) {
        for (qint64 i = 0; i < count; ++i) {
            quint64 *to = line(i);
            const quint64 *from = line(i + offset);
            for (size_t w = 0; w < stride; ++w)
                to[w] |= from[w];
        }
    };
    qint64 run = 1;
    for (qint64 i = 0; i < lineCount(1); ++i)
        std::copy(row(top(i)), row(top(i)) + stride, line(i));
    if (height >= 2) {
        run = 2;
        orRow(lineCount(run), 1);
        for (; 2 * run <= height; run *= 2)
            orLines(lineCount(2 * run), run / 2);
        // The even rest, shorter than a run; then an odd height's last row.
        if (const qint64 rest = (height - run) & ~qint64(1); rest > 0)
            orLines(lineCount(run + rest), rest / 2);
        run += (height - run) & ~qint64(1);
    }
    if (run < height)
        orRow(lineCount(height), height - 1);

    // Along each line, run by run of free cells: a run from column s to e holds a box whose first column
    // has the given parity when the first such column at or after s leaves `width` cells before e.
    for (qint64 i = 0; i < lineCount(height); ++i) {
        const quint64 *marked = line(i);
        for (qint64 s = nextColumn(marked, 0, m_columns, false); s < m_columns;) {
            const qint64 e = nextColumn(marked, s, m_columns, true);
            if (s + ((s ^ columnParity) & 1) + width <= e)
                return true;
            if (e >= m_columns)
                break;
            s = nextColumn(marked, e, m_columns, false);
        }
    }
    return false;
}

bool OccupancyGrid::isAligned(const QRectF &box)
{
    return onHalfPoint(box.left()) && onHalfPoint(box.right()) && onHalfPoint(box.top())
        && onHalfPoint(box.bottom());
}

} // namespace velmorant
