/*
 * Drives HttpServer over raw TCP sockets to check its wire behaviour: pipelined and chunked
 * requests on one connection, answers after the client half-closes, loopback-only binding, and
 * limits on idle time, connection count and body size. RawHttp starts a server whose handler
 * records "path bodysize" and echoes the path as the body, then opens one socket to it.
 * LimitedHttp builds a server with given limits on a virtual clock and keeps "/hang" exchanges
 * unanswered by holding them in a list.
 */
#include "sandbox/http_server.h"
#include "sandbox_client.h"
#include "support/virtual_scheduler.h"

#include <QTcpSocket>
#include <gtest/gtest.h>
#include <sys/socket.h>

using namespace velmorant::sandbox;
using velmorant::sandbox::test::SandboxClient;
using namespace std::chrono_literals;

namespace {

class RawHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every request is logged as its path and body size, and the answer's body is the path
        // itself, so the test can tell answers apart in the byte stream.
        server = std::make_unique<HttpServer>([this](const std::shared_ptr<HttpExchange> &exchange) {
            paths.append(exchange->request().path + ' '
                         + QByteArray::number(exchange->request().body.size()));
            exchange->respond(HttpResponse::withBody(200, "text/plain", exchange->request().path));
        });
        ASSERT_TRUE(server->listen());
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), server->port());
        ASSERT_TRUE(
            SandboxClient::spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    }

    // Collects bytes until the marker has been seen the given number of times or the socket
    // disconnects, then takes whatever is left to read.
    QByteArray readUntil(const QByteArray &marker, int occurrences = 1)
    {
        QByteArray received;
        SandboxClient::spinUntil([&] {
            received += socket.readAll();
            return received.count(marker) >= occurrences || socket.state() != QAbstractSocket::ConnectedState;
        });
        return received + socket.readAll();
    }

    std::unique_ptr<HttpServer> server;
    QTcpSocket socket;
    QList<QByteArray> paths;
};

TEST_F(RawHttp, AnswersPipelinedRequestsInOrderOnOneConnection)
{
    socket.write(
        "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhelloGET /b HTTP/1.1\r\nHost: x\r\n\r\n");
    // Two requests are written in one go, the first with a five-byte body; both answers come back
    // on the same connection, in request order.
    const QByteArray answers = readUntil("HTTP/1.1 200", 2);
    EXPECT_LT(answers.indexOf("\r\n\r\n/a"), answers.indexOf("\r\n\r\n/b"));
    EXPECT_EQ(paths, (QList<QByteArray> {"/a 5", "/b 0"}));
    EXPECT_EQ(server->acceptedConnections(), 1);
    EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(RawHttp, ReadsAChunkedBodyAndKeepsTheConnection)
{
    // One chunk of 5 bytes, then the zero-length chunk that ends the body; the GET that follows
    // must still be read as its own request.
    socket.write("POST /c HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"
                 "GET /d HTTP/1.1\r\nHost: x\r\n\r\n");
    readUntil("HTTP/1.1 200", 2);
    EXPECT_EQ(paths, (QList<QByteArray> {"/c 5", "/d 0"}));
    EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(RawHttp, AClientThatHalfClosesAfterItsRequestGetsTheAnswer)
{
    socket.write("GET /half HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    // Shutting down only the write side tells the server the request has ended while the socket
    // can still read the answer.
    ASSERT_EQ(::shutdown(int(socket.socketDescriptor()), SHUT_WR), 0);
    const QByteArray answer = readUntil("\r\n\r\n/half");
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.toStdString();
    EXPECT_TRUE(answer.endsWith("/half"));
}

TEST_F(RawHttp, ListensOnTheLoopbackInterfaceOnly)
{
    EXPECT_EQ(server->address(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_NE(server->port(), 0);
}

/// A server with small limits on a virtual clock; "/hang" is never answered.
class LimitedHttp : public ::testing::Test
{
protected:
    void start(HttpServerLimits limits)
    {
        // Requests to "/hang" are held in hung without an answer; holding the shared pointer keeps
        // each exchange open.
        server = std::make_unique<HttpServer>(
            [this](const std::shared_ptr<HttpExchange> &exchange) {
                ++handled;
                if (exchange->request().path == "/hang")
                    hung.append(exchange);
                else
                    exchange->respond(HttpResponse::withBody(200, "text/plain", "ok"));
            },
            limits, std::shared_ptr<velmorant::platform::Clock>(),
            velmorant::platform::Scheduler::sharedPointer());
        ASSERT_TRUE(server->listen());
    }

    std::unique_ptr<QTcpSocket> connect()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress(QHostAddress::LocalHost), server->port());
        EXPECT_TRUE(
            SandboxClient::spinUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }));
        return socket;
    }

    // Waits until the server has closed the socket; false if that does not happen within
    // spinUntil's limit.
    static bool closed(QTcpSocket &socket)
    {
        return SandboxClient::spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    }

    velmorant::test::ScopedVirtualClock clock;
    std::unique_ptr<HttpServer> server;
    QList<std::shared_ptr<HttpExchange>> hung;
    int handled = 0;
};

TEST_F(LimitedHttp, IdleConnectionsAreClosedAndAnUnfinishedRequestIsAnswered408)
{
    start({});
    auto idle = connect();
    auto partial = connect();
    auto waiting = connect();
    partial->write("GET /slow HTTP/1.1\r\nHost");
    waiting->write("GET /hang HTTP/1.1\r\nHost: x\r\n\r\n");
    // The wait makes sure the partial request's bytes and the held request have reached the server
    // before the clock moves.
    ASSERT_TRUE(SandboxClient::spinUntil([&] { return server->bufferedBytes() > 0 && hung.size() == 1; }));

    // Under the default limits the idle timeout lies between 59 and 61 seconds.
    clock->advance(59s);
    EXPECT_EQ(server->openConnections(), 3);
    clock->advance(2s);
    EXPECT_TRUE(closed(*idle));
    EXPECT_TRUE(closed(*partial));
    const QByteArray timedOut = partial->readAll();
    // A connection with half a request gets a 408 with a JSON error body before it is closed,
    // while a connection with no request is just closed.
    EXPECT_TRUE(timedOut.startsWith("HTTP/1.1 408 Request Timeout\r\n")) << timedOut.toStdString();
    EXPECT_TRUE(timedOut.endsWith(R"({"errors":[{"code":0,"message":"Request Timeout"}]})"));
    // A request the server holds is not the client's idleness.
    EXPECT_EQ(waiting->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(server->waitingExchanges(), 1);
}

TEST_F(LimitedHttp, ConnectionsBeyondTheCapAreClosedOnArrival)
{
    HttpServerLimits limits;
    limits.maxConnections = 2;
    start(limits);
    auto first = connect();
    auto second = connect();
    ASSERT_TRUE(SandboxClient::spinUntil([&] { return server->acceptedConnections() == 2; }));
    QTcpSocket third;
    third.connectToHost(QHostAddress(QHostAddress::LocalHost), server->port());
    // The third connection is accepted by the socket layer and then closed by the server, which
    // counts it as refused.
    EXPECT_TRUE(closed(third));
    EXPECT_EQ(server->refusedConnections(), 1);

    first->abort();
    // Once the server sees the first connection gone a slot is free again, and a new connection is
    // served.
    ASSERT_TRUE(SandboxClient::spinUntil([&] { return server->openConnections() == 1; }));
    auto fourth = connect();
    fourth->write("GET /again HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(SandboxClient::spinUntil([&] { return fourth->bytesAvailable() > 0; }));
    EXPECT_TRUE(fourth->readAll().startsWith("HTTP/1.1 200"));
}

TEST_F(LimitedHttp, ABodyOverTheCapIsRefusedBeforeItIsRead)
{
    HttpServerLimits limits;
    limits.maxBodyBytes = 1000;
    start(limits);
    auto socket = connect();
    // A body of exactly the limit is accepted and handled.
    socket->write("POST /fits HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n" + QByteArray(1000, 'a'));
    ASSERT_TRUE(SandboxClient::spinUntil([&] { return handled == 1; }));
    // Only the headers are sent: the declared length alone is over the limit, so the server
    // answers 413 and closes without reading a body or calling the handler.
    socket->write("POST /big HTTP/1.1\r\nHost: x\r\nContent-Length: 1001\r\n\r\n");
    EXPECT_TRUE(closed(*socket));
    EXPECT_TRUE(socket->readAll().contains("HTTP/1.1 413"));
    EXPECT_EQ(handled, 1);
}

} // namespace
