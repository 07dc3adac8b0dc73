/*
 * Checks the sandbox's OAuth 1.0a verification against requests signed by the test client with
 * Qt's own signature code. Well-formed GET, form POST and multipart requests must pass and be
 * logged with their verdict and fields. Requests whose sent query or form differ from what was
 * signed, wrong secrets, revoked tokens and unsigned requests each get their own status and error
 * code. Later cases replay one hand-built request across moves of the virtual clock to check the
 * timestamp and nonce rules. A raw socket then trickles a body in to show that the timestamp is
 * judged at the start of the request.
 */
#include "sandbox_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpSocket>

using namespace velmorant::sandbox;
using namespace velmorant::sandbox::test;

namespace {

class SignedRequests : public SandboxTest
{
};

TEST_F(SignedRequests, GetWithQueryAndCursorIsVerified)
{
    const Reply first = client->get(Host::Rest, "/1.1/followers/ids.json",
                                    {{"user_id", QString::number(demo())}, {"count", "10"}});
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    // The second page's cursor comes from the first answer and must be both verified in the
    // signature and logged as sent.
    const QString cursor = first.json().object().value("next_cursor_str").toString();
    const Reply second
        = client->get(Host::Rest, "/1.1/followers/ids.json",
                      {{"user_id", QString::number(demo())}, {"count", "10"}, {"cursor", cursor}});
    EXPECT_EQ(second.status, 200) << second.body.toStdString();
    EXPECT_EQ(sandbox->log().last().verdict, SignatureVerdict::Valid);
    EXPECT_EQ(sandbox->log().last().queryValue("cursor"), cursor);
}

TEST_F(SignedRequests, PostFormWithCommasSpacesAndEmojiIsVerified)
{
    // The text mixes characters that percent-encoding, the signature base string and form decoding
    // each treat differently: commas, spaces, a plus, an emoji, an accented letter and
    // sub-delimiters.
    const QString text = QString::fromUtf8("Hello, world + friends 😀 #café ~*'()!");
    const Reply posted = client->postForm(Host::Rest, "/1.1/statuses/update.json",
                                          {{"status", text}, {"trim_user", "true"}});
    ASSERT_EQ(posted.status, 200) << posted.body.toStdString();
    EXPECT_EQ(posted.json().object().value("text").toString(), text);

    const FollowGraph::Snapshot followers
        = sandbox->world().graph().list(demo(), FollowGraph::Direction::Followers);
    // Two follower ids joined by a comma in one value; the log must keep the comma inside the
    // value.
    const QString ids = QString::number((*followers)[0]) + u',' + QString::number((*followers)[1]);
    const Reply lookup = client->postForm(Host::Rest, "/1.1/users/lookup.json", {{"user_id", ids}});
    EXPECT_EQ(lookup.status, 200) << lookup.body.toStdString();
    EXPECT_EQ(sandbox->log().last().field("user_id"), ids);
}

TEST_F(SignedRequests, MultipartBodiesAreNotSigned)
{
    // A 40 × 30 PNG made in memory; the answer must report its width as 40.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    const Reply upload
        = client->postMultipart(Host::Upload, "/1.1/media/upload.json", {{"media", png, true}});
    ASSERT_EQ(upload.status, 200) << upload.body.toStdString();
    const QJsonObject answer = upload.json().object();
    EXPECT_EQ(answer.value("image").toObject().value("w").toInt(), 40);
    EXPECT_EQ(answer.value("image").toObject().value("image_type").toString(), "image/png");
    EXPECT_EQ(answer.value("media_id_string").toString(),
              QString::number(answer.value("media_id").toInteger()));
    // The log records the file field by its byte size rather than its content.
    EXPECT_EQ(sandbox->log().last().field("media"), QString::number(png.size()));
}

TEST_F(SignedRequests, ATamperedRequestIsRefusedWithCode32)
{
    struct Case
    {
        const char *name;
        QByteArray method;
        QString path;
        Pairs signedQuery, sentQuery, signedForm, sentForm;
    };
    const QString me = QString::number(demo());
    // Each case signs one set of pairs and sends another. The third case differs only by a space:
    // "a, b" encodes as a%2C%20b, while "a,b" encodes as a%2Cb.
    const Case cases[] = {
        {"query value changed",
         "GET",
         "/1.1/users/show.json",
         {{"user_id", me}},
         {{"user_id", "12"}},
         {},
         {}},
        {"query parameter added",
         "GET",
         "/1.1/followers/ids.json",
         {{"user_id", me}},
         {{"user_id", me}, {"cursor", "7"}},
         {},
         {}},
        {"form value changed",
         "POST",
         "/1.1/statuses/update.json",
         {},
         {},
         {{"status", "a, b"}},
         {{"status", "a,b"}}},
    };
    for (const Case &c : cases) {
        const Reply reply = client->sendTampered(c.method, Host::Rest, c.path, c.signedQuery, c.sentQuery,
                                                 c.signedForm, c.sentForm);
        EXPECT_EQ(reply.status, 401) << c.name;
        EXPECT_EQ(reply.errorCode(), 32) << c.name;
        EXPECT_EQ(sandbox->log().last().verdict, SignatureVerdict::BadSignature) << c.name;
    }
    // None of the refused posts may have created a tweet.
    EXPECT_TRUE(sandbox->world().postedTweets(demo()).isEmpty());
}

TEST_F(SignedRequests, CredentialFailuresGetTheirOwnCodes)
{
    const QString me = QString::number(demo());
    const AccessToken &token = sandbox->issueAccessToken(demo());
    const QString tokenText = token.token;
    // The right token with a wrong secret gives a signature that doesn't match.
    client->setToken(tokenText, "not-the-secret");
    EXPECT_EQ(client->get(Host::Rest, "/1.1/users/show.json", {{"user_id", me}}).errorCode(), 32);

    client->setToken(tokenText, token.secret);
    // The client still holds the correct secret, so only the revocation causes the 89 answer.
    sandbox->tokens().revoke(tokenText);
    const Reply revoked = client->get(Host::Rest, "/1.1/users/show.json", {{"user_id", me}});
    EXPECT_EQ(revoked.status, 401);
    EXPECT_EQ(revoked.errorCode(), 89);

    // A request with no Authorization header at all.
    QNetworkRequest bare(
        QUrl(sandbox->baseUrl(Host::Rest).toString() + "/1.1/users/show.json?user_id=" + me));
    const Reply unsigned_ = SandboxClient::wait(client->network().get(bare));
    EXPECT_EQ(unsigned_.status, 400);
    EXPECT_EQ(unsigned_.errorCode(), 215);
}

TEST_F(SignedRequests, StaleTimestampsAndReusedNoncesAreRefusedByDefault)
{
    const QString me = QString::number(demo());
    EXPECT_TRUE(sandbox->settings().checkTimestamps);
    EXPECT_TRUE(sandbox->settings().checkNonces);
    EXPECT_EQ(client->get(Host::Rest, "/1.1/users/show.json", {{"user_id", me}}).status, 200);
    // The client signs with the server clock; a server whose clock ran ahead sees a stale stamp.
    const AccessToken &token = sandbox->issueAccessToken(demo());
    // The header is built once and reused, so every replay below carries the same timestamp and
    // nonce.
    QNetworkRequest request(
        QUrl(sandbox->baseUrl(Host::Rest).toString() + "/1.1/users/show.json?user_id=" + me));
    client->setToken(token.token, token.secret);
    request.setRawHeader(
        "Authorization",
        client->authorization("GET", QUrl(sandbox->baseUrl(Host::Rest).toString() + "/1.1/users/show.json"),
                              {{"user_id", me}}));
    // Six minutes after signing, the stamp is stale to the server.
    clock->advance(std::chrono::minutes(6));
    const Reply stale = SandboxClient::wait(client->network().get(request));
    EXPECT_EQ(stale.status, 401);
    EXPECT_EQ(stale.errorCode(), 135);

    // With the lenient switch, a stale stamp passes, but its nonce still counts once only.
    sandbox->settings().checkTimestamps = false;
    EXPECT_EQ(SandboxClient::wait(client->network().get(request)).status, 200);
    EXPECT_EQ(SandboxClient::wait(client->network().get(request)).errorCode(), 32); // the same nonce again
    // Nonces are kept for the time-stamp window only, so a long run does not grow without bound.
    clock->advance(std::chrono::minutes(11));
    EXPECT_EQ(SandboxClient::wait(client->network().get(request)).status, 200);
}

TEST_F(SignedRequests, ATimestampIsComparedWithTheStartOfTheRequestNotTheEndOfItsBody)
{
    // A large upload may take minutes to arrive; it was signed when it started.
    const QByteArray body = SandboxClient::encodePairs({{"status", "slow " + QString(200, u's')}});
    const QUrl url(sandbox->baseUrl(Host::Rest).toString() + "/1.1/statuses/update.json");
    // The request is written by hand on a socket so the head, with its signature, arrives first
    // and the body can follow in pieces.
    const QByteArray head = "POST /1.1/statuses/update.json HTTP/1.1\r\nHost: " + url.authority().toLatin1()
        + "\r\nAuthorization: "
        + client->authorization("POST", url, {{"status", "slow " + QString(200, u's')}})
        + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n";
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), sandbox->port(Host::Rest));
    ASSERT_TRUE(SandboxClient::spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    // The body trickles in over six minutes, a little within each idle time-out.
    socket.write(head);
    constexpr qsizetype Chunk = 15;
    // The body is "status=slow%20" plus 200 letters, 214 bytes, so there are 214 / 15 = 14 gaps of
    // 30 s, 420 s in all, which exceeds five minutes.
    ASSERT_GT(body.size() / Chunk * 30, 5 * 60);
    for (qsizetype sent = 0; sent < body.size(); sent += Chunk) {
        socket.write(body.mid(sent, Chunk));
        // The last chunk may be short, so the expected total is capped at the body size. A
        // non-empty log means the server has already handled the whole request.
        const qint64 expected = std::min(sent + Chunk, body.size());
        ASSERT_TRUE(SandboxClient::spinUntil(
            [&] { return sandbox->bufferedRequestBytes() == expected || !sandbox->log().isEmpty(); }));
        // There is no advance after the last chunk, so the request ends 420 s after it was signed.
        if (sent + Chunk < body.size())
            clock->advance(std::chrono::seconds(30));
    }
    QByteArray answer;
    // Reads until the end of the response head; only the status line is checked.
    ASSERT_TRUE(SandboxClient::spinUntil([&] {
        answer += socket.readAll();
        return answer.contains("\r\n\r\n");
    }));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(200).toStdString();
}

} // namespace
