#pragma once

#include <QString>

namespace velmorant::dashboard_format {

/// A number written as C's printf writes "%.<decimals>f" (with "%+..." when `withSign`): ties of the exact
/// binary value round to even, so 12.5 with no decimals is "12". The decimal point is "." whatever the
/// process's locale, and no grouping is added.
QString fixed(double value, int decimals, bool withSign = false);

/// Fills a localized format with one number: each "%f" conversion, with an optional "+" flag and an optional
/// precision of up to two digits ("%+.0f", "%.01f"), takes `value` as fixed() writes it; "%d" and "%i"
/// take it cut toward zero; "%%" is a percent sign. Anything else stays as written, so a translation can
/// never make the formatter read what it was not given.
QString formatNumber(const QString &format, double value);

} // namespace velmorant::dashboard_format
