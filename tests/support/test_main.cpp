#include "platform/qtuikit/test_driver.h"
#include "platform/settings/user_defaults.h"
#include "temp_home.h"

#include <QApplication>
#include <QDir>
#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>

namespace velmorant::test {

namespace {
std::unique_ptr<QTemporaryDir> g_home;

void setFolders(const QString &home)
{
    const QByteArray h = home.toUtf8();
    qputenv("HOME", h);
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_CACHE_HOME", h + "/.cache");
    qputenv("XDG_STATE_HOME", h + "/.local/state");
    qunsetenv("VELMORANT_DATA_HOME");
    for (const char *sub : {"/.local/share", "/.config", "/.cache", "/.local/state"})
        QDir().mkpath(home + QLatin1String(sub));
}

class TempHomeListener : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        g_home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velmorant-test-XXXXXX"));
        setFolders(g_home->path());
        // The standard defaults fix their file at first use; each test starts on its own HOME's file.
        platform::UserDefaults::resetStandardForTesting();
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        platform::UserDefaults::resetStandardForTesting();
        g_home.reset();
    }
};
/// Tests talk to loopback servers only. A picture or page the app would fetch from the outside (a default
/// profile picture, a store page) goes to a proxy address where nothing listens and fails at once, without
/// a name look-up: such a look-up leaves resolver threads behind at exit, under which the leak checker can
/// crash, and its outcome depends on the machine's network.
class LoopbackOnlyProxyFactory final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        const QHostAddress address(host);
        if (host.isEmpty() || host == QLatin1String("localhost") || address.isLoopback())
            return {QNetworkProxy::NoProxy};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 1)};
    }
};
} // namespace

QString testHome()
{
    return g_home ? g_home->path() : QString();
}

} // namespace velmorant::test

int main(int argc, char **argv)
{
    // Discovery runs this binary without the test environment, so the defaults are set here.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("VELMORANT_TEST_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        static QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    qputenv("LC_ALL", "C.UTF-8");
    // The tests run on the built-in configuration, as the app does with the variable set to nothing; those
    // of the shipped configuration unset it themselves.
    qputenv("VELMORANT_REMOTE_CONFIG_URL", "");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new velmorant::test::TempHomeListener);
    // A tap that no user could make fails the test at the line that asked for it.
    velmorant::platform::uik::drive::setRefusalHandler(
        [](const QString &message, const std::source_location &where) {
            ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << message.toStdString();
        });
    QApplication app(argc, argv);
    QNetworkProxyFactory::setApplicationProxyFactory(new velmorant::test::LoopbackOnlyProxyFactory);
    const int result = RUN_ALL_TESTS();
    // What a test left to deleteLater (an aborted request's reply and its network access, say) goes while
    // the application is whole, as the app's own event loop would have it; deleted with the application
    // instead, a network access can leave its worker thread's objects behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The leak check at exit stops every thread to read it; a pool thread still on its way out can crash
    // it. The pool's threads are joined first, so that only settled threads remain.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
