#pragma once

#include <QRectF>
#include <QtGlobal>
#include <algorithm>
#include <bit>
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
        qint64 column = -1;
        qint64 firstRow = 0, lastRow = -1;
    };
    mutable Found m_lastFound;
};

bool OccupancyGrid::intersectsCells(qint64 c0, qint64 columnEnd, qint64 r0, qint64 rowEnd) const
{
    c0 = std::max<qint64>(c0, 0);
    r0 = std::max<qint64>(r0, 0);
    const qint64 c1 = std::min<qint64>(columnEnd, m_columns) - 1;
    const qint64 r1 = std::min<qint64>(rowEnd, m_rows) - 1;
    if (c0 > c1 || r0 > r1)
        return false;
    if (m_lastFound.column >= c0 && m_lastFound.column <= c1 && m_lastFound.firstRow >= r0
        && m_lastFound.lastRow <= r1)
        return true;
    const qint64 w0 = c0 >> 6, w1 = c1 >> 6;
    quint64 firstMask = ~quint64(0) << (c0 & 63);
    const quint64 lastMask = ~quint64(0) >> (63 - (c1 & 63));
    if (w0 == w1)
        firstMask &= lastMask;
    // The first marked column of the box's columns in `line`, or -1.
    const auto markedColumn = [&](const quint64 *line) -> qint64 {
        const auto at = [](qint64 w, quint64 bits) { return (w << 6) + qint64(std::countr_zero(bits)); };
        if (const quint64 bits = line[w0] & firstMask)
            return at(w0, bits);
        if (w0 == w1)
            return -1;
        if (const quint64 bits = line[w1] & lastMask)
            return at(w1, bits);
        for (qint64 w = w0 + 1; w < w1; ++w) {
            if (line[w])
                return at(w, line[w]);
        }
        return -1;
    };
    constexpr qint64 band = qint64(1) << bandShift;
    for (qint64 r = r0; r <= r1;) {
        if ((r & (band - 1)) == 0 && r + band - 1 <= r1) {
            if (const qint64 c = markedColumn(m_bands.data() + (r >> bandShift) * m_stride); c >= 0) {
                m_lastFound = {c, r, r + band - 1};
                return true;
            }
            r += band;
        } else {
            if (const qint64 c = markedColumn(m_bits.data() + r * m_stride); c >= 0) {
                m_lastFound = {c, r, r};
                return true;
            }
            ++r;
        }
    }
    return false;
}

} // namespace velmorant
