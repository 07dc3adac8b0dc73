/*
 * Tests how seasonal word-cloud presets are chosen from the clock, the time zone and the region,
 * and how word-cloud groups are loaded. Each check sets the fixture's clock to a local wall time
 * given as a UTC instant. It then calls selectSeasonalPresets or word_cloud::loadGroups with a
 * context for that zone and region, or calls findActivePreset and parsePresetDate directly. Remote
 * parameters set through the fixture's service change the window hours, turn the automatic choice
 * off or supply groups as JSON text.
 */
#include "sharing/themes/seasonal_presets.h"
#include "sharing/themes/word_cloud_group_loading.h"
#include "theme_test_support.h"

#include <QLocale>

namespace velmorant {
namespace {

using seasonal_presets::findActivePreset;
using seasonal_presets::selectSeasonalPresets;
using GP = GroupPreset;

class SeasonalPresets : public test::ThemeTest
{
protected:
    // The clock takes the absolute instant, while the zone given here only builds the context, so
    // local and zone must name the same zone for the check to mean local time.
    SeasonalPresetChoice chooseAt(const QDateTime &local, const QString &zone, std::optional<QString> region)
    {
        clock.setNow(local.toUTC());
        return selectSeasonalPresets(context(zone, std::move(region)));
    }

    // When skipped is not null it is handed to loadGroups, which records there the group texts it
    // rejects, with the parameter name and a reason.
    QStringList groupNamesAt(const QDateTime &local, const QString &zone, std::optional<QString> region,
                             QList<SkippedGroupText> *skipped = nullptr)
    {
        clock.setNow(local.toUTC());
        QStringList names;
        for (const WordCloudGroup &group : word_cloud::loadGroups(context(zone, std::move(region)), skipped))
            names.append(group.name);
        return names;
    }
};

TEST_F(SeasonalPresets, ChoosesByDateRegionAndOrderWithTheDefaultHours)
{
    const QString utc = QStringLiteral("UTC");
    const QString newYork = QStringLiteral("America/New_York");
    const QString tokyo = QStringLiteral("Asia/Tokyo");
    const QString paris = QStringLiteral("Europe/Paris");
    // No region at all, which misses every row limited to a region.
    const std::optional<QString> anywhere;
    struct Case
    {
        QDateTime local;
        QString zone;
        std::optional<QString> region;
        std::optional<GP> seasonal;
        std::optional<GP> endOfTheMonth;
    };
    // Each row checks the seasonal and the month-end choices separately. When several seasonal
    // windows hold an instant, the row earlier in the preset table wins, as summer over
    // independence day shows, and a year with no date for a preset skips that preset. Region rows
    // need the exact region text, so a lowercase code misses the Japanese-only row. The month end
    // holds from midnight of the thirtieth into the first six hours of the next month: 05:59 on
    // the first is in and 06:01 is out.
    const Case cases[] = {
        {at(2026, 2, 14, 12, 0, utc), utc, anywhere, GP::valentinesDay, {}},
        {at(2026, 2, 9, 0, 0, utc), utc, anywhere, GP::valentinesDay, {}},
        {at(2026, 2, 8, 23, 59, utc), utc, anywhere, {}, {}},
        // Summer's 2026 window (20 June 18:00 to 17 August 00:00) comes first in the table.
        {at(2026, 7, 4, 12, 0, newYork), newYork, QStringLiteral("US"), GP::summer, {}},
        {at(2028, 7, 4, 12, 0, newYork), newYork, QStringLiteral("US"), GP::independenceDay, {}},
        {at(2028, 7, 4, 12, 0, tokyo), tokyo, QStringLiteral("JP"), {}, {}},
        {at(2026, 3, 3, 12, 0, tokyo), tokyo, QStringLiteral("JP"), GP::hinamatsuri, {}},
        {at(2026, 3, 3, 12, 0, paris), paris, QStringLiteral("FR"), {}, {}},
        {at(2026, 3, 3, 12, 0, tokyo), tokyo, anywhere, {}, {}},
        {at(2026, 3, 3, 12, 0, tokyo), tokyo, QStringLiteral("jp"), {}, {}},
        // Popcorn day's two 2026 windows end on 13 March 06:00.
        {at(2026, 3, 14, 12, 0, tokyo), tokyo, QStringLiteral("JP"), GP::whiteDay, {}},
        {at(2026, 5, 4, 12, 0, tokyo), tokyo, QStringLiteral("JP"), GP::goldenWeek, {}},
        {at(2026, 5, 5, 23, 59, tokyo), tokyo, QStringLiteral("JP"), GP::goldenWeek, {}},
        // Christmas ended on the 27th at 00:00, the new year starts on the 29th; the month end on the 30th.
        {at(2026, 12, 28, 12, 0, utc), utc, anywhere, {}, {}},
        {at(2026, 12, 30, 0, 0, utc), utc, anywhere, GP::newYear, GP::endOfTheMonth},
        {at(2027, 1, 5, 12, 0, utc), utc, anywhere, GP::newYear, {}},
        {at(2027, 3, 28, 0, 0, tokyo), tokyo, anywhere, GP::spring, {}},
        {at(2027, 3, 28, 0, 1, tokyo), tokyo, anywhere, GP::easter, {}},
        {at(2026, 2, 1, 5, 59, utc), utc, anywhere, {}, GP::endOfTheMonth},
        {at(2026, 2, 1, 6, 1, utc), utc, anywhere, {}, {}},
        {at(2026, 1, 30, 0, 0, utc), utc, anywhere, {}, GP::endOfTheMonth},
        {at(2026, 1, 29, 23, 59, utc), utc, anywhere, {}, {}},
        // "28/02" also in a leap year: the month end opens on the 27th and still covers the 29th.
        {at(2028, 2, 27, 0, 0, utc), utc, anywhere, {}, GP::endOfTheMonth},
        {at(2028, 2, 29, 12, 0, utc), utc, anywhere, {}, {}},
        // The night of 31 December is not a month end after midnight: the year is the new one.
        {at(2027, 1, 1, 0, 30, utc), utc, anywhere, GP::newYear, {}},
        // Thanksgiving is the fixed 25 November, in the United States only.
        {at(2027, 11, 25, 12, 0, newYork), newYork, QStringLiteral("US"), GP::thanksgivingDay, {}},
        {at(2027, 11, 25, 12, 0, newYork), newYork, QStringLiteral("CA"), {}, {}},
        // Summer's 2024 window hides the olympics whole.
        {at(2024, 8, 5, 12, 0, utc), utc, anywhere, GP::summer, {}},
        {at(2028, 8, 1, 12, 0, utc), utc, anywhere, {}, {}},
        // No popcorn day in 2027.
        {at(2027, 3, 11, 12, 0, utc), utc, anywhere, {}, {}},
        {at(2026, 3, 11, 12, 0, utc), utc, anywhere, GP::popcornDay, {}},
    };
    for (const Case &c : cases) {
        const SeasonalPresetChoice choice = chooseAt(c.local, c.zone, c.region);
        // The local time in ISO form plus the zone identifies the failing row, since several rows
        // share one wall time across zones.
        const std::string label = c.local.toString(Qt::ISODate).toStdString() + " " + c.zone.toStdString();
        // Every row expects the automatic choice, as nothing in this test turns it off.
        EXPECT_TRUE(choice.isAutomatic) << label;
        EXPECT_EQ(choice.seasonal, c.seasonal) << label;
        EXPECT_EQ(choice.endOfTheMonth, c.endOfTheMonth) << label;
    }
}

TEST_F(SeasonalPresets, WindowsKeepTheirLengthAcrossDaylightSavingChanges)
{
    const QString newYork = QStringLiteral("America/New_York");
    const std::optional<QString> us = QStringLiteral("US");
    // Clocks went forward on 8 March 2026: women's day runs from 7 March 18:00 for 6 + 24 elapsed hours after
    // its midnight, so to 07:00 of the next morning by the clock.
    EXPECT_EQ(chooseAt(at(2026, 3, 7, 18, 0, newYork), newYork, us).seasonal, GP::womensDay);
    // 06:59 and 07:01 bracket the end, which the skipped hour moves from 06:00 to 07:00 by the
    // clock.
    EXPECT_EQ(chooseAt(at(2026, 3, 9, 6, 59, newYork), newYork, us).seasonal, GP::womensDay);
    EXPECT_EQ(chooseAt(at(2026, 3, 9, 7, 1, newYork), newYork, us).seasonal, std::nullopt);
    // Clocks went back on 1 November 2026: Halloween and the month end close at 05:00 by the clock.
    const SeasonalPresetChoice before = chooseAt(at(2026, 11, 1, 4, 59, newYork), newYork, us);
    EXPECT_EQ(before.seasonal, GP::halloween);
    EXPECT_EQ(before.endOfTheMonth, GP::endOfTheMonth);
    const SeasonalPresetChoice after = chooseAt(at(2026, 11, 1, 5, 1, newYork), newYork, us);
    EXPECT_EQ(after.seasonal, std::nullopt);
    EXPECT_EQ(after.endOfTheMonth, std::nullopt);
}

TEST_F(SeasonalPresets, RemoteHoursMoveOnlyTheWindowsWithoutDaysOfTheirOwn)
{
    fetched();
    const QString utc = QStringLiteral("UTC");
    // With zero hours before, hug day and spring open exactly at their own midnight, and a minute
    // earlier finds nothing.
    service->set(QStringLiteral("shareableContentHoursBefore"), QStringLiteral("0"));
    EXPECT_EQ(chooseAt(at(2026, 1, 20, 23, 59, utc), utc, {}).seasonal, std::nullopt);
    EXPECT_EQ(chooseAt(at(2026, 1, 21, 0, 0, utc), utc, {}).seasonal, GP::hugDay);
    EXPECT_EQ(chooseAt(at(2026, 3, 19, 23, 59, utc), utc, {}).seasonal, std::nullopt);
    EXPECT_EQ(chooseAt(at(2026, 3, 20, 0, 0, utc), utc, {}).seasonal, GP::spring);

    // Not a number: no hours. No value at all: the default 6.
    service->set(QStringLiteral("shareableContentHoursBefore"), QStringLiteral("soon"));
    // Had the unreadable text fallen back to the default six hours, this minute would be inside
    // hug day's window.
    EXPECT_EQ(chooseAt(at(2026, 1, 20, 23, 59, utc), utc, {}).seasonal, std::nullopt);
    // Forty-eight hours after, added to the day's own 24, keep hug day open until 72 elapsed hours
    // past its midnight. The third midnight after is the last instant inside, and one minute later
    // is outside.
    service->set(QStringLiteral("shareableContentHoursAfter"), QStringLiteral("48"));
    EXPECT_EQ(chooseAt(at(2026, 1, 24, 0, 0, utc), utc, {}).seasonal, GP::hugDay);
    EXPECT_EQ(chooseAt(at(2026, 1, 24, 0, 1, utc), utc, {}).seasonal, std::nullopt);
}

TEST_F(SeasonalPresets, SingleYearRowsApplyOnlyInTheirYears)
{
    const QString utc = QStringLiteral("UTC");
    // The UTC zone with the Japanese region, so the region-limited rows apply and the times below
    // read as UTC.
    const ThemeContext japan = context(utc, QStringLiteral("JP"));
    // Olympics only in 2024 (26 July to 12 August 00:00); marine day only from 2024.
    EXPECT_EQ(findActivePreset({GP::olympics}, at(2024, 8, 11, 23, 59, utc), japan), GP::olympics);
    EXPECT_EQ(findActivePreset({GP::olympics}, at(2028, 8, 1, 12, 0, utc), japan), std::nullopt);
    EXPECT_EQ(findActivePreset({GP::marineDay}, at(2023, 7, 17, 12, 0, utc), japan), std::nullopt);
    EXPECT_EQ(findActivePreset({GP::marineDay}, at(2026, 7, 20, 12, 0, utc), japan), GP::marineDay);
    // Summer has no date in 2028; the USA preset has none at all.
    EXPECT_EQ(findActivePreset({GP::summer}, at(2028, 7, 1, 12, 0, utc), japan), std::nullopt);
    // A preset with no dates never matches, even on a day and in a region where a holiday row
    // would.
    EXPECT_EQ(findActivePreset({GP::USA}, at(2026, 7, 4, 12, 0, utc), context(utc, QStringLiteral("US"))),
              std::nullopt);
}

TEST_F(SeasonalPresets, HugeRemoteHoursAreClampedToAYear)
{
    fetched();
    const QString tokyo = QStringLiteral("Asia/Tokyo");
    const ThemeContext japan = context(tokyo, QStringLiteral("JP"));
    // Extreme texts for both hours: huge, negative, far beyond integer range and infinite. The
    // result is thrown away, because the loop only has to run through without overflowing.
    for (const char *hours : {"1000000000", "-1000000000", "1e300", "inf"}) {
        service->set(QStringLiteral("shareableContentHoursBefore"), QString::fromLatin1(hours));
        service->set(QStringLiteral("shareableContentHoursAfter"), QString::fromLatin1(hours));
        // Any instant falls into some window, but nothing overflows.
        (void)findActivePreset(group_presets::seasonalPresetCandidates(), at(2026, 6, 1, 0, 0, tokyo), japan);
    }
    // 8784 is 366 × 24, one year of days that includes a leap day, which the year before the first
    // date does.
    service->set(QStringLiteral("shareableContentHoursBefore"), QStringLiteral("1000000000"));
    service->set(QStringLiteral("shareableContentHoursAfter"), QStringLiteral("0"));
    // Marine day's first date is 15 July 2024: clamped to 8784 hours, its window opens on 15 July 2023.
    EXPECT_EQ(findActivePreset({GP::marineDay}, at(2023, 7, 14, 23, 59, tokyo), japan), std::nullopt);
    EXPECT_EQ(findActivePreset({GP::marineDay}, at(2023, 7, 15, 0, 0, tokyo), japan), GP::marineDay);
    // Early in that year lies before the clamped window, so a billion hours reach back no further
    // than one year.
    EXPECT_EQ(findActivePreset({GP::marineDay}, at(2023, 1, 1, 12, 0, tokyo), japan), std::nullopt);
}

TEST_F(SeasonalPresets, DatesAreGregorianWhateverTheDevicesLocale)
{
    // A Japanese-calendar year ("9" for 2027) appended to "28/03" would miss Easter 2027; the fixed
    // Gregorian reading does not depend on the locale.
    const QLocale previous;
    // Only the first check runs under a Japanese default locale, and the saved default is restored
    // afterwards so that later checks and tests read dates as before.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    const QString tokyo = QStringLiteral("Asia/Tokyo");
    EXPECT_EQ(chooseAt(at(2027, 3, 28, 0, 1, tokyo), tokyo, QStringLiteral("JP")).seasonal, GP::easter);
    QLocale::setDefault(previous);

    struct Case
    {
        const char *text;
        std::optional<QDate> day;
    };
    // A day-month text takes the year passed in, and a four-digit year overrides it. One-digit
    // fields, two-digit years, day 32 and dash separators are refused. A leap day fails with the
    // non-leap year passed in and parses with its own leap year.
    const Case cases[] = {
        {"28/03", QDate(2027, 3, 28)}, {"28/03/2024", QDate(2024, 3, 28)},
        {"29/02", std::nullopt},       {"29/02/2028", QDate(2028, 2, 29)},
        {"1/3", std::nullopt},         {"28/03/27", std::nullopt},
        {"32/01", std::nullopt},       {"", std::nullopt},
        {"28-03", std::nullopt},
    };
    for (const Case &c : cases) {
        // The text is read in the zone given, and the result is compared back in that zone, where
        // it must fall at midnight.
        const std::optional<QDateTime> parsed
            = seasonal_presets::parsePresetDate(QString::fromLatin1(c.text), 2027, QTimeZone("Asia/Tokyo"));
        EXPECT_EQ(parsed.has_value(), c.day.has_value()) << c.text;
        if (parsed && c.day) {
            EXPECT_EQ(parsed->toTimeZone(QTimeZone("Asia/Tokyo")).date(), *c.day) << c.text;
            EXPECT_EQ(parsed->toTimeZone(QTimeZone("Asia/Tokyo")).time(), QTime(0, 0)) << c.text;
        }
    }
}

TEST_F(SeasonalPresets, AutomaticGroupsComeSeasonalThenMonthEndThenStandard)
{
    const QString newYork = QStringLiteral("America/New_York");
    const QString utc = QStringLiteral("UTC");
    // Summer rather than independence day, as the earlier table row wins; standard comes last in
    // each list here.
    EXPECT_EQ(groupNamesAt(at(2026, 7, 4, 12, 0, newYork), newYork, QStringLiteral("US")),
              (QStringList {QStringLiteral("Summer"), QStringLiteral("Standard")}));
    // Between Christmas and the new year there is neither a seasonal window nor a month end, so
    // standard is left alone.
    EXPECT_EQ(groupNamesAt(at(2026, 12, 28, 12, 0, utc), utc, {}), QStringList {QStringLiteral("Standard")});
    EXPECT_EQ(groupNamesAt(at(2026, 10, 31, 12, 0, newYork), newYork, QStringLiteral("US")),
              (QStringList {QStringLiteral("Halloween"), QStringLiteral("EndOfTheMonth"),
                            QStringLiteral("Standard")}));
    // The remote groups are not read while the choice is automatic.
    fetched();
    service->set(QStringLiteral("customWordCloud"),
                 QStringLiteral(R"({"name":"promo","preset":"standard"})"));
    EXPECT_EQ(groupNamesAt(at(2026, 12, 28, 12, 0, utc), utc, {}), QStringList {QStringLiteral("Standard")});
}

TEST_F(SeasonalPresets, WithoutTheAutomaticChoiceTheRemoteGroupsComeInParameterOrder)
{
    fetched();
    const QString utc = QStringLiteral("UTC");
    // Turns the automatic choice off, after which only the remote group texts decide which groups
    // load.
    service->set(QStringLiteral("isShareableContentAutomatic"), QStringLiteral("false"));
    service->set(QStringLiteral("standardWordCloud"), QStringLiteral(R"({"preset":"standard"})"));
    service->set(QStringLiteral("recurringWordCloud"), QStringLiteral(R"({"preset":"christmas"})"));
    // The title "%promoTitle@" refers to another parameter, whose JSON maps languages to texts;
    // with English preferred, the group's title becomes "Big sale".
    service->set(QStringLiteral("customWordCloud"),
                 QStringLiteral(R"({"name":"promo","title":"%promoTitle@","items":[{"preset":"full"}]})"));
    service->set(QStringLiteral("promoTitle"), QStringLiteral(R"({"en":"Big sale","de":"Ausverkauf"})"));
    config.setPreferredLanguages(QStringList {QStringLiteral("en")});

    // Whatever the date: no seasonal choice.
    const SeasonalPresetChoice choice = chooseAt(at(2026, 2, 14, 12, 0, utc), utc, {});
    EXPECT_FALSE(choice.isAutomatic);
    EXPECT_FALSE(choice.seasonal);

    clock.setNow(at(2026, 2, 14, 12, 0, utc));
    const QList<WordCloudGroup> groups = word_cloud::loadGroups(context(utc));
    // Custom, then recurring, then standard, the reverse of the order they were set in, so the
    // order comes from the parameters and not from when they were set.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups.at(0).name, QStringLiteral("promo"));
    EXPECT_EQ(groups.at(0).title, QStringLiteral("Big sale"));
    EXPECT_EQ(groups.at(1).name, QStringLiteral("Christmas"));
    EXPECT_EQ(groups.at(2).name, QStringLiteral("Standard"));

    // A text that does not decode, an empty one or a group without a name gives no group; the others stand.
    service->set(QStringLiteral("customWordCloud"), QString());
    // The custom text is now empty and gives no group and no skip entry. The recurring group's
    // button has no title, so that group is skipped with a reason naming the missing field.
    service->set(QStringLiteral("recurringWordCloud"),
                 QStringLiteral(R"({"preset":"christmas","button":{"icon":"Gift"}})"));
    QList<SkippedGroupText> skipped;
    EXPECT_EQ(groupNamesAt(at(2026, 2, 14, 12, 0, utc), utc, {}, &skipped),
              QStringList {QStringLiteral("Standard")});
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_EQ(skipped.first().parameter, QStringLiteral("recurringWordCloud"));
    EXPECT_TRUE(skipped.first().reason.contains(QStringLiteral("button.title")));

    // No name and no preset to borrow one from, so this group fails as well; both remaining texts
    // are skipped and no group is left.
    service->set(QStringLiteral("standardWordCloud"), QStringLiteral(R"({"items":[{"preset":"heart"}]})"));
    skipped.clear();
    EXPECT_TRUE(groupNamesAt(at(2026, 2, 14, 12, 0, utc), utc, {}, &skipped).isEmpty());
    EXPECT_EQ(skipped.size(), 2);
}

TEST_F(SeasonalPresets, TheStandardDefaultStandsWhenNothingIsFetched)
{
    service->set(QStringLiteral("isShareableContentAutomatic"), QStringLiteral("false"));
    fetched();
    const QString utc = QStringLiteral("UTC");
    // With the automatic choice off and no group text given, the standard group still loads.
    EXPECT_EQ(groupNamesAt(at(2026, 2, 14, 12, 0, utc), utc, {}), QStringList {QStringLiteral("Standard")});
}

} // namespace
} // namespace velmorant
