/*
 * Reads a remote value's text, trimmed, as a finite number, and turns that number into a delay in
 * seconds kept within 0 ... longestDelaySeconds.
 */
#include "remote_number.h"

#include <algorithm>
#include <cmath>

namespace velmorant::remote_number {

std::optional<double> finite(const platform::RemoteConfigValue &value)
{
    if (!value.text())
        return std::nullopt;
    bool isNumber = false;
    // The flag stays false for text that is not a number, and the caller then gets nothing.
    const double number = value.text()->trimmed().toDouble(&isNumber);
    if (!isNumber || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<double> seconds(const platform::RemoteConfigValue &value)
{
    const std::optional<double> number = finite(value);
    if (!number)
        return std::nullopt;
    return std::clamp(*number, 0.0, longestDelaySeconds);
}

} // namespace velmorant::remote_number
