#pragma once

#include <QDateTime>

#include <chrono>

namespace velmorant::platform {

using Duration = std::chrono::milliseconds;

/// Whole or fractional seconds as a Duration, for the many delays the app gives in seconds.
constexpr Duration seconds(double s)
{
    return Duration(static_cast<Duration::rep>(s * 1000.0 + (s >= 0 ? 0.5 : -0.5)));
}

/// The time as the app sees it. Everything that reads "now" goes through a clock so that tests can fix it.
class Clock
{
public:
    virtual ~Clock() = default;

    /// Wall-clock time, in UTC.
    virtual QDateTime now() const = 0;
    /// A clock that never jumps, for measuring elapsed time.
    virtual Duration monotonicNow() const = 0;

    qint64 nowMsecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }
};

} // namespace velmorant::platform
