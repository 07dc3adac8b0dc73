#include "ink.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdlib>

namespace velmorant::test {

QRect inkBounds(const QImage &image, const QColor &background)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    int left = pixels.width(), top = pixels.height(), right = -1, bottom = -1;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb p = line[x];
            const int distance = std::abs(qRed(p) - background.red())
                + std::abs(qGreen(p) - background.green()) + std::abs(qBlue(p) - background.blue());
            if (distance < 96)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QRectF inkOf(QWidget &view, const QColor &background)
{
    QImage image(view.size(), QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return QRectF(inkBounds(image, background));
}

} // namespace velmorant::test
