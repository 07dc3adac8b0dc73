#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <optional>

namespace velmorant {

/// The calendar of the app's day arithmetic: Gregorian, in the device's time zone unless a test sets another.
/// Safe from any thread.
class Calendar
{
public:
    static QTimeZone timeZone();
    /// Uses the zone instead of the system's; nullopt goes back to the system's.
    static void setTimeZoneForTesting(std::optional<QTimeZone> zone);

    /// The start of the date's day, `days` days later (earlier when negative), in the calendar's zone.
    static QDateTime startOfDay(const QDateTime &date, int days = 0);
    /// Calendar days from the first date's day to the second's; negative when the second is earlier.
    static qint64 daysBetween(const QDateTime &first, const QDateTime &second);
};

} // namespace velmorant
