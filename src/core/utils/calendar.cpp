/*
 * Holds an optional time-zone override under a mutex and does day arithmetic in that zone or the
 * system's.
 */
#include "calendar.h"

#include <mutex>

namespace velmorant {

namespace {
std::mutex g_zoneMutex;
std::optional<QTimeZone> g_zone;
} // namespace

QTimeZone Calendar::timeZone()
{
    {
        std::lock_guard lock(g_zoneMutex);
        if (g_zone)
            return *g_zone;
    }
    return QTimeZone::systemTimeZone();
}

void Calendar::setTimeZoneForTesting(std::optional<QTimeZone> zone)
{
    std::lock_guard lock(g_zoneMutex);
    g_zone = std::move(zone);
}

QDateTime Calendar::startOfDay(const QDateTime &date, int days)
{
    if (!date.isValid())
        return {};
    const QTimeZone zone = timeZone();
    // QDate::startOfDay takes the first valid time when a clock change skips midnight.
    return date.toTimeZone(zone).date().addDays(days).startOfDay(zone);
}

qint64 Calendar::daysBetween(const QDateTime &first, const QDateTime &second)
{
    const QTimeZone zone = timeZone();
    // Only dates are compared, so 23:00 and 01:00 the next day are 1 day apart.
    return first.toTimeZone(zone).date().daysTo(second.toTimeZone(zone).date());
}

} // namespace velmorant
