/*
 * Exercises the sandbox's REST endpoints through a fixture that provides `sandbox` (the world
 * model and its settings), a `client` that sends GET and form-POST requests as the signed-in demo
 * account, and a `clock`. Each test first shapes the world directly, for example by suspending,
 * deleting or adding protected accounts or by lowering the follow limit. It then checks the
 * status, error code or JSON shape the client gets back. The Endpoints fixture adds helpers that
 * pick a demo follower by a predicate and pull tweet ids out of an array reply. Every case depends
 * on the seeded world having enough followers, tweets, retweets, media, likes and protected
 * accounts.
 */
#include "sandbox/snowflake.h"
#include "sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

using namespace velmorant::sandbox;
using namespace velmorant::sandbox::test;

namespace {

// Test fixture whose helpers choose accounts from the demo's own follower list, so tests need no
// fixed ids.
class Endpoints : public SandboxTest
{
protected:
    /// The first follower of the demo account in the given state.
    qint64 follower(const std::function<bool(const UserRecord &)> &wanted)
    {
        // Walks the followers in the order the graph lists them and returns the first match, or 0
        // if none matches. The list and each user record are dereferenced directly, so every
        // listed id is expected to have a record.
        for (const qint64 id : *sandbox->world().graph().list(demo(), FollowGraph::Direction::Followers)) {
            if (wanted(*sandbox->world().user(id)))
                return id;
        }
        return 0;
    }
    // Picks a follower that is neither suspended nor deleted. When it is called after other
    // followers have been hidden, it still returns an untouched account.
    qint64 visibleFollower()
    {
        return follower([](const UserRecord &u) { return !u.suspended && !u.deleted; });
    }

    // Keeps the order of the reply's array, which the paging and sorting checks rely on.
    QList<qint64> ids(const Reply &reply) const
    {
        QList<qint64> list;
        for (const QJsonValue &tweet : reply.json().array())
            list.append(tweet.toObject().value("id").toInteger());
        return list;
    }
};

TEST_F(Endpoints, UserLookupOmitsHiddenAccountsAndShowNamesTheReason)
{
    // Suspends the first listed follower, whatever its state; the next line reads that account
    // back by its new flag.
    sandbox->world().setSuspended(follower([](const UserRecord &) { return true; }), true);
    const qint64 suspended = follower([](const UserRecord &u) { return u.suspended; });
    // Chosen after the suspension, so it cannot be the suspended account.
    const qint64 visible = visibleFollower();
    // Deletes a third, distinct follower: it must not be suspended and must not be `visible`.
    sandbox->world().setDeleted(
        follower([&](const UserRecord &u) { return !u.suspended && u.id != visible; }), true);
    const qint64 deleted = follower([](const UserRecord &u) { return u.deleted; });
    const auto idText = [](qint64 id) {
        return QString::number(id);
    };

    // The list mixes a suspended id, a visible id, 42 and a deleted id. Only the visible user
    // comes back, so the hidden ids and 42 are dropped quietly instead of failing the whole
    // request.
    const Reply lookup
        = client->get(Host::Rest, "/1.1/users/lookup.json",
                      {{"user_id", idText(suspended) + ',' + idText(visible) + ",42," + idText(deleted)}});
    ASSERT_EQ(lookup.status, 200);
    ASSERT_EQ(lookup.json().array().size(), 1);
    const QJsonObject user = lookup.json().array().at(0).toObject();
    EXPECT_EQ(user.value("id_str").toString(), idText(visible));
    EXPECT_TRUE(user.value("profile_image_url_https").toString().endsWith("_normal.jpg"));
    // The C locale keeps weekday and month names in English on any system; "t" in the format is
    // the time-zone part.
    const QDateTime created
        = QLocale::c().toDateTime(user.value("created_at").toString(), "ddd MMM dd HH:mm:ss t yyyy");
    // created_at has no milliseconds, so both sides are cut to whole seconds; for example, 5123 ms
    // and 5999 ms both become 5.
    EXPECT_EQ(created.toMSecsSinceEpoch() / 1000, sandbox->world().user(visible)->createdMsecs / 1000);

    // When every requested id is hidden, the lookup returns error 17 instead of an empty array.
    EXPECT_EQ(client->get(Host::Rest, "/1.1/users/lookup.json", {{"user_id", idText(suspended)}}).errorCode(),
              17);
    // 101 copies of one id: the limit counts raw entries, duplicates included, and it also applies
    // to a form-encoded POST.
    QStringList many;
    for (int i = 0; i < 101; ++i)
        many.append(idText(visible));
    EXPECT_EQ(client->postForm(Host::Rest, "/1.1/users/lookup.json", {{"user_id", many.join(',')}}).status,
              400);

    // Unlike lookup, show names the reason: a deleted account gives 404/50 and a suspended one
    // gives 403/63.
    const Reply gone = client->get(Host::Rest, "/1.1/users/show.json", {{"user_id", idText(deleted)}});
    EXPECT_EQ(gone.status, 404);
    EXPECT_EQ(gone.errorCode(), 50);
    const Reply banned = client->get(Host::Rest, "/1.1/users/show.json", {{"user_id", idText(suspended)}});
    EXPECT_EQ(banned.status, 403);
    EXPECT_EQ(banned.errorCode(), 63);
}

TEST_F(Endpoints, TimelinePagesByMaxIdAndFiltersRetweetsAfterTheSlice)
{
    // Newest first; `all.front()` is used below as the newest tweet.
    const TweetStore::Ids &all = sandbox->world().timeline(demo());
    const Pairs base {{"user_id", QString::number(demo())}, {"count", "100"}};
    QList<qint64> seen;
    std::optional<qint64> maxId;
    bool shortPage = false;
    // Ten pages of 100 must cover all original tweets; the loop also stops at the first empty
    // page.
    for (int page = 0; page < 10; ++page) {
        Pairs query = base + Pairs {{"include_rts", "false"}};
        if (maxId)
            query.append({"max_id", QString::number(*maxId)});
        const QList<qint64> got = ids(client->get(Host::Rest, "/1.1/statuses/user_timeline.json", query));
        if (got.isEmpty())
            break;
        // With include_rts=false, retweets are removed after the 100-tweet slice is taken, so at
        // least one page must come back short.
        shortPage = shortPage || got.size() < 100;
        seen += got;
        // max_id is inclusive, so the next page starts one below the smallest id seen; a smallest
        // id of 5000 gives max_id 4999.
        maxId = *std::min_element(got.begin(), got.end()) - 1;
    }
    // Expected result: the stored timeline without retweets, in the same order. Equality shows the
    // pages have no gaps and no repeats.
    QList<qint64> originals;
    for (const qint64 id : all) {
        if (sandbox->world().tweet(id)->retweetedId == 0)
            originals.append(id);
    }
    EXPECT_EQ(seen, originals);
    EXPECT_TRUE(shortPage);
    // Sorted ascending when read in reverse means the pages run newest first.
    EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend()));

    const QJsonArray withRetweets
        = client->get(Host::Rest, "/1.1/statuses/user_timeline.json", base).json().array();
    // Without the filter, a full page of 100 is returned, so the demo needs at least 100 timeline
    // entries.
    EXPECT_EQ(withRetweets.size(), 100);
    const qint64 newest = all.front();
    // since_id is exclusive: asking for tweets after the newest one returns nothing.
    EXPECT_TRUE(ids(client->get(Host::Rest, "/1.1/statuses/user_timeline.json",
                                base + Pairs {{"since_id", QString::number(newest)}}))
                    .isEmpty());
}

TEST_F(Endpoints, TweetsCarryMediaEntitiesAndExactIds)
{
    const QJsonArray page = client
                                ->get(Host::Rest, "/1.1/statuses/user_timeline.json",
                                      {{"user_id", QString::number(demo())}, {"count", "200"}})
                                .json()
                                .array();
    bool photo = false;
    bool video = false;
    bool hashtag = false;
    for (const QJsonValue &value : page) {
        const QJsonObject tweet = value.toObject();
        EXPECT_EQ(QString::number(tweet.value("id").toInteger()), tweet.value("id_str").toString());
        // Above 2^53 a double cannot hold every integer, so agreement with id_str shows the number
        // is carried exactly.
        EXPECT_GT(tweet.value("id").toInteger(), qint64(1) << 53);
        for (const QJsonValue &tag : tweet.value("entities").toObject().value("hashtags").toArray()) {
            const QJsonArray at = tag.toObject().value("indices").toArray();
            // Indices count Unicode code points, not UTF-16 units, so the text is sliced as UCS-4.
            // An emoji before a tag moves UTF-16 offsets by 2 but code points by 1.
            const QList<uint> points = tweet.value("text").toString().toUcs4();
            EXPECT_EQ(
                QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData() + at[0].toInt()),
                                  at[1].toInt() - at[0].toInt()),
                '#' + tag.toObject().value("text").toString());
            // Set only by a tag that is not plain lowercase ASCII letters, so the seed must
            // contain at least one such tag.
            hashtag = hashtag
                || !tag.toObject().value("text").toString().contains(QRegularExpression("^[a-z]+$"));
        }
        // extended_entities lists every attached item; each one needs a positive large width.
        for (const QJsonValue &media : tweet.value("extended_entities").toObject().value("media").toArray()) {
            const QJsonObject m = media.toObject();
            EXPECT_GT(m.value("sizes").toObject().value("large").toObject().value("w").toInt(), 0);
            photo = photo || m.value("type") == "photo";
            if (m.value("type") == "video") {
                video = true;
                EXPECT_FALSE(m.value("video_info").toObject().value("variants").toArray().isEmpty());
                // 1.1 shows a video's still as a photo in "entities".
                EXPECT_EQ(tweet.value("entities")
                              .toObject()
                              .value("media")
                              .toArray()
                              .at(0)
                              .toObject()
                              .value("type"),
                          "photo");
            }
        }
    }
    // The first 200 tweets must include at least one photo, one video and one non-trivial hashtag.
    EXPECT_TRUE(photo && video && hashtag);
}

TEST_F(Endpoints, RetweetsOfMeRetweetsAndMentions)
{
    // Both include flags are off; the checks below show the entity objects are left out entirely,
    // not sent empty.
    const Reply mine
        = client->get(Host::Rest, "/1.1/statuses/retweets_of_me.json",
                      {{"include_entities", "false"}, {"include_user_entities", "false"}, {"count", "100"}});
    ASSERT_EQ(mine.status, 200);
    const QJsonArray tweets = mine.json().array();
    ASSERT_FALSE(tweets.isEmpty());
    for (const QJsonValue &tweet : tweets) {
        // Only tweets that have been retweeted at least once are listed.
        EXPECT_GT(tweet.toObject().value("retweet_count").toInt(), 0);
        EXPECT_FALSE(tweet.toObject().contains("entities"));
        EXPECT_FALSE(tweet.toObject().contains("extended_entities"));
    }
    const QString tweetId = tweets.at(0).toObject().value("id_str").toString();
    const QJsonArray retweets
        = client->get(Host::Rest, "/1.1/statuses/retweets/" + tweetId + ".json", {{"count", "100"}})
              .json()
              .array();
    ASSERT_FALSE(retweets.isEmpty());
    // Each retweet wraps its original in retweeted_status, and its author is another account, not
    // the demo.
    EXPECT_EQ(retweets.at(0).toObject().value("retweeted_status").toObject().value("id_str").toString(),
              tweetId);
    EXPECT_NE(retweets.at(0).toObject().value("user").toObject().value("id").toInteger(), demo());
    // An unknown tweet id gives 144, the same code statuses/show uses for a missing tweet.
    EXPECT_EQ(client->get(Host::Rest, "/1.1/statuses/retweets/123.json").errorCode(), 144);

    // include_rts accepts "1" as well as "true".
    const QJsonArray mentions = client
                                    ->get(Host::Rest, "/1.1/statuses/mentions_timeline.json",
                                          {{"count", "200"}, {"include_rts", "1"}})
                                    .json()
                                    .array();
    EXPECT_FALSE(mentions.isEmpty());
    // The newest mention begins with the demo's handle followed by a space.
    EXPECT_TRUE(mentions.at(0).toObject().value("text").toString().startsWith("@sandbox_demo "));
}

TEST_F(Endpoints, FollowingChangesWhatFriendshipsShow)
{
    // The first check below requires that the demo does not follow this account at the start.
    const qint64 stranger = sandbox->world().strangerId(1);
    const Pairs pair {{"source_id", QString::number(demo())}, {"target_id", QString::number(stranger)}};
    // Queries again on each call, so every check sees the relationship as it is at that moment.
    const auto relation = [&] {
        return client->get(Host::Rest, "/1.1/friendships/show.json", pair)
            .json()
            .object()
            .value("relationship")
            .toObject();
    };
    EXPECT_FALSE(relation().value("source").toObject().value("following").toBool());
    EXPECT_EQ(client
                  ->postForm(Host::Rest, "/1.1/friendships/create.json",
                             {{"user_id", QString::number(stranger)}, {"follow", "true"}})
                  .status,
              200);
    // Both sides change: source.following for the demo and target.followed_by for the stranger.
    EXPECT_TRUE(relation().value("source").toObject().value("following").toBool());
    EXPECT_TRUE(relation().value("target").toObject().value("followed_by").toBool());
    // A new friend goes to the front of the friend list.
    EXPECT_EQ(sandbox->world().graph().list(demo(), FollowGraph::Direction::Friends)->front(), stranger);

    // The checks below assume the results come back in the order the ids were given.
    const QJsonArray lookup
        = client
              ->get(Host::Rest, "/1.1/friendships/lookup.json",
                    {{"user_id", QString::number(stranger) + ',' + QString::number(visibleFollower())}})
              .json()
              .array();
    ASSERT_EQ(lookup.size(), 2);
    // Exactly ["following"]: the stranger does not follow back. For the follower only followed_by
    // is required, because the demo may also follow it.
    EXPECT_EQ(lookup.at(0).toObject().value("connections").toArray(), QJsonArray {"following"});
    EXPECT_TRUE(lookup.at(1).toObject().value("connections").toArray().contains("followed_by"));

    EXPECT_EQ(
        client
            ->postForm(Host::Rest, "/1.1/friendships/destroy.json", {{"user_id", QString::number(stranger)}})
            .status,
        200);
    EXPECT_FALSE(relation().value("source").toObject().value("following").toBool());

    // Settings take effect on the next request. The stranger was just unfollowed, so the 161 comes
    // from the limit, not from an existing follow.
    sandbox->settings().followLimit = 0;
    EXPECT_EQ(
        client->postForm(Host::Rest, "/1.1/friendships/create.json", {{"user_id", QString::number(stranger)}})
            .errorCode(),
        161);
}

TEST_F(Endpoints, StatusUpdateChecksLengthDuplicatesAndShowsInTheTimeline)
{
    // trim_user cuts the embedded user down to id and id_str, as checked further down.
    const auto post = [&](const QString &text) {
        return client->postForm(Host::Rest, "/1.1/statuses/update.json",
                                {{"status", text}, {"trim_user", "true"}});
    };
    // 280 ASCII characters fit; 281 are rejected with 186.
    EXPECT_EQ(post(QString(280, u'a')).status, 200);
    EXPECT_EQ(post(QString(281, u'b')).errorCode(), 186);
    // These CJK characters weigh 2 each: 140 × 2 = 280 fits, and 141 × 2 = 282 does not.
    EXPECT_EQ(post(QString(140, u'日')).status, 200);
    EXPECT_EQ(post(QString(141, u'本')).errorCode(), 186);
    // The link is 220 characters but weighs 23; with the 201 characters after it the total is 224,
    // well under the 421 characters actually sent.
    EXPECT_EQ(post("https://example.com/" + QString(200, u'p') + ' ' + QString(200, u'q')).status,
              200); // a link counts 23
    // Posting the exact same text again is rejected with 187.
    const Reply first = post("Once only");
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(post("Once only").errorCode(), 187);
    EXPECT_EQ(first.json().object().value("user").toObject().keys(), (QStringList {"id", "id_str"}));

    const qint64 id = first.json().object().value("id").toInteger();
    // New ids must sort after the demo's existing posts, which the timeline order depends on.
    EXPECT_GT(id, sandbox->world().tweet(sandbox->world().postedTweets(demo()).first())->id);
    const QJsonArray newest = client
                                  ->get(Host::Rest, "/1.1/statuses/user_timeline.json",
                                        {{"user_id", QString::number(demo())}, {"count", "1"}})
                                  .json()
                                  .array();
    EXPECT_EQ(newest.at(0).toObject().value("id").toInteger(), id);
    // The snowflake id carries its creation time, which must match the fixture clock to the
    // millisecond.
    EXPECT_EQ(Snowflake::msecs(id), clock->now().toMSecsSinceEpoch());
}

TEST_F(Endpoints, PostedLinksBecomeTcoLinksAndRepliesNameWhatTheyAnswer)
{
    // tweet_mode=extended makes the reply carry full_text.
    const auto post = [&](const Pairs &form) {
        return client->postForm(Host::Rest, "/1.1/statuses/update.json",
                                form + Pairs {{"tweet_mode", "extended"}});
    };
    // One link has a scheme and a query and is followed by a comma; the other is a bare domain
    // followed by a period.
    const Reply linked
        = post({{"status", "Read https://example.com/a?b=1, then example.org/long/path/here/x."}});
    ASSERT_EQ(linked.status, 200);
    const QJsonObject tweet = linked.json().object();
    const QString text = tweet.value("full_text").toString();
    // Each link becomes a 10-character t.co link, and the trailing comma and period stay outside
    // it.
    EXPECT_TRUE(QRegularExpression("^Read https://t\\.co/\\w{10}, then https://t\\.co/\\w{10}\\.$")
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    const QJsonArray urls = tweet.value("entities").toObject().value("urls").toArray();
    ASSERT_EQ(urls.size(), 2);
    const QList<std::pair<QString, QString>> expected {
        {"https://example.com/a?b=1", "example.com/a?b=1"},
        {"http://example.org/long/path/here/x", "example.org/long/path/her…"}};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject url = urls.at(i).toObject();
        EXPECT_EQ(url.value("expanded_url").toString(), expected[i].first);
        EXPECT_EQ(url.value("display_url").toString(), expected[i].second);
        const QJsonArray at = url.value("indices").toArray();
        // mid() counts UTF-16 units, which equal code points only because this text is ASCII.
        EXPECT_EQ(text.mid(at.at(0).toInt(), at.at(1).toInt() - at.at(0).toInt()),
                  url.value("url").toString());
    }
    // The same address gets the same t.co link; a text without links is kept as written.
    const Reply again = post({{"status", "Again https://example.com/a?b=1"}});
    EXPECT_TRUE(again.json()
                    .object()
                    .value("full_text")
                    .toString()
                    .endsWith(urls.at(0).toObject().value("url").toString()));
    EXPECT_EQ(post({{"status", "No links here."}}).json().object().value("full_text").toString(),
              "No links here.");

    // A reply names its tweet and author when its text mentions the author; otherwise, as the service
    // does, the parameter is ignored.
    const qint64 answered = sandbox->world().timeline(demo()).front();
    const QString answeredId = QString::number(answered);
    // The mention's case differs from the stored name, so matching ignores case; the reply reports
    // the name in lowercase.
    const Reply reply = post({{"status", "@Sandbox_Demo agreed"}, {"in_reply_to_status_id", answeredId}});
    ASSERT_EQ(reply.status, 200);
    const QJsonObject replied = reply.json().object();
    EXPECT_EQ(replied.value("in_reply_to_status_id").toInteger(), answered);
    EXPECT_EQ(replied.value("in_reply_to_status_id_str").toString(), answeredId);
    EXPECT_EQ(replied.value("in_reply_to_user_id_str").toString(), QString::number(demo()));
    EXPECT_EQ(replied.value("in_reply_to_screen_name").toString(), "sandbox_demo");
    // Reading the tweet back shows the reply fields are stored, not only echoed in the update
    // response.
    const Reply shown
        = client->get(Host::Rest, "/1.1/statuses/show.json", {{"id", replied.value("id_str").toString()}});
    EXPECT_EQ(shown.json().object().value("in_reply_to_status_id_str").toString(), answeredId);
    for (const Pairs &ignored : {Pairs {{"status", "no mention"}, {"in_reply_to_status_id", answeredId}},
                                 Pairs {{"status", "@sandbox_demo plain"}}}) {
        const QJsonObject plain = post(ignored).json().object();
        // On failure, prints the status text of the case that failed.
        EXPECT_TRUE(plain.value("in_reply_to_status_id").isNull()) << ignored.first().second.toStdString();
        EXPECT_TRUE(plain.value("in_reply_to_screen_name").isNull());
    }
}

TEST_F(Endpoints, TheFirstCallsOfThirdPartyClientsAnswerAsDocumented)
{
    // The signed-in account, with its newest tweet (without its author) as "status".
    const Reply me = client->get(Host::Rest, "/1.1/account/verify_credentials.json");
    ASSERT_EQ(me.status, 200);
    const QJsonObject account = me.json().object();
    EXPECT_EQ(account.value("id_str").toString(), QString::number(demo()));
    EXPECT_EQ(account.value("screen_name").toString(), "sandbox_demo");
    // status is the demo's newest timeline tweet.
    EXPECT_EQ(account.value("status").toObject().value("id").toInteger(),
              sandbox->world().timeline(demo()).front());
    EXPECT_FALSE(account.value("status").toObject().contains("user"));
    // skip_status removes the key altogether.
    EXPECT_FALSE(client->get(Host::Rest, "/1.1/account/verify_credentials.json", {{"skip_status", "true"}})
                     .json()
                     .object()
                     .contains("status"));

    // Every limited family under its group, with the documented names; this call already counted.
    const Reply limits = client->get(Host::Rest, "/1.1/application/rate_limit_status.json");
    ASSERT_EQ(limits.status, 200);
    const QJsonObject resources = limits.json().object().value("resources").toObject();
    // Followers ids has not been called yet, so remaining equals the limit of 15, and reset lies
    // in the future in epoch seconds.
    const QJsonObject followers = resources.value("followers").toObject().value("/followers/ids").toObject();
    EXPECT_EQ(followers.value("limit").toInt(), 15);
    EXPECT_EQ(followers.value("remaining").toInt(), 15);
    EXPECT_GT(followers.value("reset").toInteger(), clock->now().toSecsSinceEpoch());
    // 179 is one below a quota of 180, because this call is the first one counted.
    EXPECT_EQ(resources.value("application")
                  .toObject()
                  .value("/application/rate_limit_status")
                  .toObject()
                  .value("remaining")
                  .toInt(),
              179);
    // Route keys use a :id placeholder, not a concrete id.
    EXPECT_TRUE(resources.value("statuses").toObject().contains("/statuses/retweets/:id"));
    EXPECT_TRUE(resources.value("users").toObject().contains("/users/lookup"));
    EXPECT_TRUE(limits.json().object().value("rate_limit_context").toObject().contains("access_token"));
    // The resources filter keeps only the named group.
    const QJsonObject onlyUsers
        = client->get(Host::Rest, "/1.1/application/rate_limit_status.json", {{"resources", "users"}})
              .json()
              .object()
              .value("resources")
              .toObject();
    EXPECT_EQ(onlyUsers.keys(), QStringList {"users"});

    // Look-ups by screen name, alone or beside ids; unknown names are left out.
    const Reply byName
        = client->get(Host::Rest, "/1.1/users/lookup.json", {{"screen_name", "SANDBOX_DEMO,nobody_here_x"}});
    // Names match regardless of case; the unknown name is left out, and the request still succeeds
    // because one name is known.
    ASSERT_EQ(byName.status, 200);
    ASSERT_EQ(byName.json().array().size(), 1);
    EXPECT_EQ(byName.json().array().at(0).toObject().value("id").toInteger(), demo());
    const qint64 other = visibleFollower();
    // Names and ids can be combined in one request, which gives one user each.
    EXPECT_EQ(client
                  ->postForm(Host::Rest, "/1.1/users/lookup.json",
                             {{"screen_name", "sandbox_demo"}, {"user_id", QString::number(other)}})
                  .json()
                  .array()
                  .size(),
              2);
    EXPECT_EQ(client->get(Host::Rest, "/1.1/users/show.json", {{"screen_name", "sandbox_demo"}})
                  .json()
                  .object()
                  .value("id")
                  .toInteger(),
              demo());
    // An unknown name gives 50, the same code as a deleted id.
    EXPECT_EQ(client->get(Host::Rest, "/1.1/users/show.json", {{"screen_name", "nobody_here_x"}}).errorCode(),
              50);

    // One tweet by id.
    const qint64 newest = sandbox->world().timeline(demo()).front();
    const Reply status
        = client->get(Host::Rest, "/1.1/statuses/show.json", {{"id", QString::number(newest)}});
    ASSERT_EQ(status.status, 200);
    EXPECT_EQ(status.json().object().value("id").toInteger(), newest);
    EXPECT_EQ(status.json().object().value("user").toObject().value("id").toInteger(), demo());
    // A missing tweet gives 404 with 144.
    const Reply missing = client->get(Host::Rest, "/1.1/statuses/show.json", {{"id", "42"}});
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.errorCode(), 144);

    // The account's likes: tweets, newest first, marked as liked, paged by count.
    const Reply liked = client->get(Host::Rest, "/1.1/favorites/list.json", {{"count", "5"}});
    // count caps the page, so the demo needs at least five likes.
    ASSERT_EQ(liked.status, 200);
    const QList<qint64> likedIds = ids(liked);
    ASSERT_EQ(likedIds.size(), 5);
    EXPECT_TRUE(std::is_sorted(likedIds.rbegin(), likedIds.rend()));
    for (const QJsonValue &tweet : liked.json().array())
        EXPECT_TRUE(tweet.toObject().value("favorited").toBool());
    // Naming the signed-in account gives the same page as leaving the name out.
    EXPECT_EQ(ids(client->get(Host::Rest, "/1.1/favorites/list.json",
                              {{"screen_name", "sandbox_demo"}, {"count", "5"}})),
              likedIds);
}

TEST_F(Endpoints, AProtectedAccountsTweetIsShownToFollowersOnly)
{
    World &world = sandbox->world();
    // Screen name, then display name; a protected account is hidden from the demo, which does not
    // follow it.
    AccountSpec closed {"closed_account", "Closed"};
    closed.isProtected = true;
    const qint64 owner = world.addAccount(closed);
    // The new account comes with at least one tweet, because its timeline front is read here.
    const QString tweet = QString::number(world.timeline(owner).front());
    const Reply refused = client->get(Host::Rest, "/1.1/statuses/show.json", {{"id", tweet}});
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.errorCode(), 179);
    // Switches who the client acts for; the owner may read its own tweet.
    client->signInAs(owner);
    EXPECT_EQ(client->get(Host::Rest, "/1.1/statuses/show.json", {{"id", tweet}}).status, 200);
}

TEST_F(Endpoints, AProtectedAccountShowsItsTweetsAndListsToFollowersOnly)
{
    World &world = sandbox->world();
    // Among the demo's audience: protected followers it does not follow back, and protected friends.
    qint64 hidden = 0;
    // Looks for a visible, protected follower that the demo does not follow back.
    for (const qint64 id : *world.graph().list(demo(), FollowGraph::Direction::Followers)) {
        if (world.isVisible(id) && world.user(id)->isProtected && !world.follows(demo(), id)) {
            hidden = id;
            break;
        }
    }
    qint64 followed = 0;
    // Looks for a visible, protected account that the demo follows.
    for (const qint64 id : *world.graph().list(demo(), FollowGraph::Direction::Friends)) {
        if (world.isVisible(id) && world.user(id)->isProtected) {
            followed = id;
            break;
        }
    }
    // The seed must contain both kinds of account.
    ASSERT_NE(hidden, 0);
    ASSERT_NE(followed, 0);

    for (const char *path :
         {"/1.1/statuses/user_timeline.json", "/1.1/followers/ids.json", "/1.1/friends/ids.json"}) {
        const Reply refused = client->get(Host::Rest, path, {{"user_id", QString::number(hidden)}});
        EXPECT_EQ(refused.status, 401) << path;
        // The refusal body is exactly these two fields: the requested path and the fixed message.
        EXPECT_EQ(refused.json().object(),
                  (QJsonObject {{"request", QString::fromLatin1(path)}, {"error", "Not authorized."}}));
        // Following a protected account opens all three lists.
        EXPECT_EQ(client->get(Host::Rest, path, {{"user_id", QString::number(followed)}}).status, 200)
            << path;
    }
    // The profile itself stays public.
    EXPECT_EQ(client->get(Host::Rest, "/1.1/users/show.json", {{"user_id", QString::number(hidden)}}).status,
              200);

    // A protected account of its own reads its own tweets.
    AccountSpec closed {"closed_account", "Closed"};
    closed.isProtected = true;
    // Added fresh, then signed in as, so only the owner reads this timeline.
    const qint64 own = world.addAccount(closed);
    client->signInAs(own);
    EXPECT_EQ(client->get(Host::Rest, "/1.1/statuses/user_timeline.json", {{"user_id", QString::number(own)}})
                  .status,
              200);
}

TEST_F(Endpoints, UnknownPathsAndMissingParameters)
{
    // An unknown path gives 34.
    EXPECT_EQ(client->get(Host::Rest, "/1.1/nothing/here.json").errorCode(), 34);
    // A GET on a POST-only route also gives 34, so routes match on the method as well as the path.
    EXPECT_EQ(client->get(Host::Rest, "/1.1/statuses/update.json").errorCode(), 34);
    // Leaving out the source side gives 38.
    EXPECT_EQ(client->get(Host::Rest, "/1.1/friendships/show.json", {{"target_id", "1"}}).errorCode(), 38);
}

} // namespace
