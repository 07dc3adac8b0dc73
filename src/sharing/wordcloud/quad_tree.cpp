/*
 * Implements the quad tree's deep copy, insertion with splitting, overlap query and collection. A
 * rectangle goes to the first child whose frame wholly contains it and otherwise stays at the
 * node. A leaf already holding nine or more rectangles splits on its next insertion and pushes
 * down those that fit. A query scans the node's own list, then only the children whose frames the
 * rectangle reaches.
 */
#include "quad_tree.h"

namespace velmorant {

QuadTree::QuadTree(const QuadTree &other)
    : m_frame(other.m_frame)
    , m_boundingRects(other.m_boundingRects)
    , m_children(other.m_children ? std::make_unique<std::array<QuadTree, 4>>(*other.m_children) : nullptr)
{
}

QuadTree &QuadTree::operator=(const QuadTree &other)
{
    if (this != &other) {
        // Building the full copy before the move leaves this tree unchanged if copying throws.
        QuadTree copied(other);
        *this = std::move(copied);
    }
    return *this;
}

bool QuadTree::insert(const QRectF &rect)
{
    if (!rectContains(m_frame, rect))
        return false;
    if (!m_children) {
        if (m_boundingRects && m_boundingRects->size() >= 9) {
            split();
            redistribute();
        }
        // A rectangle that no child wholly contains, such as one crossing the frame's middle
        // lines, falls through and is kept at this node.
        if (m_children && insertIntoChildren(rect))
            return true;
    } else if (insertIntoChildren(rect)) {
        return true;
    }
    if (!m_boundingRects)
        m_boundingRects.emplace();
    m_boundingRects->push_back(rect);
    return true;
}

bool QuadTree::intersects(const QRectF &rect) const
{
    if (m_boundingRects) {
        for (const QRectF &r : *m_boundingRects) {
            if (rectsIntersect(r, rect))
                return true;
        }
    }
    if (!m_children)
        return false;
    for (const QuadTree &c : *m_children) {
        if (!rectsIntersect(c.m_frame, rect))
            continue;
        if (c.intersects(rect))
            return true;
        // Sibling frames only touch this child's frame, which does not count as overlapping, so no
        // later child can hold an overlap.
        if (rectContains(c.m_frame, rect))
            return false;
    }
    return false;
}

void QuadTree::split()
{
    if (m_children)
        return;
    const qreal x = m_frame.x(), y = m_frame.y(), w = m_frame.width() / 2, h = m_frame.height() / 2;
    // Frame (0, 0, 100, 100) gives children at (0, 50), (50, 50), (0, 0) and (50, 0), each 50 ×
    // 50.
    m_children = std::make_unique<std::array<QuadTree, 4>>(
        std::array<QuadTree, 4> {QuadTree(QRectF(x, y + h, w, h)), QuadTree(QRectF(x + w, y + h, w, h)),
                                 QuadTree(QRectF(x, y, w, h)), QuadTree(QRectF(x + w, y, w, h))});
}

bool QuadTree::insertIntoChildren(const QRectF &rect)
{
    if (!m_children)
        return false;
    for (QuadTree &c : *m_children) {
        if (c.insert(rect))
            return true;
    }
    return false;
}

void QuadTree::redistribute()
{
    if (!m_boundingRects)
        return;
    std::vector<QRectF> staying;
    for (const QRectF &r : *m_boundingRects) {
        if (!insertIntoChildren(r))
            staying.push_back(r);
    }
    // An empty list becomes none, keeping the rule that a node stores none rather than empty.
    if (staying.empty())
        m_boundingRects.reset();
    else
        m_boundingRects = std::move(staying);
}

void QuadTree::collectRects(std::vector<QRectF> &rects) const
{
    if (m_boundingRects)
        rects.insert(rects.end(), m_boundingRects->begin(), m_boundingRects->end());
    if (m_children) {
        for (const QuadTree &c : *m_children)
            c.collectRects(rects);
    }
}

} // namespace velmorant
