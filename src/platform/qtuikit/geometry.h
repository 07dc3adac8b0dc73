#pragma once

#include <QMarginsF>
#include <QRectF>
#include <QtGlobal>
#include <compare>

namespace velmorant::platform::uik {

/// Insets in points, in UIKit's order.
struct EdgeInsets
{
    qreal top = 0;
    qreal left = 0;
    qreal bottom = 0;
    qreal right = 0;

    friend bool operator==(const EdgeInsets &, const EdgeInsets &) = default;
    QRectF inset(const QRectF &rect) const { return rect.adjusted(left, top, -right, -bottom); }
};

/// A row (or item) in a section.
struct IndexPath
{
    qint64 section = 0;
    qint64 row = 0;

    qint64 item() const { return row; }
    friend auto operator<=>(const IndexPath &, const IndexPath &) = default;
};

} // namespace velmorant::platform::uik
