// The faults of a client that the simulated service exposes as the real one does, seen through the app's
// own client: a cut text, a protected account's refusal and a cursor that lost its low digits.

#include "platform/foundation/network_error.h"
#include "platform/twitterkit/twitter_kit_errors.h"
#include "platform/twitterkit/twitter_tweet.h"
#include "twitter_client_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace velmorant;
using namespace velmorant::platform;
using velmorant::test::TwitterClientTest;

namespace {

// Offers two ways to GET: send goes through TwitterManager as downloads do, and sendBare goes
// through the kit's client with nothing added. Comparing them shows what the app's client adds to
// a request.
class TwitterServiceFidelity : public TwitterClientTest
{
protected:
    struct Answer
    {
        std::optional<HttpUrlResponse> response;
        QByteArray data;
        OptionalError error;
    };

    /// A GET through the app's client, as the downloads send it.
    Answer send(const QString &pathAndQuery, const TwitterParameters &parameters = {})
    {
        Answer answer;
        bool done = false;
        TwitterManager::sendTwitterRequestWithMethod(
            "GET", kit->restAddress(pathAndQuery), parameters,
            [&](std::optional<HttpUrlResponse> response, QByteArray data, OptionalError error) {
                answer = {std::move(response), std::move(data), std::move(error)};
                done = true;
            });
        spin([&] { return done; });
        return answer;
    }

    /// A GET through the kit alone, which adds nothing to the parameters.
    Answer sendBare(const QString &pathAndQuery)
    {
        Error failure;
        const std::optional<TwitterAPIClient> client = kit->apiClientForCurrentUser(&failure);
        EXPECT_TRUE(client);
        const std::optional<TwitterURLRequest> request
            = client->urlRequestWithMethod("GET", kit->restAddress(pathAndQuery), {}, &failure);
        EXPECT_TRUE(request);
        Answer answer;
        bool done = false;
        client->sendTwitterRequest(
            *request, [&](std::optional<HttpUrlResponse> response, QByteArray data, OptionalError error) {
                answer = {std::move(response), std::move(data), std::move(error)};
                done = true;
            });
        spin([&] { return done; });
        return answer;
    }
};

TEST_F(TwitterServiceFidelity, ALongSeededTweetIsCutUnlessAskedForWholeAndTheAppStoresItWhole)
{
    const QString demo = signInDemo().userID;
    // The seeded history has originals and retweets longer than 140 characters.
    const sandbox::TweetRecord *longTweet = nullptr;
    const sandbox::TweetRecord *longRetweet = nullptr;
    const sandbox::TweetStore::Ids &timeline = sandbox->world().timeline(sandbox->demoUserId());
    // Looks at no more than the first 200 timeline entries, the count the request asks for, so
    // every tweet found is on the returned page.
    for (size_t i = 0; i < 200 && i < timeline.size(); ++i) {
        const sandbox::TweetRecord *tweet = sandbox->world().tweet(timeline[i]);
        // Length in code points via toUcs4, so a character outside the basic plane counts once
        // against the 140.
        if (tweet->text.toUcs4().size() <= 140)
            continue;
        if (tweet->retweetedId && !longRetweet)
            longRetweet = tweet;
        if (!tweet->retweetedId && !longTweet)
            longTweet = tweet;
    }
    ASSERT_TRUE(longTweet);
    ASSERT_TRUE(longRetweet);
    // Matches on id_str rather than the numeric id, so a large id is never compared after rounding
    // through a double; gives an empty object when no tweet matches.
    const auto find = [](const QByteArray &page, qint64 id) {
        for (const QJsonValue &tweet : QJsonDocument::fromJson(page).array()) {
            if (tweet.toObject().value("id_str").toString() == QString::number(id))
                return tweet.toObject();
        }
        return QJsonObject();
    };
    const QString path = "/1.1/statuses/user_timeline.json?user_id=" + demo + "&count=200";

    // A client that does not ask gets the cut text, marked so.
    const QJsonObject cut = find(sendBare(path).data, longTweet->id);
    ASSERT_FALSE(cut.isEmpty());
    EXPECT_TRUE(cut.value("truncated").toBool());
    EXPECT_TRUE(cut.value("text").toString().contains(u'…'));
    // The parsed tweet keeps the cut text, so it differs from the seeded full text.
    EXPECT_NE(TwitterTweet::fromJSON(cut)->text, longTweet->text);

    // The app asks, and stores the whole texts, a retweet's from the retweeted tweet.
    const Answer answer = send(path);
    ASSERT_FALSE(answer.error) << answer.error->description.toStdString();
    for (const sandbox::TweetRecord *record : {longTweet, longRetweet}) {
        const QJsonObject node = find(answer.data, record->id);
        ASSERT_FALSE(node.isEmpty());
        std::optional<ContentItem> item;
        write([&](StoreContext &context) { item = TwitterManager::convertTweetNode(node, context); });
        ASSERT_TRUE(item);
        const sandbox::TweetRecord *whole
            = record->retweetedId ? sandbox->world().tweet(record->retweetedId) : record;
        EXPECT_EQ(item->text, whole->text);
    }
}

TEST_F(TwitterServiceFidelity, AProtectedAccountsRefusalReachesTheClientAsAnError)
{
    signInDemo();
    sandbox::World &world = sandbox->world();
    qint64 hidden = 0;
    for (const qint64 id :
         *world.graph().list(sandbox->demoUserId(), sandbox::FollowGraph::Direction::Followers)) {
        // Needs a follower that is visible and protected and that the demo user does not follow,
        // so the service refuses to show that account's data.
        if (world.isVisible(id) && world.user(id)->isProtected && !world.follows(sandbox->demoUserId(), id)) {
            hidden = id;
            break;
        }
    }
    ASSERT_NE(hidden, 0);
    for (const QString &path :
         {QStringLiteral("/1.1/statuses/user_timeline.json?include_rts=false&count=100"),
          QStringLiteral("/1.1/followers/ids.json")}) {
        SCOPED_TRACE(path.toStdString());
        const Answer answer = send(path, {{"user_id", QString::number(hidden)}});
        ASSERT_TRUE(answer.error);
        ASSERT_TRUE(answer.response);
        EXPECT_EQ(answer.response->statusCode, 401);
        // Both endpoints must fail with status 401 and the service's own message as the error
        // description.
        EXPECT_EQ(answer.error->description, "Not authorized.");
    }
}

TEST_F(TwitterServiceFidelity, ACursorRoundedThroughADoubleIsRefused)
{
    const QString demo = signInDemo().userID;
    const Answer first = send("/1.1/followers/ids.json?user_id=" + demo + "&count=100");
    ASSERT_FALSE(first.error);
    const QJsonObject page = QJsonDocument::fromJson(first.data).object();
    // The number, read as JSON numbers are by many clients, against its exact text.
    const QString exact = page.value("next_cursor_str").toString();
    // A double keeps 53 bits of mantissa, so a cursor larger than that loses its low digits; the
    // assertion makes sure this page's cursor is such a case.
    const QString rounded = QString::number(qint64(page.value("next_cursor").toDouble()));
    ASSERT_NE(rounded, exact);

    const Answer refused
        = send("/1.1/followers/ids.json?user_id=" + demo + "&count=100", {{"cursor", rounded}});
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->domain, TwitterKitAPIErrorDomain);
    // The rounded cursor is refused with status 400 and code 195 in the API domain.
    EXPECT_EQ(refused.error->code, 195);
    EXPECT_EQ(refused.response->statusCode, 400);

    // The exact text of the same cursor is accepted, so the refusal comes from the lost digits
    // alone.
    const Answer next = send("/1.1/followers/ids.json?user_id=" + demo + "&count=100", {{"cursor", exact}});
    EXPECT_FALSE(next.error);
}

} // namespace
