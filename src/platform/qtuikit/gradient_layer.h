#pragma once

#include "ca_layer.h"

#include <QPointF>
#include <vector>

namespace velmorant::platform::uik {

/// A layer filled with a linear gradient between its colours, from the start point to the end point in
/// the unit square of its bounds ((0, 0) top left, y downwards), with the colours at their locations (or
/// spread evenly when there are none, or not one per colour). Beyond the two points the end colours go on.
class CAGradientLayer : public CALayer
{
public:
    const std::vector<QColor> &colors() const { return m_colors; }
    void setColors(std::vector<QColor> colors);
    const std::vector<qreal> &locations() const { return m_locations; }
    void setLocations(std::vector<qreal> locations);
    QPointF startPoint() const { return m_start; }
    void setStartPoint(const QPointF &point);
    QPointF endPoint() const { return m_end; }
    void setEndPoint(const QPointF &point);

protected:
    void drawContents(QPainter &painter, const QRectF &bounds) const override;

private:
    std::vector<QColor> m_colors;
    std::vector<qreal> m_locations;
    QPointF m_start {0.5, 0};
    QPointF m_end {0.5, 1};
};

} // namespace velmorant::platform::uik
