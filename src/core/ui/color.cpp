/*
 * Converts between QColor and "#RRGGBB" text.
 */
#include "color.h"

#include <QRgba64>

namespace velmorant {

std::optional<QColor> colorWithHex(const std::optional<QString> &hex, double alpha)
{
    if (!hex || hex->isEmpty())
        return std::nullopt;
    // "#ff8000" becomes "FF8000", read as 0xFF8000: red 255, green 128, blue 0.
    QString digits = hex->trimmed().toUpper();
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    if (digits.size() != 6)
        return std::nullopt;

    quint32 value = 0;
    for (const QChar c : digits) {
        const int digit = QStringLiteral("0123456789ABCDEF").indexOf(c);
        if (digit < 0)
            break;
        value = value * 16 + quint32(digit);
    }
    QColor color(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
    // Alpha 1.5 becomes 1 and -0.2 becomes 0.
    color.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    return color;
}

QString hexString(const QColor &color)
{
    // QColor keeps 16 bits a component: v / 65535 × 255 = v / 257, so integer division drops exactly
    // the fraction, where float arithmetic could turn 128 into 127.99997.
    const QRgba64 rgb = color.rgba64();
    return QStringLiteral("#%1%2%3")
        .arg(rgb.red() / 257, 2, 16, QLatin1Char('0'))
        .arg(rgb.green() / 257, 2, 16, QLatin1Char('0'))
        .arg(rgb.blue() / 257, 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace velmorant
