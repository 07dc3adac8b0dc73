#include "sandbox/http_server.h"
#include "sandbox_client.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace velmorant::sandbox;
using velmorant::sandbox::test::SandboxClient;

namespace {

class RawHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
    const QByteArray answers = readUntil("HTTP/1.1 200", 2);
    EXPECT_LT(answers.indexOf("\r\n\r\n/a"), answers.indexOf("\r\n\r\n/b"));
    EXPECT_EQ(paths, (QList<QByteArray> {"/a 5", "/b 0"}));
    EXPECT_EQ(server->acceptedConnections(), 1);
    EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(RawHttp, RefusesChunkedBodiesAndClosesTheConnection)
{
    socket.write("POST /c HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
    const QByteArray answer = readUntil("\r\n\r\n");
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 411")) << answer.toStdString();
    EXPECT_TRUE(
        SandboxClient::spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(paths.isEmpty());
}

TEST_F(RawHttp, ListensOnTheLoopbackInterfaceOnly)
{
    EXPECT_EQ(server->address(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_NE(server->port(), 0);
}

} // namespace
