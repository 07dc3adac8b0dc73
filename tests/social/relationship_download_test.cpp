/*
 * Tests that follower and following lists, stored page by page through RelationshipPage, give the
 * expected tiles, lists and edges. Each test replays dated downloads from kDownloads in order.
 * isFirstDownload is checked before each write, so only a download made before any download record
 * exists is stored as a first one. dump reduces a store to edges and history keyed by profile ids,
 * so the page path can be compared with storeDownloadEdgeByEdge run in a second store. The last
 * test checks that download records are kept as analytics rows and read back as dates.
 */
#include "core/statistics/statistics_manager.h"
#include "social/model/analytics.h"
#include "social/model/model_schema.h"
#include "social/model/profile.h"
#include "social/relationships/relationship.h"
#include "social/relationships/relationship_page.h"
#include "social/relationships/relationship_query.h"
#include "store_fixture.h"
#include "support/virtual_scheduler.h"

#include <algorithm>
#include <map>
#include <tuple>

using namespace velmorant;
using velmorant::test::StoreTest;
using Kind = RelationshipFilter::Kind;

namespace {

// Four download dates, each one dayMs after the last, so T1 is the oldest and T4 the newest.
constexpr DateMs T1 = 1767225600000LL;
constexpr DateMs T2 = T1 + dayMs;
constexpr DateMs T3 = T2 + dayMs;
constexpr DateMs T4 = T3 + dayMs;

// Makes one id per character, so "ABC" gives ["A","B","C"] and an empty string gives an empty
// list.
QStringList ids(const char *letters)
{
    QStringList list;
    for (const char *c = letters; *c; ++c)
        list.append(QString(QLatin1Char(*c)));
    return list;
}

// One download: the user's followers and followed accounts as seen at one date.
struct Download
{
    DateMs date;
    QStringList followers;
    QStringList following;
};

// Twelve followers at first; K and L leave at T2 and come back at T3 and T4; I, J and N leave at T3;
// M and N arrive at T2, O and P at T3, Q at T4. The user follows X, Y, Z and, from T3, W.
const QList<Download> kDownloads = {
    {T1, ids("ABCDEFGHIJKL"), ids("XYZ")},
    {T2, ids("ABCDEFGHIJMN"), ids("XY")},
    {T3, ids("ABCDEFGHKMOP"), ids("XYW")},
    {T4, ids("ABCDEFGHKMOPLQ"), ids("XYW")},
};

/// Whether the profile "me" has no download record yet (read on the main thread, before the download).
bool isFirstDownload()
{
    const std::optional<Profile> me
        = StoreTest::read([](StoreContext &c) { return Profile::find(c, QStringLiteral("me")); });
    // The first storeDownload creates "me" and records a date, so only the first download in a run
    // of kDownloads is stored as a first one.
    return !me || StatisticsManager::relationshipDownloadDates(me->rowId).isEmpty();
}

/// A download as the relationship download stores it, through the page operations.
void storeDownload(StoreContext &context, const Download &download, bool isFirstTime)
{
    // findOrCreate lets the first download create the profile "me".
    const Profile me = Profile::findOrCreateEntityInContext(context, QStringLiteral("me"));
    RelationshipPage::saveIds(context, me.rowId, RelationshipDirection::followers, download.followers,
                              download.date, isFirstTime);
    RelationshipPage::saveIds(context, me.rowId, RelationshipDirection::following, download.following,
                              download.date, isFirstTime);
    // This must follow the follower save: the third test shows it marks nobody lost unless some
    // follower carries this download's date.
    RelationshipPage::markLostFollowers(context, me.rowId, download.date);
    // The recorded date feeds isFirstDownload and the download dates the time frames start at.
    StatisticsManager::recordRelationshipDownload(context, me.rowId, fromStoreDate(download.date),
                                                  std::nullopt);
}

/// The same download spelled out edge by edge with the single-edge rules, as the reference outcome.
void storeDownloadEdgeByEdge(StoreContext &context, const Download &download, bool isFirstTime)
{
    const Profile me = Profile::findOrCreateEntityInContext(context, QStringLiteral("me"));
    // For followers the other profile is the actor and "me" the recipient; for followed accounts
    // it is the other way round.
    const auto page = [&](const QStringList &pageIds, bool followers) {
        for (const QString &id : pageIds) {
            const Profile other = Profile::findOrCreateEntityInContext(context, id);
            const Profile &actor = followers ? other : me;
            const Profile &recipient = followers ? me : other;
            if (std::optional<Relationship> edge
                = Relationship::find(context, actor.rowId, recipient.rowId)) {
                // A lost edge (value 0) is revived to 1. Every seen edge gets this download's
                // check date, which the lost pass below reads.
                if (edge->value != 1)
                    edge->updateWithIsNew(false, 1, download.date, true, context);
                edge->lastCheckDate = download.date;
                edge->save(context);
            } else {
                // The flag passed is false only for a first download.
                Relationship::createWithActor(actor, recipient, download.date, !isFirstTime, 1, context);
            }
        }
    };
    page(download.followers, true);
    page(download.following, false);
    // All follower edges of "me", lost ones included.
    const auto followers = context.fetch(
        "SELECT id FROM relationship WHERE recipient = ?",
        [](const platform::Statement &s) { return s.column<RowId>(0); }, me.rowId);
    QList<Relationship> edges;
    for (RowId id : followers)
        edges.append(*Relationship::fetch(context, id));
    // Same rule as markLostFollowers: a download that stamped no follower marks nobody lost.
    if (std::any_of(edges.begin(), edges.end(),
                    [&](const Relationship &e) { return e.lastCheckDate == download.date; })) {
        for (Relationship &edge : edges) {
            // Only live edges checked at an earlier download are marked lost. Edges with no check
            // date and followed accounts are never touched here.
            if (edge.value > 0 && edge.lastCheckDate && *edge.lastCheckDate < download.date) {
                edge.updateWithIsNew(false, 0, download.date, true, context);
                edge.lastCheckDate = download.date;
                edge.save(context);
            }
        }
    }
    StatisticsManager::recordRelationshipDownload(context, me.rowId, fromStoreDate(download.date),
                                                  std::nullopt);
}

using EdgeKey = std::pair<QString, QString>;
using EdgeState = std::tuple<qint16, OptionalDate, OptionalDate, OptionalDate, OptionalDate>;
using HistoryPoint = std::tuple<QString, QString, OptionalDate, qint16>;

/// Every edge and history point by the ids of the profiles, independent of row ids.
std::pair<std::map<EdgeKey, EdgeState>, QList<HistoryPoint>> dump(StoreContext &context)
{
    // Keys are profile ids, not row ids, because the two stores give rows different ids.
    std::map<EdgeKey, EdgeState> edges;
    QList<HistoryPoint> history;
    const auto ids = context.fetch("SELECT id FROM relationship",
                                   [](const platform::Statement &s) { return s.column<RowId>(0); });
    for (RowId id : ids) {
        const Relationship e = *Relationship::fetch(context, id);
        const EdgeKey key {Profile::fetch(context, e.actor)->profileID,
                           Profile::fetch(context, e.recipient)->profileID};
        edges[key] = {e.value, e.createdDate, e.startDate, e.lastUpdateDate, e.lastCheckDate};
        for (const RelationshipHistory &point : e.history(context))
            history.append({key.first, key.second, point.date, point.value});
    }
    // Sorted so that the order rows are read in does not change the comparison.
    std::sort(history.begin(), history.end());
    return {edges, history};
}

// The four tile counts of one time frame. == lets EXPECT_EQ compare them and << prints them when a
// check fails.
struct TileCounts
{
    qint64 all, started, recovered, lost;
    friend bool operator==(const TileCounts &, const TileCounts &) = default;
    friend std::ostream &operator<<(std::ostream &os, const TileCounts &c)
    {
        return os << "{all " << c.all << ", new " << c.started << ", recovered " << c.recovered << ", lost "
                  << c.lost << "}";
    }
};

// Runs one count query per kind, all with the same since date.
TileCounts tileCounts(StoreContext &context, RowId me, RelationshipDirection direction, DateMs since)
{
    const auto count = [&](Kind kind) {
        return RelationshipQuery(me, direction, RelationshipFilter {kind, since}).count(context);
    };
    return {count(Kind::all), count(Kind::started), count(Kind::recovered), count(Kind::lost)};
}

} // namespace

TEST_F(StoreTest, FollowerTilesCountEachTimeFrame)
{
    for (const Download &download : kDownloads) {
        // Read before the write, so the flag reflects only earlier downloads.
        const bool first = isFirstDownload();
        write([&](StoreContext &context) { storeDownload(context, download, first); });
    }
    const RowId meRow = read([](StoreContext &c) { return Profile::find(c, QStringLiteral("me"))->rowId; });
    // Dates come back newest first.
    EXPECT_EQ(
        StatisticsManager::relationshipDownloadDates(meRow),
        (QList<QDateTime> {fromStoreDate(T4), fromStoreDate(T3), fromStoreDate(T2), fromStoreDate(T1)}));

    read([](StoreContext &context) {
        const Profile me = *Profile::find(context, QStringLiteral("me"));

        // The time frames start at past downloads; the newest is the one just made.
        const std::map<DateMs, TileCounts> followers = {
            {T1, {14, 5, 2, 3}}, // new M N O P Q; recovered K L; lost I J N
            {T2, {14, 3, 2, 3}}, // new O P Q;     recovered K L; lost I J N
            {T3, {14, 1, 1, 0}}, // new Q;         recovered L
            {T4, {14, 0, 0, 0}},
        };
        // Example since T1: M, N, O, P and Q are new (5). K and L are recovered. I, J and N are
        // lost. N is both new and lost, having arrived at T2 and left at T3. All is the 14
        // followers of T4.
        for (const auto &[since, expected] : followers)
            EXPECT_EQ(tileCounts(context, me.rowId, RelationshipDirection::followers, since), expected)
                << since;
        // Followed accounts are never marked lost: Z still counts.
        EXPECT_EQ(tileCounts(context, me.rowId, RelationshipDirection::following, T1),
                  (TileCounts {4, 1, 0, 0}));
        // With no filter, every follower edge counts, lost ones too: A to L plus M, N, O, P and Q
        // make 17.
        EXPECT_EQ(RelationshipQuery(me.rowId, RelationshipDirection::followers).count(context), 17);
        EXPECT_EQ(
            RelationshipQuery(me.rowId, RelationshipDirection::followers, RelationshipFilter {Kind::none, T1})
                .count(context),
            0);

        // Lists: newest change first, limited.
        const auto names = [&](const QList<Relationship> &edges) {
            QStringList list;
            for (const Relationship &e : edges)
                list.append(Profile::fetch(context, e.actor)->profileID);
            return list;
        };
        const RelationshipQuery lost(me.rowId, RelationshipDirection::followers,
                                     RelationshipFilter {Kind::lost, T1});
        // Lost followers in the order the list gives them.
        EXPECT_EQ(names(lost.fetch(context, 100)), (QStringList {"N", "J", "I"}));
        const RelationshipQuery all(me.rowId, RelationshipDirection::followers,
                                    RelationshipFilter {Kind::all, T1});
        // A limit of 3 keeps the three newest changes: Q (new at T4), L (back at T4), then P.
        EXPECT_EQ(names(all.fetch(context, 3)), (QStringList {"Q", "L", "P"}));
        // A limit of 0 gives no rows, not an unlimited list.
        EXPECT_TRUE(all.fetch(context, 0).isEmpty());
    });
}

TEST_F(StoreTest, PagesStoreWhatTheSingleEdgeRulesStore)
{
    // A separate store file with the same schema holds the reference outcome.
    auto reference = platform::ObjectStore::open(test::testHome() + QStringLiteral("/reference.sqlite"),
                                                 ModelSchema::migrations());
    ASSERT_TRUE(reference);
    for (const Download &download : kDownloads) {
        const bool first = isFirstDownload();
        write([&](StoreContext &context) { storeDownload(context, download, first); });
        // A false result means the save reported no error.
        ASSERT_FALSE(reference->saveAndWait(
            [&](StoreContext &context) { storeDownloadEdgeByEdge(context, download, first); }));

        std::pair<std::map<EdgeKey, EdgeState>, QList<HistoryPoint>> expected, actual;
        ASSERT_FALSE(reference->read([&](StoreContext &context) { expected = dump(context); }));
        actual = read(dump);
        EXPECT_EQ(actual.first, expected.first) << "after the download of " << download.date;
        EXPECT_EQ(actual.second, expected.second) << "after the download of " << download.date;
    }
}

TEST_F(StoreTest, OnlyARunThatSawFollowersMarksTheOthersLost)
{
    // All twelve T1 followers now carry the check date T1.
    write([](StoreContext &context) { storeDownload(context, kDownloads[0], true); });
    write([](StoreContext &context) {
        const Profile me = *Profile::find(context, QStringLiteral("me"));
        // A run whose follower pages all failed stamped nobody: nobody is lost.
        EXPECT_EQ(RelationshipPage::markLostFollowers(context, me.rowId, T2), 0);
        RelationshipPage::saveIds(context, me.rowId, RelationshipDirection::followers, ids("AB"), T2, false);
        // A and B are stamped at T2, so the other 10 of the 12 are marked lost.
        EXPECT_EQ(RelationshipPage::markLostFollowers(context, me.rowId, T2), 10);
        // An id that no profile has yet becomes a profile with its id alone and a new follower.
        RelationshipPage::saveIds(context, me.rowId, RelationshipDirection::followers,
                                  {QStringLiteral("1234567890123456789")}, T3, false);
        // The id 1234567890123456789 only needs to be one that no profile has yet.
        const Profile newcomer = *Profile::find(context, QStringLiteral("1234567890123456789"));
        EXPECT_EQ(newcomer.username, std::nullopt);
        EXPECT_EQ(Relationship::find(context, newcomer.rowId, me.rowId)->startDate, T3);
    });
}

TEST_F(StoreTest, TheStatisticsKeepTheirDownloadRecordsInTheStore)
{
    // The virtual clock gives the date used for the record saved without one.
    test::ScopedVirtualClock clock;
    const QDateTime now = clock->now();
    // Each pair is the rate-limit flag passed and the error code expected in its record: true
    // gives 88, false gives 1, no flag gives none.
    const std::pair<std::optional<bool>, std::optional<qint16>> outcomes[] = {
        {true, 88}, // rate limited
        {false, 1}, // the save failed
        {std::nullopt, std::nullopt},
    };
    RowId me = 0;
    write([&](StoreContext &context) {
        me = Profile::findOrCreateEntityInContext(context, QStringLiteral("me")).rowId;
        const RowId other = Profile::findOrCreateEntityInContext(context, QStringLiteral("other")).rowId;
        DateMs date = T1;
        // date += dayMs records at T1 + 1, 2 and 3 days.
        for (const auto &[rateLimited, error] : outcomes)
            StatisticsManager::recordRelationshipDownload(context, me, fromStoreDate(date += dayMs),
                                                          rateLimited);
        StatisticsManager::recordRelationshipDownload(context, other, fromStoreDate(T1), std::nullopt);
        // A record with neither profile nor date: the expectations below show it stored at the
        // clock's now.
        StatisticsManager::recordRelationshipDownload(context, std::nullopt, std::nullopt, std::nullopt);
        // The dateless row and the event type 20 row must not appear among the download dates.
        Analytics {0, std::nullopt, 21, {}, {}, me}.insert(context); // no date: left out
        Analytics {0, T4 + dayMs, 20, {}, {}, me}.insert(context); // another event type
    });

    // date > T1 leaves out the record of "other", and the profile condition leaves out the record
    // with no profile. Only the three records of "me" remain, oldest first.
    const auto errors = read([](StoreContext &context) {
        return context.fetch(
            "SELECT error FROM analytics WHERE event_type = 21 AND reference_profile IS NOT NULL"
            " AND date > ? ORDER BY date",
            [](const platform::Statement &s) { return s.column<std::optional<qint16>>(0); }, T1);
    });
    ASSERT_EQ(errors.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(errors[i], outcomes[i].second);

    const auto dates = [](std::initializer_list<DateMs> ms) {
        QList<QDateTime> list;
        for (DateMs m : ms)
            list.append(fromStoreDate(m));
        return list;
    };
    EXPECT_EQ(StatisticsManager::relationshipDownloadDates(me),
              dates({T1 + 3 * dayMs, T1 + 2 * dayMs, T1 + dayMs}));
    // With no profile, records of every profile are listed, newest first, including the one at
    // now.
    EXPECT_EQ(StatisticsManager::relationshipDownloadDates(std::nullopt),
              dates({toStoreDate(now), T1 + 3 * dayMs, T1 + 2 * dayMs, T1 + dayMs, T1}));
    // A row id with no records gives an empty list.
    EXPECT_TRUE(StatisticsManager::relationshipDownloadDates(me + 1000).isEmpty());
}
