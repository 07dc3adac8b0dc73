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
    item.contentItemID = QStringLiteral("9223372036854775807");
    item.type = 1;
    item.text = QStringLiteral("");
    item.createdDate = -86400001LL; // before 1970 as well
    item.likeCount = 2147483647;

    write([&](StoreContext &context) {
        profile.save(context);
        item.actor = profile.rowId;
        item.save(context);
        ProfileHistory {0, profile.rowId, 1767225600999LL, 10, std::nullopt, 3}.insert(context);
    });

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
        const Profile first = Profile::findOrCreateEntityInContext(context, QStringLiteral("7"));
        const Profile again = Profile::findOrCreateEntityInContext(context, QStringLiteral("7"));
        EXPECT_EQ(first.rowId, again.rowId);
        EXPECT_EQ(first.profileID, QStringLiteral("7"));
        EXPECT_EQ(first.username, std::nullopt);

        // A converter that builds a fresh value for a known id updates the existing row.
        Profile converted;
        converted.profileID = QStringLiteral("7");
        converted.username = QStringLiteral("seven");
        converted.save(context);
        EXPECT_EQ(converted.rowId, first.rowId);

        EXPECT_EQ(ContentItem::findOrCreateEntityInContext(context, QStringLiteral("7")).rowId,
                  ContentItem::findOrCreateEntityInContext(context, QStringLiteral("7")).rowId);
    });
    EXPECT_EQ(read([](StoreContext &c) { return *c.scalar<qint64>("SELECT count(*) FROM profile"); }), 1);

    const auto found = read([](StoreContext &c) {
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
    for (const TopElement &e : {static_cast<const TopElement &>(fan), static_cast<const TopElement &>(top)}) {
        EXPECT_EQ(e.activityIndex, 0);
        EXPECT_EQ(e.previousActivityIndex, -1);
        EXPECT_EQ(e.rankGap, std::nullopt);
    }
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
        for (const QString &key : keys) {
            const std::optional<Profile> found = Profile::find(context, key);
            ASSERT_TRUE(found) << key.toStdString();
            EXPECT_EQ(found->profileID, key);
        }
        // "12" and "0012" are two accounts, not one.
        EXPECT_FALSE(Profile::find(context, QStringLiteral("12")));
        QStringList fetched;
        for (const Profile &p : Profile::fetchWithProfileIDs(context, keys + QStringList {"12", "13"}))
            fetched.append(p.profileID);
        fetched.sort();
        QStringList expected = keys;
        expected.sort();
        EXPECT_EQ(fetched, expected);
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
    const QString path = test::testHome() + QStringLiteral("/old.sqlite");
    {
        auto old = platform::ObjectStore::open(path, {ModelSchema::migrations().first()});
        ASSERT_TRUE(old);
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
        EXPECT_EQ(points, (QList<std::pair<OptionalDate, qint16>> {{5, 0}, {6, 0}}));
        EXPECT_FALSE(context.scalar<QString>("PRAGMA foreign_key_check"));
    }));
}
