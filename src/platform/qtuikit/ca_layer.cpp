/*
 * Holds a layer's geometry and style, normalising each setter's input. Non-finite values become
 * defaults, negatives become zero, and opacity is kept within [0, 1]. After each change, the layer
 * asks the view it sits in to redraw. renderInContext draws within the layer's own bounds: it
 * multiplies the painter's opacity, clips to the rounded shape, lets drawContents fill, then draws
 * the border on top through the static drawBorder.
 */
#include "ca_layer.h"

#include "ui_view.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace velmorant::platform::uik {

namespace {
qreal finiteOr(qreal value, qreal fallback)
{
    return std::isfinite(value) ? value : fallback;
}
} // namespace

void CALayer::setFrame(const QRectF &frame)
{
    // The origin keeps its finite parts and negative sizes become 0: (NaN, 5, -3, 10) gives (0, 5,
    // 0, 10).
    m_frame = QRectF(finiteOr(frame.x(), 0), finiteOr(frame.y(), 0),
                     std::max(0.0, finiteOr(frame.width(), 0)), std::max(0.0, finiteOr(frame.height(), 0)));
    changed();
}

void CALayer::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    changed();
}

void CALayer::setBorderWidth(qreal width)
{
    m_borderWidth = std::max(0.0, finiteOr(width, 0));
    changed();
}

void CALayer::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    changed();
}

void CALayer::setCornerRadius(qreal radius)
{
    m_cornerRadius = std::max(0.0, finiteOr(radius, 0));
    changed();
}

void CALayer::setOpacity(qreal opacity)
{
    // A NaN opacity counts as fully opaque.
    m_opacity = std::clamp(finiteOr(opacity, 1), 0.0, 1.0);
    changed();
}

void CALayer::setHidden(bool hidden)
{
    m_hidden = hidden;
    changed();
}

UIView *CALayer::superlayerView() const
{
    return m_view;
}

void CALayer::removeFromSuperlayer()
{
    if (m_view)
        m_view->removeSublayer(this);
}

void CALayer::changed()
{
    // m_view is a QPointer, so a deleted view reads as null and nothing is asked.
    if (m_view)
        m_view->sublayersChanged();
}

void CALayer::drawContents(QPainter &painter, const QRectF &bounds) const
{
    if (m_backgroundColor.isValid() && m_backgroundColor.alpha() > 0)
        painter.fillRect(bounds, m_backgroundColor);
}

void CALayer::renderInContext(QPainter &painter) const
{
    const QRectF r = bounds();
    // Nothing to draw, so the painter state is never saved.
    if (m_hidden || r.isEmpty() || m_opacity <= 0)
        return;
    painter.save();
    // Multiplying composes with the opacity already on the painter: 0.5 on a 0.5 painter draws at
    // 0.25.
    painter.setOpacity(painter.opacity() * m_opacity);
    // The radius is capped at half the shorter side: 100×40 with radius 30 uses 20.
    const qreal radius = std::min({m_cornerRadius, r.width() / 2, r.height() / 2});
    if (radius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(r, radius, radius);
        // Intersecting keeps the layer within whatever clip the caller already set.
        painter.setClipPath(shape, Qt::IntersectClip);
    }
    drawContents(painter, r);
    // Over the contents, as the phone draws it.
    drawBorder(painter, r, radius, m_borderWidth, m_borderColor);
    painter.restore();
}

void CALayer::drawBorder(QPainter &painter, const QRectF &bounds, qreal cornerRadius, qreal width,
                         const QColor &color, bool roundOuterEdge)
{
    // The test written as !(width > 0) also rejects a NaN width.
    if (!(width > 0) || !color.isValid() || color.alpha() == 0 || bounds.isEmpty())
        return;
    const qreal radius = std::clamp(cornerRadius, 0.0, std::min(bounds.width(), bounds.height()) / 2);
    // The width is capped at half the shorter side so the inner rectangle cannot turn inside out:
    // 10×6 with width 5 uses 3, leaving an empty inner rectangle.
    const qreal w = std::min(width, std::min(bounds.width(), bounds.height()) / 2);
    const QRectF inner = bounds.adjusted(w, w, -w, -w);
    QPainterPath ring;
    // Odd-even filling paints only the area between the outer and inner shapes, leaving the inside
    // as a hole.
    ring.setFillRule(Qt::OddEvenFill);
    if (roundOuterEdge)
        ring.addRoundedRect(bounds, radius, radius);
    else
        ring.addRect(bounds);
    // The inner radius shrinks by the width so the curves stay concentric: radius 10 with width 4
    // gives 6.
    ring.addRoundedRect(inner, std::max(0.0, radius - w), std::max(0.0, radius - w));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, radius > 0);
    painter.fillPath(ring, color);
    painter.restore();
}

} // namespace velmorant::platform::uik
