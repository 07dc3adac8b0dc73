#pragma once

#include "platform/qtuikit/ui_control.h"

#include <QImage>
#include <QRect>
#include <cstdlib>

namespace velmorant::test {

/// Where the button's title leaves its ink: the pixels drawn in the title colour when the button is drawn
/// over a ground far from that colour. Empty when the title shows nowhere.
inline QRect titleInk(platform::uik::UIButton &button)
{
    const QColor title = button.currentTitleColor();
    const QColor ground = title.lightness() > 127 ? QColor(Qt::black) : QColor(Qt::white);
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(ground);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - title.red()) < 40 && std::abs(c.green() - title.green()) < 40
                && std::abs(c.blue() - title.blue()) < 40)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

} // namespace velmorant::test
