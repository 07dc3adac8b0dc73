#pragma once

#include <QString>

namespace velmorant {

/// The first `length` UTF-16 units of the text, one fewer when the cut would fall inside a surrogate pair,
/// so that an emoji at the edge is dropped whole rather than halved.
QString leftKeepingSurrogatePairs(const QString &text, qsizetype length);

/// The text with every space replaced by "_".
QString underscoringSpaces(QString text);

} // namespace velmorant
