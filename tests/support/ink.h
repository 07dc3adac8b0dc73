#pragma once

#include <QColor>
#include <QRect>

class QImage;
class QWidget;

namespace velmorant::test {

/// The smallest rectangle, in the image's pixels, that holds every pixel far from `background`; an empty
/// rectangle when there is none.
QRect inkBounds(const QImage &image, const QColor &background);

/// Where a view draws ink, in its own points, covering the inked pixels: it is drawn alone over `background`
/// (its own background is left as it was). Text cut by the view's edge leaves ink on that edge, so the
/// rectangle reaches it.
QRectF inkOf(QWidget &view, const QColor &background = Qt::white);

} // namespace velmorant::test
