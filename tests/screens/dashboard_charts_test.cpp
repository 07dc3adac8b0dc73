/*
 * Checks the dashboard's chart helpers in two layers: the pure series functions (day axis,
 * value-label and hashtag rules, locale month/day patterns, which measures each platform stacks
 * and in which palette entries) and the DashboardCharts builders that fill a ChartView from a
 * DashboardManager. The fixture sets Berlin's calendar, a US English locale and a virtual clock at
 * noon on 31 March 2026, then tests seed tweets with addTweet before a builder runs. Charts come
 * from chart(), stay owned by the fixture until TearDown, and are read back through values(),
 * labels, colours and value texts. The last test reaches the hashtag detail through a storyboard
 * segue on the shared manager.
 */
#include "core/utils/calendar.h"
#include "core/utils/utils.h"
#include "platform/charts/chart_view.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_window.h"
#include "screens/dashboard/dashboard_chart_scenes.h"
#include "screens/dashboard/dashboard_chart_series.h"
#include "screens/dashboard/dashboard_chart_view_controller.h"
#include "screens/dashboard/dashboard_charts.h"
#include "social/model/profile_history.h"
#include "social/ranking_fixture.h"
#include "support/gallery.h"
#include "support/uikit_fixture.h"
#include "ui_kit/style/app_ui.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <random>

namespace velmorant {
namespace {

namespace uik = platform::uik;
namespace series = DashboardChartSeries;
using uik::ChartView;

// Every test here runs on this zone through Calendar::setTimeZoneForTesting; its summer-time
// changes fall inside the covered days, which is what produces the 23- and 25-hour days checked
// below.
const QTimeZone berlin("Europe/Berlin");

// Wall-clock time in Berlin in 2026; callers turn it into UTC with toUTC wherever the code under
// test is handed an instant, such as dayAxis or the virtual clock.
QDateTime inBerlin(int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), berlin);
}

// Turns palette entry numbers into ChartView colours in the order given, so palette({2, 1, 0})
// compares directly with a data set's colours list.
QList<QColor> palette(std::initializer_list<int> entries)
{
    QList<QColor> colors;
    for (int entry : entries)
        colors.append(ChartView::paletteColor(entry));
    return colors;
}

// The axis is count calendar midnights ending on the day of now, each a local 00:00 in the
// calendar's zone, so a day holding a clock change lasts 23 or 25 hours and every other day 24.
TEST(DashboardChartSeries, TheDayAxisStandsOnCalendarMidnightsAcrossSummerTime)
{
    // Set before dayAxis runs, because the axis is built in the calendar's zone; cleared at the
    // end so later tests get the default zone.
    Calendar::setTimeZoneForTesting(berlin);
    // Summer time begins on 29 March and ends on 25 October 2026 in Berlin.
    const struct
    {
        // Given in Berlin time but passed to dayAxis as UTC: 00:30 on 31 March is 22:30 UTC on 30
        // March, so an axis built on the UTC date would end on the 30th; 23:59 keeps the same UTC
        // date, and 27 October reaches back to the 25-hour day of the 25th.
        QDateTime now;
        int firstDay;
        int month;
        int shortDay; // the day of 23 or 25 hours
        qint64 shortDayHours;
    } cases[] = {
        {inBerlin(3, 31, 0, 30), 25, 3, 29, 23},
        {inBerlin(3, 31, 23, 59), 25, 3, 29, 23},
        {inBerlin(10, 27, 9), 21, 10, 25, 25},
    };
    for (const auto &c : cases) {
        const QList<QDateTime> days = series::dayAxis(c.now.toUTC(), 7);
        ASSERT_EQ(days.size(), 7);
        for (int x = 0; x < 7; ++x) {
            const QDateTime local = days[x].toTimeZone(berlin);
            EXPECT_EQ(local.date(), QDate(2026, c.month, c.firstDay + x)) << x;
            EXPECT_EQ(local.time(), QTime(0, 0)) << x;
            // The last axis day has no successor in the list, so its end is the next midnight,
            // taken from Calendar::startOfDay(day, 1).
            const QDateTime next = x + 1 < 7 ? days[x + 1] : Calendar::startOfDay(days[x], 1);
            // For 29 March, local midnight to the next local midnight is 82800 s, which divides to
            // 23.
            const qint64 hours = days[x].secsTo(next) / 3600;
            EXPECT_EQ(hours, local.date().day() == c.shortDay ? c.shortDayHours : 24) << x;
        }
    }
    Calendar::setTimeZoneForTesting(std::nullopt);
}

// The limit sits between 7 and 8 points: a week's chart writes its values, a month's does not.
TEST(DashboardChartSeries, LabelsHashtagsPartsAndDatePatterns)
{
    for (qsizetype points : {1, 7})
        EXPECT_TRUE(series::showsValueLabels(points)) << points;
    for (qsizetype points : {8, 30})
        EXPECT_FALSE(series::showsValueLabels(points)) << points;

    // shownHashtags takes the first n of a heaviest-first list and returns them reversed, so {#a,
    // #b, #c, #d} with 3 gives #c, #b, #a, the heaviest last; a shorter list is only reversed and
    // an empty one stays empty.
    const QStringList heaviestFirst {"#a", "#b", "#c", "#d"};
    EXPECT_EQ(series::shownHashtags(heaviestFirst, 3), QStringList({"#c", "#b", "#a"}));
    EXPECT_EQ(series::shownHashtags({"#a", "#b"}, 3), QStringList({"#b", "#a"}));
    EXPECT_TRUE(series::shownHashtags({}, 20).isEmpty());

    const struct
    {
        QLocale locale;
        const char *pattern;
    } locales[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "MM/dd"},
        {QLocale(QLocale::German, QLocale::Germany), "dd.MM"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "dd/MM"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "MM/dd"},
        // A month written as a word ("d MMM yyyy") leaves only a space between the two numbers.
        {QLocale::c(), "dd/MM"},
    };
    // The locale's name is streamed on failure so the failing case can be told apart.
    for (const auto &l : locales)
        EXPECT_EQ(series::monthDayFormat(l.locale), QString::fromLatin1(l.pattern))
            << l.locale.name().toStdString();

    // Text posts, photos and videos in palette entries 2, 1 and 0; Instagram has no text posts.
    auto measuresAndEntries = [](const QList<series::SeriesPart> &parts) {
        // Reduces each part to its measure index and palette entry, the two fields the
        // expectations compare.
        QList<std::pair<int, int>> pairs;
        for (const auto &p : parts)
            pairs.append({p.measure, p.paletteEntry});
        return pairs;
    };
    using Pairs = QList<std::pair<int, int>>;
    // The platform number matches the one the builders take below, where 3 shows the "Tweets"
    // legend and 2 the photos-and-videos chart; only platform 2 drops measure 0, and the parts
    // left keep their palette entries.
    EXPECT_EQ(measuresAndEntries(series::contentItemParts(3)), Pairs({{0, 2}, {1, 1}, {2, 0}}));
    EXPECT_EQ(measuresAndEntries(series::contentItemParts(1)), Pairs({{0, 2}, {1, 1}, {2, 0}}));
    EXPECT_EQ(measuresAndEntries(series::contentItemParts(2)), Pairs({{1, 1}, {2, 0}}));
    // Likes, comments and shares take entries 2, 0 and 1 in the order they remain.
    EXPECT_EQ(measuresAndEntries(series::engagementParts(3)), Pairs({{0, 2}, {2, 0}}));
    // Each platform drops a different measure: 3 keeps likes and measure 2, 2 keeps likes and
    // measure 1, 1 keeps all three. Entries 2, 0, 1 are handed out in order to whichever measures
    // remain, so measure 2 gets entry 0 when measure 1 is gone.
    EXPECT_EQ(measuresAndEntries(series::engagementParts(2)), Pairs({{0, 2}, {1, 0}}));
    EXPECT_EQ(measuresAndEntries(series::engagementParts(1)), Pairs({{0, 2}, {1, 0}, {2, 1}}));
}

// A lookup that fell back to the key itself would pass a plain non-empty check, hence the extra
// comparison against the key.
TEST(DashboardChartSeries, EveryKeyTheChartsShowHasAnEnglishText)
{
    for (const char *key :
         {"DASHBOARD_CONTENT_ITEMS_LEGEND_POSTS_TWITTER", "DASHBOARD_CONTENT_ITEMS_LEGEND_POSTS",
          "DASHBOARD_CONTENT_ITEMS_LEGEND_PHOTOS", "DASHBOARD_CONTENT_ITEMS_LEGEND_VIDEOS",
          "DASHBOARD_ENGAGEMENT_LEGEND_LIKES", "DASHBOARD_ENGAGEMENT_LEGEND_COMMENTS",
          "DASHBOARD_ENGAGEMENT_LEGEND_SHARES_TWITTER", "DASHBOARD_ENGAGEMENT_LEGEND_SHARES",
          "DASHBOARD_HASHTAGS_DETAIL_TITLE"}) {
        const std::optional<QString> text
            = Utils::getLocalizedStringOfDefaultLanguage(QString::fromLatin1(key));
        ASSERT_TRUE(text) << key;
        EXPECT_FALSE(text->isEmpty()) << key;
        EXPECT_NE(*text, QString::fromLatin1(key));
    }
}

/// The account's tweets in a store, a dashboard manager reading them, Berlin's calendar and the virtual
/// clock on the last day of March 2026 (summer time began two days before).
class DashboardChartsTest : public test::RankingTest
{
protected:
    // The zone and locale are set before anything formats a date; the US English default gives the
    // "MM/dd" axis labels expected below. The clock is set to noon in Berlin on 31 March, given as
    // UTC, so "today" is the last axis day. Chart animations are off for every test and switched
    // back on in TearDown; the profile goes to the manager last, once store and clock are ready.
    void SetUp() override
    {
        RankingTest::SetUp();
        Calendar::setTimeZoneForTesting(berlin);
        previousLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        clock->setNow(inBerlin(3, 31, 12).toUTC());
        ChartView::setAnimationsEnabled(false);
        dashboard.setProfile(profile());
    }
    // The charts and window go first, then the clock settles and deferred deletes are flushed, so
    // timers and deletions they left run while the fixture's objects still exist; only then are
    // animations, the locale and the base fixture restored.
    void TearDown() override
    {
        charts.clear();
        window.reset();
        clock->settle();
        uik::drive::flushDeferredDeletes();
        ChartView::setAnimationsEnabled(true);
        QLocale::setDefault(previousLocale);
        RankingTest::TearDown();
    }

    // Dereferences the fetch result, so the reference profile must already be in the store when
    // this runs.
    Profile profile()
    {
        return read([&](StoreContext &c) { return *Profile::fetch(c, reference); });
    }

    // Each chart is held through a unique_ptr in the fixture, so the returned reference stays
    // valid when the vector grows and until TearDown clears it.
    ChartView &chart(QSizeF size = {335, 140})
    {
        charts.push_back(std::make_unique<ChartView>(QRectF(QPointF(0, 0), size)));
        charts.back()->show();
        return *charts.back();
    }

    // Forwards to the base fixture's addPost with the fields in its order; activity is the weight
    // the hashtag chart sums per tag, while likes, comments and shares feed the engagement and
    // score charts.
    void addTweet(const QDateTime &created, qint16 type, qint32 likes, qint32 comments = 0, qint32 shares = 0,
                  const QString &text = {}, float activity = 1)
    {
        addPost({text, created, type, std::nullopt, activity, -1, likes, comments, shares});
    }

    // Reads value number part of every entry in data set set; QList::value yields 0 for an index
    // past the end, so an entry with fewer parts reads as 0 instead of failing.
    static QList<double> values(const ChartView &view, qsizetype set = 0, qsizetype part = 0)
    {
        QList<double> list;
        for (const uik::ChartEntry &entry : view.data().dataSets.at(set).entries)
            list.append(entry.values.value(part));
        return list;
    }

    // Virtual clock the manager under test reads; setNow in SetUp fixes "today".
    test::ScopedVirtualClock clock;
    // Only the hashtag detail test creates a window; TearDown resets it before the clock settles.
    std::unique_ptr<uik::UIWindow> window;
    DashboardManager dashboard;
    std::vector<std::unique_ptr<ChartView>> charts;
    // The default locale from before SetUp, put back in TearDown.
    QLocale previousLocale;
};

// dayBuckets fills every day in one call; each bucket must equal what the manager's range queries
// return for that day up to the next, over three fixed seeds and for 7- and 30-day axes.
TEST_F(DashboardChartsTest, OnePassBucketsEqualThePerDayQueriesOnRandomTweets)
{
    for (unsigned seed : {1u, 7u, 42u}) {
        // The tables are emptied for each seed so tweets of an earlier seed do not add to the next
        // one's buckets.
        write([&](StoreContext &c) {
            c.execute("DELETE FROM top_element");
            c.execute("DELETE FROM content_item");
        });
        std::mt19937 random(seed);
        const QDateTime start = inBerlin(2, 20);
        // 150 tweets at random offsets over 45 days from 20 February, a span that covers both axes
        // and the change of 29 March; every tenth is moved to its own day's midnight to land
        // exactly on a bucket border.
        for (int i = 0; i < 150; ++i) {
            // Around the axis's ends, on midnights, and across the change to summer time.
            const qint64 offset = qint64(random() % (45 * 86400)) * 1000;
            QDateTime created = start.addMSecs(offset);
            if (i % 10 == 0)
                created = Calendar::startOfDay(created);
            addTweet(created, qint16(random() % 4), qint32(random() % 50), qint32(random() % 5),
                     qint32(random() % 9));
        }
        for (int count : {7, 30}) {
            const QList<QDateTime> days = series::dayAxis(clock->now(), count);
            // end is the midnight after the last axis day, closing the last bucket just as the
            // per-day loop below closes it.
            const QDateTime end = Calendar::startOfDay(days.last(), 1);
            const QList<series::DayBucket> buckets = DashboardCharts::dayBuckets(dashboard, days, end);
            ASSERT_EQ(buckets.size(), count);
            qint32 counted = 0;
            for (int x = 0; x < count; ++x) {
                const QDateTime next = x + 1 < count ? days[x + 1] : end;
                const series::DayBucket expected {dashboard.getContentTypeCountFromDate(days[x], next),
                                                  dashboard.getEngagementStatsFromDate(days[x], next)};
                EXPECT_EQ(buckets[x], expected) << "seed " << seed << " day " << x << " of " << count;
                counted += buckets[x].engagement.count;
            }
            // Some tweets must fall in the buckets for each seed and length, so the comparison is
            // not only of empty buckets.
            EXPECT_GT(counted, 0) << seed;
        }
    }
}

// Each point scores only tweets created before its day's local midnight, so the tweet at 23:59 on
// the 27th first counts on the 28th and today's tweet counts on no point.
TEST_F(DashboardChartsTest, SocialScorePointsCountTheTweetsBeforeTheirDaysMidnight)
{
    write([&](StoreContext &c) {
        c.execute("UPDATE profile SET follower_count = 1000 WHERE id = ?", reference);
    });
    addTweet(inBerlin(3, 27, 23, 59), 0, 5);
    addTweet(inBerlin(3, 28, 0, 0), 0, 7);
    addTweet(inBerlin(3, 29, 0, 30), 1, 1000);
    addTweet(inBerlin(3, 31, 9), 0, 100000); // today's: on no point
    ChartView &score = chart();
    // With 1000 followers: the 28th sees the 5-like tweet, 5 × 100000 / 1 / 1000 = 500; the 29th
    // sees 5 + 7 = 12 over two tweets, 600; the 30th and 31st see 1012 over three tweets, 33733;
    // the first three days see none and stay 0.
    DashboardCharts::showSocialScoreChart(score, dashboard);
    // The default formula: the sum × 100000 / the tweets counted / 1000 followers.
    EXPECT_EQ(values(score), QList<double>({0, 0, 0, 500, 600, 33733, 33733}));
    // MM/dd because SetUp makes US English the default locale.
    EXPECT_EQ(score.xAxisLabels(),
              QStringList({"03/25", "03/26", "03/27", "03/28", "03/29", "03/30", "03/31"}));

    // The single line: 7 points write their values with no decimals, in the main colour over palette
    // entry 3; no legend, no description.
    const uik::ChartDataSet &line = score.data().dataSets.at(0);
    EXPECT_EQ(line.label, "DataSet 1");
    EXPECT_TRUE(line.cubic);
    EXPECT_FLOAT_EQ(line.cubicIntensity, 0.2f);
    EXPECT_EQ(line.colors, QList<QColor>({DashboardCharts::getChartMainColor()}));
    EXPECT_EQ(line.fillTarget, uik::ChartDataSet::FillTarget::axisMaximum);
    // Seven points are within the value-label limit, so every value is written, with no decimals.
    EXPECT_EQ(score.valueTexts(), QStringList({"0", "0", "0", "500", "600", "33733", "33733"}));
    EXPECT_EQ(score.gridBackgroundColor(), ChartView::paletteColor(3));
    EXPECT_TRUE(score.legendLabels().isEmpty());
    EXPECT_FALSE(score.isDescriptionEnabled());
    test::writeGalleryShot(score, QStringLiteral("dashboard_chart_social_score"));
}

// The manager's follower count for each axis day is the expected series, so the test checks how
// counts map onto points, not the lookup rule itself.
TEST_F(DashboardChartsTest, FollowersOverAMonthWriteNoValuesOnPaletteEntryZero)
{
    write([&](StoreContext &c) {
        c.execute("UPDATE profile SET follower_count = 180 WHERE id = ?", reference);
        int count = 100;
        // Snapshots at 08:00 on the 2nd, 5th and so on up to the 29th, raising the count by 9 on
        // odd days and 4 on even ones: 104 on the 2nd, 113 on the 5th.
        for (int day = 2; day <= 31; day += 3) {
            ProfileHistory snapshot;
            snapshot.profile = reference;
            snapshot.date = toStoreDate(inBerlin(3, day, 8));
            snapshot.followerCount = count += (day % 2 ? 9 : 4);
            snapshot.insert(c);
        }
    });
    ChartView &followers = chart();
    DashboardCharts::showFollowersChart(followers, 30, dashboard);
    const QList<QDateTime> days = series::dayAxis(clock->now(), 30);
    QList<double> expected;
    for (const QDateTime &day : days)
        expected.append(double(dashboard.getFollowerCountWithDate(day)));
    EXPECT_EQ(values(followers), expected);
    // A flat series would match whatever the lookup returned, so its ends must differ.
    EXPECT_NE(expected.first(), expected.last());
    // 30 points are past the value-label limit; the 7-day chart below writes all 7.
    EXPECT_TRUE(followers.valueTexts().isEmpty());
    EXPECT_EQ(followers.gridBackgroundColor(), ChartView::paletteColor(0));
    test::writeGalleryShot(followers, QStringLiteral("dashboard_chart_followers_30_days"));

    ChartView &week = chart();
    DashboardCharts::showFollowersChart(week, 7, dashboard);
    EXPECT_EQ(week.valueTexts().size(), 7);
}

TEST_F(DashboardChartsTest, PostsStackTextPhotosAndVideosAndWriteOnlyWhatIsThere)
{
    // Type 0 is a text post, 1 a photo and 2 a video, following the stack order checked below.
    addTweet(inBerlin(3, 25, 9), 0, 1);
    addTweet(inBerlin(3, 25, 10), 0, 1);
    addTweet(inBerlin(3, 25, 11), 1, 1);
    // The video at 23:30 lands on the third day; the 01:00 photo of the 29th is before that
    // night's clock change and stays on the 29th.
    addTweet(inBerlin(3, 27, 23, 30), 2, 1);
    addTweet(inBerlin(3, 29, 1), 1, 1);
    addTweet(inBerlin(3, 31, 8), 0, 1);
    addTweet(inBerlin(3, 24, 23, 59), 0, 1); // before the first day

    ChartView &posts = chart();
    // Platform 3 keeps all three parts; the tweet at 23:59 on 24 March is before the first axis
    // day and lands in no bucket.
    DashboardCharts::showContentItemsChart(posts, 7, 3, dashboard);
    const uik::ChartDataSet &bars = posts.data().dataSets.at(0);
    EXPECT_EQ(posts.data().kind, uik::ChartData::Kind::bar);
    EXPECT_TRUE(bars.label.isEmpty());
    EXPECT_EQ(bars.stackLabels, QStringList({"Tweets", "Photos", "Videos"}));
    EXPECT_EQ(bars.colors, palette({2, 1, 0}));
    EXPECT_EQ(values(posts, 0, 0), QList<double>({2, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(values(posts, 0, 1), QList<double>({1, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(values(posts, 0, 2), QList<double>({0, 0, 1, 0, 0, 0, 0}));
    // Empty days and empty parts write nothing.
    EXPECT_EQ(posts.valueTexts(), QStringList({"2", "1", "1", "1", "1"}));
    EXPECT_EQ(posts.legendLabels(), QStringList({"Tweets", "Photos", "Videos"}));
    test::writeGalleryShot(posts, QStringLiteral("dashboard_chart_posts_by_kind"));

    ChartView &instagram = chart();
    // Platform 2 drops text posts, so part 0 now holds the photos, the same figures as part 1 of
    // the chart above.
    DashboardCharts::showContentItemsChart(instagram, 7, 2, dashboard);
    EXPECT_EQ(instagram.data().dataSets.at(0).stackLabels, QStringList({"Photos", "Videos"}));
    EXPECT_EQ(instagram.data().dataSets.at(0).colors, palette({1, 0}));
    EXPECT_EQ(values(instagram, 0, 0), QList<double>({1, 0, 0, 0, 1, 0, 0}));
}

TEST_F(DashboardChartsTest, EngagementLinesFollowThePlatformAndWriteValuesOnlyOnAWeek)
{
    // Each day's likes are summed over its tweets: the 26th gets 12 + 3 = 15; shares on the 26th
    // and 30th give 4 and 5, and the 30th's comment shows only on platform 1.
    addTweet(inBerlin(3, 26, 9), 0, 12, 3, 4);
    addTweet(inBerlin(3, 26, 21), 1, 3, 0, 0);
    addTweet(inBerlin(3, 30, 2), 0, 0, 1, 5);
    addTweet(inBerlin(3, 31, 7), 2, 6, 0, 0);

    ChartView &twitter = chart(QSizeF(335, 160));
    // Platform 3 draws two lines, likes in palette entry 2 and retweets in entry 0.
    DashboardCharts::showEngagementChart(twitter, 7, 3, dashboard);
    ASSERT_EQ(twitter.data().dataSets.size(), 2);
    EXPECT_EQ(twitter.legendLabels(), QStringList({"Likes", "Retweets"}));
    EXPECT_EQ(twitter.data().dataSets[0].colors, palette({2}));
    EXPECT_EQ(twitter.data().dataSets[1].colors, palette({0}));
    EXPECT_EQ(values(twitter, 0), QList<double>({0, 15, 0, 0, 0, 0, 6}));
    EXPECT_EQ(values(twitter, 1), QList<double>({0, 4, 0, 0, 0, 5, 0}));
    EXPECT_FALSE(twitter.data().dataSets[0].drawCircles);
    // Only nonzero points get a text, those of the likes line first, then those of the retweets.
    EXPECT_EQ(twitter.valueTexts(), QStringList({"15", "6", "4", "5"}));
    test::writeGalleryShot(twitter, QStringLiteral("dashboard_chart_engagement"));

    ChartView &month = chart();
    DashboardCharts::showEngagementChart(month, 30, 3, dashboard);
    // 30 points are past the value-label limit.
    EXPECT_TRUE(month.valueTexts().isEmpty());

    ChartView &facebook = chart();
    DashboardCharts::showEngagementChart(facebook, 7, 1, dashboard);
    EXPECT_EQ(facebook.legendLabels(), QStringList({"Likes", "Comments", "Shares"}));
    EXPECT_EQ(values(facebook, 1), QList<double>({0, 3, 0, 0, 0, 1, 0}));
    EXPECT_EQ(facebook.data().dataSets[2].colors, palette({1}));
}

// The share is a fraction from 0 to 1 written as a whole percentage: 0.05 writes "5%", and the
// axis formatter writes 1 as "100%".
TEST_F(DashboardChartsTest, ComparisonShowsItsShareOnAnAxisFromNoneToAll)
{
    ChartView &comparison = chart(QSizeF(335, 60));
    DashboardCharts::showSocialScoreComparisonChart(comparison, 0.05);
    EXPECT_EQ(comparison.data().kind, uik::ChartData::Kind::horizontalBar);
    EXPECT_EQ(comparison.valueTexts(), QStringList({"5%"}));
    EXPECT_EQ(comparison.valueRange(), std::pair(0.0, 1.0));
    EXPECT_EQ(comparison.data().dataSets.at(0).colors, palette({2}));
    EXPECT_EQ(comparison.rightAxis().valueFormatter.format(1), "100%");
    EXPECT_EQ(comparison.extraOffsets(), (uik::ChartOffsets {20, 0, 20, 0}));

    ChartView &high = chart(QSizeF(335, 80));
    DashboardCharts::showSocialScoreComparisonChart(high, 0.72);
    EXPECT_EQ(high.valueTexts(), QStringList({"72%"}));
    test::writeGalleryShot(high, QStringLiteral("dashboard_chart_user_comparison"));
}

// Tags match without regard to case, #Sun and #sun becoming one #sun, and a tag's weight is the
// sum of its tweets' activities: #sun 3 + 2 = 5 against #garden 3. Labels run lightest first, so
// the heaviest ends last.
TEST_F(DashboardChartsTest, HashtagsPutTheHeaviestOnTopAndTheDetailShowsTwenty)
{
    addTweet(inBerlin(3, 30, 9), 0, 1, 0, 0, QStringLiteral("Spring is here #Sun #garden"), 3);
    addTweet(inBerlin(3, 30, 10), 0, 1, 0, 0, QStringLiteral("More #sun"), 2);

    ChartView &two = chart(QSizeF(335, 100));
    DashboardCharts::showHashtagsChart(two, dashboard);
    EXPECT_EQ(two.xAxisLabels(), QStringList({"#garden", "#sun"}));
    EXPECT_EQ(values(two), QList<double>({3, 5}));
    EXPECT_EQ(two.data().dataSets.at(0).colors, palette({3}));
    EXPECT_TRUE(two.valueTexts().isEmpty());

    // 25 more tags weighing 0.1 to 2.5, all lighter than #garden, named with two digits from
    // #tag01 to #tag25.
    for (int i = 1; i <= 25; ++i)
        addTweet(inBerlin(3, 20, 9), 0, 1, 0, 0, QStringLiteral("#tag%1").arg(i, 2, 10, QChar(u'0')),
                 float(i) / 10);
    ChartView &three = chart(QSizeF(335, 100));
    DashboardCharts::showHashtagsChart(three, dashboard);
    // The small chart keeps the three heaviest of 27 tags; #tag25 at 2.5 comes before #garden and
    // #sun.
    EXPECT_EQ(three.xAxisLabels(), QStringList({"#tag25", "#garden", "#sun"})) << "heaviest on top";
    test::writeGalleryShot(three, QStringLiteral("dashboard_chart_hashtags"));

    // The detail: opened by "showTags" from any screen, with the 20 heaviest and its title.
    DashboardManager::sharedInstance().setProfile(profile());
    // The detail reads the shared manager rather than the fixture's, so its profile is set just
    // above and cleared at the end of the test.
    auto storyboard = uik::UIStoryboard::named(QStringLiteral("DashboardChartsTest"));
    registerDashboardChartScenes(storyboard);
    auto source = std::make_shared<test::NamedScreen>(QStringLiteral("Dashboard"));
    // The "Dashboard" scene is a plain named screen; the "showTags" segue it performs comes from
    // the chart scenes registered above.
    storyboard->registerScene(QStringLiteral("Dashboard"), [source] { return source; });
    window = std::make_unique<uik::UIWindow>();
    auto navigation
        = uik::UINavigationController::withRoot(storyboard->instantiate(QStringLiteral("Dashboard")));
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    ASSERT_TRUE(source->performSegue(QStringLiteral("showTags")));
    // One virtual second lets the push finish before the top controller is read.
    clock->settle(std::chrono::seconds(1));
    auto detail = std::dynamic_pointer_cast<DashboardChartViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->title(), "Top 20 hashtags");
    // The twenty heaviest are #sun, #garden and #tag25 down to #tag08 (2.5 to 0.8), lightest
    // first, hence #tag08 first and #sun last.
    ASSERT_EQ(detail->topHashtags().size(), 20);
    EXPECT_EQ(detail->topHashtags().first(), "#tag08");
    EXPECT_EQ(detail->topHashtags().last(), "#sun");
    EXPECT_EQ(detail->chartView()->xAxisLabels(), detail->topHashtags());
    EXPECT_EQ(detail->chartView()->xAxis().labelColor, AppUI::textHighlightedColor());
    test::writeGalleryShot(*window, QStringLiteral("dashboard_hashtags_detail"));
    DashboardManager::sharedInstance().setProfile(std::nullopt);
}

} // namespace
} // namespace velmorant
