#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace velmorant {

/// The colour written as six hexadecimal digits, after trimming white space and line breaks and one
/// leading "#"; case does not matter. Reading stops at the first character that is not a hexadecimal
/// digit, so "12ZZZZ" reads as 0x12. None for no text or any other length. Alpha is clamped to 0...1.
std::optional<QColor> colorWithHex(const std::optional<QString> &hex, double alpha);

/// "#" and the red, green and blue components as two upper-case hexadecimal digits each: the component
/// times 255 with the fraction dropped, so 0.5 gives "7F". Components outside 0...1 are clamped.
QString hexString(const QColor &color);

/// The colour of a hexadecimal text, as colorWithHex.
inline std::optional<QColor> initWithHex(const std::optional<QString> &hex, double alpha)
{
    return colorWithHex(hex, alpha);
}

} // namespace velmorant
