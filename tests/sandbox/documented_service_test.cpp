// What a client library written against Twitter's own documentation meets, case by case, on the
// running server.

#include "sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpSocket>

using namespace velmorant::sandbox;
using namespace velmorant::sandbox::test;

namespace {

/// An answer read off the socket as it came.
struct RawAnswer
{
    // The first line up to CRLF, such as HTTP/1.1 200 OK, compared whole by the tests.
    QByteArray statusLine;
    // Everything before the blank line, status line included, exactly as received; the tests'
    // contains() checks are case-sensitive against it.
    QByteArray head;
    // Everything after the blank line, neither cut to Content-Length nor de-chunked.
    QByteArray body;
    bool closed = false; // the server closed the connection after it

    // A body that is not a JSON object gives an empty object.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Adds raw-socket helpers for requests the client would not send, and lookups over the sandbox
// world's accounts.
class DocumentedService : public SandboxTest
{
protected:
    /// A visible, public account that follows the demo account and has tweets.
    UserRecord someFollower(int skip = 0)
    {
        // Followers are walked in the graph's order; skip counts only eligible accounts, so skip 0
        // and skip 1 give two different ones.
        for (const qint64 id : *sandbox->world().graph().list(demo(), FollowGraph::Direction::Followers)) {
            const UserRecord user = *sandbox->world().user(id);
            // Because of the short-circuit, skip is decremented only once every other condition
            // holds, so ineligible accounts never use it up.
            if (!user.suspended && !user.deleted && !user.isProtected && user.statusesCount > 0
                && skip-- == 0)
                return user;
        }
        // The failure is not fatal: a default record is returned and the test goes on with it.
        ADD_FAILURE() << "no such follower";
        return {};
    }

    Reply post(const Pairs &form)
    {
        // tweet_mode=extended is added to every post; the tests read full_text and
        // display_text_range from the answers.
        return client->postForm(Host::Rest, "/1.1/statuses/update.json",
                                form + Pairs {{"tweet_mode", "extended"}});
    }

    /// Sends bytes as they are to a host and reads one answer (by its Content-Length).
    RawAnswer sendRaw(Host host, const QByteArray &request)
    {
        // A bare socket lets malformed or oddly framed requests reach the server unchanged.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), sandbox->port(host));
        // Only an expectation, so a failed connect is reported and the reading below still runs.
        EXPECT_TRUE(
            SandboxClient::spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.write(request);
        QByteArray received;
        RawAnswer answer;
        // Reads until the head and the body its Content-Length announces have arrived; before the
        // blank line, it stops only if the connection drops. For a head ending at offset 100 with
        // Content-Length 20 it waits for 124 bytes.
        SandboxClient::spinUntil([&] {
            received += socket.readAll();
            const qsizetype end = received.indexOf("\r\n\r\n");
            if (end < 0)
                return socket.state() != QAbstractSocket::ConnectedState;
            answer.head = received.left(end);
            // The head is lowered so the header is found in any case; the offset 16 below is the
            // length of this search text.
            const qsizetype lengthAt = answer.head.toLower().indexOf("content-length: ");
            const qsizetype length
                = lengthAt < 0 ? 0 : answer.head.mid(lengthAt + 16).split('\r').first().toLongLong();
            return received.size() >= end + 4 + length;
        });
        // Computed again because the loop's value was local to the lambda; with no blank line, the
        // body stays empty.
        const qsizetype end = received.indexOf("\r\n\r\n");
        answer.statusLine = received.left(received.indexOf("\r\n"));
        answer.body = end < 0 ? QByteArray() : received.mid(end + 4);
        // A refusal closes the connection; an answer that keeps it says so.
        answer.closed = !answer.head.contains("connection: keep-alive")
            && SandboxClient::spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
        return answer;
    }

    /// A signed status update whose form body travels in the framing that `frame` makes of it.
    QByteArray signedUpdate(const QString &status, const std::function<QByteArray(const QByteArray &)> &frame)
    {
        // The URL is built from the sandbox base, so its authority matches the Host header and the
        // signature below.
        const QUrl url(sandbox->baseUrl(Host::Rest).toString() + "/1.1/statuses/update.json");
        const Pairs form {{"status", status}};
        // The signature covers the same form pairs that frame encodes into the body; frame must
        // supply the framing header, the blank line and the body itself.
        return "POST /1.1/statuses/update.json HTTP/1.1\r\nHost: " + url.authority().toLatin1()
            + "\r\nAuthorization: " + client->authorization("POST", url, form)
            + "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            + frame(SandboxClient::encodePairs(form));
    }

    // Author ids of the timeline's tweets in answer order; an answer that is not an array gives an
    // empty list.
    QList<qint64> authorsOf(const Reply &timeline) const
    {
        QList<qint64> authors;
        for (const QJsonValue &tweet : timeline.json().array())
            authors.append(tweet.toObject().value("user").toObject().value("id").toInteger());
        return authors;
    }
};

// No parameter means the caller; screen names match in any case; when both are given, user_id
// decides, so naming sandbox_demo alongside it changes nothing.
TEST_F(DocumentedService, UserTimelineNamesItsUserByIdOrScreenNameElseTheCaller)
{
    const UserRecord other = someFollower();
    const struct
    {
        Pairs query;
        qint64 owner; // 0: refused with 404/34
    } cases[] = {
        {{}, demo()},
        {{{"screen_name", other.screenName}}, other.id},
        {{{"screen_name", other.screenName.toUpper()}}, other.id},
        {{{"user_id", QString::number(other.id)}}, other.id},
        {{{"user_id", QString::number(other.id)}, {"screen_name", "sandbox_demo"}}, other.id},
        {{{"screen_name", "nobody_here_x"}}, 0},
    };
    for (const auto &c : cases) {
        const Reply timeline
            = client->get(Host::Rest, "/1.1/statuses/user_timeline.json", c.query + Pairs {{"count", "5"}});
        const std::string label = SandboxClient::encodePairs(c.query).toStdString();
        if (!c.owner) {
            EXPECT_EQ(timeline.status, 404) << label;
            EXPECT_EQ(timeline.errorCode(), 34) << label;
            continue;
        }
        ASSERT_EQ(timeline.status, 200) << label;
        const QList<qint64> authors = authorsOf(timeline);
        ASSERT_FALSE(authors.isEmpty()) << label;
        // A list of the same length filled with the owner's id passes only if every tweet is by
        // the owner.
        EXPECT_EQ(authors, QList<qint64>(authors.size(), c.owner)) << label;
    }
}

// Names may be comma-separated and in any case, ids and names combine, an unknown name is dropped
// rather than refused, and no parameter at all is refused.
TEST_F(DocumentedService, FriendshipsLookupTakesScreenNamesAsWellAsIds)
{
    const UserRecord first = someFollower();
    const UserRecord second = someFollower(1);
    const struct
    {
        Pairs query;
        QList<qint64> users; // empty: refused with 400/38
    } cases[] = {
        {{{"screen_name", first.screenName + ',' + second.screenName.toUpper()}}, {first.id, second.id}},
        {{{"user_id", QString::number(first.id)}, {"screen_name", second.screenName}}, {first.id, second.id}},
        {{{"screen_name", first.screenName + ",nobody_here_x"}}, {first.id}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        const Reply lookup = client->get(Host::Rest, "/1.1/friendships/lookup.json", c.query);
        const std::string label = SandboxClient::encodePairs(c.query).toStdString();
        if (c.users.isEmpty()) {
            EXPECT_EQ(lookup.status, 400) << label;
            EXPECT_EQ(lookup.errorCode(), 38) << label;
            continue;
        }
        ASSERT_EQ(lookup.status, 200) << label;
        QList<qint64> users;
        for (const QJsonValue &value : lookup.json().array()) {
            const QJsonObject entry = value.toObject();
            users.append(entry.value("id").toInteger());
            // Both accounts come from someFollower and so follow the demo account, which is why
            // followed_by must be among the connections.
            EXPECT_TRUE(entry.value("connections").toArray().contains("followed_by")) << label;
        }
        // Compared as ordered lists: with user_id and screen_name together, the id's user comes
        // first.
        EXPECT_EQ(users, c.users) << label;
    }
}

// A missing id, an author who is suspended or deleted, a protected account's tweet and an
// unreadable id are all refused with 403/385; the caller's own tweet and an empty parameter post
// normally.
TEST_F(DocumentedService, AReplyToATweetThatIsGoneOrHiddenIsRefusedWith385)
{
    World &world = sandbox->world();
    const UserRecord suspended = someFollower();
    const UserRecord deleted = someFollower(1);
    // The tweet ids are taken before their authors are suspended or deleted, while the timelines
    // still list them.
    const qint64 bySuspended = world.timeline(suspended.id).front();
    const qint64 byDeleted = world.timeline(deleted.id).front();
    world.setSuspended(suspended.id, true);
    world.setDeleted(deleted.id, true);
    AccountSpec closed {QStringLiteral("closed_door"), QStringLiteral("Closed"), 10, 5, 20, 0};
    closed.isProtected = true;
    // A new protected account whose first tweet becomes the hidden target.
    const qint64 locked = world.addAccount(closed);
    const qint64 hidden = world.timeline(locked).front();
    const qint64 own = world.timeline(demo()).front();

    const struct
    {
        QString replyTo;
        QString status;
        int httpStatus;
    } cases[] = {
        {"42", "@sandbox_demo missing", 403},
        {QString::number(bySuspended), '@' + suspended.screenName + " suspended", 403},
        {QString::number(byDeleted), '@' + deleted.screenName + " deleted", 403},
        {QString::number(hidden), "@closed_door protected", 403},
        {"not-a-number", "@sandbox_demo unreadable", 403},
        {QString::number(own), "@sandbox_demo visible", 200},
        {"", "@sandbox_demo empty parameter", 200},
    };
    for (const auto &c : cases) {
        // The demo timeline is counted before each post, so a refusal can be shown to add nothing.
        const qsizetype before = world.timeline(demo()).size();
        const Reply reply = post({{"status", c.status}, {"in_reply_to_status_id", c.replyTo}});
        EXPECT_EQ(reply.status, c.httpStatus) << c.status.toStdString();
        // Only refused cases check the code and the count; each accepted case adds one tweet to
        // the demo timeline.
        if (c.httpStatus == 403) {
            EXPECT_EQ(reply.errorCode(), 385) << c.status.toStdString();
            EXPECT_EQ(world.timeline(demo()).size(), before)
                << "nothing is posted: " << c.status.toStdString();
        }
    }
}

TEST_F(DocumentedService, AutoPopulatedReplyMetadataPutsTheMentionsInFrontOutsideTheDisplayedText)
{
    World &world = sandbox->world();
    // A mention of the demo account, by its author: "@sandbox_demo ...".
    const qint64 mention = world.mentionsOf(demo()).front();
    const QString author = world.user(world.tweet(mention)->authorId)->screenName;
    // A tweet of the demo account that itself starts with a mention: a chain.
    const UserRecord other = someFollower();
    // A tweet by the demo account that itself starts with a mention, answered in the third case.
    const Reply opened = post({{"status", '@' + other.screenName + " shall we?"}});
    ASSERT_EQ(opened.status, 200);
    const qint64 chain = opened.json().object().value("id").toInteger();
    // A second follower who answers the chain, so that the demo account is the author there rather
    // than the poster.
    const UserRecord replier = someFollower(1);

    const struct
    {
        qint64 answered;
        qint64 poster;
        QString status;
        QString fullText; // as stored and shown
        QStringList mentioned; // user_mentions, in order
    } cases[] = {
        // The poster is not mentioned; the author goes in front.
        {mention, demo(), "thanks", '@' + author + " thanks", {author}},
        // A mention the text already starts with is not repeated.
        {mention, demo(), '@' + author.toUpper() + " again", '@' + author.toUpper() + " again", {author}},
        // The answered tweet's own leading mentions follow its author.
        {chain,
         replier.id,
         "sure",
         "@sandbox_demo @" + other.screenName + " sure",
         {"sandbox_demo", other.screenName}},
    };
    for (const auto &c : cases) {
        // The first two cases post as the demo account and the third as the replier; the signature
        // changes with the poster.
        client->signInAs(c.poster);
        const Reply reply = post({{"status", c.status},
                                  {"in_reply_to_status_id", QString::number(c.answered)},
                                  {"auto_populate_reply_metadata", "true"}});
        ASSERT_EQ(reply.status, 200) << c.status.toStdString() << reply.body.toStdString();
        const QJsonObject tweet = reply.json().object();
        EXPECT_EQ(tweet.value("in_reply_to_status_id").toInteger(), c.answered);
        EXPECT_EQ(tweet.value("full_text").toString(), c.fullText);
        // The length of the added prefix: if the author were abc, @abc thanks (11) minus thanks
        // (6) gives 5 and a range of [5, 11]; when the text already starts with the mention, the
        // prefix is 0 and the range is the whole text.
        const qsizetype prefix = c.fullText.size() - c.status.size();
        EXPECT_EQ(tweet.value("display_text_range").toArray(),
                  (QJsonArray {int(prefix), int(c.fullText.size())}))
            << c.fullText.toStdString();
        QStringList mentioned;
        // Mention order matters: the answered tweet's author comes before the mentions it carried.
        for (const QJsonValue &m : tweet.value("entities").toObject().value("user_mentions").toArray())
            mentioned.append(m.toObject().value("screen_name").toString());
        EXPECT_EQ(mentioned, c.mentioned) << c.fullText.toStdString();
    }
}

// The rate-limit table names resources in their :id path form and not bare; statuses/show answers
// in both the path and the query form.
TEST_F(DocumentedService, RateLimitStatusNamesResourcesAsDocumentedAndStatusesShowTakesThePathForm)
{
    const QJsonObject resources = client->get(Host::Rest, "/1.1/application/rate_limit_status.json")
                                      .json()
                                      .object()
                                      .value("resources")
                                      .toObject();
    const struct
    {
        const char *group;
        const char *resource;
        bool listed;
    } names[] = {
        {"statuses", "/statuses/show/:id", true},     {"users", "/users/show/:id", true},
        {"statuses", "/statuses/retweets/:id", true}, {"followers", "/followers/ids", true},
        {"statuses", "/statuses/show", false},        {"users", "/users/show", false},
    };
    for (const auto &n : names)
        EXPECT_EQ(resources.value(n.group).toObject().contains(n.resource), n.listed) << n.resource;

    const qint64 newest = sandbox->world().timeline(demo()).front();
    const struct
    {
        QString path;
        Pairs query;
        int status;
        int code;
    } shows[] = {
        {"/1.1/statuses/show/" + QString::number(newest) + ".json", {}, 200, 0},
        {"/1.1/statuses/show.json", {{"id", QString::number(newest)}}, 200, 0},
        {"/1.1/statuses/show/42.json", {}, 404, 144},
        {"/1.1/statuses/show/x.json", {}, 404, 34},
    };
    for (const auto &s : shows) {
        const Reply shown = client->get(Host::Rest, s.path, s.query);
        EXPECT_EQ(shown.status, s.status) << s.path.toStdString();
        EXPECT_EQ(shown.errorCode(), s.code) << s.path.toStdString();
        if (s.status == 200) {
            EXPECT_EQ(shown.json().object().value("id").toInteger(), newest);
        }
    }
    // Both forms count against the one window.
    const Reply last = client->get(Host::Rest, "/1.1/statuses/show.json", {{"id", QString::number(newest)}});
    EXPECT_EQ(last.header("x-rate-limit-remaining"), "896");
}

TEST_F(DocumentedService, MediaTypesAreClassedWhateverTheirCase)
{
    const struct
    {
        const char *type;
        qint64 bytes;
        const char *category;
        int status; // of INIT
    } cases[] = {
        // Videos and GIFs without a category have the 15 MB limit, pictures 5 MB.
        {"VIDEO/MP4", 10'000'000, "", 202}, {"Video/Mp4", 10'000'000, "tweet_video", 202},
        {"IMAGE/GIF", 10'000'000, "", 202}, {"IMAGE/JPEG", 10'000'000, "", 400},
        {"IMAGE/JPEG", 1'000'000, "", 202},
    };
    for (const auto &c : cases) {
        Pairs form {{"command", "INIT"}, {"total_bytes", QString::number(c.bytes)}, {"media_type", c.type}};
        // An empty category string means media_category is not sent at all.
        if (*c.category)
            form.append({QStringLiteral("media_category"), c.category});
        // Only INIT's status is checked here: an upper-case picture type still falls under the 5
        // MB picture limit.
        EXPECT_EQ(client->postForm(Host::Upload, "/1.1/media/upload.json", form).status, c.status)
            << c.type << ' ' << c.bytes;
    }

    // An upper-case video with a category is processed as a video.
    const QString id = client
                           ->postForm(Host::Upload, "/1.1/media/upload.json",
                                      {{"command", "INIT"},
                                       {"total_bytes", "1000"},
                                       {"media_type", "VIDEO/MP4"},
                                       {"media_category", "tweet_video"}})
                           .json()
                           .object()
                           .value("media_id_string")
                           .toString();
    // One APPEND segment of 1000 bytes matches the total_bytes declared at INIT.
    ASSERT_EQ(client
                  ->postMultipart(Host::Upload, "/1.1/media/upload.json",
                                  {{"command", "APPEND"},
                                   {"media_id", id.toUtf8()},
                                   {"segment_index", "0"},
                                   {"media", QByteArray(1000, 'v'), true}})
                  .status,
              204);
    const QJsonObject finalized
        = client
              ->postForm(Host::Upload, "/1.1/media/upload.json", {{"command", "FINALIZE"}, {"media_id", id}})
              .json()
              .object();
    // Pending processing and a lower-case video/mp4 show the upper-case type was taken as a video.
    EXPECT_EQ(finalized.value("processing_info").toObject().value("state").toString(), "pending");
    EXPECT_EQ(finalized.value("video").toObject().value("video_type").toString(), "video/mp4");
}

// The scheme word matches in any case and may be followed by a tab, but another word or a missing
// separator is refused with 400/215.
TEST_F(DocumentedService, TheAuthorizationSchemeIsCaseInsensitive)
{
    const QUrl url(sandbox->baseUrl(Host::Rest).toString() + "/1.1/account/verify_credentials.json");
    const struct
    {
        QByteArray scheme;
        int status;
        int code;
    } cases[] = {
        {"OAuth ", 200, 0},    {"OAUTH ", 200, 0},    {"oauth ", 200, 0},  {"oAuTh\t", 200, 0},
        {"Bearer ", 400, 215}, {"OAuthx ", 400, 215}, {"OAuth", 400, 215},
    };
    for (const auto &c : cases) {
        QByteArray header = client->authorization("GET", url, {});
        // The first six bytes are taken to be the client's scheme and its space, and are swapped
        // for the case's scheme while the signed parameters stay as they were.
        header.replace(0, 6, c.scheme);
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", header);
        // Sent through the client's network manager directly, so the altered header is the one the
        // server sees.
        const Reply reply = SandboxClient::wait(client->network().get(request));
        // The label keeps only the first 12 bytes, so the signature is not printed.
        EXPECT_EQ(reply.status, c.status) << header.left(12).toStdString();
        EXPECT_EQ(reply.errorCode(), c.code) << header.left(12).toStdString();
    }
}

TEST_F(DocumentedService, ChunkedBodiesAreReadAndCappedLikeSizedOnes)
{
    // Chunk sizes are written in hexadecimal, as the chunked coding requires.
    const auto size = [](qsizetype bytes) {
        return QByteArray::number(bytes, 16);
    };
    const struct
    {
        const char *status;
        std::function<QByteArray(const QByteArray &)> frame;
    } cases[] = {
        {"sized",
         [](const QByteArray &body) {
             // The sized framing is the baseline that every chunked framing must match.
             return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
         }},
        {"one chunk",
         [&](const QByteArray &body) {
             return "Transfer-Encoding: chunked\r\n\r\n" + size(body.size()) + "\r\n" + body
                 + "\r\n0\r\n\r\n";
         }},
        // Extensions are ignored, trailer fields dropped, and the coding's name has any case.
        {"two chunks, an extension and a trailer",
         [&](const QByteArray &body) {
             // The first chunk carries the first four body bytes with an extension; the second
             // carries the rest, and a trailer field follows the last chunk.
             return "Transfer-Encoding: Chunked\r\n\r\n4;x=y\r\n" + body.left(4) + "\r\n"
                 + size(body.size() - 4) + "\r\n" + body.mid(4) + "\r\n0\r\nX-Trailer: 1\r\n\r\n";
         }},
        {"a chunk per byte",
         [&](const QByteArray &body) {
             QByteArray chunks = "Transfer-Encoding: chunked\r\n\r\n";
             for (const char byte : body)
                 chunks += "1\r\n" + QByteArray(1, byte) + "\r\n";
             return chunks + "0\r\n\r\n";
         }},
    };
    for (const auto &c : cases) {
        // The case's name is also the posted status, so the answer's text shows the body was
        // reassembled whole.
        const RawAnswer answer = sendRaw(Host::Rest, signedUpdate(c.status, c.frame));
        EXPECT_EQ(answer.statusLine, "HTTP/1.1 200 OK") << c.status << answer.body.toStdString();
        EXPECT_EQ(answer.json().value("text").toString(), c.status);
    }

    // A chunked body over the host's cap is refused as a sized one is, without waiting for the rest.
    const qsizetype cap = 1024 * 1024;
    // The first chunk of half the cap arrives in full; the second declares half plus one (0x80001)
    // with no data after it, so only the declared size can trigger the 413.
    const RawAnswer tooLarge
        = sendRaw(Host::Rest,
                  "POST /1.1/statuses/update.json HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                      + QByteArray::number(cap / 2, 16) + "\r\n" + QByteArray(cap / 2, 'a') + "\r\n"
                      + QByteArray::number(cap / 2 + 1, 16) + "\r\n");
    EXPECT_TRUE(tooLarge.statusLine.startsWith("HTTP/1.1 413")) << tooLarge.statusLine.toStdString();
    // The server closes the connection rather than read a body it has refused.
    EXPECT_TRUE(tooLarge.closed);
}

TEST_F(DocumentedService, RefusalsBelowTheInterfaceHaveTheirReasonPhrasesAndAJsonErrorBody)
{
    const QByteArray post = "POST /1.1/statuses/update.json HTTP/1.1\r\nHost: x\r\n";
    // Both Content-Length and chunked, chunked not last, and a chunk size that is not hex are 400;
    // a coding other than chunked before it is 501; a declared length over the cap is 413.
    const struct
    {
        QByteArray request;
        QByteArray statusLine;
    } cases[] = {
        {"NONSENSE\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {post + "Transfer-Encoding: chunked, gzip\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {post + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", "HTTP/1.1 400 Bad Request"},
        {post + "Transfer-Encoding: gzip, chunked\r\n\r\n", "HTTP/1.1 501 Not Implemented"},
        {post + "Content-Length: 2000000\r\n\r\n", "HTTP/1.1 413 Payload Too Large"},
        // Just over the 64 KiB a head may take, so that the server has read all of it when it answers.
        {"GET / HTTP/1.1\r\nX-Long: " + QByteArray(65 * 1024, 'h') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
    };
    for (const auto &c : cases) {
        const RawAnswer answer = sendRaw(Host::Rest, c.request);
        const std::string label = c.request.left(60).toStdString();
        EXPECT_EQ(answer.statusLine, c.statusLine) << label;
        EXPECT_TRUE(answer.head.contains("content-type: application/json")) << label;
        const QJsonObject error = answer.json().value("errors").toArray().at(0).toObject();
        // mid(13) drops HTTP/1.1, the three-digit status and the spaces, so the JSON message must
        // equal the reason phrase, such as Bad Request.
        EXPECT_EQ(error.value("message").toString(), c.statusLine.mid(13)) << label;
        EXPECT_TRUE(error.contains("code")) << label;
        // Every refusal below the interface closes the connection.
        EXPECT_TRUE(answer.closed) << label;
    }
}

} // namespace
