#pragma once

#include <QString>
#include <QVariantList>

namespace velmorant::platform {

/// Fills a localized format text with arguments, in one pass: "%@" (text), "%d" and "%i" with an optional
/// zero flag, width and "l"/"ll" (whole numbers), "%%", each optionally positional ("%2$02d"). Arguments are
/// inserted as they are and never read as formats themselves. A conversion that is not understood, or that
/// has no argument, stays in the result as written.
QString formatLocalized(const QString &format, const QVariantList &arguments);

} // namespace velmorant::platform
