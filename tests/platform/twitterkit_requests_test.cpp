/*
 * Drives the kit's API client against the sandboxed service and checks both the client's results
 * and what the sandbox logged: GETs combining an address query with extra parameters, POST forms
 * with awkward characters, single and segmented uploads, failure mapping, time-outs and requests
 * refused before sending. The TwitterKitRequests fixture signs the demo account in before each
 * test; its send builds a request, sends it and spins the event loop until the completion has run.
 * Two sandbox-free tests hand errorFromReply replies made by FinishedReply to check how lengths
 * and error bodies are read.
 */
#include "platform/foundation/network_error.h"
#include "platform/twitterkit/http_url_response.h"
#include "platform/twitterkit/twitter_kit_errors.h"
#include "twitterkit_sandbox_fixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

using namespace velmorant;
using namespace velmorant::platform;
using velmorant::test::spinOnVirtualTime;
using velmorant::test::TwitterKitSandboxTest;

namespace {

// One completion's arguments; done tells a completion that ran from one that did not, since
// response and error can both be empty.
struct Answer
{
    bool done = false;
    std::optional<HttpUrlResponse> response;
    QByteArray data;
    OptionalError error;
};

class TwitterKitRequests : public TwitterKitSandboxTest
{
protected:
    // The base SetUp starts the sandbox and the kit, so the demo session can only be saved after
    // it, and the client is taken from that saved session; without a client every test stops here.
    void SetUp() override
    {
        TwitterKitSandboxTest::SetUp();
        signInDemo();
        client = kit->apiClientForCurrentUser();
        ASSERT_TRUE(client);
    }

    // If the client refuses to build the request, the error is recorded as a failure and an Answer
    // with done false comes back. The Answer sits in a shared_ptr copied into the completion, so a
    // completion running after send has returned still writes to a live object.
    Answer send(const QString &method, const QString &address, const TwitterParameters &parameters = {})
    {
        Error error;
        const std::optional<TwitterURLRequest> request
            = client->urlRequestWithMethod(method, address, parameters, &error);
        if (!request) {
            ADD_FAILURE() << error.description.toStdString();
            return {};
        }
        auto answer = std::make_shared<Answer>();
        client->sendTwitterRequest(
            *request,
            [answer](std::optional<HttpUrlResponse> response, QByteArray data, OptionalError failure) {
                *answer = {true, std::move(response), std::move(data), std::move(failure)};
            });
        // spin fails the test after its real-time guard when the completion never runs; the Answer
        // is returned either way.
        EXPECT_TRUE(spin([&] { return answer->done; }));
        return *answer;
    }

    QString rest(const QString &path) const { return kit->restAddress(path); }
    QString demo() const { return QString::number(sandbox->demoUserId()); }
    // The newest entry in the sandbox log, which right after send is the request it made.
    const sandbox::LogEntry &lastRequest() const { return sandbox->log().last(); }

    // Encodes a solid image of the given size as PNG bytes for upload.
    static QByteArray png(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    std::optional<TwitterAPIClient> client;
};

// The first page's last id minus one becomes max_id, so a last id of 1000 asks for ids up to 999;
// it is added as a parameter to an address that already carries a query, and the sandbox must find
// a valid signature over both.
TEST_F(TwitterKitRequests, GetWithAQueryAndLaterPageParametersIsSignedAsSent)
{
    const Answer first = send(
        "GET", rest("/1.1/statuses/user_timeline.json?user_id=" + demo() + "&include_rts=false&count=100"));
    ASSERT_FALSE(first.error) << first.error->description.toStdString();
    const QJsonArray page = QJsonDocument::fromJson(first.data).array();
    ASSERT_FALSE(page.isEmpty());
    const QString maxID = QString::number(page.last().toObject().value("id").toInteger() - 1);

    // The log then shows max_id in the query beside include_rts from the address, so a GET's extra
    // parameters travel in the query.
    const Answer second = send(
        "GET", rest("/1.1/statuses/user_timeline.json?user_id=" + demo() + "&include_rts=false&count=100"),
        {{"max_id", maxID}});
    ASSERT_FALSE(second.error) << second.error->description.toStdString();
    EXPECT_EQ(lastRequest().verdict, sandbox::SignatureVerdict::Valid);
    EXPECT_EQ(lastRequest().queryValue("max_id"), maxID);
    EXPECT_EQ(lastRequest().queryValue("include_rts"), "false");
    ASSERT_TRUE(second.response);
    EXPECT_EQ(second.response->statusCode, 200);

    // A short page, so that the next cursor is a page's and not the end's "0", which the service refuses.
    const Answer ids = send("GET", rest("/1.1/followers/ids.json?user_id=" + demo() + "&count=500"));
    const QString cursor = QJsonDocument::fromJson(ids.data).object().value("next_cursor_str").toString();
    ASSERT_FALSE(cursor.isEmpty());
    ASSERT_NE(cursor, "0");
    const Answer next = send("GET", rest("/1.1/followers/ids.json?user_id=" + demo()), {{"cursor", cursor}});
    ASSERT_FALSE(next.error) << next.error->description.toStdString();
    EXPECT_EQ(lastRequest().queryValue("cursor"), cursor);
}

// The text mixes commas, plus signs, an emoji, an accented word and reserved characters; the
// service echoes it, so equality shows the form survived encoding and signing.
TEST_F(TwitterKitRequests, PostFormsWithCommasSpacesAndEmojiAreSignedAsSent)
{
    const QString text = QString::fromUtf8("Hello, world + friends 😀 #café ~*'()!&=%");
    const Answer posted
        = send("POST", rest("/1.1/statuses/update.json"), {{"status", text}, {"trim_user", "true"}});
    ASSERT_FALSE(posted.error) << posted.error->description.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(posted.data).object().value("text").toString(), text);

    const sandbox::FollowGraph::Snapshot followers
        = sandbox->world().graph().list(sandbox->demoUserId(), sandbox::FollowGraph::Direction::Followers);
    // Two follower ids joined by a comma, which has to be percent-encoded alike in the body and in
    // the signature.
    const QString ids = QString::number((*followers)[0]) + u',' + QString::number((*followers)[1]);
    const Answer lookup = send("POST", rest("/1.1/users/lookup.json"), {{"user_id", ids}});
    ASSERT_FALSE(lookup.error) << lookup.error->description.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(lookup.data).array().size(), 2);
    EXPECT_EQ(lastRequest().field("user_id"), ids);

    // Every request logged in this test, the post and the lookup alike, must have had a valid
    // signature.
    for (const sandbox::LogEntry &entry : sandbox->log().entries())
        EXPECT_EQ(entry.verdict, sandbox::SignatureVerdict::Valid) << entry.path.toStdString();
}

TEST_F(TwitterKitRequests, APictureGoesUpInOneMultipartRequest)
{
    // Results go through shared_ptrs copied into the completion, while done is captured by
    // reference for the spin below.
    auto mediaID = std::make_shared<std::optional<QString>>();
    auto failure = std::make_shared<OptionalError>();
    bool done = false;
    client->uploadMedia(png(40, 30), "image/png",
                        [&, mediaID, failure](std::optional<QString> id, OptionalError error) {
                            *mediaID = std::move(id);
                            *failure = std::move(error);
                            done = true;
                        });
    ASSERT_TRUE(spin([&] { return done; }));
    ASSERT_FALSE(*failure) << (*failure)->description.toStdString();
    ASSERT_TRUE(*mediaID);
    // The upload went to the upload host, not the REST host, and its signature held.
    EXPECT_EQ(lastRequest().host, sandbox::Host::Upload);
    EXPECT_EQ(lastRequest().verdict, sandbox::SignatureVerdict::Valid);
    EXPECT_TRUE(sandbox->media().find(mediaID->value().toLongLong()));
}

// Two sizes: 4,999,999 bytes go up in one segment, 12,000,000 in two of 5,000,000 and one of
// 2,000,000, so a segment holds at most 5,000,000 bytes.
TEST_F(TwitterKitRequests, AVideoTweetGoesUpInSegmentsAndWaitsForProcessing)
{
    struct Case
    {
        qsizetype bytes;
        QList<qint64> segments;
    };
    for (const Case &c :
         {Case {4'999'999, {4'999'999}}, Case {12'000'000, {5'000'000, 5'000'000, 2'000'000}}}) {
        SCOPED_TRACE(c.bytes);
        // Each size starts with an empty log, so the commands and segments collected below are its
        // own.
        sandbox->log().clear();
        QByteArray video(c.bytes, '\0');
        // Every 4096th byte holds its block number, so the video is not uniform zeros.
        for (qsizetype i = 0; i < video.size(); i += 4096)
            video[i] = char(i / 4096);
        OptionalError failure;
        bool done = false;
        client->sendTweetWithText(QStringLiteral("A clip, with a comma"), video, [&](OptionalError error) {
            failure = std::move(error);
            done = true;
        });
        // Processing answers "check again later": the virtual clock moves those waits on, and only them,
        // however long the segments take to go up.
        ASSERT_TRUE(spinOnVirtualTime(clock.clock(), [&] { return done; }));
        ASSERT_FALSE(failure) << failure->description.toStdString();

        QList<qint64> segments;
        QStringList commands;
        for (const sandbox::LogEntry &entry : sandbox->log().entries()) {
            EXPECT_EQ(entry.verdict, sandbox::SignatureVerdict::Valid);
            const QString command = entry.notes.value("command").toString();
            // Runs of one command count once, so repeated APPEND or STATUS entries collapse and
            // the list gives the order of the phases.
            if (!command.isEmpty() && (commands.isEmpty() || commands.last() != command))
                commands.append(command);
            if (command == "APPEND") {
                // Segments must go up in order: the first APPEND is index 0, the next 1, and so
                // on.
                EXPECT_EQ(entry.notes.value("segment_index").toInt(), segments.size());
                segments.append(entry.notes.value("segment_bytes").toLongLong());
            }
        }
        EXPECT_EQ(commands, QStringList({"INIT", "APPEND", "FINALIZE", "STATUS"}));
        EXPECT_EQ(segments, c.segments);
        EXPECT_EQ(lastRequest().path, "/1.1/statuses/update.json");
        EXPECT_EQ(lastRequest().status, 200);
        EXPECT_FALSE(lastRequest().field("media_ids").isEmpty());
    }
}

TEST_F(TwitterKitRequests, FailuresKeepTwitterCodesAndStatusesAndMapConnectionLosses)
{
    // Each case arranges one fault in the sandbox and names the error domain, code and status the
    // client must report.
    struct Case
    {
        const char *name;
        std::function<void(sandbox::TwitterSandbox &)> arrange;
        QString path;
        QString domain;
        qint64 code;
        int status; // 0: no HTTP answer
    };
    const Case cases[] = {
        {"rate limit",
         [](auto &s) {
             s.faults().add(
                 sandbox::FaultRule::always("/1.1/users/show.json", sandbox::Fault::rateLimited()));
         },
         "/1.1/users/show.json", TwitterKitAPIErrorDomain, 88, 429},
        {"revoked token",
         [](auto &s) {
             s.faults().add(
                 sandbox::FaultRule::always("/1.1/users/show.json", sandbox::Fault::invalidToken()));
         },
         "/1.1/users/show.json", TwitterKitAPIErrorDomain, 89, 401},
        {"server error",
         [](auto &s) {
             s.faults().add(
                 sandbox::FaultRule::always("/1.1/users/show.json", sandbox::Fault::internalError()));
         },
         "/1.1/users/show.json", TwitterKitAPIErrorDomain, 131, 500},
        {"connection refused", [](auto &s) { s.stopListening(sandbox::Host::Rest); }, "/1.1/users/show.json",
         UrlErrorDomain, UrlError::CannotConnectToHost, 0},
        {"connection dropped mid-body",
         [](auto &s) {
             s.faults().add(
                 sandbox::FaultRule::always("/1.1/users/show.json", sandbox::Fault::dropMidBody()));
         },
         "/1.1/users/show.json", UrlErrorDomain, UrlError::NetworkConnectionLost, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Faults and listening are reset first, since a case's arrangement, such as a stopped
        // listener, stays until undone.
        sandbox->faults().clear();
        sandbox->resumeListening(sandbox::Host::Rest);
        c.arrange(*sandbox);
        const Answer answer = send("GET", rest(c.path), {{"user_id", demo()}});
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->domain, c.domain);
        EXPECT_EQ(answer.error->code, c.code);
        // With no response the status is taken as 0; a body dropped midway still carries its 200.
        EXPECT_EQ(answer.response ? answer.response->statusCode : 0, c.status);
        // Only errors in the API domain are checked for the status in userInfo and a non-empty
        // reason.
        if (c.domain == TwitterKitAPIErrorDomain) {
            EXPECT_EQ(answer.error->userInfo.value(TwitterKitStatusCodeKey).toInt(), c.status);
            EXPECT_FALSE(answer.error->failureReason().isEmpty());
        }
    }

    // The upload host's own error shape: the HTTP domain with the status and the server's reason.
    sandbox->faults().clear();
    // FINALIZE for a media id the sandbox never issued draws the upload host's own error shape.
    const Answer append = send("POST", kit->uploadAddress("/1.1/media/upload.json"),
                               {{"command", "FINALIZE"}, {"media_id", "12345"}});
    ASSERT_TRUE(append.error);
    EXPECT_EQ(append.error->domain, HttpErrorDomain);
    EXPECT_EQ(append.error->code, 400);
    EXPECT_EQ(append.error->userInfo.value(TwitterKitStatusCodeKey).toInt(), 400);
    EXPECT_EQ(append.error->failureReason(), "Invalid mediaId.");
}

/// A finished reply as Qt hands it over, with the status, headers and error the test gives it.
class FinishedReply : public QNetworkReply
{
public:
    // Sets the status attribute, raw headers and an optional transport error, then marks the reply
    // finished, as a reply looks when handed to errorFromReply.
    FinishedReply(int status, const QList<std::pair<QByteArray, QByteArray>> &headers,
                  NetworkError failure = NoError)
    {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        for (const auto &[name, value] : headers)
            setRawHeader(name, value);
        if (failure != NoError)
            setError(failure, QStringLiteral("failed"));
        setFinished(true);
    }
    void abort() override { }

protected:
    // No body can be read from the reply: errorFromReply takes the body as a separate argument.
    qint64 readData(char *, qint64) override { return -1; }
};

TEST(TwitterKitReplies, AnAnswerShorterThanItsAnnouncedLengthIsALostConnection)
{
    // half is 17 bytes, so announcing 40 leaves the body 23 bytes short and reads as a lost
    // connection, while announcing 17 or nothing does not.
    const QByteArray half = R"({"id_str":"1","na)";
    struct Case
    {
        const char *name;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        std::optional<qint64> code; // none: a successful answer
    };
    // With gzip the announced length counts compressed bytes and Qt hands over the unpacked body,
    // so no shortfall is reported; with identity encoding the length is still compared.
    const Case cases[] = {
        {"cut short", {{"Content-Length", "40"}}, half, UrlError::NetworkConnectionLost},
        {"whole", {{"Content-Length", QByteArray::number(half.size())}}, half, std::nullopt},
        {"no length announced", {}, half, std::nullopt},
        {"unpacked by Qt", {{"Content-Length", "400"}, {"Content-Encoding", "gzip"}}, half, std::nullopt},
        {"plain encoding cut short",
         {{"Content-Length", "40"}, {"Content-Encoding", "identity"}},
         half,
         UrlError::NetworkConnectionLost},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FinishedReply reply(200, c.headers);
        const OptionalError error = errorFromReply(reply, c.body);
        ASSERT_EQ(error.has_value(), c.code.has_value());
        if (error) {
            EXPECT_EQ(error->domain, UrlErrorDomain);
            EXPECT_EQ(error->code, *c.code);
        }
    }
    // A transport failure keeps its own mapping.
    FinishedReply reset(200, {{"Content-Length", "40"}}, QNetworkReply::RemoteHostClosedError);
    const OptionalError error = errorFromReply(reset, half);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, UrlError::NetworkConnectionLost);
}

// A code given as a number or as digits in text becomes 88 in the API domain; text that is not a
// number, or no code at all, leaves the HTTP domain with the 429 status. In all four the message
// becomes the failure reason.
TEST(TwitterKitReplies, TwitterCodesAreReadAsNumbersOrAsTheirText)
{
    struct Case
    {
        const char *body;
        QString domain;
        qint64 code;
    };
    const Case cases[] = {
        {R"({"errors":[{"code":88,"message":"Rate limit exceeded"}]})", TwitterKitAPIErrorDomain, 88},
        {R"({"errors":[{"code":"88","message":"Rate limit exceeded"}]})", TwitterKitAPIErrorDomain, 88},
        // No code to read: the status stands for it.
        {R"({"errors":[{"code":"many","message":"Rate limit exceeded"}]})", HttpErrorDomain, 429},
        {R"({"errors":[{"message":"Rate limit exceeded"}]})", HttpErrorDomain, 429},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        FinishedReply reply(429, {});
        const OptionalError error = errorFromReply(reply, c.body);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, c.domain);
        EXPECT_EQ(error->code, c.code);
        EXPECT_EQ(error->failureReason(), "Rate limit exceeded");
    }
}

TEST_F(TwitterKitRequests, AServerThatNeverAnswersIsAnsweredOnceWithTheTimeOut)
{
    TwitterKitSettings quick = settings();
    quick.requestTimeout = std::chrono::milliseconds(300);
    kit->setSettings(quick);
    client = kit->apiClientForCurrentUser();
    // The rule on "/" is expected to hang every request below: the REST call, the upload and the
    // sign-in's requests.
    sandbox->faults().add(sandbox::FaultRule::always("/", sandbox::Fault::hang()));

    auto expectTimedOut = [](const OptionalError &error) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, UrlErrorDomain);
        EXPECT_EQ(error->code, UrlError::TimedOut);
    };
    // Counts completions across all three operations, so a second answer to any of them shows in
    // the final count.
    int calls = 0;
    Answer rest;
    client->sendTwitterRequest(
        *client->urlRequestWithMethod("GET", kit->restAddress("/1.1/users/show.json"), {{"user_id", demo()}}),
        [&](std::optional<HttpUrlResponse> response, QByteArray data, OptionalError error) {
            ++calls;
            rest = {true, std::move(response), std::move(data), std::move(error)};
        });
    OptionalError upload;
    bool uploaded = false;
    client->uploadMedia(png(4, 4), "image/png", [&](std::optional<QString>, OptionalError error) {
        ++calls;
        upload = std::move(error);
        uploaded = true;
    });
    ASSERT_TRUE(spin([&] { return rest.done && uploaded; }));
    EXPECT_FALSE(rest.response);
    expectTimedOut(rest.error);
    expectTimedOut(upload);

    // The sign-in's own requests too.
    std::optional<OptionalError> login;
    kit->logInWithCompletion([&](std::optional<TwitterSession>, OptionalError error) {
        ++calls;
        login = std::move(error);
    });
    ASSERT_TRUE(spin([&] { return login.has_value(); }));
    expectTimedOut(*login);

    // The hung connections end with the server; nothing answers a second time.
    sandbox.reset();
    spin([] {
        QCoreApplication::processEvents();
        return true;
    });
    // One completion each for the REST request, the upload and the sign-in.
    EXPECT_EQ(calls, 3);
}

// PATCH and text that is not an address are both refused as invalidRequest, and after the demo
// user logs out no client is given; the empty sandbox log shows none of these reached the network.
TEST_F(TwitterKitRequests, RequestsThatCannotBeBuiltAreRefusedBeforeSending)
{
    Error error;
    EXPECT_FALSE(client->urlRequestWithMethod("PATCH", rest("/1.1/users/show.json"), {}, &error));
    EXPECT_EQ(error.code, TwitterKitError::invalidRequest);
    EXPECT_FALSE(client->urlRequestWithMethod("GET", "not an address", {}, &error));
    EXPECT_EQ(error.code, TwitterKitError::invalidRequest);

    kit->sessionStore().logOutUserID(demo());
    EXPECT_FALSE(kit->apiClientForCurrentUser(&error));
    EXPECT_EQ(error.domain, TwitterKitErrorDomain);
    EXPECT_EQ(error.code, TwitterKitError::notSignedIn);
    EXPECT_TRUE(sandbox->log().isEmpty());
}

} // namespace
