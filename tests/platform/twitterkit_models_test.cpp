/*
 * Checks how TwitterUser, TwitterTweet, TwitterID and TwitterJSONReader read JSON objects into
 * models. json turns literal text into an object and flags text that does not parse. The cases
 * cover ids kept exact beyond double precision, the rules that make an id valid, absent or
 * malformed, and how the models follow those rules through TwitterID. They also cover the choice
 * of media URLs, dates with offsets, a full read of every field, and fields that are missing or
 * wrongly typed, which read as null, false, zero or empty without rejecting the model.
 */
#include "platform/twitterkit/twitter_id.h"
#include "platform/twitterkit/twitter_json_reader.h"
#include "platform/twitterkit/twitter_tweet.h"
#include "platform/twitterkit/twitter_user.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace velmorant::platform;

namespace {

// If the text fails to parse, the expectation fails and an empty object comes back.
QJsonObject json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

TEST(TwitterKitModels, IdsAbove2To53StayExactWhetherTextOrNumber)
{
    // 2^53 + 1 is the first integer a double cannot hold.
    EXPECT_EQ(TwitterUser::fromJSON(json(R"({"id": 9007199254740993})"))->userID, "9007199254740993");
    // When both are present, id_str gives the id, not the number.
    EXPECT_EQ(TwitterUser::fromJSON(json(R"({"id": 1, "id_str": "1234567890123456789"})"))->userID,
              "1234567890123456789");
    EXPECT_EQ(TwitterTweet::fromJSON(json(R"({"id": 1234567890123456789})"))->tweetID, "1234567890123456789");
    EXPECT_FALSE(TwitterUser::fromJSON(json(R"({"id": 1.5})")));
    EXPECT_FALSE(TwitterUser::fromJSON(json(R"({"id_str": ""})")));
    EXPECT_FALSE(TwitterTweet::fromJSON(json(R"({"text": "no id"})")));
}

TEST(TwitterKitModels, OnlyIdsInTwitterFormAreReadAndOthersAreMalformed)
{
    using State = TwitterID::State;
    struct Case
    {
        const char *object;
        State state;
        const char *text = nullptr;
    };
    // Valid ids are positive, have no leading zero, and are at most the largest qint64. They come
    // as id_str text or as an integer id. A missing id, or an id that is null, is absent; a null
    // id_str falls back to id.
    const Case cases[] = {
        {R"({"id_str": "12", "id": 12})", State::valid, "12"},
        {R"({"id_str": "9223372036854775807"})", State::valid, "9223372036854775807"},
        {R"({"id": 9223372036854775807})", State::valid, "9223372036854775807"},
        {R"({"id": 12, "id_str": null})", State::valid, "12"},
        {R"({"name": "no id"})", State::absent},
        {R"({"id": null})", State::absent},
        // The text decides when there is one, even beside a good number.
        {R"({"id_str": "00012", "id": 12})", State::malformed},
        {R"({"id_str": "0"})", State::malformed},
        {R"({"id_str": "-12"})", State::malformed},
        {R"({"id_str": "+12"})", State::malformed},
        {R"({"id_str": " 12"})", State::malformed},
        {R"({"id_str": "12.0"})", State::malformed},
        {R"({"id_str": "1e3"})", State::malformed},
        {R"({"id_str": "9223372036854775808"})", State::malformed}, // 2^63: past the store's keys
        {R"({"id_str": "18446744073709551616"})", State::malformed}, // 2^64
        {R"({"id_str": ""})", State::malformed},
        {R"({"id_str": 12})", State::malformed},
        {R"({"id": 0})", State::malformed},
        {R"({"id": -12})", State::malformed},
        {R"({"id": 12.5})", State::malformed},
        {R"({"id": 9223372036854775808})", State::malformed},
        {R"({"id": 18446744073709551616})", State::malformed},
        {R"({"id": "12"})", State::malformed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.object);
        const QJsonObject object = json(c.object);
        const TwitterID id = TwitterID::read(object);
        EXPECT_EQ(id.state(), c.state);
        // Text is present only for valid ids.
        EXPECT_EQ(id.text(), c.text ? std::optional(QString::fromLatin1(c.text)) : std::nullopt);
        // The models read ids through it: a user or a tweet with anything but a valid id is no model.
        EXPECT_EQ(TwitterUser::fromJSON(object).has_value(), c.state == State::valid);
        EXPECT_EQ(TwitterUser::hasMalformedID(object), c.state == State::malformed);
        EXPECT_EQ(TwitterTweet::fromJSON(object).has_value(), c.state == State::valid);
    }

    // A tweet whose author carries a malformed id is malformed itself; an author without an id is absent.
    const QJsonObject badAuthor = json(R"({"id_str": "5", "user": {"id_str": "00012", "name": "Ann"}})");
    // The author's malformed id makes the whole tweet malformed, even though the tweet's own id is
    // valid.
    EXPECT_TRUE(TwitterTweet::hasMalformedID(badAuthor));
    EXPECT_FALSE(TwitterTweet::fromJSON(badAuthor));
    const QJsonObject noAuthorId = json(R"({"id_str": "5", "user": {"name": "Ann"}})");
    EXPECT_FALSE(TwitterTweet::hasMalformedID(noAuthorId));
    // An author without any id is simply dropped, and the tweet is kept.
    EXPECT_FALSE(TwitterTweet::fromJSON(noAuthorId)->author);

    // The elements of an id list: text or exact number.
    EXPECT_FALSE(TwitterID::fromValue(QJsonValue(42.5)));
    EXPECT_EQ(TwitterID::fromValue(QJsonValue(QStringLiteral("1234567890123456789"))), 1234567890123456789);
    EXPECT_EQ(TwitterID::fromValue(QJsonValue(qint64(42))), 42);
    EXPECT_FALSE(TwitterID::fromValue(QJsonValue(QStringLiteral("042"))));
}

TEST(TwitterKitModels, AnEmptySecureMediaAddressLeavesThePlainOne)
{
    // The first medium's secure address is empty, so its plain address is used; the second has a
    // secure address, which wins over its plain one.
    const std::optional<TwitterTweet> tweet = TwitterTweet::fromJSON(json(R"({"id_str": "5",
        "entities": {"media": [{"media_url_https": "", "media_url": "http://pbs.example/a.jpg"},
                               {"media_url_https": "https://pbs.example/b.jpg", "media_url": "http://pbs.example/c.jpg"}]}})"));
    ASSERT_TRUE(tweet);
    ASSERT_EQ(tweet->media.size(), 2);
    EXPECT_EQ(tweet->media[0].mediaURL, "http://pbs.example/a.jpg");
    EXPECT_EQ(tweet->media[1].mediaURL, "https://pbs.example/b.jpg");
}

TEST(TwitterKitModels, CreatedAtIsReadInTheCLocaleAsUtc)
{
    // The +0200 offset is subtracted: 20:19:24 at +0200 is 18:19:24 UTC.
    EXPECT_EQ(TwitterJSONReader::date("Wed Oct 10 20:19:24 +0200 2018"),
              QDateTime(QDate(2018, 10, 10), QTime(18, 19, 24), Qt::UTC));
    EXPECT_EQ(TwitterJSONReader::date("Thu Jan 15 12:00:00 +0000 2026"),
              QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    // Only the form with named day and month is read; an ISO string and the empty string give no
    // date.
    EXPECT_FALSE(TwitterJSONReader::date("2018-10-10T20:19:24Z"));
    EXPECT_FALSE(TwitterJSONReader::date(""));
}

TEST(TwitterKitModels, AUserAndATweetWithMediaReadEveryField)
{
    const std::optional<TwitterTweet> tweet = TwitterTweet::fromJSON(json(R"({
        "id": 1500000000000000001, "id_str": "1500000000000000001",
        "created_at": "Wed Oct 10 20:19:24 +0000 2018",
        "text": "short", "full_text": "the full text #café",
        "favorite_count": 12, "retweet_count": 3,
        "user": {"id_str": "9007199254740993", "name": "Ann", "screen_name": "ann", "protected": true,
                 "verified": true, "profile_image_url_https": "https://pbs.example/abc_normal.jpg"},
        "entities": {"media": [{"id_str": "1", "media_url_https": "https://pbs.example/still.jpg", "type": "photo",
                                "sizes": {"large": {"w": 2048, "h": 1152}}}]},
        "extended_entities": {"media": [
            {"id_str": "7", "type": "video", "media_url_https": "https://pbs.example/video_still.jpg",
             "sizes": {"thumb": {"w": 150, "h": 150}, "large": {"w": 1280.7, "h": 720.2}},
             "video_info": {"duration_millis": 9000, "variants": [
                 {"content_type": "application/x-mpegURL", "url": "https://video.example/pl.m3u8"},
                 {"bitrate": 832000, "content_type": "video/mp4", "url": "https://video.example/640.mp4"},
                 {"bitrate": 2176000, "content_type": "video/mp4", "url": "https://video.example/1280.mp4"}]}},
            {"id_str": "8", "type": "photo", "media_url_https": "https://pbs.example/second.jpg", "sizes": {}}]}
    })"));
    ASSERT_TRUE(tweet);
    EXPECT_EQ(tweet->tweetID, "1500000000000000001");
    EXPECT_EQ(tweet->createdAt, QDateTime(QDate(2018, 10, 10), QTime(20, 19, 24), Qt::UTC));
    EXPECT_EQ(tweet->text, QString::fromUtf8("the full text #café"));
    EXPECT_EQ(tweet->likeCount, 12);
    EXPECT_EQ(tweet->retweetCount, 3);

    ASSERT_TRUE(tweet->author);
    EXPECT_EQ(tweet->author->userID, "9007199254740993");
    EXPECT_EQ(tweet->author->name, "Ann");
    EXPECT_EQ(tweet->author->screenName, "ann");
    EXPECT_TRUE(tweet->author->isProtected);
    EXPECT_TRUE(tweet->author->isVerified);
    EXPECT_EQ(tweet->author->profileImageURL, "https://pbs.example/abc_normal.jpg");
    // The large picture address replaces _normal with _reasonably_small in the normal one.
    EXPECT_EQ(tweet->author->profileImageLargeURL, "https://pbs.example/abc_reasonably_small.jpg");

    // The extended list wins over "entities", and keeps every medium.
    ASSERT_EQ(tweet->media.size(), 2);
    const TwitterMediaEntity &video = tweet->media.first();
    EXPECT_EQ(video.mediaURL, "https://pbs.example/video_still.jpg");
    // Fractional sizes are kept as they are, not rounded.
    EXPECT_EQ(video.sizes.value("large").width, 1280.7);
    EXPECT_EQ(video.sizes.value("large").height, 720.2);
    ASSERT_TRUE(video.videoMetaData);
    // Of the three variants, the mp4 at bitrate 2176000 is chosen, not the playlist without a
    // bitrate and not the 832000 mp4.
    EXPECT_EQ(video.videoMetaData->videoURL, "https://video.example/1280.mp4");
    EXPECT_EQ(video.videoMetaData->durationMillis, 9000);
    EXPECT_FALSE(tweet->media[1].videoMetaData);
}

TEST(TwitterKitModels, MissingOrWronglyTypedFieldsReadAsAbsent)
{
    // The second user gives each field the wrong type, and every field must still read as null or
    // false.
    const char *users[] = {
        R"({"id": 5})",
        R"({"id": 5, "name": 7, "screen_name": null, "protected": "yes", "verified": 1,
            "profile_image_url_https": ["x"], "profile_image_url": {}})",
    };
    for (const char *text : users) {
        SCOPED_TRACE(text);
        const std::optional<TwitterUser> user = TwitterUser::fromJSON(json(text));
        ASSERT_TRUE(user);
        EXPECT_EQ(user->userID, "5");
        EXPECT_TRUE(user->name.isNull());
        EXPECT_TRUE(user->screenName.isNull());
        EXPECT_FALSE(user->isProtected);
        EXPECT_FALSE(user->isVerified);
        EXPECT_TRUE(user->profileImageURL.isNull());
        EXPECT_TRUE(user->profileImageLargeURL.isNull());
    }

    // Each tweet keeps its id, while a user, date, text, counts, entities or media of the wrong
    // type read as absent, zero or empty.
    const char *tweets[] = {
        R"({"id_str": "9"})",
        R"({"id_str": "9", "user": "ann", "created_at": 1539202764, "text": ["a"], "favorite_count": "12",
            "retweet_count": 1.5, "entities": [], "extended_entities": {"media": {}}})",
        R"({"id_str": "9", "user": {"name": "no id"}, "created_at": "yesterday",
            "entities": {"media": ["x", {"sizes": "large", "video_info": {"variants": [{"url": 3}, "y"]}}]}})",
    };
    for (const char *text : tweets) {
        SCOPED_TRACE(text);
        const std::optional<TwitterTweet> tweet = TwitterTweet::fromJSON(json(text));
        ASSERT_TRUE(tweet);
        EXPECT_EQ(tweet->tweetID, "9");
        EXPECT_FALSE(tweet->author);
        EXPECT_FALSE(tweet->createdAt);
        EXPECT_TRUE(tweet->text.isNull());
        EXPECT_EQ(tweet->likeCount, 0);
        EXPECT_EQ(tweet->retweetCount, 0);
        // Media entries built from malformed elements carry neither sizes nor video data.
        for (const TwitterMediaEntity &media : tweet->media) {
            EXPECT_TRUE(media.sizes.isEmpty());
            EXPECT_FALSE(media.videoMetaData);
        }
    }
}

} // namespace
