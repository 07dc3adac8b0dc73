#pragma once

#include <QString>

namespace velmorant {

/// The first `length` UTF-16 units of the text, one fewer when the cut would fall inside a surrogate pair,
/// so that an emoji at the edge is dropped whole rather than halved.
QString leftKeepingSurrogatePairs(const QString &text, qsizetype length);

/// How many UTF-16 units of an error's description an event carries.
constexpr qsizetype kEventDescriptionLength = 100;

/// The text with every space replaced by "_".
QString underscoringSpaces(QString text);

} // namespace velmorant
