/*
 * Tests the HTTP server that backend tests use: routing by method and path to a handler or a fixed
 * response, the request log, delayed and hanging responses, and TLS with its own certificate. Each
 * test sends real requests through QNetworkAccessManager to the loopback address. waitFor spins
 * the event loop until the reply finishes.
 */
#include "support/http_test_server.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <gtest/gtest.h>
#include <memory>

using namespace velmorant;
using namespace std::chrono_literals;

namespace {

// A finished reply, or none when it did not finish within the wait.
std::unique_ptr<QNetworkReply> waitFor(QNetworkReply *reply)
{
    // Taking ownership first means the reply is deleted even when the wait ends without it
    // finishing.
    std::unique_ptr<QNetworkReply> owned(reply);
    test::processEventsUntil([&] { return reply->isFinished(); });
    return owned;
}

TEST(HttpTestServer, RoutesByMethodAndPathAndLogsRequests)
{
    test::HttpTestServer server;
    ASSERT_TRUE(server.isListening());
    EXPECT_EQ(server.url("/x?a=1").toString(),
              QStringLiteral("http://127.0.0.1:%1/x?a=1").arg(server.port()));
    // A handler route builds its answer from the request, here putting the country query item into
    // the body.
    server.route("GET", "/lookup", [](const test::HttpTestRequest &request) {
        return test::HttpTestResponse::json("{\"country\":\""
                                            + request.query.queryItemValue("country").toUtf8() + "\"}");
    });
    // A fixed response route, answering every POST to this path with status 201.
    server.route("POST", "/lookup", test::HttpTestResponse::json("{}", 201));

    QNetworkAccessManager client;
    auto get = waitFor(client.get(QNetworkRequest(server.url("/lookup?id=5&country=br"))));
    EXPECT_EQ(get->error(), QNetworkReply::NoError);
    EXPECT_EQ(get->readAll(), R"({"country":"br"})");
    EXPECT_EQ(get->rawHeader("Content-Type"), "application/json");

    QNetworkRequest post(server.url("/lookup"));
    post.setRawHeader("X-Test", "yes");
    post.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
    auto posted = waitFor(client.post(post, QByteArray("body bytes")));
    EXPECT_EQ(posted->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);

    // A path with no route is answered with 404.
    auto missing = waitFor(client.get(QNetworkRequest(server.url("/elsewhere"))));
    EXPECT_EQ(missing->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);

    // The log keeps all three requests in order, including the unrouted one.
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[0].target, "/lookup?id=5&country=br");
    EXPECT_EQ(server.requests()[1].method, "POST");
    EXPECT_EQ(server.requests()[1].body, "body bytes");
    // A header sent as X-Test is found under its lower-case name.
    EXPECT_EQ(server.requests()[1].header("x-test"), "yes");
    // requestCount matches on the path alone, so the GET with its query string and the POST both
    // count.
    EXPECT_EQ(server.requestCount("/lookup"), 2);
}

TEST(HttpTestServer, AnswersLateOrNever)
{
    auto server = std::make_unique<test::HttpTestServer>();
    test::HttpTestResponse slow = test::HttpTestResponse::json("{}");
    // The 50 ms delay is short enough for the reply to finish within the wait.
    slow.delay = 50ms;
    server->route("GET", "/slow", slow);
    server->route("GET", "/hang", test::HttpTestResponse::hanging());

    QNetworkAccessManager client;
    auto late = waitFor(client.get(QNetworkRequest(server->url("/slow"))));
    EXPECT_EQ(late->error(), QNetworkReply::NoError);

    std::unique_ptr<QNetworkReply> hanging(client.get(QNetworkRequest(server->url("/hang"))));
    // The test first waits until the server has the hanging request. It then runs one more pass of
    // events to show the request stays unanswered.
    ASSERT_TRUE(test::processEventsUntil([&] { return server->requestCount("/hang") == 1; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(hanging->isFinished());
    // Once the server is gone, the reply ends with an error instead of staying open.
    server.reset(); // closes the connection
    test::processEventsUntil([&] { return hanging->isFinished(); });
    EXPECT_NE(hanging->error(), QNetworkReply::NoError);
}

TEST(HttpTestServer, TlsIsRefusedUnlessTheClientTrustsTheTestCertificate)
{
    test::HttpTestServer server(test::HttpTestServer::Transport::tls);
    server.route("GET", "/ok", test::HttpTestResponse::json("{}"));
    EXPECT_EQ(server.url("/ok").scheme(), "https");

    QNetworkAccessManager client;
    auto untrusted = waitFor(client.get(QNetworkRequest(server.url("/ok"))));
    // The client's default trust store does not hold the test certificate, so the handshake fails.
    EXPECT_EQ(untrusted->error(), QNetworkReply::SslHandshakeFailedError);

    QNetworkRequest request(server.url("/ok"));
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    // Trusting only the server's own certificate is enough for this request to complete.
    trusting.setCaCertificates({test::HttpTestServer::certificate()});
    request.setSslConfiguration(trusting);
    QNetworkAccessManager trustingClient; // a fresh client: connections are reused per host
    auto trusted = waitFor(trustingClient.get(request));
    EXPECT_EQ(trusted->error(), QNetworkReply::NoError) << trusted->errorString().toStdString();
    // Only the trusted request reached the route; the failed handshake logged none.
    EXPECT_EQ(server.requestCount("/ok"), 1);
}

} // namespace
