#pragma once

#include <QString>

namespace velmorant {

/// Compares two texts the way version numbers are compared: runs of decimal digits compare by their value
/// (so "2.10" is greater than "2.9" and "1.0.10" greater than "1.0.9"), every other character by its code,
/// and a text that is a prefix of the other is the smaller. Negative, zero or positive.
int compareNumerically(const QString &left, const QString &right);

} // namespace velmorant
