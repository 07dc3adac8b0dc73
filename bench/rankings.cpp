// The ranking managers' store work, each figure beside bare SQLite doing the same work in the same run,
// iteration by iteration in turn:
//  - BM_FanScoring: scoring the fans of an account from 100,000 stored interactions (60,000 retweets of its
//    tweets, 40,000 mentions) in one save; bare: the same read, the decay of every interaction and the same
//    writes through prepared statements of its own;
//  - BM_FanRankingQuery: the top 64 of 50,000 fans with the relationship filter "Followers" and the rank
//    gaps; bare: the same four statements without the project's layer;
//  - BM_WordCloudFanRanking: the same without a filter, as the word-cloud screen loads its fans;
//  - BM_TopTweetsQuery: the top-posts query with free text ("the cat") and the limit 10,000 over 20,000
//    posts, on the folded text kept in the store; bare: LIKE on the raw text, same order and limit;
//  - BM_DashboardFigures: social score, normalised score, engagement, counts by type, hashtags and best time
//    to post over 3,200 tweets; bare: one pass over the same rows computing the same sums.

#include "bare_sqlite.h"
#include "core/utils/calendar.h"
#include "core/utils/utils.h"
#include "social/engine/top_element_manager.h"
#include "social/model/content_item.h"
#include "social/model/model_schema.h"
#include "social/queries/top_posts_query.h"
#include "social/rankings/activity_scoring.h"
#include "social/rankings/dashboard_figures.h"
#include "social/rankings/fan_ranking.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <random>
#include <sqlite3.h>

using namespace velmorant;
using velmorant::bench::check;
using velmorant::bench::columnText;
using velmorant::bench::fail;
using velmorant::bench::msSince;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Every count below is divided by Scale. With Scale 20, Retweets becomes 3,000 and Mentions 2,000,
// so the "interactions" counter reads 5,000 instead of 100,000, and the ranking has 2,500 fans,
// still more than the 64-row page.
constexpr int Scale = 20; // under a sanitizer only check that the work runs
#else
constexpr int Scale = 1;
#endif
// Row counts for the fixture, using integer division. For example, OwnTweets at Scale 20 is 2000 /
// 20 = 100. Retweets + Mentions is the figure reported as "interactions".
constexpr int Retweets = 60000 / Scale;
constexpr int Mentions = 40000 / Scale;
constexpr int Accounts = 20000 / Scale;
constexpr int OwnTweets = 2000 / Scale;
constexpr int RankedFans = 50000 / Scale;
constexpr int Posts = 20000 / Scale;
constexpr int DashboardTweets = 3200 / Scale;
// Milliseconds in a day, because store dates are milliseconds (the bare side reads created_date
// with fromMSecsSinceEpoch). The fixture subtracts whole or fractional days from Now, e.g.
// pick(400 * 24) * Day / 24 steps by hours.
constexpr qint64 Day = 86400000LL;
// A fixed instant, so every run builds the same dates and both sides score and decay against the
// same moment.
const QDateTime Now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// The pool for random post text. "the" and "cat" make the "the cat" search match some posts.
// "café" and the mixed-case hashtags ("#Rain" next to "#city") exercise text folding and the
// lowercasing of hashtags in the dashboard figures.
const char *const Words[]
    = {"the",   "cat",   "sat",  "on",    "mat",   "café",  "sun", "rain", "city", "night",
       "photo", "video", "#sun", "#café", "#Rain", "#city", "new", "old",  "day",  "time"};

// One SQLite store built once and shared by every benchmark through fixture(). Its path is opened
// a second time by bare(), so both sides read and write the same rows.
struct Fixture
{
    // Declared first so it is constructed before the constructor body builds path inside it. The
    // folder and the store file go away with the fixture.
    QTemporaryDir folder;
    QString path;
    std::shared_ptr<platform::ObjectStore> store;
    // Row ids of the four reference accounts, set by build(). Each benchmark uses one of them.
    RowId scoringAccount = 0; // 100,000 interactions
    RowId rankingAccount = 0; // 50,000 fans
    RowId postsAccount = 0; // 20,000 posts
    RowId dashboardAccount = 0; // 3,200 tweets

    // Opens the store with the model's migrations, then fills it in a single save. The generator
    // is seeded with 7, so every run gets the same rows and the same counters.
    Fixture()
    {
        path = folder.path() + QStringLiteral("/rankings.sqlite");
        platform::Error error;
        store = platform::ObjectStore::open(path, ModelSchema::migrations(), &error);
        if (!store)
            fail("cannot open the store:", error.description);
        std::mt19937 random(7);
        check(store->saveAndWait([&](StoreContext &c) { build(c, random); }));
    }

    // Inserts a profile under its stored key and returns the new row's id. lastInsertRowId must be
    // read right after the insert, before any other insert on the context.
    RowId profile(StoreContext &c, const QString &id)
    {
        Profile::withStoredKey(id, [&](const auto &key) {
            c.execute("INSERT INTO profile(profile_id, name) VALUES (?1, ?2)", key, id);
        });
        return c.lastInsertRowId();
    }

    // Saves one content item and returns the row id its save assigned. A non-null source makes it
    // a share of that item, which the scoring query finds through shared_source.
    RowId tweet(StoreContext &c, const QString &id, RowId author, DateMs created, std::optional<RowId> source,
                const QString &text, int likes, int comments, int shares, int type)
    {
        ContentItem item;
        item.contentItemID = id;
        item.actor = author;
        item.createdDate = created;
        item.sharedSource = source;
        item.text = text;
        item.likeCount = likes;
        item.commentCount = comments;
        item.shareCount = shares;
        item.type = qint16(type);
        item.save(c);
        return item.rowId;
    }

    // Builds every table the benchmarks read. pick(n) returns a value in [0, n).
    void build(StoreContext &c, std::mt19937 &random)
    {
        auto pick = [&](int n) {
            return int(random() % unsigned(n));
        };
        auto text = [&](int words) {
            QStringList list;
            for (int i = 0; i < words; ++i)
                list.append(QString::fromUtf8(Words[pick(int(std::size(Words)))]));
            return list.join(u' ');
        };
        const DateMs now = toStoreDate(Now);
        // Tweet ids are pre-incremented from 10^18, so they are 19-digit strings and the first is
        // 1000000000000000001.
        qint64 nextTweet = 1000000000000000000LL;
        auto tweetId = [&] {
            return QString::number(++nextTweet);
        };

        // Only the dashboard account gets a follower count. The social-score formula in
        // BM_DashboardFigures divides by followerCount.
        scoringAccount = profile(c, "1");
        rankingAccount = profile(c, "2");
        postsAccount = profile(c, "3");
        dashboardAccount = profile(c, "4");
        c.execute("UPDATE profile SET follower_count = 5000 WHERE id = ?", dashboardAccount);

        // Other accounts take ids from 100000 and fans from 900000. At Scale 1 these are
        // 100000–119999 and 900000–949999, which overlap neither each other nor "1".."4".
        QList<RowId> accounts;
        for (int i = 0; i < Accounts; ++i)
            accounts.append(profile(c, QString::number(100000 + i)));
        QList<RowId> own;
        // The scoring account's own tweets, each dated a whole number of days within the last 400.
        for (int i = 0; i < OwnTweets; ++i)
            own.append(tweet(c, tweetId(), scoringAccount, now - pick(400) * Day, std::nullopt, text(8), 5, 0,
                             30, 0));
        // Retweets by random accounts of random own tweets, dated to the hour within 400 days.
        // These are the interactions found through shared_source.
        for (int i = 0; i < Retweets; ++i)
            tweet(c, tweetId(), accounts[pick(Accounts)], now - pick(400 * 24) * Day / 24,
                  own[pick(OwnTweets)], text(8), 0, 0, 0, 0);
        // Mentions are items tagged with the scoring account. The tag's actor is the item's
        // author.
        for (int i = 0; i < Mentions; ++i) {
            const RowId author = accounts[pick(Accounts)];
            const RowId item = tweet(c, tweetId(), author, now - pick(400 * 24) * Day / 24, std::nullopt,
                                     text(8), 0, 0, 0, 0);
            c.execute("INSERT INTO tag(object, position, actor, profile) VALUES (?, 0, ?, ?)", item, author,
                      scoringAccount);
        }

        // 50,000 fans of the ranking account, half following it, a third followed by it.
        for (int i = 0; i < RankedFans; ++i) {
            // previous is -1 for about one fan in ten. The bare floor query keeps only previous >
            // 0, so those fans have no earlier rank. Indices run from 0 to 999.99 in 0.01 steps.
            const RowId fan = profile(c, QString::number(900000 + i));
            const float previous = pick(10) == 0 ? -1.0f : float(pick(100000)) / 100;
            c.execute("INSERT INTO top_element(group_type, reference_profile, profile, activity_index,"
                      " previous_activity_index) VALUES (0, ?, ?, ?, ?)",
                      rankingAccount, fan, float(pick(100000)) / 100, previous);
            // Even-numbered fans follow the ranking account, which is what the "Followers"
            // filter's EXISTS (actor = fan, recipient = account) matches: about 25,000 of 50,000.
            // The i % 3 rows point the other way and do not match it.
            if (i % 2 == 0)
                c.execute("INSERT INTO relationship(actor, recipient, value) VALUES (?, ?, 1)", fan,
                          rankingAccount);
            if (i % 3 == 0)
                c.execute("INSERT INTO relationship(actor, recipient, value) VALUES (?, ?, 1)",
                          rankingAccount, fan);
        }

        // Ranks a content item (group_type 1) for a reference account, with both indices in [0,
        // 99.99].
        auto ranked = [&](RowId reference, RowId item) {
            c.execute("INSERT INTO top_element(group_type, reference_profile, content_item, activity_index,"
                      " previous_activity_index) VALUES (1, ?, ?, ?, ?)",
                      reference, item, float(pick(10000)) / 100, float(pick(10000)) / 100);
        };
        // Posts are spread over 250 days in 6-hour steps (pick(1000) * Day / 4), with types 0 to
        // 2. Dashboard tweets use 3-hour steps over 375 days.
        for (int i = 0; i < Posts; ++i) {
            ranked(postsAccount,
                   tweet(c, tweetId(), postsAccount, now - pick(1000) * Day / 4, std::nullopt, text(10),
                         pick(50), pick(5), pick(20), pick(3)));
        }
        for (int i = 0; i < DashboardTweets; ++i) {
            ranked(dashboardAccount,
                   tweet(c, tweetId(), dashboardAccount, now - pick(3000) * Day / 8, std::nullopt, text(12),
                         pick(50), pick(5), pick(20), pick(3)));
        }
    }
};

// Built on first call, which happens before the first benchmark's timed loop, and kept until exit.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

// A raw connection to the fixture's file. Calling fixture() first makes sure the file exists and
// is filled before it opens.
bench::BareConnection &bare()
{
    static bench::BareConnection b(fixture().path);
    return b;
}

// ---------------------------------------------------------------------------------------------------------

int bareScoreFans(RowId reference)
{
    // Wraps the whole pass in one transaction, as the project side runs in one save.
    bench::BareConnection &b = bare();
    b.exec("BEGIN");
    // Selects the items that share a reference tweet or are tagged with the reference, one row per
    // tag. Ordering by c.id keeps an item's rows adjacent, which the item != last test needs.
    sqlite3_stmt *read = b.prepare(
        "SELECT c.id, c.actor, c.created_date, g.actor FROM content_item c LEFT JOIN tag g ON g.object = c.id"
        " WHERE c.shared_source IN (SELECT id FROM content_item WHERE actor = ?1)"
        " OR c.id IN (SELECT object FROM tag WHERE profile = ?1) ORDER BY c.id, g.position, g.id");
    sqlite3_bind_int64(read, 1, reference);
    QHash<qint64, float> scores;
    qint64 last = 0;
    while (sqlite3_step(read) == SQLITE_ROW) {
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(read, 2), Qt::UTC);
        const qint64 item = sqlite3_column_int64(read, 0);
        const qint64 author = sqlite3_column_int64(read, 1);
        // Credits each item's author once, even when the tag join repeats the item. Retweets carry
        // weight 1.2.
        if (item != last && author != reference) {
            scores[author] += TopElementManager::getActivityIndex(1.2f, date, Now);
            last = item;
        }
        // Tag actors get weight 1.0. In this fixture a mention's tag actor is its author, so that
        // author gets both a 1.2 term and a 1.0 term for one mention.
        if (sqlite3_column_type(read, 3) != SQLITE_NULL && sqlite3_column_int64(read, 3) != reference)
            scores[sqlite3_column_int64(read, 3)] += TopElementManager::getActivityIndex(1.0f, date, Now);
    }
    sqlite3_finalize(read);
    // Every existing fan's index moves to previous and drops to 0, so fans without new
    // interactions end at 0.
    sqlite3_stmt *reset = b.prepare("UPDATE top_element SET previous_activity_index = activity_index,"
                                    " activity_index = 0 WHERE reference_profile = ? AND group_type = 0");
    sqlite3_bind_int64(reset, 1, reference);
    sqlite3_step(reset);
    sqlite3_finalize(reset);
    // New fans are inserted with previous -1. Existing fans keep the previous value set by the
    // reset and take the new index. ON CONFLICT needs a unique constraint on exactly those three
    // columns.
    sqlite3_stmt *upsert = b.prepare(
        "INSERT INTO top_element(group_type, reference_profile, profile, activity_index, "
        "previous_activity_index,"
        " run_start_date) VALUES (0, ?1, ?2, ?3, -1, ?4) ON CONFLICT(reference_profile, group_type, profile)"
        " DO UPDATE SET activity_index = excluded.activity_index, run_start_date = excluded.run_start_date");
    // One prepared statement is reused for every fan, with a reset between steps.
    for (auto it = scores.constBegin(); it != scores.constEnd(); ++it) {
        sqlite3_bind_int64(upsert, 1, reference);
        sqlite3_bind_int64(upsert, 2, it.key());
        sqlite3_bind_double(upsert, 3, it.value());
        sqlite3_bind_int64(upsert, 4, toStoreDate(Now));
        sqlite3_step(upsert);
        sqlite3_reset(upsert);
    }
    sqlite3_finalize(upsert);
    b.exec("COMMIT");
    // The number of distinct fans scored, compared with the project's count after the loop.
    return int(scores.size());
}

// Each iteration rescores the same account on the same rows, with the two sides in turn. From the
// second pass on, both sides mostly update existing fans.
void BM_FanScoring(benchmark::State &state)
{
    Fixture &f = fixture();
    double bareMs = 0;
    qint32 fans = 0;
    int bareFans = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        check(f.store->saveAndWait([&](StoreContext &c) {
            fans = ActivityScoring::scoreFans(c, f.scoringAccount, toStoreDate(Now), Now);
        }));
        // SetIterationTime takes seconds, hence the milliseconds divided by 1000. Only the project
        // side sets the reported time; the bare side goes to bare_ms.
        state.SetIterationTime(msSince(start) / 1000);
        start = std::chrono::steady_clock::now();
        bareFans = bareScoreFans(f.scoringAccount);
        bareMs += msSince(start);
    }
    // Compares only the last iteration's counts.
    if (fans != bareFans)
        state.SkipWithError("the two sides scored different fans");
    state.counters["interactions"] = Retweets + Mentions;
    state.counters["fans"] = fans;
    state.counters["bare_ms"] = bareMs / double(state.iterations());
}

// ---------------------------------------------------------------------------------------------------------

/// The four statements of a fan ranking, written plainly for the fans `conditions` keep.
class BareFanRanking
{
public:
    // conditions follows the FROM/JOIN. It must begin with WHERE and use ?1 for the reference. ?2
    // is the page limit in m_page and the floor in m_previous. The statements are prepared once
    // and reset after each use.
    explicit BareFanRanking(const QByteArray &conditions)
        : m_count(prepared(QByteArray("SELECT count(*) FROM top_element t") + conditions
                           + " AND t.activity_index > 0"))
        , m_page(prepared(
              QByteArray("SELECT t.id, t.activity_index, t.previous_activity_index, p.profile_id, p.name"
                         " FROM top_element t JOIN profile p ON p.id = t.profile")
              + conditions
              + " AND t.activity_index > 0 ORDER BY t.activity_index DESC, CAST(p.profile_id AS TEXT) DESC"
                " LIMIT ?2"))
        , m_floor(prepared(QByteArray("SELECT min(t.previous_activity_index) FROM top_element t") + conditions
                           + " AND t.activity_index > 0 AND t.previous_activity_index > 0"))
        , m_previous(prepared(
              QByteArray("SELECT t.id FROM top_element t JOIN profile p ON p.id = t.profile") + conditions
              + " AND t.previous_activity_index >= ?2 ORDER BY t.previous_activity_index DESC,"
                " CAST(p.profile_id AS TEXT) DESC LIMIT 1000"))
    {
    }

    // Returns the matching count. The page and rank gaps are computed only so the work matches the
    // project's query.
    int run(RowId reference, int visible)
    {
        // ?1 is bound on all four statements because each filters on the reference.
        for (sqlite3_stmt *s : {m_count, m_page, m_floor, m_previous})
            sqlite3_bind_int64(s, 1, reference);
        sqlite3_step(m_count);
        const int total = sqlite3_column_int(m_count, 0);
        sqlite3_reset(m_count);
        sqlite3_bind_int(m_page, 2, visible);
        QList<qint64> ids;
        while (sqlite3_step(m_page) == SQLITE_ROW) {
            ids.append(sqlite3_column_int64(m_page, 0));
            benchmark::DoNotOptimize(columnText(m_page, 3));
        }
        sqlite3_reset(m_page);
        // The floor is the lowest positive previous index among matching fans. It is bound before
        // m_floor is reset because a column value is invalid after reset. A NULL minimum reads as
        // 0.0.
        sqlite3_step(m_floor);
        sqlite3_bind_double(m_previous, 2, sqlite3_column_double(m_floor, 0));
        sqlite3_reset(m_floor);
        QHash<qint64, int> positions;
        while (sqlite3_step(m_previous) == SQLITE_ROW)
            positions.insert(sqlite3_column_int64(m_previous, 0), int(positions.size()) + 1);
        sqlite3_reset(m_previous);
        // A gap is the earlier position minus the current one. A fan now 1st and earlier 5th gives
        // 5 - 1 = 4. Fans outside the earlier list count 0.
        int gaps = 0;
        for (int i = 0; i < ids.size(); ++i)
            gaps += positions.contains(ids[i]) ? positions.value(ids[i]) - (i + 1) : 0;
        benchmark::DoNotOptimize(gaps);
        return total;
    }

private:
    static sqlite3_stmt *prepared(const QByteArray &sql) { return bare().prepare(sql.constData()); }

    sqlite3_stmt *m_count;
    sqlite3_stmt *m_page;
    sqlite3_stmt *m_floor;
    sqlite3_stmt *m_previous;
};

// All fans (group_type 0) of ?1. The Followers variant reuses ?1 inside its EXISTS.
const QByteArray BareAllFans = " WHERE t.reference_profile = ?1 AND t.group_type = 0";

// Prepared on first call, before the loop's bare timing starts.
int bareFanRanking(RowId reference, int visible)
{
    static BareFanRanking followers(BareAllFans
                                    + " AND EXISTS (SELECT 1 FROM relationship e"
                                      "  WHERE e.actor = t.profile AND e.recipient = ?1 AND e.value = 1)");
    return followers.run(reference, visible);
}

// Top 64 with the "Followers" criterion. The counts of the two sides must agree.
void BM_FanRankingQuery(benchmark::State &state)
{
    Fixture &f = fixture();
    double bareMs = 0;
    qint32 count = 0;
    int bareCount = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        check(f.store->read([&](StoreContext &c) {
            const FanRanking::Answer answer
                = FanRanking(f.rankingAccount, FanCriteria().add("Followers")).fetch(c, 64);
            count = answer.count;
            benchmark::DoNotOptimize(answer.rows.size());
        }));
        state.SetIterationTime(msSince(start) / 1000);
        start = std::chrono::steady_clock::now();
        bareCount = bareFanRanking(f.rankingAccount, 64);
        bareMs += msSince(start);
    }
    if (count != bareCount)
        state.SkipWithError("the two sides counted different fans");
    state.counters["fans"] = RankedFans;
    state.counters["matching"] = count;
    state.counters["bare_ms"] = bareMs / double(state.iterations());
}

/// The word-cloud screen's load: the top 64 of all the fans, without a filter, with their rank gaps.
void BM_WordCloudFanRanking(benchmark::State &state)
{
    Fixture &f = fixture();
    // The unfiltered statements, prepared once on the shared raw connection.
    static BareFanRanking allFans(BareAllFans);
    double bareMs = 0;
    qint32 count = 0;
    qsizetype rows = 0;
    int bareCount = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        check(f.store->read([&](StoreContext &c) {
            const FanRanking::Answer answer = FanRanking(f.rankingAccount, FanCriteria()).fetch(c, 64);
            count = answer.count;
            rows = answer.rows.size();
        }));
        state.SetIterationTime(msSince(start) / 1000);
        start = std::chrono::steady_clock::now();
        bareCount = allFans.run(f.rankingAccount, 64);
        bareMs += msSince(start);
    }
    // With tens of thousands of positive indices, a full page of 64 rows is expected.
    if (count != bareCount || rows != 64)
        state.SkipWithError("the two sides counted different fans");
    state.counters["fans"] = count;
    state.counters["bare_ms"] = bareMs / double(state.iterations());
}

// ---------------------------------------------------------------------------------------------------------

int bareTopTweets(RowId reference)
{
    // Each search word must appear in the raw text as a substring, in any order. SQLite's LIKE
    // ignores ASCII case only.
    static sqlite3_stmt *s = bare().prepare(
        "SELECT t.id, t.activity_index, c.id, c.content_item_id, c.text, c.created_date, c.like_count"
        " FROM top_element t JOIN content_item c ON c.id = t.content_item"
        " WHERE t.reference_profile = ?1 AND t.group_type = 1"
        " AND c.text LIKE '%the%' ESCAPE '\\' AND c.text LIKE '%cat%' ESCAPE '\\'"
        " AND (length(c.text) > 0 OR length(c.title) > 0 OR length(c.story) > 0 OR c.media IS NOT NULL"
        "  OR c.link IS NOT NULL)"
        " ORDER BY t.activity_index DESC, c.created_date DESC LIMIT 10000");
    sqlite3_bind_int64(s, 1, reference);
    int rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        benchmark::DoNotOptimize(columnText(s, 4));
        ++rows;
    }
    sqlite3_reset(s);
    return rows;
}

// The two row counts are reported, not compared, since the project searches folded text and the
// bare side raw text.
void BM_TopTweetsQuery(benchmark::State &state)
{
    Fixture &f = fixture();
    TopPostsSearch search;
    search.text = QStringLiteral("the cat");
    double bareMs = 0;
    qsizetype rows = 0;
    int bareRows = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        check(f.store->read(
            [&](StoreContext &c) { rows = TopPostsQuery::getElements(c, f.postsAccount, search).size(); }));
        state.SetIterationTime(msSince(start) / 1000);
        start = std::chrono::steady_clock::now();
        bareRows = bareTopTweets(f.postsAccount);
        bareMs += msSince(start);
    }
    state.counters["posts"] = Posts;
    state.counters["rows"] = double(rows);
    state.counters["bare_rows"] = bareRows;
    state.counters["bare_ms"] = bareMs / double(state.iterations());
}

// ---------------------------------------------------------------------------------------------------------

double bareDashboard(RowId reference)
{
    // Reads every ranked tweet of the account once and accumulates all the sums in that single
    // pass.
    static sqlite3_stmt *s = bare().prepare(
        "SELECT c.like_count, c.comment_count, c.share_count, c.created_date, c.text, t.activity_index,"
        " c.content_type FROM top_element t JOIN content_item c ON c.id = t.content_item"
        " WHERE t.reference_profile = ? AND t.group_type = 1");
    sqlite3_bind_int64(s, 1, reference);
    static const QRegularExpression hashtag(QStringLiteral("#\\S+\\b"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::UseUnicodePropertiesOption);
    double raw = 0;
    qint64 counts[3] = {};
    double sum[7][24] = {};
    int n[7][24] = {};
    QHash<QString, float> tags;
    const QTimeZone zone = Calendar::timeZone();
    while (sqlite3_step(s) == SQLITE_ROW) {
        const int likes = sqlite3_column_int(s, 0), comments = sqlite3_column_int(s, 1),
                  shares = sqlite3_column_int(s, 2);
        // Comments and shares weigh 1.1. For example, 10 likes, 2 comments and 3 shares give 10 +
        // 2.2 + 3.3 = 15.5.
        raw += float(likes) + 1.1f * float(comments) + 1.1f * float(shares);
        const QDateTime created = QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(s, 3), zone);
        // dayOfWeek() % 7 maps Sunday (7) to 0 and Monday to 1, so day and hour index a 7 by 24
        // grid in the app's calendar zone.
        const int d = created.date().dayOfWeek() % 7, h = created.time().hour();
        sum[d][h] += likes + comments + shares;
        ++n[d][h];
        // Clamping puts any type below 0 into bucket 0 and any above 2 into bucket 2.
        ++counts[std::clamp(sqlite3_column_int(s, 6), 0, 2)];
        const QString text = columnText(s, 4);
        // A tag is "#" followed by a run of non-space characters, lowercased so "#Rain" and
        // "#rain" merge. Each tag adds the tweet's activity index.
        for (auto it = hashtag.globalMatch(text); it.hasNext();)
            tags[it.next().captured().toLower()] += float(sqlite3_column_double(s, 5));
    }
    sqlite3_reset(s);
    // Keeps the sums so the loop isn't optimised away.
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(counts);
    return raw;
}

void BM_DashboardFigures(benchmark::State &state)
{
    Fixture &f = fixture();
    // The normalising expression gives 0 for x = 0 and 0.5 for x = 100.
    const DashboardFigures::Formula score {"dashboardSocialScoreFormula",
                                           "score * 100000 / contentItemCount / followerCount",
                                           "score * 100000 / contentItemCount / followerCount"};
    const DashboardFigures::Formula normalized {"dashboardNormalizedSocialScoreFormula",
                                                "1 - 100 / (x + 100)", "1 - 100 / (x + 100)"};
    double bareMs = 0;
    qint32 socialScore = 0;
    // The figures are reported, not compared with the bare side.
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        check(f.store->read([&](StoreContext &c) {
            DashboardFigures figures(c, f.dashboardAccount);
            socialScore = figures.socialScore(std::nullopt, score);
            benchmark::DoNotOptimize(DashboardFigures::normalizedSocialScore(socialScore, normalized));
            benchmark::DoNotOptimize(figures.engagementStats(std::nullopt, std::nullopt));
            benchmark::DoNotOptimize(figures.contentTypeCount(std::nullopt, std::nullopt));
            benchmark::DoNotOptimize(figures.contentItemCount(std::nullopt));
            benchmark::DoNotOptimize(figures.topHashtags());
            benchmark::DoNotOptimize(figures.bestTimeToPost());
        }));
        state.SetIterationTime(msSince(start) / 1000);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bareDashboard(f.dashboardAccount));
        bareMs += msSince(start);
    }
    state.counters["tweets"] = DashboardTweets;
    state.counters["social_score"] = socialScore;
    state.counters["bare_ms"] = bareMs / double(state.iterations());
}

} // namespace

// Registered with manual time, so the reported time is the project side only.
BENCHMARK(BM_FanScoring)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_FanRankingQuery)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_WordCloudFanRanking)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TopTweetsQuery)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_DashboardFigures)->Unit(benchmark::kMillisecond)->UseManualTime();

// A Qt application object exists for the whole run. The exit status is 0 even when a benchmark
// skips with an error.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
