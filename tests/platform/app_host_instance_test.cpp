#include "platform/app/instance_channel.h"
#include "support/http_test_server.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <gtest/gtest.h>

using namespace velmorant;
using platform::InstanceChannel;
using platform::LaunchRequest;

namespace {
// A later start of the app, played by this test binary run again with only the child test selected.
const char *const kChildSocketVariable = "VELMORANT_TEST_INSTANCE_SOCKET";
const char *const kChildArgumentVariable = "VELMORANT_TEST_INSTANCE_ARGUMENT";

QString socketPath()
{
    return test::testHome() + QStringLiteral("/instance.sock");
}

struct Received
{
    QList<LaunchRequest> requests;
};

void collect(InstanceChannel &channel, Received &received)
{
    QObject::connect(&channel, &InstanceChannel::requestReceived,
                     [&received](const LaunchRequest &request) { received.requests.append(request); });
}
} // namespace

// Runs only inside the child process started below.
TEST(AppHostInstanceChild, HandsItsLaunchRequestToTheRunningInstance)
{
    if (!qEnvironmentVariableIsSet(kChildSocketVariable))
        GTEST_SKIP() << "runs as the second process of AppHostInstance tests";
    const QStringList arguments {QStringLiteral("velmorant"), qEnvironmentVariable(kChildArgumentVariable)};
    EXPECT_TRUE(InstanceChannel::sendToRunningInstance(qEnvironmentVariable(kChildSocketVariable),
                                                       LaunchRequest::fromArguments(arguments)));
}

TEST(AppHostInstance, AUrlGivenToASecondProcessReachesTheRunningOne)
{
    InstanceChannel channel(socketPath());
    ASSERT_TRUE(channel.listen());
    Received received;
    collect(channel, received);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildSocketVariable), socketPath());
    environment.insert(QString::fromLatin1(kChildArgumentVariable),
                       QStringLiteral("doviridadi://followers/new"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AppHostInstanceChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return !received.requests.isEmpty() && child.state() == QProcess::NotRunning; },
        std::chrono::seconds(60)));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    ASSERT_EQ(received.requests.size(), 1);
    EXPECT_EQ(received.requests.first().url, QStringLiteral("doviridadi://followers/new"));
}

TEST(AppHostInstance, TheSocketIsTheOwnersOnlyAndAStaleOneIsReplaced)
{
    {
        QFile stale(socketPath());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(InstanceChannel::sendToRunningInstance(socketPath(), LaunchRequest {}, 500));

    InstanceChannel channel(socketPath());
    ASSERT_TRUE(channel.listen());
    const QFileDevice::Permissions permissions = QFileInfo(socketPath()).permissions();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(permissions & others, QFileDevice::Permissions());
}

TEST(AppHostInstance, ALineThatIsNoRequestIsDroppedWithoutReceipt)
{
    InstanceChannel channel(socketPath());
    ASSERT_TRUE(channel.listen());
    Received received;
    collect(channel, received);

    QLocalSocket socket;
    socket.connectToServer(socketPath());
    ASSERT_TRUE(test::processEventsUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }));
    socket.write("{\"url\": 42}\n");
    EXPECT_TRUE(test::processEventsUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(socket.readAll().isEmpty());
    EXPECT_TRUE(received.requests.isEmpty());
}

TEST(AppHostInstance, APeerOfTheSameUserIsRecognised)
{
    InstanceChannel channel(socketPath());
    ASSERT_TRUE(channel.listen());
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    ASSERT_TRUE(test::processEventsUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }));
    EXPECT_TRUE(platform::isSameUserPeer(socket));
}
