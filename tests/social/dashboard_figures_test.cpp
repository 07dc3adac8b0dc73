/*
 * Tests the arithmetic evaluator behind the dashboard formulas, and the figures DashboardFigures
 * reads from the store for one reference profile: social and normalized scores, follower counts at
 * a date, engagement and content-type counts, hashtag weights and best-time-to-post grids. Each
 * figures call opens a read context and builds a fresh DashboardFigures, so it sees every earlier
 * write. A formula carries an analytics key, its text and a default; text that fails falls back to
 * the default and records an e_dashboardFormula event. DashboardManager tests check that its
 * figures follow each save and a replaced store.
 */
#include "core/utils/utils.h"
#include "ranking_fixture.h"
#include "social/model/profile_history.h"
#include "social/rankings/dashboard_figures.h"
#include "social/rankings/dashboard_manager.h"
#include "support/recording_analytics.h"

#include <QFile>
#include <cmath>

using namespace velmorant;
using velmorant::test::PostSpec;
using velmorant::test::RankingTest;
using velmorant::test::ScopedRecordingAnalytics;

namespace {

// The score per post per follower scaled by 100000, and a map of a non-negative score x into the
// range below 1.
const QString scoreDefault = QStringLiteral("score * 100000 / contentItemCount / followerCount");
const QString normalizedDefault = QStringLiteral("1 - 100 / (x + 100)");

// Formula is built as key, text, fallback; keeping the default as fallback lets each case vary
// only the text.
DashboardFigures::Formula scoreFormula(const QString &text = scoreDefault)
{
    return {QStringLiteral("dashboardSocialScoreFormula"), text, scoreDefault};
}

DashboardFigures::Formula normalizedFormula(const QString &text = normalizedDefault)
{
    return {QStringLiteral("dashboardNormalizedSocialScoreFormula"), text, normalizedDefault};
}

} // namespace

TEST(ArithmeticExpression, EvaluatesArithmeticAndRefusesEverythingElse)
{
    // With these values the first case gives 32 × 100000 / 2 / 1000 = 1600, and the second gives 1
    // - 100 / 1700 ≈ 0.941.
    const ArithmeticExpression::Variables vars {
        {"score", 32}, {"contentItemCount", 2}, {"followerCount", 1000}, {"x", 1600}};
    // A case with no value must come back as an Error: a call or quoted text, division by zero
    // even when the zero is computed, an unknown name, an overflow past double range, unbalanced
    // brackets, a trailing operator, empty text, the ^ operator and a semicolon. × and ÷ are
    // accepted, as are exponent notation and a leading dot.
    const struct
    {
        const char *formula;
        std::optional<double> value; // none: an error
    } cases[] = {
        {"score * 100000 / contentItemCount / followerCount", 1600},
        {"1 - 100 / (x + 100)", 1 - 100.0 / 1700},
        {"-(2 + 3) * -2", 10},
        {"2 × 3 ÷ 4", 1.5},
        {"1.5e2 + .5", 150.5},
        {"FUNCTION(x,'y')", std::nullopt},
        {"score / 0", std::nullopt},
        {"score / (x - 1600)", std::nullopt},
        {"unknown + 1", std::nullopt},
        {"1e308 * 10", std::nullopt},
        {"(1 + 2", std::nullopt},
        {"1 + ", std::nullopt},
        {"", std::nullopt},
        {"2 ^ 3", std::nullopt},
        {"x; DROP", std::nullopt},
    };
    for (const auto &c : cases) {
        const ArithmeticExpression::Result result
            = ArithmeticExpression::evaluate(QString::fromUtf8(c.formula), vars);
        if (c.value) {
            // ASSERT ends the test before std::get could throw on an Error result.
            ASSERT_TRUE(std::holds_alternative<double>(result)) << c.formula;
            EXPECT_NEAR(std::get<double>(result), *c.value, 1e-9) << c.formula;
        } else {
            EXPECT_TRUE(std::holds_alternative<platform::Error>(result)) << c.formula;
        }
    }
    // Nesting deep enough to exhaust a naive parser's stack is refused.
    EXPECT_TRUE(std::holds_alternative<platform::Error>(
        ArithmeticExpression::evaluate(QString(100000, u'(') + "1" + QString(100000, u')'), vars)));
}

class DashboardFiguresTest : public RankingTest
{
public:
    // Builds DashboardFigures inside a read for the reference profile and returns whatever fn
    // returns; a new instance each call means no figure is carried over between calls.
    template<typename Fn> auto figures(Fn fn)
    {
        return read([&](StoreContext &c) {
            DashboardFigures f(c, reference);
            return fn(f);
        });
    }
    // Writes both counts straight to the profile row; leaving tweets empty binds NULL, which later
    // tests treat as the account having no content count of its own, so the stored rows are
    // counted instead.
    void setFollowers(qint64 followers, std::optional<qint64> tweets = std::nullopt)
    {
        write([&](StoreContext &c) {
            c.execute("UPDATE profile SET follower_count = ?, content_item_count = ? WHERE id = ?", followers,
                      tweets, reference);
        });
    }
};

TEST_F(DashboardFiguresTest, SocialScoreAndNormalisedScoreOfTheExample)
{
    // Two posts and 1000 followers give 1600 by the default formula, so the posts' score is 1600 ×
    // 2 × 1000 / 100000 = 32; the normalized score is then 1 - 100 / 1700 ≈ 0.941.
    setFollowers(1000);
    addPost({"a", {}, 0, std::nullopt, 1, -1, 10, 0, 0});
    addPost({"b", {}, 0, std::nullopt, 1, -1, 0, 10, 10});
    const qint32 score
        = figures([](DashboardFigures &f) { return f.socialScore(std::nullopt, scoreFormula()); });
    EXPECT_EQ(score, 1600);
    EXPECT_NEAR(DashboardFigures::normalizedSocialScore(score, normalizedFormula()), 0.941, 0.0005);
}

TEST_F(DashboardFiguresTest, FormulasThatFailFallBackAndNothingNonFiniteComesOut)
{
    ScopedRecordingAnalytics analytics;
    setFollowers(0); // counts as 1
    addPost({"a", {}, 0, std::nullopt, 1, -1, 3, 0, 0});
    // Failing formulas give the default's value; score * 2 gives 6; score * 1e20 exceeds the
    // qint32 range and is clamped to 2147483647 without counting as a failure.
    const struct
    {
        const char *formula;
        qint32 score;
    } cases[] = {
        {"score / 0", 300000}, // the default: 3 * 100000 / 1 / 1
        {"FUNCTION(x,'y')", 300000},  {"score * 1e300 * 1e300", 300000}, {"score * 2", 6},
        {"score * 1e20", 2147483647},
    };
    for (const auto &c : cases) {
        // Cleared on each pass so each case's event count stands alone.
        analytics.usage().clear();
        EXPECT_EQ(figures([&](DashboardFigures &f) {
                      return f.socialScore(std::nullopt, scoreFormula(QString::fromUtf8(c.formula)));
                  }),
                  c.score)
            << c.formula;
        // A case fails exactly when it expects the default's value, and only a failure records an
        // e_dashboardFormula event.
        const bool failing = c.score == 300000;
        EXPECT_EQ(analytics.usage().eventsNamed("e_dashboardFormula").size(), failing ? 1 : 0) << c.formula;
    }
    // Both formulas failing give 0.
    EXPECT_EQ(figures([](DashboardFigures &f) {
                  // An inline Formula whose text and fallback both fail to evaluate.
                  return f.socialScore(std::nullopt, {"k", "score / 0", "nonsense("});
              }),
              0);

    // x = -100 divides the default by zero: 0, clamped to 0.01; the bounds hold on both sides.
    EXPECT_DOUBLE_EQ(DashboardFigures::normalizedSocialScore(-100, normalizedFormula()), 0.01);
    // x / 0 fails, so the default gives 1 - 100 / 105 ≈ 0.048, inside the bounds.
    EXPECT_NEAR(DashboardFigures::normalizedSocialScore(5, normalizedFormula("x / 0")), 1 - 100.0 / 105,
                1e-6);
    // 5 × 1000 = 5000 lies above the upper bound and is clamped to 0.99.
    EXPECT_DOUBLE_EQ(DashboardFigures::normalizedSocialScore(5, normalizedFormula("x * 1000")), 0.99);
    // x = 0 gives 1 - 100 / 100 = 0, clamped up to 0.01.
    EXPECT_DOUBLE_EQ(DashboardFigures::normalizedSocialScore(0, normalizedFormula()), 0.01);
}

TEST_F(DashboardFiguresTest, NoEngagementScoresZeroWithoutTheFormula)
{
    ScopedRecordingAnalytics analytics;
    // A post with no engagement scores 0 before the formula is read, so even unparsable text
    // records no event.
    addPost({"quiet"});
    EXPECT_EQ(
        figures([](DashboardFigures &f) { return f.socialScore(std::nullopt, scoreFormula("nonsense(")); }),
        0);
    EXPECT_TRUE(analytics.usage().eventsNamed("e_dashboardFormula").isEmpty());
}

TEST_F(DashboardFiguresTest, FollowerCountAtADate)
{
    // The profile's current count, used when there is no history and when no date is asked for.
    setFollowers(700);
    const QTimeZone zone("America/New_York");
    // Days are taken as midnights in the test zone, so the history's day keys map onto those local
    // midnights.
    Calendar::setTimeZoneForTesting(zone);
    auto day = [&](int d) {
        return toStoreDate(QDateTime(QDate(2026, 3, d), QTime(0, 0), zone));
    };
    EXPECT_EQ(figures([&](DashboardFigures &f) { return f.followerCount(day(5)); }), 700); // no history
    // History keys are day texts; the unparsable key is dropped, leaving two rows, as the check at
    // the end shows.
    write([&](StoreContext &c) {
        DashboardFigures::importFollowerCountHistory(c, reference,
                                                     {{"20260301", 500}, {"20260310", 600}, {"junk", 1}});
    });
    // A date between two rows takes the latest row not after it: day 5 and day 9 give 500, day 10
    // gives 600.
    EXPECT_EQ(figures([&](DashboardFigures &f) { return f.followerCount(day(5)); }), 500);
    EXPECT_EQ(figures([&](DashboardFigures &f) { return f.followerCount(day(9)); }), 500);
    EXPECT_EQ(figures([&](DashboardFigures &f) { return f.followerCount(day(10)); }), 600);
    // A date before the first row takes the first row's count, not the current one.
    EXPECT_EQ(figures([&](DashboardFigures &f) { return f.followerCount(day(1) - 5 * 86400000LL); }), 500);
    EXPECT_EQ(figures([&](DashboardFigures &f) { return f.followerCount(std::nullopt); }), 700);
    const auto history = read([&](StoreContext &c) { return ProfileHistory::fetchOfProfile(c, reference); });
    ASSERT_EQ(history.size(), 2);
    // The first kept row is stored at the local midnight of its day.
    EXPECT_EQ(history[0].date, day(1));
}

TEST_F(DashboardFiguresTest, CountsEngagementAndTypesInARange)
{
    const QDateTime base(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    // Three posts a day apart, with content types 0, 1 and 2; their last three fields are the sums
    // the engagement figures add up.
    addPost({"t", base, 0, std::nullopt, 1, -1, 1, 2, 3});
    addPost({"p", base.addDays(1), 1, std::nullopt, 1, -1, 10, 0, 0});
    addPost({"v", base.addDays(2), 2, std::nullopt, 1, -1, 100, 0, 1});
    // from is the second post's time, so p and v lie at or after it and t lies before it.
    const DateMs from = toStoreDate(base.addDays(1));
    // Counting from from onward finds types 1 and 2 once each.
    EXPECT_EQ(figures([&](DashboardFigures &f) { return f.contentTypeCount(from, std::nullopt); }),
              (std::array<qint32, 3> {0, 1, 1}));
    // Bounded above by from, only t counts: one post with sums 1, 2, 3. Over all posts the sums
    // are 1 + 10 + 100 = 111, 2 and 3 + 1 = 4.
    EXPECT_EQ(figures([&](DashboardFigures &f) { return f.engagementStats(std::nullopt, from); }),
              (EngagementStats {1, 1, 2, 3}));
    EXPECT_EQ(figures([&](DashboardFigures &f) { return f.engagementStats(std::nullopt, std::nullopt); }),
              (EngagementStats {3, 111, 2, 4}));
    // The account's own count, or the stored rows when it has none, less the newer rows.
    EXPECT_EQ(figures([&](DashboardFigures &f) { return f.contentItemCount(from); }), 1);
    setFollowers(5, 40);
    // The account's 40 less the two posts at or after from gives 38.
    EXPECT_EQ(figures([&](DashboardFigures &f) { return f.contentItemCount(from); }), 38);
    EXPECT_EQ(figures([&](DashboardFigures &f) { return f.contentItemCount(std::nullopt); }), 40);
}

TEST_F(DashboardFiguresTest, ThePostCountsAreThoseOfTheRankedRowsThroughEveryChange)
{
    const QDateTime base(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    const DateMs from = toStoreDate(base.addDays(1));
    // A second account, whose rankings must not enter the reference account's counts.
    const RowId other = addProfile("2000");
    const auto counted = [&](std::optional<DateMs> date) {
        return figures([&](DashboardFigures &f) { return f.contentItemCount(date); });
    };
    // The rows the figure means: the account's ranked tweets, less those created at or after the date.
    const auto rows = [&](std::optional<DateMs> date) {
        return read([&](StoreContext &c) {
            return *c.scalar<qint64>(
                "SELECT count(*) FROM top_element t JOIN content_item c ON c.id = t.content_item"
                " WHERE t.reference_profile = ?1 AND t.group_type = 1 AND (?2 IS NULL OR c.created_date < "
                "?2)",
                reference, date);
        });
    };
    // Counts the ranked rows of content types 0 to 2 straight from the tables; a row of any other
    // type falls outside the array.
    const auto typeRows = [&] {
        return read([&](StoreContext &c) {
            std::array<qint32, 3> counts {};
            for (qint16 type = 0; type < 3; ++type)
                counts[std::size_t(type)] = qint32(*c.scalar<qint64>(
                    "SELECT count(*) FROM top_element t JOIN content_item c ON c.id = t.content_item"
                    " WHERE t.reference_profile = ? AND t.group_type = 1 AND c.content_type = ?",
                    reference, type));
            return counts;
        });
    };
    // Checks each figure against the direct queries after every change: the total, the count
    // before from and the per-type counts.
    const auto expectRows = [&](qint64 expected, const char *step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(rows(std::nullopt), expected);
        EXPECT_EQ(counted(std::nullopt), expected);
        EXPECT_EQ(counted(from), rows(from));
        EXPECT_EQ(figures([](DashboardFigures &f) { return f.contentTypeCount(std::nullopt, std::nullopt); }),
                  typeRows());
    };
    expectRows(0, "no tweet");
    const RowId first = addPost({"a", base});
    addPost({"b", base.addDays(1), 1});
    const RowId third = addPost({"c", base.addDays(2), 2});
    addFan(other, 5);
    // Ranks the first post for the other account too, a row that must leave the reference counts
    // unchanged.
    write([&](StoreContext &c) {
        c.execute("INSERT INTO top_element(group_type, reference_profile, content_item) VALUES (1, ?, ?)",
                  other, *c.scalar<qint64>("SELECT content_item FROM top_element WHERE id = ?", first));
    });
    expectRows(3, "three ranked, a fan and another account's ranking");
    write([](StoreContext &c) {
        // Retyping moves rows between the per-type counts but leaves the totals alone.
        c.execute("UPDATE content_item SET content_type = 2 WHERE content_type = 0");
    });
    expectRows(3, "a tweet of another type");
    write([](StoreContext &c) {
        // Type 7 has no slot, so it drops out of the per-type counts while the total keeps it.
        c.execute("UPDATE content_item SET content_type = 7 WHERE content_type = 1");
    });
    expectRows(3, "a tweet of an unknown type");
    write([&](StoreContext &c) { c.execute("DELETE FROM top_element WHERE id = ?", third); });
    expectRows(2, "a ranked row removed");
    // Deleting the post itself, found through its ranked row, must take its ranked rows out of
    // every count, leaving 1.
    write([&](StoreContext &c) {
        c.execute("DELETE FROM content_item WHERE id = (SELECT content_item FROM top_element WHERE id = ?)",
                  first);
    });
    expectRows(1, "a tweet removed with its ranked rows");
    write([&](StoreContext &c) {
        // Every ranked row goes to the other account, so the reference counts fall to 0 until the
        // rows come back.
        c.execute("UPDATE top_element SET reference_profile = ? WHERE group_type = 1", other);
    });
    expectRows(0, "moved to the other account");
    write([&](StoreContext &c) {
        c.execute("UPDATE top_element SET reference_profile = ? WHERE group_type = 1", reference);
    });
    addPost({"d", base.addDays(3), 1});
    expectRows(2, "moved back, and one more");
    write([&](StoreContext &c) {
        // A new type-2 post, five days on, takes over the newest ranked row; the total stays 2 and
        // the dated count follows the new creation time.
        c.execute("INSERT INTO content_item(content_item_id, content_type, created_date) VALUES ('x', 2, ?)",
                  toStoreDate(base.addDays(5)));
        c.execute("UPDATE top_element SET content_item = ? WHERE id = (SELECT max(id) FROM top_element"
                  " WHERE reference_profile = ? AND group_type = 1)",
                  c.lastInsertRowId(), reference);
    });
    expectRows(2, "a ranked row on another tweet");

    // A store of the previous version counts its rows when it is set up.
    write([](StoreContext &c) {
        // Removes the count table and its triggers and sets user_version to 9, so setting the
        // store up again has to rebuild the count from the rows.
        c.executeScript("DROP TRIGGER ranked_tweet_counted; DROP TRIGGER ranked_tweet_uncounted;"
                        " DROP TRIGGER ranked_tweet_recounted; DROP TRIGGER ranked_tweet_retyped;"
                        " DROP TRIGGER ranked_tweet_removed; DROP TABLE ranked_tweet_count;"
                        " PRAGMA user_version = 9");
    });
    // Added while no trigger keeps a count, so only the rebuild can include it.
    addPost({"e", base});
    DatabaseHelper::cleanUp();
    // setupStore must report no error here.
    ASSERT_FALSE(DatabaseHelper::setupStore(storePath()));
    expectRows(3, "a migrated store");
    addPost({"f", base, 2});
    expectRows(4, "a migrated store, written");

    // The account's own count, when it tells one, in place of its rows.
    setFollowers(5, 40);
    EXPECT_EQ(counted(std::nullopt), 40);
    EXPECT_EQ(counted(from), 40 - (rows(std::nullopt) - rows(from)));
}

TEST_F(DashboardFiguresTest, WhetherThereAreHashtagsIsWhetherTheWeightsHaveAny)
{
    // A # followed by a letter starts a tag, inside a word too and with non-Latin letters; a #
    // alone or before punctuation does not.
    const struct
    {
        std::optional<QString> text;
        bool has;
    } cases[] = {
        {std::nullopt, false}, {QString(""), false},     {"plain words", false},
        {"a # alone", false},  {"only #! marks", false}, {"a #tag", true},
        {"in#side", true},     {"#日本 and more", true}, {"#Sun", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)").toStdString());
        // Each case starts from no posts plus one post without a tag, so only the case's text can
        // add one.
        write([](StoreContext &context) { context.execute("DELETE FROM content_item"); });
        addPost({"no tag here"});
        addPost({c.text ? *c.text : QString()});
        const bool has = figures([](DashboardFigures &f) { return f.hasHashtags(); });
        EXPECT_EQ(has, c.has);
        // hasHashtags must agree with whether the full hashtag weights are empty.
        EXPECT_EQ(has, !figures([](DashboardFigures &f) { return f.hashtags(); }).isEmpty());
    }

    // The manager's answer follows every save, before and after the weights are kept.
    DashboardManager manager;
    // The rows left by the last case contain #Sun.
    manager.setProfile(read([&](StoreContext &c) { return Profile::fetch(c, reference); }));
    EXPECT_TRUE(manager.hasHashtags());
    write([](StoreContext &context) { context.execute("DELETE FROM content_item"); });
    addPost({"none"});
    EXPECT_FALSE(manager.hasHashtags());
    EXPECT_TRUE(manager.getHashtags().isEmpty());
    addPost({"#moon"});
    EXPECT_TRUE(manager.hasHashtags());
    EXPECT_FALSE(manager.getHashtags().isEmpty());
    // Asked once more after getHashtags has filled the weights.
    EXPECT_TRUE(manager.hasHashtags());
}

TEST_F(DashboardFiguresTest, HashtagsFoldCaseAndKeepUnicodeWhole)
{
    // Tags fold to lower case and add their weights, so #Sun with 2 and #sun with 3 give #sun 5;
    // accented and non-Latin letters stay part of the tag.
    addPost({"#Sun and #café", {}, 0, std::nullopt, 2});
    addPost({"more #sun #日本", {}, 0, std::nullopt, 3});
    const QHash<QString, float> tags = figures([](DashboardFigures &f) { return f.hashtags(); });
    EXPECT_EQ(tags.size(), 3);
    EXPECT_FLOAT_EQ(tags.value("#sun"), 5);
    EXPECT_FLOAT_EQ(tags.value("#café"), 2);
    EXPECT_FLOAT_EQ(tags.value("#日本"), 3);
    // topHashtags orders by weight, so #sun with 5 leads.
    EXPECT_EQ(figures([](DashboardFigures &f) { return f.topHashtags(); }).first(), "#sun");
}

TEST_F(DashboardFiguresTest, BestTimeToPostUsesTheDeviceZoneAndSundayFirstWeekdays)
{
    const QTimeZone tokyo("Asia/Tokyo");
    // Hours and weekdays are taken in the device zone set here, with weekday 0 as Sunday.
    Calendar::setTimeZoneForTesting(tokyo);
    // Sunday 2026-05-03, 9:00 in Tokyo, is Sunday 0:00 UTC.
    const QDateTime sunday9(QDate(2026, 5, 3), QTime(9, 0), tokyo);
    addPost({"a", sunday9, 0, std::nullopt, 1, -1, 4, 0, 0});
    // Thirty minutes later, so both posts land in hour 9 of weekday 0 and fill a single cell,
    // whose value is also each maximum.
    addPost({"b", sunday9.addSecs(1800), 0, std::nullopt, 1, -1, 2, 3, 3});
    const BestTimeToPostStats stats = figures([](DashboardFigures &f) { return f.bestTimeToPost(); });
    EXPECT_EQ(stats.hours[0][9], 6);
    EXPECT_EQ(stats.dayParts[0][1], 6);
    EXPECT_EQ(stats.weekDays[0], 6);
    // A cell with no posts holds -1, including hour 0 of Sunday, where the posts would fall if UTC
    // were used.
    EXPECT_EQ(stats.hours[1][9], -1);
    EXPECT_EQ(stats.hours[0][0], -1);
    EXPECT_EQ(stats.weekDays[6], -1);
    EXPECT_EQ(stats.hoursMax, 6);
    EXPECT_EQ(stats.dayPartsMax, 6);
    EXPECT_EQ(stats.weekDaysMax, 6);
    EXPECT_EQ(stats.bestHour, 9);
    EXPECT_EQ(DashboardFigures::bestHourOfWeekday(stats, 0), 9);
    // A weekday with no posts has no best hour.
    EXPECT_EQ(DashboardFigures::bestHourOfWeekday(stats, 1), -1);
}

TEST_F(DashboardFiguresTest, NoEngagementHasNoBestHour)
{
    // A post with no engagement leaves the hour maximum at 0 and no best hour.
    addPost({"a"});
    const BestTimeToPostStats stats = figures([](DashboardFigures &f) { return f.bestTimeToPost(); });
    EXPECT_EQ(stats.bestHour, -1);
    EXPECT_EQ(stats.hoursMax, 0);
}

TEST_F(DashboardFiguresTest, TheManagersWholeHistoryFiguresFollowEverySaveAndANewStore)
{
    // The fifth field sets the ranked row's activity_index, which the update below shows to be the
    // hashtag weight.
    addPost({"#sun", {}, 1, std::nullopt, 2, -1, 4, 0, 0});
    DashboardManager manager;
    const auto account = [&] {
        return read([&](StoreContext &c) { return Profile::fetch(c, reference); });
    };
    manager.setProfile(account());
    const auto types = [&] {
        return manager.getContentTypeCountFromDate(std::nullopt, std::nullopt);
    };
    EXPECT_EQ(manager.getHashtags(), (QHash<QString, float> {{"#sun", 2}}));
    EXPECT_EQ(types(), (std::array<qint32, 3> {0, 1, 0}));
    EXPECT_EQ(manager.getBestTimeToPostValues().hoursMax, 4);

    // Asked again with no save between, and after a save that changes the rows.
    EXPECT_EQ(manager.getTopHashtags(), QStringList({"#sun"}));
    // A second post, of type 2 and weight 5, brings #sun to 2 + 5 = 7 and #rain to 5.
    addPost({"#rain #sun", {}, 2, std::nullopt, 5, -1, 10, 0, 0});
    EXPECT_EQ(manager.getHashtags(), (QHash<QString, float> {{"#sun", 7}, {"#rain", 5}}));
    EXPECT_EQ(manager.getTopHashtags(), QStringList({"#sun", "#rain"}));
    EXPECT_EQ(types(), (std::array<qint32, 3> {0, 1, 1}));
    EXPECT_EQ(manager.getBestTimeToPostValues().hoursMax, 7);
    write([&](StoreContext &c) {
        // Raising the first post's activity_index from 2 to 9 gives #sun 9 + 5 = 14 while the
        // order stays the same.
        c.execute("UPDATE top_element SET activity_index = 9 WHERE activity_index = 2");
    });
    EXPECT_EQ(manager.getTopHashtags(), QStringList({"#sun", "#rain"}));
    EXPECT_EQ(manager.getHashtags().value("#sun"), 14);

    // Another store of the same account's id, with other rows.
    DatabaseHelper::cleanUp();
    // Removes the store file and runs the fixture setup again, giving a new store with the same
    // account id; setProfile must then drop every figure of the old store.
    ASSERT_TRUE(QFile::remove(storePath()));
    SetUp();
    addPost({"#moon", {}, 0, std::nullopt, 3});
    manager.setProfile(account());
    EXPECT_EQ(manager.getHashtags(), (QHash<QString, float> {{"#moon", 3}}));
    EXPECT_EQ(types(), (std::array<qint32, 3> {1, 0, 0}));
    // #moon has no engagement, so the hour maximum is 0.
    EXPECT_EQ(manager.getBestTimeToPostValues().hoursMax, 0);
}

TEST(DashboardFiguresRemote, BestTimeFromTheSharedNode)
{
    // A 7 × 24 week with hours 3 and 17 of weekday 2 at 8.5 and every other hour at -1.
    QVariantList week;
    for (int d = 0; d < 7; ++d) {
        QVariantList hours;
        for (int h = 0; h < 24; ++h)
            hours.append(d == 2 && h == 17 ? 8.5 : (d == 2 && h == 3 ? 8.5 : -1));
        week.append(QVariant(hours));
    }
    const QVariantMap node {{"week", week},
                            {"dayPart", QVariantList {QVariantList {1, 2, 3, 4}}},
                            {"weekDay", QVariantList {1, 2, 7}},
                            {"bestHour", 17}};
    // The maxima come from the node's grids (hours 8.5, day parts 4, weekdays 7), while the best
    // hour is taken from the node as given.
    const BestTimeToPostStats stats = DashboardFigures::bestTimeToPostFromValue(node);
    EXPECT_EQ(stats.hours[2][17], 8.5);
    EXPECT_EQ(stats.hoursMax, 8.5);
    EXPECT_EQ(stats.dayPartsMax, 4);
    EXPECT_EQ(stats.weekDaysMax, 7);
    EXPECT_EQ(stats.bestHour, 17);
    EXPECT_EQ(DashboardFigures::bestHourOfWeekday(stats, 2), 3); // the first on ties
    // An empty map gives default stats.
    EXPECT_EQ(DashboardFigures::bestTimeToPostFromValue({}), BestTimeToPostStats {});
}
