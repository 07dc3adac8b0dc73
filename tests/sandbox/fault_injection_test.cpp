/*
 * Checks that the sandbox's fault rules change only the requests they target and that every fault
 * kind reaches the client in its own way: scripted error replies, 200 replies with unusable
 * bodies, dropped connections, delays on the virtual clock, hangs, a stopped listener and missing
 * pictures. Each test adds rules through sandbox->faults() before making requests, then checks
 * both the replies and the request log.
 */
#include "sandbox/twitter_json.h"
#include "sandbox_fixture.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

using namespace velmorant::sandbox;
using namespace velmorant::sandbox::test;
using namespace std::chrono_literals;

namespace {

class Faults : public SandboxTest
{
protected:
    // Requests one page of 100 follower ids of the demo account; "-1" is the cursor that starts a
    // chain, and each later page needs the next_cursor_str of the page before it.
    Reply followers(const QString &cursor = "-1")
    {
        return client->get(Host::Rest, "/1.1/followers/ids.json",
                           {{"user_id", QString::number(demo())}, {"count", "100"}, {"cursor", cursor}});
    }
};

TEST_F(Faults, ScriptedSequenceHitsOnlyTheChosenPage)
{
    // The script is used one entry per matching request, in order: pages one and two pass through,
    // and requests three to five get the three faults.
    sandbox->faults().add(FaultRule::sequence(
        "followers/ids",
        {Fault::none(), Fault::none(), Fault::internalError(), Fault::overCapacity(), Fault::rateLimited()}));
    QString cursor = "-1";
    for (int page = 1; page <= 2; ++page) {
        const Reply reply = followers(cursor);
        ASSERT_EQ(reply.status, 200);
        cursor = reply.json().object().value("next_cursor_str").toString();
    }
    // The cursor from page two is sent unchanged, so the 500 comes from the script and not from a
    // bad cursor.
    const Reply third = followers(cursor);
    EXPECT_EQ(third.status, 500);
    EXPECT_EQ(third.errorCode(), 131);
    // The internal error still carries rate-limit headers, and the rate-limited reply that follows
    // reports zero remaining.
    EXPECT_EQ(third.header("x-rate-limit-remaining"), "12");
    EXPECT_EQ(followers(cursor).errorCode(), 130);
    const Reply limited = followers(cursor);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.errorCode(), 88);
    EXPECT_EQ(limited.header("x-rate-limit-remaining"), "0");
    EXPECT_EQ(followers(cursor).status, 200); // the script has run out
    // All six requests are logged, the faulted ones included.
    EXPECT_EQ(sandbox->log().count("followers/ids"), 6);
}

TEST_F(Faults, StatusFaultsHaveNoEffect)
{
    sandbox->faults().add(FaultRule::always("statuses/update", Fault::internalError()));
    EXPECT_EQ(client->postForm(Host::Rest, "/1.1/statuses/update.json", {{"status", "lost"}}).status, 500);
    // The 500 is answered without the tweet being stored, so a client that retries cannot post it
    // twice.
    EXPECT_TRUE(sandbox->world().postedTweets(demo()).isEmpty());
}

TEST_F(Faults, BodyFaultsAnswer200WithUnusableBodies)
{
    struct Case
    {
        Fault fault;
        std::function<bool(const Reply &)> check;
    };
    // Each case pairs a fault with a predicate on the reply; the HTTP layer reports success, so
    // only the body tells a client that something went wrong.
    const Case cases[] = {
        {Fault::nonJson(),
         [](const Reply &r) {
             return r.json().isNull() && r.body.startsWith("<html>");
         }},
        {Fault::truncated(),
         [](const Reply &r) {
             return r.json().isNull() && r.body.startsWith("{\"ids\":[");
         }},
        {Fault::empty(),
         [](const Reply &r) {
             return r.body.isEmpty();
         }},
        {Fault::wrongShape(),
         [](const Reply &r) {
             // A wrong shape for followers/ids wraps the usual object in an array.
             return r.json().isArray() && r.json().array().at(0).toObject().contains("ids");
         }},
        {Fault::replacedBody(R"({"ids":[1.5],"next_cursor_str":"0"})"),
         [](const Reply &r) {
             return r.body == R"({"ids":[1.5],"next_cursor_str":"0"})";
         }},
    };
    for (const Case &c : cases) {
        // Clearing between cases makes the onNth count start again, so each case hits the first
        // request that follows.
        sandbox->faults().clear();
        sandbox->faults().add(FaultRule::onNth("followers/ids", 1, c.fault));
        const Reply reply = followers();
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.error, QNetworkReply::NoError);
        EXPECT_TRUE(c.check(reply)) << reply.body.left(80).toStdString();
    }
    sandbox->faults().clear();
    // mentions_timeline normally answers with an array, so its wrong shape is an object.
    sandbox->faults().add(FaultRule::onNth("statuses/mentions_timeline", 1, Fault::wrongShape()));
    EXPECT_TRUE(client->get(Host::Rest, "/1.1/statuses/mentions_timeline.json").json().isObject());
}

TEST_F(Faults, ConnectionDroppedMidBody)
{
    sandbox->faults().add(FaultRule::onNth("followers/ids", 1, Fault::dropMidBody()));
    const Reply reply = followers();
    EXPECT_EQ(reply.error, QNetworkReply::RemoteHostClosedError);
    EXPECT_EQ(followers().status, 200); // a new connection works
}

TEST_F(Faults, LatencyWaitsForTheServerClockAndHangsNeverAnswer)
{
    // Both delays run on the server's virtual clock, so the test moves time by hand instead of
    // sleeping.
    sandbox->faults().add(FaultRule::onNth("followers/ids", 1, Fault::latency(30s)));
    sandbox->faults().add(FaultRule::onNth("users/show", 1, Fault::hang()));
    QNetworkReply *slow
        = client->startGet(Host::Rest, "/1.1/followers/ids.json", {{"user_id", QString::number(demo())}});
    QNetworkReply *hung
        = client->startGet(Host::Rest, "/1.1/users/show.json", {{"user_id", QString::number(demo())}});
    // Both requests must reach the log before the clock moves; the second arrived while the first
    // was still held, so its inFlightAtArrival is 1.
    ASSERT_TRUE(SandboxClient::spinUntil([&] { return sandbox->log().size() == 2; }));
    EXPECT_EQ(sandbox->requestsInFlight(), 2);
    EXPECT_EQ(sandbox->log().entries()[1].inFlightAtArrival, 1);

    // At 29 of the 30 seconds the slow reply is still open; one more second releases it.
    clock->advance(29s);
    EXPECT_FALSE(slow->isFinished());
    clock->advance(1s);
    EXPECT_EQ(SandboxClient::wait(slow).status, 200);

    clock->advance(1h);
    EXPECT_FALSE(hung->isFinished());
    // Even after an hour the hung request has no status in the log; only the client's abort ends
    // it, and the server then counts no requests in flight.
    EXPECT_EQ(sandbox->log().last().status, 0);
    hung->abort();
    EXPECT_EQ(SandboxClient::wait(hung).error, QNetworkReply::OperationCanceledError);
    EXPECT_TRUE(SandboxClient::spinUntil([&] { return sandbox->requestsInFlight() == 0; }));
}

TEST_F(Faults, AStoppedListenerRefusesConnections)
{
    EXPECT_EQ(followers().status, 200);
    sandbox->stopListening(Host::Rest);
    EXPECT_EQ(followers().error, QNetworkReply::ConnectionRefusedError);
    // Listening resumes on the same host, and the next request succeeds.
    ASSERT_TRUE(sandbox->resumeListening(Host::Rest));
    EXPECT_EQ(followers().status, 200);
}

TEST_F(Faults, PicturesCanBeMadeMissing)
{
    const UserRecord user = *sandbox->world().user(demo());
    // The rule's path is a regular expression, so only the _400x400 picture is missing, while
    // _normal and the unsuffixed original are still served.
    sandbox->faults().add(FaultRule::always("_400x400\\.jpg$", Fault::notFound()));
    QNetworkAccessManager &network = client->network();
    const auto fetch = [&](const QString &variant) {
        return SandboxClient::wait(network.get(QNetworkRequest(
            QUrl(TwitterJson::pictureUrl(sandbox->baseUrl(Host::Images).toString(), user, variant)))));
    };
    EXPECT_EQ(fetch("_400x400").status, 404);
    const Reply normal = fetch("_normal");
    EXPECT_EQ(normal.status, 200);
    EXPECT_EQ(normal.header("Content-Type"), "image/jpeg");
    EXPECT_EQ(QImage::fromData(normal.body).size(), QSize(48, 48));
    // An empty variant asks for the original picture, 512 pixels wide here, against 48 for
    // _normal.
    EXPECT_EQ(QImage::fromData(fetch("").body).width(), 512);
}

} // namespace
