#include "gradient_layer.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace velmorant::platform::uik {

void CAGradientLayer::setColors(std::vector<QColor> colors)
{
    m_colors = std::move(colors);
    changed();
}

void CAGradientLayer::setLocations(std::vector<qreal> locations)
{
    m_locations = std::move(locations);
    changed();
}

void CAGradientLayer::setStartPoint(const QPointF &point)
{
    m_start = point;
    changed();
}

void CAGradientLayer::setEndPoint(const QPointF &point)
{
    m_end = point;
    changed();
}

void CAGradientLayer::drawContents(QPainter &painter, const QRectF &bounds) const
{
    CALayer::drawContents(painter, bounds);
    if (m_colors.empty())
        return;
    auto finite = [](const QPointF &p) {
        return std::isfinite(p.x()) && std::isfinite(p.y());
    };
    const QPointF start(bounds.left() + m_start.x() * bounds.width(),
                        bounds.top() + m_start.y() * bounds.height());
    const QPointF end(bounds.left() + m_end.x() * bounds.width(), bounds.top() + m_end.y() * bounds.height());
    // One colour, or no direction to run along: the gradient has nothing to blend.
    if (m_colors.size() == 1 || !finite(start) || !finite(end) || start == end) {
        painter.fillRect(bounds, m_colors.front());
        return;
    }
    QLinearGradient gradient(start, end);
    const bool ownStops = m_locations.size() == m_colors.size();
    const auto last = static_cast<qreal>(m_colors.size() - 1);
    qreal previous = 0;
    for (std::size_t i = 0; i < m_colors.size(); ++i) {
        qreal at = ownStops ? m_locations[i] : static_cast<qreal>(i) / last;
        // Stops must climb within [0, 1]; a location out of order is held at the one before it, and two
        // colours at one location make a hard edge (Qt would keep only the second).
        at = std::clamp(std::isfinite(at) ? at : previous, previous, 1.0);
        if (i > 0 && at == previous && at < 1)
            at = std::min(1.0, at + 1e-6);
        gradient.setColorAt(at, m_colors[i]);
        previous = at;
    }
    gradient.setSpread(QGradient::PadSpread);
    painter.fillRect(bounds, gradient);
}

} // namespace velmorant::platform::uik
