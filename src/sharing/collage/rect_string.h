#pragma once

#include <QRectF>
#include <QString>

namespace velmorant {

/// A rectangle written as two braced pairs, the origin and then the size: "{{0.5, 0}, {0.5, 1}}". Blanks
/// around the numbers do not matter. A text of any other form, or with a number that is not finite, gives
/// the zero rectangle, as does a text longer than 256 characters.
QRectF rectFromString(const QString &text);

} // namespace velmorant
