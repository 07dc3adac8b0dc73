#pragma once

#include <QRectF>
#include <QtGlobal>
#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

namespace velmorant {

/// The occupied area of a canvas as bits, one per half point. A box whose edges lie on half points (word
/// boxes are whole points wide and centred on whole points) overlaps the grid's rectangles exactly when
/// it overlaps one of them in an area, so the grid answers the layout's many candidate tests with the
/// same result as a rectangle-by-rectangle test, at the cost of reading a few words per row.
class OccupancyGrid
{
public:
    /// Storage for the bits that goes back to a small per-thread pool: the grids of a layout are large,
    /// and taking fresh pages for every layout costs more than the layout's own work.
    class Buffer
    {
    public:
        Buffer() = default;
        explicit Buffer(size_t words);
        Buffer(const Buffer &other);
        Buffer &operator=(const Buffer &other);
        Buffer(Buffer &&other) noexcept = default;
        Buffer &operator=(Buffer &&other) noexcept = default;
        ~Buffer();

        quint64 *data() { return m_words.data(); }
        const quint64 *data() const { return m_words.data(); }
        size_t size() const { return m_words.size(); }
        /// Makes room for `words`, contents unspecified.
        void resize(size_t words);

    private:
        std::vector<quint64> m_words;
    };

    OccupancyGrid(qreal width, qreal height);

    /// Unmarks every cell.
    void clear();
    /// Marks every cell that the inside of `rect` reaches.
    void add(const QRectF &rect);
    /// Whether `box` overlaps a marked cell; meaningful for boxes whose edges lie on half points.
    bool intersects(const QRectF &box) const;
    /// Whether a marked cell lies in columns [c0, c1) and rows [r0, r1), in cells of half a point. Always
    /// inlined: a search tests hundreds of thousands of candidates, most refused at the first line read.
    Q_ALWAYS_INLINE bool intersectsCells(qint64 c0, qint64 c1, qint64 r0, qint64 r1) const;
    /// Whether some box of `width` x `height` cells lies wholly inside the grid on free cells with its
    /// top-left cell in a column and row of the given parities (0 even, 1 odd). Costs a pass over the grid.
    bool hasFreeBox(qint64 width, qint64 height, int columnParity, int rowParity) const;
    /// Whether every edge of `box` lies on a half point, where `intersects` is exact.
    static bool isAligned(const QRectF &box);

private:
    /// Rows are also kept ORed together in bands of this many, so that a tall box reads one line per band
    /// it covers whole.
    static constexpr int bandShift = 3;

    int m_columns = 0;
    int m_rows = 0;
    int m_stride = 0; // 64-bit words per row
    Buffer m_bits;
    Buffer m_bands; // row b: the OR of rows [b << bandShift, (b + 1) << bandShift)
    mutable Buffer m_scratch;
    /// A marked cell the last refused test found: some cell of `column` in rows [firstRow, lastRow]. The
    /// candidates of a search lie close together and often collide with the same cell, which then
    /// settles their test without reading the grid. Cells stay marked until `clear`.
    struct Found
    {
        qint64 column = std::numeric_limits<qint64>::max(); // none: no box's columns reach past it
        qint64 firstRow = 0, lastRow = 0;
    };
    mutable Found m_lastFound;

    /// Whether `line` has a marked cell in words [w0, w1] under the masks of the first and last; if so,
    /// the cell is remembered for rows [from, to].
    Q_ALWAYS_INLINE bool marked(const quint64 *line, qint64 w0, qint64 w1, quint64 firstMask,
                                quint64 lastMask, qint64 from, qint64 to) const;
};

bool OccupancyGrid::intersectsCells(qint64 c0, qint64 columnEnd, qint64 r0, qint64 rowEnd) const
{
    // The cell found lies in the grid, so the box needs no cutting to it first.
    if (m_lastFound.column < columnEnd && m_lastFound.column >= c0 && m_lastFound.firstRow >= r0
        && m_lastFound.lastRow < rowEnd)
        return true;
    c0 = std::max<qint64>(c0, 0);
    r0 = std::max<qint64>(r0, 0);
    const qint64 c1 = std::min<qint64>(columnEnd, m_columns) - 1;
    const qint64 r1 = std::min<qint64>(rowEnd, m_rows) - 1;
    if (c0 > c1 || r0 > r1)
        return false;
    const qint64 w0 = c0 >> 6, w1 = c1 >> 6;
    quint64 firstMask = ~quint64(0) << (c0 & 63);
    const quint64 lastMask = ~quint64(0) >> (63 - (c1 & 63));
    if (w0 == w1)
        firstMask &= lastMask;
    // The middle row first: a cell found there stays inside the boxes of the next candidates, which lie
    // close by, whichever way they move.
    if (const qint64 middle = (r0 + r1) / 2;
        marked(m_bits.data() + middle * m_stride, w0, w1, firstMask, lastMask, middle, middle))
        return true;
    // Single rows up to the first whole band, the whole bands, then the single rows after them.
    constexpr qint64 band = qint64(1) << bandShift;
    qint64 r = r0;
    for (const qint64 end = std::min(r1 + 1, (r0 + band - 1) & ~(band - 1)); r < end; ++r) {
        if (marked(m_bits.data() + r * m_stride, w0, w1, firstMask, lastMask, r, r))
            return true;
    }
    for (; r + band - 1 <= r1; r += band) {
        if (marked(m_bands.data() + (r >> bandShift) * m_stride, w0, w1, firstMask, lastMask, r,
                   r + band - 1))
            return true;
    }
    for (; r <= r1; ++r) {
        if (marked(m_bits.data() + r * m_stride, w0, w1, firstMask, lastMask, r, r))
            return true;
    }
    return false;
}

bool OccupancyGrid::marked(const quint64 *line, qint64 w0, qint64 w1, quint64 firstMask, quint64 lastMask,
                           qint64 from, qint64 to) const
{
    qint64 w = w0;
    quint64 bits = line[w0] & firstMask;
    if (!bits && w0 != w1) {
        for (w = w1, bits = line[w1] & lastMask; !bits && w > w0 + 1;)
            bits = line[--w];
    }
    if (!bits)
        return false;
    m_lastFound = {(w << 6) + qint64(std::countr_zero(bits)), from, to};
    return true;
}

} // namespace velmorant
