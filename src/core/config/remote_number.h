#pragma once

#include "platform/backend/remote_config.h"

#include <concepts>
#include <limits>
#include <optional>

namespace velmorant::remote_number {

/// The longest time a remote value may ask the app to wait, in seconds: the longest a platform timer
/// holds (a signed 32-bit count of milliseconds, about 24.8 days).
inline constexpr double longestDelaySeconds = std::numeric_limits<qint32>::max() / 1000.0;

/// The value's text as a number; none when it is none, or is not finite ("nan", "inf", "1e400"), so that
/// the caller's "no number" path takes it.
std::optional<double> finite(const platform::RemoteConfigValue &value);

/// A number as T, cut toward zero and clamped to T's range (infinities to its ends); none for NaN. Every
/// conversion of a number from outside to an integer goes through here: out of range, C++ leaves it
/// undefined.
template<std::integral T> std::optional<T> toInteger(double number)
{
    if (number != number)
        return std::nullopt;
    // The ends as doubles: the lowest is exact, the highest may round up to the next power of two, which
    // is out of range itself and therefore clamped.
    constexpr double lowest = double(std::numeric_limits<T>::lowest());
    constexpr double highest = double(std::numeric_limits<T>::max());
    if (number <= lowest)
        return std::numeric_limits<T>::lowest();
    if (number >= highest)
        return std::numeric_limits<T>::max();
    return static_cast<T>(number);
}

/// The value as an integer of type T: finite, cut toward zero and clamped to T's range.
template<std::integral T> std::optional<T> integer(const platform::RemoteConfigValue &value)
{
    const std::optional<double> number = finite(value);
    return number ? toInteger<T>(*number) : std::nullopt;
}

/// The value as a time in seconds: finite, and clamped to 0 ... `longestDelaySeconds`.
std::optional<double> seconds(const platform::RemoteConfigValue &value);

} // namespace velmorant::remote_number
