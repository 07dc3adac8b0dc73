#include "occupancy_grid.h"

#include <algorithm>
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

// a[x] &= a[x + k] for every bit x of a row of n 64-bit words; the row is followed by zero words enough
// for the shift, so bits beyond it count as clear. The result: whether any bit is left.
bool andShifted(quint64 *a, size_t n, qint64 k)
{
    const size_t q = size_t(k >> 6);
    const int r = int(k & 63);
    quint64 any = 0;
    if (r == 0) {
        for (size_t w = 0; w < n; ++w)
            any |= a[w] &= a[w + q];
        return any != 0;
    }
    for (size_t w = 0; w < n; ++w)
        any |= a[w] &= (a[w + q] >> r) | (a[w + q + 1] << (64 - r));
    return any != 0;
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
    // of the rows [r, r + run) below r = rowParity + 2 i. Runs of even length keep every line on a row of
    // that parity, so half the rows go through the shifts along the rows below, the costlier step.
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
        // Less than one more run of even length, and an odd height's last row.
        if (const qint64 rest = (height - run) & ~qint64(1); rest > 0)
            orLines(lineCount(run + rest), rest / 2);
        run = height & ~qint64(1);
    }
    if (run < height)
        orRow(lineCount(height), height - 1);

    // Along each line: the columns where `width` free cells start.
    const quint64 lastWordMask = (m_columns & 63) ? (quint64(1) << (m_columns & 63)) - 1 : ~quint64(0);
    const quint64 parityMask = columnParity ? 0xAAAAAAAAAAAAAAAAULL : 0x5555555555555555ULL;
    // Shifts reach at most a row's length past its end.
    std::vector<quint64> free(2 * stride + 2, 0);
    for (qint64 i = 0; i < lineCount(height); ++i) {
        quint64 any = 0;
        for (size_t w = 0; w < stride; ++w)
            any |= free[w] = ~line(i)[w];
        free[stride - 1] &= lastWordMask;
        if (!any)
            continue;
        // A line with no free start left stays so: the next line is taken at once.
        bool left = true;
        qint64 span = 1;
        for (; left && 2 * span <= width; span *= 2)
            left = andShifted(free.data(), stride, span);
        if (left && span < width)
            left = andShifted(free.data(), stride, width - span);
        if (!left)
            continue;
        for (size_t w = 0; w < stride; ++w) {
            if (free[w] & parityMask)
                return true;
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
