/*
 * Tests the stored model: primary-key names, exact round trips of large ids and dates,
 * find-or-create by key, the starting values of ranked rows, profile keys kept as integers or
 * text, and the schema migrations. The migration tests open a store file with only the early
 * migrations, fill it through raw SQL, close it, and reopen it with every migration. The tile test
 * records the answers of hand-written SQL as an older schema ran it, then requires
 * RelationshipQuery on the migrated store to give the same counts and pages. It checks again after
 * a batch of edits.
 */
#include "social/model/album.h"
#include "social/model/comment.h"
#include "social/model/content_item.h"
#include "social/model/model_schema.h"
#include "social/model/profile.h"
#include "social/model/profile_history.h"
#include "social/model/top_element.h"
#include "social/relationships/relationship.h"
#include "social/relationships/relationship_query.h"
#include "store_fixture.h"

#include <map>
#include <tuple>

using namespace velmorant;
using velmorant::test::StoreTest;

TEST(Model, PrimaryKeysFollowTheEntityNames)
{
    EXPECT_EQ(Profile::primaryKey(), QStringLiteral("profileID"));
    EXPECT_EQ(ContentItem::primaryKey(), QStringLiteral("contentItemID"));
    EXPECT_EQ(Album::primaryKey(), QStringLiteral("albumID"));
    EXPECT_EQ(Comment::primaryKey(), QStringLiteral("commentID"));
}

TEST_F(StoreTest, IdsAndDatesRoundTripExactly)
{
    Profile profile;
    profile.profileID = QStringLiteral("1234567890123456789");
    profile.username = QStringLiteral("kelvor");
    profile.name = QStringLiteral("Kelvör 🦊");
    profile.pictureUrl = QStringLiteral("https://pbs.example/p.png");
    profile.followerCount = 9007199254740993LL; // 2^53 + 1: no double could hold it
    profile.isPrivate = false;
    profile.spamScore = -1;
    profile.lastUpdateDate = 1767225600123LL;

    ContentItem item;
    // The largest signed 64-bit value as id text, the upper edge for an id that fits an integer
    // column.
    item.contentItemID = QStringLiteral("9223372036854775807");
    item.type = 1;
    item.text = QStringLiteral("");
    item.createdDate = -86400001LL; // before 1970 as well
    item.likeCount = 2147483647;

    write([&](StoreContext &context) {
        profile.save(context);
        item.actor = profile.rowId;
        item.save(context);
        // followingCount is left empty and must read back as std::nullopt, not 0.
        ProfileHistory {0, profile.rowId, 1767225600999LL, 10, std::nullopt, 3}.insert(context);
    });

    // Compares whole structs, so every field must survive: the emoji name, the -1 spam score and
    // the millisecond date.
    EXPECT_EQ(read([&](StoreContext &c) { return Profile::find(c, profile.profileID); }), profile);
    EXPECT_EQ(read([&](StoreContext &c) { return ContentItem::fetch(c, item.rowId); }), item);
    const auto history
        = read([&](StoreContext &c) { return ProfileHistory::fetchOfProfile(c, profile.rowId); });
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].date, 1767225600999LL);
    EXPECT_EQ(history[0].followingCount, std::nullopt);
}

TEST_F(StoreTest, FindingOrCreatingOrSavingByKeyNeverMakesASecondRow)
{
    write([](StoreContext &context) {
        // The second call with key "7" must find the row the first call created, not insert
        // another.
        const Profile first = Profile::findOrCreateEntityInContext(context, QStringLiteral("7"));
        const Profile again = Profile::findOrCreateEntityInContext(context, QStringLiteral("7"));
        EXPECT_EQ(first.rowId, again.rowId);
        EXPECT_EQ(first.profileID, QStringLiteral("7"));
        EXPECT_EQ(first.username, std::nullopt);

        // A converter that builds a fresh value for a known id updates the existing row.
        Profile converted;
        converted.profileID = QStringLiteral("7");
        converted.username = QStringLiteral("seven");
        // `converted` has no row id, yet saving it finds the row for "7" by key and updates it.
        converted.save(context);
        EXPECT_EQ(converted.rowId, first.rowId);

        // Content items get the same rule. Their "7" lives apart from the profile "7", which is
        // why the profile count below stays 1.
        EXPECT_EQ(ContentItem::findOrCreateEntityInContext(context, QStringLiteral("7")).rowId,
                  ContentItem::findOrCreateEntityInContext(context, QStringLiteral("7")).rowId);
    });
    EXPECT_EQ(read([](StoreContext &c) { return *c.scalar<qint64>("SELECT count(*) FROM profile"); }), 1);

    const auto found = read([](StoreContext &c) {
        // The unknown "8" is skipped, so the result is shorter than the id list rather than
        // padded.
        return Profile::fetchWithProfileIDs(c, {QStringLiteral("7"), QStringLiteral("8")});
    });
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].username, QStringLiteral("seven"));
}

TEST_F(StoreTest, NewRankedRowsStartAtZeroWithPreviousScoreMinusOne)
{
    Fan fan;
    TopContentItem top;
    write([&](StoreContext &context) {
        const Profile me = Profile::findOrCreateEntityInContext(context, QStringLiteral("1"));
        const Profile other = Profile::findOrCreateEntityInContext(context, QStringLiteral("2"));
        const ContentItem tweet = ContentItem::findOrCreateEntityInContext(context, QStringLiteral("3"));
        fan = Fan::findOrCreateWithReferenceProfile(context, me.rowId, other.rowId);
        top = TopContentItem::findOrCreateWithReferenceProfile(context, me.rowId, tweet.rowId);
    });
    // Both rows are viewed through the TopElement base, so one loop checks the starting values
    // they share: activity 0, previous -1 and no gap.
    for (const TopElement &e : {static_cast<const TopElement &>(fan), static_cast<const TopElement &>(top)}) {
        EXPECT_EQ(e.activityIndex, 0);
        EXPECT_EQ(e.previousActivityIndex, -1);
        EXPECT_EQ(e.rankGap, std::nullopt);
    }
    // The group type tells the two kinds apart: 0 for fans and 1 for top content items.
    EXPECT_EQ(fan.groupType, 0);
    EXPECT_EQ(top.groupType, 1);

    // A fan moving from 7th to 3rd keeps its gap of 4; finding the row again gives the same row.
    fan.rank = 3;
    fan.rankGap = 4;
    fan.activityIndex = 12.5f;
    write([&](StoreContext &context) {
        fan.save(context);
        EXPECT_EQ(Fan::findOrCreateWithReferenceProfile(context, fan.referenceProfile, fan.profile), fan);
    });
    EXPECT_EQ(read([&](StoreContext &c) { return Fan::fetch(c, fan.rowId); }), fan);
    // A top item's row id does not give back a Fan.
    EXPECT_EQ(read([&](StoreContext &c) { return Fan::fetch(c, top.rowId); }), std::nullopt);
}

TEST_F(StoreTest, ProfileKeysKeepTheirTextWhateverTheirStoredForm)
{
    // Twitter ids are stored as integers, other keys as text; both read back as the text they were.
    const QStringList keys = {"1234567890123456789",
                              "9223372036854775807",
                              "-5",
                              "0",
                              "0012",
                              "+5",
                              "9223372036854775808",
                              "me",
                              ""};
    write([&](StoreContext &context) {
        for (const QString &key : keys)
            Profile::findOrCreateEntityInContext(context, key);
    });
    read([&](StoreContext &context) {
        // Each key, whether numeric, signed, zero-padded, beyond the 64-bit range or plain text,
        // must read back as the exact text it was created with.
        for (const QString &key : keys) {
            const std::optional<Profile> found = Profile::find(context, key);
            ASSERT_TRUE(found) << key.toStdString();
            EXPECT_EQ(found->profileID, key);
        }
        // "12" and "0012" are two accounts, not one.
        EXPECT_FALSE(Profile::find(context, QStringLiteral("12")));
        QStringList fetched;
        // "12" and "13" are unknown and must simply be left out. Sorting both sides makes the
        // check ignore the order of the rows.
        for (const Profile &p : Profile::fetchWithProfileIDs(context, keys + QStringList {"12", "13"}))
            fetched.append(p.profileID);
        fetched.sort();
        QStringList expected = keys;
        expected.sort();
        EXPECT_EQ(fetched, expected);
        // A Twitter-style digit key is stored with SQLite type integer, not as text.
        EXPECT_EQ(*context.scalar<QString>("SELECT typeof(profile_id) FROM profile WHERE id = ?",
                                           Profile::find(context, keys[0])->rowId),
                  "integer");
    });
    // A key written as the text of an integer would be a second row for the same account: refused.
    EXPECT_TRUE(DatabaseHelper::saveWithBlockAndWait(
        [](StoreContext &context) { context.execute("INSERT INTO profile(profile_id) VALUES ('77')"); }));
}

TEST(ModelSchema, TheMigrationsKeepEveryProfileEdgeAndHistoryPoint)
{
    // The inner block closes the old store before the file is opened again with every migration.
    const QString path = test::testHome() + QStringLiteral("/old.sqlite");
    {
        // Only the first migration runs, so the file gets the oldest schema and the raw SQL below
        // must match it. The profiles get row ids 1, 2 and 3 in insert order. Relationship 2 is
        // the ended edge from '0012' to 'me', created at 5 and changed at 6.
        auto old = platform::ObjectStore::open(path, {ModelSchema::migrations().first()});
        ASSERT_TRUE(old);
        // saveAndWait returns an error on failure, so a false result means the script ran.
        ASSERT_FALSE(old->saveAndWait([](StoreContext &context) {
            context.executeScript(
                "INSERT INTO profile(profile_id, username) VALUES ('me', 'Me'),"
                " ('1234567890123456789', 'a'), ('0012', 'b');"
                "INSERT INTO relationship(actor, recipient, value, created_date,"
                " value_changed_date) VALUES (2, 1, 1, 5, 5), (3, 1, 0, 5, 6), (1, 2, 1, 5, 5);"
                "INSERT INTO relationship_history(relationship, date, value) VALUES (2, 5, 0), (2, 6, 0);");
        }));
    }
    auto store = platform::ObjectStore::open(path, ModelSchema::migrations());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->schemaVersion(), ModelSchema::currentVersion());
    ASSERT_FALSE(store->read([](StoreContext &context) {
        const Profile me = *Profile::find(context, QStringLiteral("me"));
        const Profile a = *Profile::find(context, QStringLiteral("1234567890123456789"));
        EXPECT_EQ(a.username, QStringLiteral("a"));
        EXPECT_EQ(Profile::find(context, QStringLiteral("0012"))->username, QStringLiteral("b"));
        EXPECT_TRUE(a.isFollowedBy(me, context));
        EXPECT_TRUE(me.isFollowedBy(a, context));
        // Followers counts both edges toward `me`, the ended one included. The `all` filter since
        // 0 keeps only the active edge with value 1, giving 1.
        EXPECT_EQ(RelationshipQuery(me.rowId, RelationshipDirection::followers).count(context), 2);
        EXPECT_EQ(RelationshipQuery(me.rowId, RelationshipDirection::followers,
                                    RelationshipFilter {RelationshipFilter::Kind::all, 0})
                      .count(context),
                  1);
        // An edge stored before the created value was kept has its creation point in the history, once.
        const Relationship lost
            = *Relationship::find(context, Profile::find(context, QStringLiteral("0012"))->rowId, me.rowId);
        QList<std::pair<OptionalDate, qint16>> points;
        for (const RelationshipHistory &point : lost.history(context))
            points.append({point.date, point.value});
        // The history already had (5, 0). The migration must not add that creation point again, so
        // exactly the two old points remain.
        EXPECT_EQ(points, (QList<std::pair<OptionalDate, qint16>> {{5, 0}, {6, 0}}));
        // An empty result from foreign_key_check means no row points at a missing parent after the
        // migration.
        EXPECT_FALSE(context.scalar<QString>("PRAGMA foreign_key_check"));
    }));
}

namespace {

using Kind = RelationshipFilter::Kind;

// The tile queries as stores of version 5 answered them, read from the indexes the planner chose there.
#define OLD_WHERE_STARTED " AND start_date > ?2"
// Recovered: active now, changed after the frame start, and either never given a start date or
// started no later than the frame start.
#define OLD_WHERE_RECOVERED                                                                                  \
    " AND value = 1 AND value_changed_date > ?2 AND (start_date IS NULL OR start_date <= ?2)"
// Lost: ended, changed after the frame start, and that change was not the creation itself. IS NOT
// also treats a NULL created date as different.
#define OLD_WHERE_LOST " AND value = 0 AND value_changed_date > ?2 AND value_changed_date IS NOT created_date"
// ?1 is the profile and ?2 the frame start. The unfiltered count uses only ?1, so callers bind ?2
// only when the statement has it.
#define OLD_COUNT(ME, WHERE) "SELECT count(*) FROM relationship WHERE " ME " = ?1" WHERE
// The list binds ?3 as its limit and orders by the last change, newest first. Since many edges
// share a date, the two page sizes below test that the ties come out in the same order.
#define OLD_LIST(ME, WHERE)                                                                                  \
    "SELECT id, actor, recipient, value, created_date, start_date, value_changed_date, checked_date"         \
    " FROM relationship WHERE " ME " = ?1" WHERE " ORDER BY value_changed_date DESC LIMIT ?3"
// The row order fixes each index k: 0 is unfiltered, then all, started, recovered and lost. Both
// directions share this order, so the kind for k is read from OldFollowerQueries for either one.
#define OLD_QUERIES(ME)                                                                                      \
    {std::nullopt, OLD_COUNT(ME, ""), OLD_LIST(ME, "")},                                                     \
        {Kind::all, OLD_COUNT(ME, " AND value = 1"), OLD_LIST(ME, " AND value = 1")},                        \
        {Kind::started, OLD_COUNT(ME, OLD_WHERE_STARTED), OLD_LIST(ME, OLD_WHERE_STARTED)},                  \
        {Kind::recovered, OLD_COUNT(ME, OLD_WHERE_RECOVERED), OLD_LIST(ME, OLD_WHERE_RECOVERED)},            \
    {                                                                                                        \
        Kind::lost, OLD_COUNT(ME, OLD_WHERE_LOST), OLD_LIST(ME, OLD_WHERE_LOST)                              \
    }

// One old filter: its kind, or none for the unfiltered tile, with its count SQL and its list SQL.
struct OldQuery
{
    std::optional<Kind> kind;
    platform::Sql count;
    platform::Sql list;
};
constexpr OldQuery OldFollowerQueries[] = {OLD_QUERIES("recipient")};
constexpr OldQuery OldFollowingQueries[] = {OLD_QUERIES("actor")};

#undef OLD_QUERIES
#undef OLD_LIST
#undef OLD_COUNT
#undef OLD_WHERE_LOST
#undef OLD_WHERE_RECOVERED
#undef OLD_WHERE_STARTED

constexpr DateMs T0 = 1767225600000LL;

// 3000 followers of profile 1 (and 300 accounts it follows) over six downloads, with ties on every date,
// and the edges no download writes: without dates, started after their last change, created lost.
constexpr platform::Sql GeneratedEdges = R"sql(
INSERT INTO profile(profile_id) VALUES ('me');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
INSERT INTO profile(profile_id) SELECT 'p' || i FROM n;
WITH e(id, i, a, b) AS (SELECT id, id - 1, 1767225600000 + 86400000 * ((id * 7) % 6),
                               1767225600000 + 86400000 * ((id * 11) % 6) FROM profile WHERE id > 1)
INSERT INTO relationship(actor, recipient, value, created_date, start_date, value_changed_date, checked_date)
SELECT id, 1, (i * 13) % 5 <> 0,
       CASE WHEN i % 97 = 0 THEN NULL ELSE min(a, b) END,
       CASE WHEN i % 3 = 0 THEN min(a, b) WHEN i % 89 = 0 THEN max(a, b) + 3600000 END,
       CASE WHEN i % 97 = 0 OR i % 101 = 0 THEN NULL WHEN i % 7 = 0 THEN min(a, b) ELSE max(a, b) END,
       1767225600000 + 5 * 86400000
FROM e;
INSERT INTO relationship(actor, recipient, value, created_date, start_date, value_changed_date)
SELECT 1, actor, value, created_date, start_date, value_changed_date FROM relationship WHERE actor % 10 = 0;
)sql";

// One tile's answer: the count, a page of 100 and a page of 200. The second page shows that the
// order after the first page is kept too.
struct TileAnswer
{
    qint64 count = 0;
    QList<Relationship> page;
    QList<Relationship> twoPages;
    friend bool operator==(const TileAnswer &, const TileAnswer &) = default;
};

using TileAnswers = std::map<std::tuple<int, int, DateMs>, TileAnswer>;

// Frame starts: 0, before every date; just before T0; inside the first day; just after the last
// download day; and each of the six download days exactly, where the strict > in the old queries
// meets the tied dates.
QList<DateMs> frameStarts()
{
    QList<DateMs> starts {0, T0 - 1, T0 + dayMs / 2, T0 + 5 * dayMs + 1};
    for (int day = 0; day < 6; ++day)
        starts.append(T0 + day * dayMs);
    return starts;
}

} // namespace

TEST(ModelSchema, TheTileQueriesOfAMigratedStoreAnswerAsBefore)
{
    const QString path = test::testHome() + QStringLiteral("/tiles.sqlite");
    TileAnswers before;
    RowId me = 0;
    {
        // The first five migrations give the version 5 schema that the old queries were written
        // for.
        auto old = platform::ObjectStore::open(path, ModelSchema::migrations().mid(0, 5));
        ASSERT_TRUE(old);
        ASSERT_FALSE(old->saveAndWait([](StoreContext &context) { context.executeScript(GeneratedEdges); }));
        ASSERT_FALSE(old->read([&](StoreContext &context) {
            me = *context.scalar<qint64>("SELECT id FROM profile WHERE profile_id = 'me'");
            for (const auto *queries : {OldFollowerQueries, OldFollowingQueries}) {
                const int direction = queries == OldFollowerQueries ? 0 : 1;
                for (int k = 0; k < 5; ++k) {
                    for (const DateMs since : frameStarts()) {
                        // Answers are keyed by direction (0 followers, 1 following), filter index
                        // and frame start, so the later pass can visit the same keys.
                        TileAnswer &answer = before[{direction, k, since}];
                        platform::Statement count = context.statement(queries[k].count);
                        count.bindInt64(1, me);
                        if (count.parameterCount() >= 2)
                            count.bindInt64(2, since);
                        // -1 marks a count query that returned no row, which no real count can
                        // equal.
                        answer.count = count.step() ? count.int64(0) : -1;
                        // SQLite counts parameters up to the largest index, so every list query
                        // takes all three values, even the unfiltered one that never reads ?2.
                        answer.page = context.fetch(queries[k].list, Relationship::fromRow, me, since, 100);
                        answer.twoPages = context.fetch(queries[k].list, Relationship::fromRow, me, since, 200);
                    }
                }
            }
        }));
    }
    auto store = platform::ObjectStore::open(path, ModelSchema::migrations());
    ASSERT_TRUE(store);
    const auto answers = [&](StoreContext &context) {
        TileAnswers after;
        for (const auto &[key, _] : before) {
            const auto &[direction, k, since] = key;
            // The filter comes from the same index k that produced the old answer, and `since` is
            // passed into it. The unfiltered index gets no filter.
            const std::optional<Kind> kind = OldFollowerQueries[k].kind;
            const RelationshipQuery query(
                me, direction == 0 ? RelationshipDirection::followers : RelationshipDirection::following,
                kind ? std::optional(RelationshipFilter {*kind, since}) : std::nullopt);
            after[key] = {query.count(context), query.fetch(context, 100), query.fetch(context, 200)};
        }
        return after;
    };
    ASSERT_FALSE(store->read([&](StoreContext &context) {
        const TileAnswers after = answers(context);
        for (const auto &[key, answer] : before) {
            SCOPED_TRACE(testing::Message() << "direction " << std::get<0>(key) << ", filter " << std::get<1>(key)
                                            << ", since " << std::get<2>(key));
            // The count is asserted so a mismatch ends the test before the page comparisons pile
            // up failures.
            ASSERT_EQ(answer.count, after.at(key).count);
            EXPECT_EQ(answer.page, after.at(key).page);
            EXPECT_EQ(answer.twoPages, after.at(key).twoPages);
        }
    }));

    // Later writes keep the counts: every change of an edge moves it between the counted groups.
    ASSERT_FALSE(store->saveAndWait([](StoreContext &context) {
        // Flips the value of some edges, clears start dates, sets created equal to changed, moves
        // edges to another recipient, and deletes rows. The selection goes by id modulo different
        // primes.
        context.executeScript("UPDATE relationship SET value = 1 - value, value_changed_date = 1767744000000"
                              " WHERE id % 17 = 0;"
                              "UPDATE relationship SET start_date = NULL WHERE id % 19 = 0;"
                              "UPDATE relationship SET created_date = value_changed_date WHERE id % 23 = 0;"
                              "UPDATE relationship SET recipient = 2 WHERE id % 29 = 0 AND recipient = 1;"
                              "DELETE FROM relationship WHERE id % 31 = 0;");
    }));
    ASSERT_FALSE(store->read([&](StoreContext &context) {
        for (const auto &[key, answer] : answers(context)) {
            const auto &[direction, k, since] = key;
            // Only the follower queries are checked again here, against the old SQL.
            if (direction != 0)
                continue;
            // The old count SQL still runs on the migrated tables and serves as the reference for
            // the new counts.
            platform::Statement count = context.statement(OldFollowerQueries[k].count);
            count.bindInt64(1, me);
            if (count.parameterCount() >= 2)
                count.bindInt64(2, since);
            ASSERT_TRUE(count.step());
            EXPECT_EQ(answer.count, count.int64(0)) << "filter " << k << ", since " << since;
        }
    }));
}
