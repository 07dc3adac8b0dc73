#pragma once

#include <QRectF>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace velmorant {

/// Rectangle tests as the word cloud uses them: one rectangle contains another when the other lies wholly
/// inside it, edges included; two intersect only when they overlap in an area, so rectangles that merely
/// touch do not.
inline bool rectContains(const QRectF &outer, const QRectF &inner)
{
    return inner.left() >= outer.left() && inner.right() <= outer.right() && inner.top() >= outer.top()
        && inner.bottom() <= outer.bottom();
}

inline bool rectsIntersect(const QRectF &a, const QRectF &b)
{
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

/// The occupied parts of a canvas as rectangles. A node keeps the rectangles that cross the middle lines of
/// its frame and hands the others to its four children once it holds more than nine, so a query visits
/// only the quarters its rectangle reaches. Rectangles are never removed.
///
/// The child names count y upwards, as the drawing system they come from does: on the canvas, whose y
/// grows downwards, `topLeftQuad` and `topRightQuad` cover the lower half of the frame.
class QuadTree
{
public:
    explicit QuadTree(const QRectF &frame)
        : m_frame(frame)
    {
    }
    QuadTree(const QuadTree &other);
    QuadTree &operator=(const QuadTree &other);
    QuadTree(QuadTree &&) = default;
    QuadTree &operator=(QuadTree &&) = default;

    const QRectF &frame() const { return m_frame; }
    /// The rectangles stored at this node; none rather than empty.
    const std::optional<std::vector<QRectF>> &boundingRects() const { return m_boundingRects; }
    const QuadTree *topLeftQuad() const { return child(0); }
    const QuadTree *topRightQuad() const { return child(1); }
    const QuadTree *bottomLeftQuad() const { return child(2); }
    const QuadTree *bottomRightQuad() const { return child(3); }
    bool hasChildren() const { return m_children != nullptr; }

    /// A deep copy: later insertions into either tree leave the other unchanged.
    QuadTree copy() const { return *this; }
    /// Stores `rect` and returns true when the frame contains it; a rectangle reaching outside is refused.
    bool insert(const QRectF &rect);
    /// Whether `rect` overlaps a stored rectangle.
    bool intersects(const QRectF &rect) const;
    /// Creates the four empty children of a node that has none.
    void split();
    /// Offers `rect` to the children in order; false without children or when none wholly contains it.
    bool insertIntoChildren(const QRectF &rect);
    /// Moves every stored rectangle that a child wholly contains into that child.
    void redistribute();
    /// Every stored rectangle, this node's first, then the children's in order.
    void collectRects(std::vector<QRectF> &rects) const;

private:
    const QuadTree *child(int i) const { return m_children ? &(*m_children)[i] : nullptr; }

    QRectF m_frame;
    std::optional<std::vector<QRectF>> m_boundingRects;
    std::unique_ptr<std::array<QuadTree, 4>> m_children;
};

} // namespace velmorant
