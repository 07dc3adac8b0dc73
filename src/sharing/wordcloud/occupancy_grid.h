#pragma once

#include <QRectF>
#include <QtGlobal>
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
    /// Whether a marked cell lies in columns [c0, c1) and rows [r0, r1), in cells of half a point.
    bool intersectsCells(qint64 c0, qint64 c1, qint64 r0, qint64 r1) const;
    /// Whether some box of `width` x `height` cells lies wholly inside the grid on free cells with its
    /// top-left cell in a column and row of the given parities (0 even, 1 odd). Costs a pass over the grid.
    bool hasFreeBox(qint64 width, qint64 height, int columnParity, int rowParity) const;
    /// Whether every edge of `box` lies on a half point, where `intersects` is exact.
    static bool isAligned(const QRectF &box);

private:
    int m_columns = 0;
    int m_rows = 0;
    int m_stride = 0; // 64-bit words per row
    Buffer m_bits;
    mutable Buffer m_scratch;
};

} // namespace velmorant
