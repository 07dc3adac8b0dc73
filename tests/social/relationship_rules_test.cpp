/*
 * Tests the storage rules of directed relationship edges. A table of step scripts is replayed
 * against an edge, and the test reads back the edge's dates, value and history points. Further
 * tests cover creation without a date, follow queries and relationship types derived from the two
 * directed edges, raw-value, icon and filter-name mappings, and the asynchronous pair refresh.
 * Every case shares one recipient profile "me". Each case uses its own actor, so cases that run in
 * one store never touch each other's edge.
 */
#include "social/model/profile.h"
#include "social/relationships/relationship.h"
#include "social/relationships/relationship_filter.h"
#include "social/relationships/relationship_pair_refresh.h"
#include "social/relationships/relationship_type.h"
#include "store_fixture.h"
#include "support/virtual_scheduler.h"

using namespace velmorant;
using velmorant::test::StoreTest;

namespace {

constexpr DateMs D1 = 1767225600000LL;
// Consecutive days: 86400000 is 24 × 60 × 60 × 1000 milliseconds.
constexpr DateMs D2 = D1 + 86400000LL;
constexpr DateMs D3 = D2 + 86400000LL;

// One operation on the actor-to-"me" edge. Create and upsert use date, isStartDate and value, and
// upsert also checks its return value. Check uses only date.
struct Step
{
    enum Op { create, upsert, check } op;
    OptionalDate date;
    bool isStartDate = false;
    // In these tests, 1 marks the edge as present and 0 as absent. The follow test reads value 1
    // as following.
    qint16 value = 1;
    std::optional<bool> upsertResult = std::nullopt; // expected answer of an upsert
};

// The edge's state after every step has run. History lists the (date, value) points in the order
// history(context) returns them.
struct Expected
{
    qint16 value;
    OptionalDate createdDate;
    OptionalDate startDate;
    OptionalDate lastUpdateDate;
    OptionalDate lastCheckDate;
    QList<std::pair<OptionalDate, qint16>> history;
};

struct Case
{
    // Also used as the actor's id, so the names must stay unique across kCases.
    const char *name;
    QList<Step> steps;
    Expected expected;
};

// "check" stands for a download confirming the edge: it sets the check date and nothing else.
const Case kCases[] = {
    {"create with value 1, no start date", {{Step::create, D1, false, 1}}, {1, D1, {}, D1, D1, {{D1, 1}}}},
    {"create with value 1 and a start date", {{Step::create, D1, true, 1}}, {1, D1, D1, D1, D1, {{D1, 1}}}},
    {"create with value 0 never starts", {{Step::create, D1, true, 0}}, {0, D1, {}, D1, D1, {{D1, 0}}}},
    {"upsert of a missing edge creates it",
     {{Step::upsert, D1, true, 1, true}},
     {1, D1, D1, D1, D1, {{D1, 1}}}},
    {"unchanged upsert writes nothing, no date either",
     {{Step::create, D1, false, 1}, {Step::upsert, D2, true, 1, false}},
     {1, D1, {}, D1, D1, {{D1, 1}}}},
    {"first stored as absent, then turning up, starts at the update",
     {{Step::create, D1, false, 0}, {Step::upsert, D2, false, 1, true}},
     {1, D1, D2, D2, D1, {{D1, 0}, {D2, 1}}}},
    {"first stored as existing, lost and recovered, never starts",
     {{Step::create, D1, false, 1}, {Step::upsert, D2, true, 0, true}, {Step::upsert, D3, true, 1, true}},
     // Update leaves the check date at D1, so the second change also records a point there.
     {1, D1, {}, D3, D1, {{D1, 1}, {D2, 0}, {D1, 1}, {D3, 1}}}},
    {"a start date once set stays",
     {{Step::create, D1, true, 1}, {Step::upsert, D2, true, 0, true}, {Step::upsert, D3, false, 1, true}},
     {1, D1, D1, D3, D1, {{D1, 1}, {D2, 0}, {D1, 1}, {D3, 1}}}},
    {"check date apart from the last change adds a point there, with the new value",
     {{Step::create, D1, false, 1}, {Step::check, D2}, {Step::upsert, D3, true, 0, true}},
     {0, D1, {}, D3, D2, {{D1, 1}, {D2, 0}, {D3, 0}}}},
    {"a change without a date leaves the last change empty",
     {{Step::create, D1, false, 0}, {Step::upsert, {}, true, 1, true}},
     {1, D1, {}, {}, D1, {{D1, 0}, {{}, 1}}}},
};

} // namespace

TEST_F(StoreTest, FollowEdgeRules)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        // Case names are Latin-1 text, and each one yields a distinct actor profile.
        const QString actorId = QString::fromLatin1(c.name);
        Relationship edge;
        QList<std::pair<OptionalDate, qint16>> history;
        write([&](StoreContext &context) {
            const Profile actor = Profile::findOrCreateEntityInContext(context, actorId);
            const Profile recipient = Profile::findOrCreateEntityInContext(context, QStringLiteral("me"));
            // Steps run in order inside a single write block, so all of a case's changes commit
            // together.
            for (const Step &step : c.steps) {
                switch (step.op) {
                case Step::create:
                    Relationship::createWithActor(actor, recipient, step.date, step.isStartDate, step.value,
                                                  context);
                    break;
                case Step::upsert:
                    // The expected result is true when the upsert wrote something, and false when
                    // the edge already held that value.
                    EXPECT_EQ(Relationship::upsartWithActor(actor, recipient, step.date, step.isStartDate,
                                                            step.value, context),
                              step.upsertResult);
                    break;
                case Step::check: {
                    // The dereference requires an earlier create or upsert step in the same case.
                    Relationship checked = *Relationship::find(context, actor.rowId, recipient.rowId);
                    // Only the check date changes. For example, in "check date apart from the last
                    // change", the D3 upsert then adds a history point at D2.
                    checked.lastCheckDate = step.date;
                    checked.save(context);
                    break;
                }
                }
            }
            // Edge and history are copied out here, because history() needs the context and the
            // comparisons run after the write commits.
            edge = *Relationship::find(context, actor.rowId, recipient.rowId);
            for (const RelationshipHistory &point : edge.history(context))
                history.append({point.date, point.value});
        });
        EXPECT_EQ(edge.value, c.expected.value);
        EXPECT_EQ(edge.createdDate, c.expected.createdDate);
        EXPECT_EQ(edge.startDate, c.expected.startDate);
        EXPECT_EQ(edge.lastUpdateDate, c.expected.lastUpdateDate);
        EXPECT_EQ(edge.lastCheckDate, c.expected.lastCheckDate);
        EXPECT_EQ(history, c.expected.history);
    }
}

TEST_F(StoreTest, CreatingWithoutADateStampsTheClocksNowAndNeverDuplicatesAnEdge)
{
    // A fixed virtual clock makes "now" stable, so the stored dates can be compared with it
    // exactly.
    test::ScopedVirtualClock clock;
    const DateMs now = clock->now().toMSecsSinceEpoch();
    write([&](StoreContext &context) {
        const Profile a = Profile::findOrCreateEntityInContext(context, QStringLiteral("a"));
        const Profile b = Profile::findOrCreateEntityInContext(context, QStringLiteral("b"));
        // With no date, all three dates take the clock's now.
        Relationship::createWithActor(a, b, std::nullopt, true, 1, context);
        // A second create for the same pair with another date and value changes nothing. Value 1,
        // one history point and one row remain.
        Relationship::createWithActor(a, b, D1, true, 0, context);
        const Relationship edge = *Relationship::find(context, a.rowId, b.rowId);
        EXPECT_EQ(edge.createdDate, now);
        EXPECT_EQ(edge.lastUpdateDate, now);
        EXPECT_EQ(edge.lastCheckDate, now);
        EXPECT_EQ(edge.value, 1);
        EXPECT_EQ(edge.history(context).size(), 1);
        // The count covers the whole table, which holds only this pair in the fresh store.
        EXPECT_EQ(*context.scalar<qint64>("SELECT count(*) FROM relationship"), 1);
    });
}

// An edge with value 0 counts as not following, just like a missing edge. For example, {1, 0}
// gives follower and {0, 0} gives none.
TEST_F(StoreTest, FollowTestsAndRelationshipTypeComeFromTheTwoEdges)
{
    struct Case
    {
        std::optional<qint16> profileToReference; // the profile follows the reference (none: no edge)
        std::optional<qint16> referenceToProfile;
        RelationshipType expected;
    };
    const Case cases[] = {
        {{}, {}, RelationshipType::none},     {1, {}, RelationshipType::follower},
        {{}, 1, RelationshipType::following}, {1, 1, RelationshipType::mutual},
        {0, 0, RelationshipType::none},       {1, 0, RelationshipType::follower},
        {0, 1, RelationshipType::following},
    };
    // The trace shows n before the increment, so case 0 uses profile "1", case 1 uses "2", and so
    // on.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        write([&](StoreContext &context) {
            const Profile reference = Profile::findOrCreateEntityInContext(context, QStringLiteral("me"));
            const Profile profile = Profile::findOrCreateEntityInContext(context, QString::number(++n));
            if (c.profileToReference)
                Relationship::createWithActor(profile, reference, D1, false, *c.profileToReference, context);
            if (c.referenceToProfile)
                Relationship::createWithActor(reference, profile, D1, false, *c.referenceToProfile, context);

            // Comparing an empty optional with 1 is false, so a missing edge is expected not to
            // follow.
            EXPECT_EQ(profile.follows(reference, context), c.profileToReference == 1);
            EXPECT_EQ(reference.isFollowedBy(profile, context), c.profileToReference == 1);
            EXPECT_EQ(profile.isFollowedBy(reference, context), c.referenceToProfile == 1);
            // The method returns the raw qint16 value, so the enum is cast before the comparison.
            EXPECT_EQ(profile.getRelationshipTypeWithReferenceProfile(reference, context),
                      static_cast<qint16>(c.expected));
        });
    }
}

// Raw values 0 through 3 and -1 map to types. Any other value, such as 4, -2 or 32767, gives no
// type. Undetermined has no icon name.
TEST(RelationshipType, RawValuesAndIcons)
{
    const std::pair<int, std::optional<RelationshipType>> raw[] = {
        {0, RelationshipType::none},   {1, RelationshipType::follower},      {2, RelationshipType::following},
        {3, RelationshipType::mutual}, {-1, RelationshipType::undetermined}, {4, std::nullopt},
        {-2, std::nullopt},            {32767, std::nullopt},
    };
    for (const auto &[value, type] : raw)
        EXPECT_EQ(relationshipTypeFromRawValue(value), type) << value;
    EXPECT_EQ(Relationship::getRelationshipIconName(RelationshipType::follower),
              QStringLiteral("RelationshipFollowerIcon.png"));
    EXPECT_EQ(Relationship::getRelationshipIconName(RelationshipType::none),
              QStringLiteral("RelationshipNoneIcon.png"));
    EXPECT_EQ(Relationship::getRelationshipIconName(RelationshipType::undetermined), std::nullopt);
}

// The lookup is exact: it is case-sensitive, does no trimming, and accepts only the raw names, so
// "started" reads back from "New". An empty list contains no kind.
TEST(RelationshipFilterNames, RoundTripAndMembership)
{
    using Kind = RelationshipFilter::Kind;
    const std::pair<Kind, QString> names[] = {
        {Kind::none, "None"},           {Kind::all, "All"},   {Kind::started, "New"},
        {Kind::recovered, "Recovered"}, {Kind::lost, "Lost"},
    };
    for (const auto &[kind, name] : names) {
        EXPECT_EQ(relationshipFilterRawValue(kind), name);
        EXPECT_EQ(relationshipFilterFromRawValue(name), kind) << name.toStdString();
    }
    for (const QString unknown : {"", "new", "Started", "All "})
        EXPECT_EQ(relationshipFilterFromRawValue(unknown), std::nullopt) << unknown.toStdString();

    const QList<Kind> tiles {Kind::all, Kind::started};
    EXPECT_TRUE(containsRelationshipFilter(tiles, Kind::started));
    EXPECT_FALSE(containsRelationshipFilter(tiles, Kind::lost));
    EXPECT_FALSE(containsRelationshipFilter({}, Kind::none));
}

TEST_F(StoreTest, PairRefreshStoresBothEdgesAsStarting)
{
    test::ScopedVirtualClock clock;
    write([](StoreContext &context) {
        Profile::findOrCreateEntityInContext(context, QStringLiteral("me"));
        Profile::findOrCreateEntityInContext(context, QStringLiteral("fan"));
    });
    // The outer optional stays empty until the completion runs. The inner OptionalError is empty
    // when the save succeeded.
    std::optional<OptionalError> done;
    // The expected edges below show the meaning of the flags: true stores me→fan with value 1 and
    // start date D2, and false stores fan→me with value 0 and no start.
    RelationshipPairRefresh::save(QStringLiteral("me"), QStringLiteral("fan"), true, false, D2,
                                  [&](OptionalError error) { done = error; });
    // The test lets the store's queued work finish and then runs the virtual clock's pending tasks
    // before it expects the completion to have run.
    DatabaseHelper::store()->waitUntilIdle();
    clock->runPending();
    ASSERT_TRUE(done);
    EXPECT_FALSE(*done);

    read([](StoreContext &context) {
        const Profile me = *Profile::find(context, QStringLiteral("me"));
        const Profile fan = *Profile::find(context, QStringLiteral("fan"));
        const Relationship meToFan = *Relationship::find(context, me.rowId, fan.rowId);
        const Relationship fanToMe = *Relationship::find(context, fan.rowId, me.rowId);
        EXPECT_EQ(meToFan.value, 1);
        EXPECT_EQ(meToFan.startDate, D2);
        EXPECT_EQ(fanToMe.value, 0);
        EXPECT_EQ(fanToMe.startDate, std::nullopt);
    });

    // A profile that is not stored: nothing is written, and the completion still comes once.
    done.reset();
    RelationshipPairRefresh::save(QStringLiteral("me"), QStringLiteral("stranger"), true, true, D3,
                                  [&](OptionalError error) { done = error; });
    DatabaseHelper::store()->waitUntilIdle();
    clock->runPending();
    ASSERT_TRUE(done);
    // Still the two rows from the first refresh, so the call with an unknown profile wrote
    // nothing.
    EXPECT_EQ(read([](StoreContext &c) { return *c.scalar<qint64>("SELECT count(*) FROM relationship"); }),
              2);
}
