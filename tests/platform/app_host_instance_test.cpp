/*
 * Tests the single-instance channel: a running instance listens on a local socket, and a later
 * start hands its LaunchRequest over that socket. The later start is this same test binary, run
 * again with a gtest filter that selects only the child test; environment variables tell it which
 * socket and argument to use. Other tests check that the default socket path follows the resolved
 * data folder, that a stale socket file is replaced and the new socket is owner-only, that a
 * malformed line is dropped without a reply, and that a same-user peer is recognised.
 */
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
// The one argument the child passes after the program name, normally a URL.
const char *const kChildArgumentVariable = "VELMORANT_TEST_INSTANCE_ARGUMENT";
// Each test starts on folders of its own, so the child's data folder comes under a name of its own.
const char *const kChildDataHomeVariable = "VELMORANT_TEST_INSTANCE_DATA_HOME";

QString socketPath()
{
    return test::testHome() + QStringLiteral("/instance.sock");
}

// Requests received by the running side, in arrival order.
struct Received
{
    QList<LaunchRequest> requests;
};

void collect(InstanceChannel &channel, Received &received)
{
    // The lambda holds `received` by reference, so `received` must outlive any emission from the
    // channel.
    QObject::connect(&channel, &InstanceChannel::requestReceived,
                     [&received](const LaunchRequest &request) { received.requests.append(request); });
}

/// A second start of the app: this test binary as a child with the given variables, which its
/// AppHostInstanceChild test reads. Waits until the running side has a request and the child has ended.
void startAgain(const QList<std::pair<const char *, QString>> &variables, const Received &received)
{
    QProcess child;
    // The child inherits the whole environment of this process, with the given variables added or
    // overridden.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : variables)
        environment.insert(QString::fromLatin1(name), value);
    child.setProcessEnvironment(environment);
    // The same executable, filtered down to the child test, so nothing else runs in the second
    // process.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AppHostInstanceChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    // Events are processed for up to 60 seconds so the channel can accept the connection; the wait
    // ends only once a request has arrived and the child has exited.
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return !received.requests.isEmpty() && child.state() == QProcess::NotRunning; },
        std::chrono::seconds(60)));
    // Exit code 0 means the child's own expectation passed; otherwise its output is shown.
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}

} // namespace

// Runs only inside the child process started below.
TEST(AppHostInstanceChild, HandsItsLaunchRequestToTheRunningInstance)
{
    if (!qEnvironmentVariableIsSet(kChildSocketVariable))
        GTEST_SKIP() << "runs as the second process of AppHostInstance tests";
    const QStringList arguments {QStringLiteral("velmorant"), qEnvironmentVariable(kChildArgumentVariable)};
    // "default": the channel of the data folder this child was started on.
    QString socket = qEnvironmentVariable(kChildSocketVariable);
    if (socket == QLatin1String("default")) {
        // The child takes its data folder from the variable the parent passed, so
        // defaultSocketPath is derived from that folder.
        qputenv("VELMORANT_DATA_HOME", qgetenv(kChildDataHomeVariable));
        socket = InstanceChannel::defaultSocketPath();
    }
    // Succeeds only if a listener accepted the request.
    EXPECT_TRUE(InstanceChannel::sendToRunningInstance(socket, LaunchRequest::fromArguments(arguments)));
}

TEST(AppHostInstance, AUrlGivenToASecondProcessReachesTheRunningOne)
{
    InstanceChannel channel(socketPath());
    ASSERT_TRUE(channel.listen());
    Received received;
    collect(channel, received);

    startAgain({{kChildSocketVariable, socketPath()}, {kChildArgumentVariable, "doviridadi://followers/new"}},
               received);
    ASSERT_EQ(received.requests.size(), 1);
    EXPECT_EQ(received.requests.first().url, QStringLiteral("doviridadi://followers/new"));
}

TEST(AppHostInstance, EachDataFolderHasAChannelOfItsOwn)
{
    const QString first = test::testHome() + QStringLiteral("/checkout-a/data");
    const QString second = test::testHome() + QStringLiteral("/checkout-b/data");
    const QString link = test::testHome() + QStringLiteral("/link-to-a");
    const auto channelOf = [](const QString &dataHome) {
        // Each call sets the data-home environment variable and asks for the socket path it
        // implies.
        qputenv("VELMORANT_DATA_HOME", QFile::encodeName(dataHome));
        return InstanceChannel::defaultSocketPath();
    };
    const QString firstPath = channelOf(first);
    ASSERT_TRUE(QFile::link(first, link));
    // A different folder gives a different path, while the symlink and the trailing-slash form
    // give the first path. The path is therefore derived from the resolved folder.
    EXPECT_NE(channelOf(second), firstPath);
    EXPECT_EQ(channelOf(link), firstPath);
    EXPECT_EQ(channelOf(first + u'/'), firstPath);

    // A second start on the same data folder, reached through the link, hands its request over.
    InstanceChannel channel(firstPath);
    ASSERT_TRUE(channel.listen());
    Received received;
    collect(channel, received);
    // The child computes its own default path through the link, and that path must reach this
    // listener.
    startAgain({{kChildSocketVariable, QStringLiteral("default")},
                {kChildDataHomeVariable, link},
                {kChildArgumentVariable, "doviridadi://followers"}},
               received);
    ASSERT_EQ(received.requests.size(), 1);
}

TEST(AppHostInstance, TheSocketIsTheOwnersOnlyAndAStaleOneIsReplaced)
{
    {
        // A plain file at the socket path plays a socket left behind by an instance that has gone.
        QFile stale(socketPath());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    // Sending to the stale file fails within the given timeout rather than hanging.
    EXPECT_FALSE(InstanceChannel::sendToRunningInstance(socketPath(), LaunchRequest {}, 500));

    InstanceChannel channel(socketPath());
    // Listening succeeds over the stale file, which is replaced by a new socket.
    ASSERT_TRUE(channel.listen());
    const QFileDevice::Permissions permissions = QFileInfo(socketPath()).permissions();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // No group or other permission bits remain on the socket.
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
    // A JSON line whose url is a number, which is not a valid request.
    socket.write("{\"url\": 42}\n");
    EXPECT_TRUE(test::processEventsUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(socket.readAll().isEmpty());
    // The server closes the connection, writes nothing back and emits no request.
    EXPECT_TRUE(received.requests.isEmpty());
}

TEST(AppHostInstance, APeerOfTheSameUserIsRecognised)
{
    InstanceChannel channel(socketPath());
    ASSERT_TRUE(channel.listen());
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    ASSERT_TRUE(test::processEventsUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }));
    // The client socket connected by this same process is recognised as belonging to the same
    // user.
    EXPECT_TRUE(platform::isSameUserPeer(socket));
}
