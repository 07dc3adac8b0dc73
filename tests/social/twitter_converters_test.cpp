/*
 * Tests the conversion of Twitter JSON into stored profiles, content items and attachments. Each
 * conversion runs inside a store write, and its results are read back in separate reads. A virtual
 * clock fixes "now", so update dates compare exactly and can be moved forward between conversions.
 * The cases cover a user's picture and counts with and without history, truncated and retweeted
 * text, the choice of picture or video, media replaced or kept when a tweet is converted again,
 * malformed JSON, and authors known only by id.
 */
#include "social/model/attachment.h"
#include "social/model/content_item.h"
#include "social/model/profile.h"
#include "social/model/profile_history.h"
#include "social/twitter/twitter_manager.h"
#include "store_fixture.h"
#include "support/virtual_scheduler.h"

#include <QJsonDocument>

using namespace velmorant;
using platform::TwitterUser;
using velmorant::test::StoreTest;

namespace {

// Parses text as a JSON object and reports any parse error as a test failure, naming the text; a
// top level that is not an object yields an empty object.
QJsonObject json(const QString &text)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8(), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return object;
}

// The numeric id is 2^53+1, which a JSON double cannot hold exactly, so the stored profile is
// found by the string form. The picture address ends in "_normal", which the conversion rewrites.
const char *const AuthorJSON = R"({"id": 9007199254740993, "id_str": "9007199254740993", "name": "Ann",
    "screen_name": "ann", "protected": false, "verified": true, "statuses_count": 420,
    "followers_count": 1200, "friends_count": 300,
    "profile_image_url_https": "https://pbs.example/profile_images/1/abc_normal.jpg"})";

/// A tweet by Ann with a place and the given media JSON (inserted after the counts).
QString tweetJSON(const QString &id, const QString &media)
{
    // The +0200 offset makes the stored date 18:19:24 UTC. The media text follows the user object
    // directly, so it must either be empty or begin with a comma.
    return QStringLiteral(R"({"id_str": "%1", "created_at": "Wed Oct 10 20:19:24 +0200 2018",
        "text": "Hello #café", "favorite_count": 12, "retweet_count": 3,
        "place": {"full_name": "Lisbon, Portugal"}, "user": %2 %3})")
        .arg(id, QString::fromLatin1(AuthorJSON), media);
}

// A photo entity with a small size and a large one of the given size; the media tests show only
// the large one counts.
QString photo(const char *url, int width, int height)
{
    return QStringLiteral(R"({"media_url_https": "%1", "type": "photo",
        "sizes": {"small": {"w": 10, "h": 10}, "large": {"w": %2, "h": %3}}})")
        .arg(QString::fromLatin1(url))
        .arg(width)
        .arg(height);
}

class TwitterConverters : public StoreTest
{
protected:
    // Converts inside a write and fails the test when no item results; the item is copied out of
    // the write block.
    ContentItem convert(const QString &text)
    {
        ContentItem item;
        write([&](StoreContext &context) {
            const std::optional<ContentItem> converted
                = TwitterManager::convertTweetNode(json(text), context);
            ASSERT_TRUE(converted);
            item = *converted;
        });
        return item;
    }

    // With no row id there is no attachment, and the store is not read at all.
    std::optional<Attachment> attachment(std::optional<RowId> row)
    {
        return row ? read([&](StoreContext &c) { return Attachment::fetch(c, *row); }) : std::nullopt;
    }

    // Counts every attachment row, so replaced media can be shown to leave no stale rows behind.
    qint64 attachmentCount()
    {
        return read([](StoreContext &c) { return *c.scalar<qint64>("SELECT count(*) FROM attachment"); });
    }

    // Lives for the whole test, so lastUpdateDate can be compared against clock->now().
    test::ScopedVirtualClock clock;
};

TEST_F(TwitterConverters, AUserBecomesAProfileWithFullSizePictureCountsAndHistory)
{
    const QJsonObject object = json(AuthorJSON);
    const TwitterUser user = *TwitterUser::fromJSON(object);
    Profile profile;
    write([&](StoreContext &context) {
        // Given the JSON object, the counts are stored and one history row is written with them.
        profile = TwitterManager::convertTwitterUser(user, object, true, context);
    });

    const Profile stored = *read([](StoreContext &c) { return Profile::find(c, "9007199254740993"); });
    EXPECT_EQ(stored, profile);
    EXPECT_EQ(stored.type, 0);
    EXPECT_EQ(stored.name, "Ann");
    EXPECT_EQ(stored.username, "ann");
    EXPECT_EQ(stored.isPrivate, false);
    // "_normal" is dropped for the full picture and becomes "_reasonably_small" for the mini one.
    EXPECT_EQ(stored.pictureUrl, "https://pbs.example/profile_images/1/abc.jpg");
    EXPECT_EQ(stored.pictureMiniUrl, "https://pbs.example/profile_images/1/abc_reasonably_small.jpg");
    EXPECT_EQ(stored.contentItemCount, 420);
    EXPECT_EQ(stored.followerCount, 1200);
    EXPECT_EQ(stored.followingCount, 300);
    EXPECT_EQ(stored.lastUpdateDate, clock->now().toMSecsSinceEpoch());
    const QList<ProfileHistory> history
        = read([&](StoreContext &c) { return ProfileHistory::fetchOfProfile(c, stored.rowId); });
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().date, stored.lastUpdateDate);
    EXPECT_EQ(history.first().followerCount, 1200);
    EXPECT_EQ(history.first().followingCount, 300);
    EXPECT_EQ(history.first().contentItemCount, 420);

    // Later, without a JSON object: the counts stay, the date moves, no history is written.
    clock->advance(std::chrono::hours(1));
    TwitterUser renamed = user;
    renamed.name = "Ann B.";
    renamed.profileImageURL = "https://pbs.example/plain.jpg";
    write([&](StoreContext &context) {
        // Without the object, the counts are kept while the name and picture are replaced;
        // "plain.jpg" has no "_normal" and stays as given.
        TwitterManager::convertTwitterUser(renamed, std::nullopt, true, context);
    });
    const Profile again = *read([](StoreContext &c) { return Profile::find(c, "9007199254740993"); });
    EXPECT_EQ(again.rowId, stored.rowId);
    EXPECT_EQ(again.name, "Ann B.");
    EXPECT_EQ(again.pictureUrl, "https://pbs.example/plain.jpg");
    EXPECT_EQ(again.followerCount, 1200);
    EXPECT_EQ(again.lastUpdateDate, clock->now().toMSecsSinceEpoch());
    EXPECT_EQ(read([&](StoreContext &c) { return ProfileHistory::fetchOfProfile(c, stored.rowId).size(); }),
              1);
}

TEST_F(TwitterConverters, ATweetBecomesAContentItemWithItsAuthorDatesAndCounts)
{
    const ContentItem item = convert(tweetJSON("1500000000000000001", QString()));
    EXPECT_EQ(item.contentItemID, "1500000000000000001");
    EXPECT_EQ(item.type, 0);
    EXPECT_EQ(item.text, QString::fromUtf8("Hello #café"));
    EXPECT_EQ(item.place, "Lisbon, Portugal");
    // 20:19:24 at +0200 is 18:19:24 UTC.
    EXPECT_EQ(item.createdDate,
              QDateTime(QDate(2018, 10, 10), QTime(18, 19, 24), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_EQ(item.likeCount, 12);
    EXPECT_EQ(item.shareCount, 3);
    EXPECT_FALSE(item.media);
    const Profile author = *read([&](StoreContext &c) { return Profile::fetch(c, *item.actor); });
    EXPECT_EQ(author.profileID, "9007199254740993");
    EXPECT_EQ(author.followerCount, 1200); // from the tweet's "user" object, without history
    // Converting a tweet writes no history for its author.
    EXPECT_EQ(read([&](StoreContext &c) { return ProfileHistory::fetchOfProfile(c, author.rowId).size(); }),
              0);
    EXPECT_EQ(TwitterManager::getDatetimeFromString("Wed Oct 10 20:19:24 +0200 2018"),
              QDateTime(QDate(2018, 10, 10), QTime(18, 19, 24), Qt::UTC));
}

TEST_F(TwitterConverters, TheWholeTextIsStoredAndARetweetsTextComesFromTheRetweetedTweet)
{
    // 204 characters, while the cut form keeps 139 plus an ellipsis, as a truncated "text" field
    // does.
    const QString whole = QString(u'a').repeated(200) + QStringLiteral(" end");
    const QString cut = whole.left(139) + QChar(0x2026);
    const struct
    {
        QString fields;
        QString text;
    } cases[] = {
        {QStringLiteral(R"("text": "short")"), QStringLiteral("short")},
        {QStringLiteral(R"("text": "%1", "full_text": "%2", "truncated": true)").arg(cut, whole), whole},
        {QStringLiteral(
             R"("full_text": "RT @bob: %1", "retweeted_status": {"id_str": "2", "full_text": "%2"})")
             .arg(cut, whole),
         whole},
        {QStringLiteral(R"("text": "RT @bob: %1", "retweeted_status": {"id_str": "2", "text": "%2"})")
             .arg(cut, whole),
         whole},
        {QStringLiteral(R"("text": "kept", "retweeted_status": null)"), QStringLiteral("kept")},
    };
    // A plain "text" is used as given, and "full_text" wins when the tweet is truncated. A retweet
    // takes the full text of the retweeted status, from "full_text" or "text", while a null
    // retweeted status keeps the tweet's own text.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.fields.toStdString());
        EXPECT_EQ(convert(QStringLiteral(R"({"id_str": "1", %1})").arg(row.fields)).text, row.text);
    }
}

TEST_F(TwitterConverters, TheFirstMediumWithALargeSizeBecomesThePictureOrTheVideo)
{
    struct Case
    {
        const char *name;
        QString media;
        qint16 type;
        qint16 mediaType;
        QString url;
        bool hasStill;
    };
    // A video with a fractional large size and two mp4 variants; the higher bitrate is chosen and
    // the size is truncated to 1280 by 720.
    const QString video
        = QStringLiteral(R"({"media_url_https": "https://pbs.example/still.jpg", "type": "video",
        "sizes": {"large": {"w": 1280.9, "h": 720.5}},
        "video_info": {"variants": [{"bitrate": 832000, "content_type": "video/mp4", "url": "https://v.example/low.mp4"},
                                    {"bitrate": 2176000, "content_type": "video/mp4", "url": "https://v.example/high.mp4"}]}})");
    const Case cases[] = {
        {"photo",
         QStringLiteral(R"(, "entities": {"media": [%1]})")
             .arg(photo("https://pbs.example/p.jpg", 2048, 1536)),
         1, 1, "https://pbs.example/p.jpg", false},
        {"video in the extended list", QStringLiteral(R"(, "extended_entities": {"media": [%1]})").arg(video),
         2, 2, "https://v.example/high.mp4", true},
        {"first medium without a large size: nothing, even when the second has one",
         QStringLiteral(
             R"(, "extended_entities": {"media": [{"media_url_https": "https://pbs.example/a.jpg", "sizes": {"small": {"w": 1, "h": 1}}}, %1]})")
             .arg(photo("https://pbs.example/b.jpg", 10, 10)),
         0, 0, QString(), false},
        {"no media address",
         QStringLiteral(R"(, "entities": {"media": [{"sizes": {"large": {"w": 1, "h": 1}}}]})"), 0, 0,
         QString(), false},
    };
    // A distinct id for each case keeps each case's item in its own row.
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ContentItem item = convert(tweetJSON(QString::number(id++), c.media));
        EXPECT_EQ(item.type, c.type);
        const std::optional<Attachment> media = attachment(item.media);
        if (c.mediaType == 0) {
            EXPECT_FALSE(media);
            continue;
        }
        ASSERT_TRUE(media);
        EXPECT_EQ(media->type, c.mediaType);
        EXPECT_EQ(media->url, c.url);
        // A video keeps its still as a separate picture attachment, while a photo has none.
        const std::optional<Attachment> still = attachment(media->image);
        EXPECT_EQ(still.has_value(), c.hasStill);
        if (c.hasStill) {
            EXPECT_EQ(media->width, 1280);
            EXPECT_EQ(media->height, 720);
            EXPECT_EQ(still->type, 1);
            EXPECT_EQ(still->url, "https://pbs.example/still.jpg");
            EXPECT_EQ(still->width, 1280);
        } else {
            EXPECT_EQ(media->width, 2048);
            EXPECT_EQ(media->height, 1536);
        }
    }
}

TEST_F(TwitterConverters, ConvertingAgainReplacesTheMediaButAnAnswerWithoutEntitiesKeepsThem)
{
    const QString first
        = QStringLiteral(R"(, "entities": {"media": [%1]})").arg(photo("https://pbs.example/1.jpg", 100, 50));
    const ContentItem original = convert(tweetJSON("77", first));
    ASSERT_TRUE(original.media);

    // The same tweet again, with another picture: one row, the new picture only.
    const QString second
        = QStringLiteral(R"(, "entities": {"media": [%1]})").arg(photo("https://pbs.example/2.jpg", 100, 50));
    // The same id gives the same row with the new picture, and the old attachment row is gone.
    const ContentItem replaced = convert(tweetJSON("77", second));
    EXPECT_EQ(replaced.rowId, original.rowId);
    EXPECT_EQ(attachment(replaced.media)->url, "https://pbs.example/2.jpg");
    EXPECT_EQ(attachmentCount(), 1);

    // The retweeted own tweets come without entities: the picture and the type stay.
    const ContentItem bare = convert(tweetJSON("77", QString()));
    EXPECT_EQ(bare.type, 1);
    EXPECT_EQ(bare.media, replaced.media);
    EXPECT_EQ(attachmentCount(), 1);

    // Entities without media do say the tweet has none.
    const ContentItem cleared = convert(tweetJSON("77", QStringLiteral(R"(, "entities": {"hashtags": []})")));
    EXPECT_EQ(cleared.type, 0);
    EXPECT_FALSE(cleared.media);
    EXPECT_EQ(attachmentCount(), 0);
    // Through all four conversions the tweet stays a single row.
    EXPECT_EQ(read([](StoreContext &c) { return *c.scalar<qint64>("SELECT count(*) FROM content_item"); }),
              1);
}

TEST_F(TwitterConverters, BrokenJSONConvertsWhatItCanAndNeverFails)
{
    // Wrong types throughout: user and place as strings, media that is not a list, null fields, a
    // negative count and one far out of range. Each is dropped, and the conversion itself still
    // succeeds.
    const char *const broken[] = {
        R"({"id_str": "5", "user": "ann", "place": "Lisbon", "entities": {"media": "none"}})",
        R"({"id_str": "6", "user": {"id": null}, "created_at": 5, "text": null, "place": null,
            "favorite_count": -4, "retweet_count": 1e30, "extended_entities": {"media": [1, null, {}]}})",
        R"({"id_str": "7", "user": {"id_str": "8", "followers_count": "many", "statuses_count": 1.5}})",
    };
    for (const char *text : broken) {
        SCOPED_TRACE(text);
        const ContentItem item = convert(QString::fromLatin1(text));
        EXPECT_EQ(item.type, 0);
        EXPECT_FALSE(item.media);
        EXPECT_FALSE(item.place);
        EXPECT_FALSE(item.createdDate);
        EXPECT_EQ(item.likeCount, 0);
        EXPECT_EQ(item.shareCount, 0);
    }
    // Profile "8" is stored although its counts had the wrong types; those fields stay empty.
    const Profile author = *read([](StoreContext &c) { return Profile::find(c, "8"); });
    EXPECT_FALSE(author.followerCount);
    EXPECT_FALSE(author.contentItemCount);
    EXPECT_FALSE(author.name);
    // Without an id there is nothing to store, and a malformed one, the tweet's or its author's, refuses the
    // tweet: no row is keyed by it.
    const qint64 items
        = read([](StoreContext &c) { return *c.scalar<qint64>("SELECT count(*) FROM content_item"); });
    write([](StoreContext &context) {
        EXPECT_FALSE(TwitterManager::convertTweetNode(json(R"({"text": "x"})"), context));
        // An id with leading zeros counts as malformed.
        EXPECT_FALSE(TwitterManager::convertTweetNode(json(R"({"id_str": "00012"})"), context));
        EXPECT_FALSE(TwitterManager::convertTweetNode(
            json(R"({"id_str": "13", "user": {"id": "not a number", "name": "Bob"}})"), context));
    });
    // None of the refused tweets added a row.
    EXPECT_EQ(read([](StoreContext &c) { return *c.scalar<qint64>("SELECT count(*) FROM content_item"); }),
              items);
}

TEST_F(TwitterConverters, ATrimmedAuthorIsLinkedByIdAndKeepsItsStoredProfile)
{
    convert(tweetJSON("80", QString()));
    const auto ann = [&] {
        return *read([](StoreContext &c) { return Profile::find(c, "9007199254740993"); });
    };
    const Profile before = ann();
    clock->advance(std::chrono::hours(1));

    // Trimmed user objects, with and without the numeric id; neither carries a name, a picture or
    // counts.
    for (const char *user :
         {R"({"id": 9007199254740993, "id_str": "9007199254740993"})", R"({"id_str": "9007199254740993"})"}) {
        SCOPED_TRACE(user);
        const ContentItem item = convert(
            QStringLiteral(R"({"id_str": "81", "text": "trimmed", "user": %1})").arg(QLatin1String(user)));
        const Profile after = ann();
        EXPECT_EQ(item.actor, after.rowId);
        EXPECT_EQ(after.name, "Ann");
        EXPECT_EQ(after.username, "ann");
        EXPECT_EQ(after.pictureUrl, before.pictureUrl);
        EXPECT_EQ(after.followerCount, 1200);
        EXPECT_EQ(after.followingCount, 300);
        EXPECT_EQ(after.contentItemCount, 420);
        // The update date does not move although the clock did, so a trimmed author leaves the
        // stored profile untouched.
        EXPECT_EQ(after.lastUpdateDate, before.lastUpdateDate);
    }

    // An author not stored yet is made by its id alone, for a later look-up to fill in.
    const ContentItem other = convert(QStringLiteral(R"({"id_str": "82", "user": {"id_str": "555"}})"));
    const Profile created = *read([](StoreContext &c) { return Profile::find(c, "555"); });
    EXPECT_EQ(other.actor, created.rowId);
    // Only the id is set, and the username stays empty.
    EXPECT_FALSE(created.username);
}

} // namespace
