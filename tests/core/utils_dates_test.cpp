/*
 * Tests Utils' date helpers against a virtual clock and a time zone forced through Calendar, so
 * results do not depend on the machine's clock or zone. ScopedTimeZone sets the calendar's test
 * zone for its lifetime and clears it on destruction; at builds a wall-clock time in a given zone
 * and utc one in UTC. The cases cover adding days, counting calendar days, today, Unix time past
 * the signed 32-bit range, parsing with a locale and formatting countdowns.
 */
#include "core/utils/calendar.h"
#include "core/utils/utils.h"
#include "support/scoped_localization.h"
#include "support/virtual_scheduler.h"

#include <gtest/gtest.h>
#include <limits>

using namespace velmorant;

namespace {
// New York is behind UTC and Tokyo ahead of it, so one instant can fall on different calendar days
// in the two zones.
const QTimeZone kNewYork("America/New_York");
const QTimeZone kTokyo("Asia/Tokyo");

class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const QTimeZone &zone) { Calendar::setTimeZoneForTesting(zone); }
    // Passing nullopt returns the calendar to its default zone, which also undoes the
    // setTimeZoneForTesting call made inside TodayFollowsTheClockAndTheZone's scope.
    ~ScopedTimeZone() { Calendar::setTimeZoneForTesting(std::nullopt); }
};

QDateTime at(const QTimeZone &zone, int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), zone);
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}
} // namespace

TEST(UtilsDates, AddingDaysGivesTheStartOfTheDayInTheCurrentZone)
{
    ASSERT_TRUE(kNewYork.isValid() && kTokyo.isValid());
    const struct
    {
        QTimeZone zone;
        QDateTime date;
        int days;
        QDateTime expected;
    } cases[] = {
        {kNewYork, at(kNewYork, 2026, 3, 1, 10), -1, at(kNewYork, 2026, 2, 28)},
        {kTokyo, at(kTokyo, 2024, 3, 1, 0, 30), -1, at(kTokyo, 2024, 2, 29)},
        {kNewYork, at(kNewYork, 2025, 12, 31, 23, 59), 1, at(kNewYork, 2026, 1, 1)},
        // Across the spring-forward day the result is still midnight, not 23 h after the last one.
        {kNewYork, at(kNewYork, 2026, 3, 7, 12), 2, at(kNewYork, 2026, 3, 9)},
        // One instant, two zones: 16:00 UTC on 1 March is 11:00 that day in New York, 01:00 on 2 March in
        // Tokyo.
        {kNewYork, utc(2026, 3, 1, 16), -1, at(kNewYork, 2026, 2, 28)},
        {kTokyo, utc(2026, 3, 1, 16), -1, at(kTokyo, 2026, 3, 1)},
        {kTokyo, utc(2026, 3, 1, 16), 0, at(kTokyo, 2026, 3, 2)},
    };
    // Each case sets its own zone for the call; the result is midnight of the target day in that
    // zone whatever the input's hour, and a count of 0 still moves to that day's start, as the
    // last case shows.
    for (const auto &c : cases) {
        ScopedTimeZone zone(c.zone);
        const QDateTime result = Utils::dateByAddingDays(c.days, c.date);
        EXPECT_EQ(result, c.expected)
            << c.zone.id().toStdString() << " " << c.date.toString(Qt::ISODate).toStdString() << " " << c.days
            << " gave " << result.toString(Qt::ISODate).toStdString();
    }
}

TEST(UtilsDates, DaysBetweenCountsCalendarDaysInTheCurrentZone)
{
    {
        ScopedTimeZone zone(kNewYork);
        const QDateTime lateEvening = at(kNewYork, 2026, 3, 1, 23, 59);
        const QDateTime earlyMorning = at(kNewYork, 2026, 3, 2, 0, 1);
        EXPECT_EQ(Utils::daysBetweenDate(lateEvening, earlyMorning), 1);
        EXPECT_EQ(Utils::daysBetweenDate(earlyMorning, lateEvening), -1);
        // 8 March 2026 is the spring-forward day in New York, so these two midnights are 23 hours
        // apart yet still count as one day.
        EXPECT_EQ(Utils::daysBetweenDate(at(kNewYork, 2026, 3, 8), at(kNewYork, 2026, 3, 9)),
                  1); // a 23 h day
        // 1 January to 31 December in 2026, a non-leap year, gives 364; the hours 08:00 and 20:00
        // play no part.
        EXPECT_EQ(Utils::daysBetweenDate(at(kNewYork, 2026, 1, 1, 8), at(kNewYork, 2026, 12, 31, 20)), 364);
    }
    {
        // The same two instants fall on one day in Tokyo (13:59 and 14:01 on 2 March).
        ScopedTimeZone zone(kTokyo);
        EXPECT_EQ(Utils::daysBetweenDate(at(kNewYork, 2026, 3, 1, 23, 59), at(kNewYork, 2026, 3, 2, 0, 1)),
                  0);
    }
}

TEST(UtilsDates, TodayFollowsTheClockAndTheZone)
{
    test::ScopedVirtualClock clock;
    // 20:00 UTC on 15 January is 05:00 on 16 January in Tokyo and 15:00 on 15 January in New York,
    // so today moves back a day when the zone changes below.
    clock->setNow(utc(2026, 1, 15, 20));
    ScopedTimeZone zone(kTokyo);
    EXPECT_EQ(Utils::dateToday(), at(kTokyo, 2026, 1, 16));
    Calendar::setTimeZoneForTesting(kNewYork);
    EXPECT_EQ(Utils::dateToday(), at(kNewYork, 2026, 1, 15));
}

TEST(UtilsDates, UnixTimeNowStaysRightAfter2038)
{
    test::ScopedVirtualClock clock;
    clock->setNow(utc(2038, 2, 1));
    const qint64 now = Utils::unixTimeNow();
    EXPECT_GT(now, qint64(std::numeric_limits<qint32>::max()));
    // 1 February 2038 00:00 UTC is 2148595200 s, past 2147483647, the largest value a signed
    // 32-bit count holds.
    EXPECT_EQ(now, 2148595200);

    clock->setNow(QDateTime::fromMSecsSinceEpoch(1'700'000'000'999, Qt::UTC));
    EXPECT_EQ(Utils::unixTimeNow(), 1'700'000'000); // whole seconds, not rounded up
}

TEST(UtilsDates, DateFromStringParsesWithTheCOrGivenLocale)
{
    ScopedTimeZone zone(kTokyo);
    // Wire dates carry their offset and parse the same on every device.
    EXPECT_EQ(Utils::dateFromString(QStringLiteral("Wed Oct 10 20:19:24 +0200 2018"),
                                    QStringLiteral("ddd MMM dd HH:mm:ss t yyyy")),
              utc(2018, 10, 10, 18, 19).addSecs(24));
    // Without a zone in the text the time is a wall-clock time of the current zone.
    EXPECT_EQ(Utils::dateFromString(QStringLiteral("2026-03-01 09:30"), QStringLiteral("yyyy-MM-dd HH:mm")),
              at(kTokyo, 2026, 3, 1, 9, 30));
    // The German month name parses only when de_DE is given; the next call passes no locale, so
    // the C locale is used and the same text gives nullopt.
    EXPECT_EQ(Utils::dateFromString(QStringLiteral("1 März 2026"), QStringLiteral("d MMMM yyyy"),
                                    QStringLiteral("de_DE")),
              at(kTokyo, 2026, 3, 1));
    EXPECT_EQ(Utils::dateFromString(QStringLiteral("1 März 2026"), QStringLiteral("d MMMM yyyy")),
              std::nullopt);
    EXPECT_EQ(Utils::dateFromString(QStringLiteral("not a date"), QStringLiteral("yyyy-MM-dd")),
              std::nullopt);
    // An empty string gives nullopt like any other text that does not match the format.
    EXPECT_EQ(Utils::dateFromString(QString(), QStringLiteral("yyyy-MM-dd")), std::nullopt);
}

TEST(UtilsDates, CountdownRoundsUpAndSwitchesToHoursAt3600)
{
    test::ScopedLocalization l10n(
        {QStringLiteral("en")},
        {{QStringLiteral("en"),
          QStringLiteral("Velmorant"),
          {{QStringLiteral("UTILS_TIMER_MS"), QStringLiteral("%1$d min %2$d s")},
           {QStringLiteral("UTILS_TIMER_HMS"), QStringLiteral("%1$d h %2$d min %3$d s")}}}});
    const struct
    {
        double seconds;
        const char *expected;
    } cases[] = {
        {59.2, "1 min 0 s"},       {0, "0 min 0 s"},
        {0.001, "0 min 1 s"},      {3599.5, "1 h 0 min 0 s"},
        {3600, "1 h 0 min 0 s"},   {3661, "1 h 1 min 1 s"},
        {90061, "25 h 1 min 1 s"}, {std::nan(""), "0 min 0 s"},
    };
    // A positive fraction rounds up to the next second: 59.2 becomes 60 (1 min 0 s), 0.001 becomes
    // 1 s, and 3599.5 becomes 3600, which already takes the hours format; 90061 is 25 × 3600 + 61,
    // so hours do not wrap at a day, and NaN shows as zero.
    for (const auto &c : cases)
        EXPECT_EQ(Utils::countdownStringFromTimeInterval(c.seconds), QString::fromUtf8(c.expected))
            << c.seconds;
}

TEST(UtilsDates, CountdownUsesTheBundleFormats)
{
    test::ScopedPreferredLanguages english({QStringLiteral("en")});
    // Without the overriding localization the bundle's own strings apply: 59.2 rounds up to one
    // minute as 01:00 and 3600 gives 1:00:00.
    EXPECT_EQ(Utils::countdownStringFromTimeInterval(59.2), QStringLiteral("01:00"));
    EXPECT_EQ(Utils::countdownStringFromTimeInterval(3600), QStringLiteral("1:00:00"));
}
