/*
 * Drives ScreenSaverInhibitor against a private session bus and checks what it asks of the
 * screensaver service: one Inhibit call for each stretch of being asked, a release with the cookie
 * that call returned, and each kind of failure logged only once. Each test owns a
 * PrivateSessionBus, whose address goes to both the service and the inhibitor, and a
 * ScreenSaverLog that keeps the inhibitor's messages. Calls cross the bus asynchronously, so every
 * step waits with processEventsUntil before it checks the service's recorded calls or its set of
 * cookies in force.
 */
#include "platform/display/screen_saver_inhibitor.h"
#include "platform/foundation/bundle_info.h"
#include "support/http_test_server.h"
#include "support/private_session_bus.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

using platform::ScreenSaverInhibitor;
using test::processEventsUntil;

// Collects what the inhibitor logs while it lives.
class ScreenSaverLog
{
public:
    // Clears lines left by an earlier test, then keeps only messages of the velmorant.screensaver
    // category; any other message is dropped, not passed on to the previous handler.
    ScreenSaverLog()
    {
        s_lines.clear();
        // The previous handler is kept so the destructor can put it back.
        m_previous
            = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
                  if (QLatin1String(context.category) == QLatin1String("velmorant.screensaver"))
                      s_lines.append(text);
              });
    }
    ~ScreenSaverLog() { qInstallMessageHandler(m_previous); }
    static QStringList lines() { return s_lines; }

private:
    // Static because a lambda with no captures is needed to convert to the plain function pointer
    // QtMessageHandler, and it can reach only static storage; so only one ScreenSaverLog may be
    // alive at a time.
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

class ScreenSaverInhibitorTest : public ::testing::Test
{
protected:
    // Stops the test early, with the bus's own failure text, when the private bus could not be
    // started.
    void SetUp() override { ASSERT_FALSE(bus.address().isEmpty()) << bus.failure().toStdString(); }

    // The exact text the service records for an Inhibit call from this app.
    static QString inhibitCall()
    {
        return QStringLiteral("Inhibit %1 Loading data").arg(platform::BundleInfo::bundleName());
    }

    test::PrivateSessionBus bus;
    ScreenSaverLog log;
};

TEST_F(ScreenSaverInhibitorTest, InhibitsWhileAskedAndLetsGoWithTheCookieWhenNoLongerAskedOrAtTheQuit)
{
    test::ScreenSaverStandIn service(bus.address());
    ASSERT_TRUE(service.isRegistered());
    ScreenSaverInhibitor inhibitor(bus.address());

    inhibitor.setInhibited(true);
    // The repeated request must not send a second Inhibit, as the expected call list shows.
    inhibitor.setInhibited(true);
    EXPECT_TRUE(inhibitor.isInhibited());
    ASSERT_TRUE(processEventsUntil([&] { return service.inForce.size() == 1; }));
    inhibitor.setInhibited(false);
    ASSERT_TRUE(processEventsUntil([&] { return service.inForce.empty(); }));
    // Cookie 1 is the one the service gave for the single Inhibit.
    EXPECT_EQ(service.calls, (QStringList {inhibitCall(), "UnInhibit 1"}));

    inhibitor.setInhibited(true);
    // A new stretch of being asked gets a new cookie, 2.
    ASSERT_TRUE(processEventsUntil([&] { return service.inForce == std::set<uint> {2}; }));
    // Emits aboutToQuit directly, as a quitting app would, and cookie 2 must then be released.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    ASSERT_TRUE(processEventsUntil([&] { return service.inForce.empty(); }));
    // mid(2) skips the two calls already checked.
    EXPECT_EQ(service.calls.mid(2), (QStringList {inhibitCall(), "UnInhibit 2"}));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ScreenSaverInhibitorTest, LettingGoBeforeTheCookieComesReleasesItAsItComes)
{
    test::ScreenSaverStandIn service(bus.address());
    ASSERT_TRUE(service.isRegistered());
    // The service records Inhibit calls but holds back its answers until answerHeldInhibits.
    service.holdInhibits = true;
    ScreenSaverInhibitor inhibitor(bus.address());

    // The service takes its time; the app goes on meanwhile, and one call is enough.
    inhibitor.setInhibited(true);
    ASSERT_TRUE(processEventsUntil([&] { return service.calls.size() == 1; }));
    // Off, on and off again while the cookie is still awaited: no further Inhibit is sent, and the
    // net wish is off.
    inhibitor.setInhibited(false);
    inhibitor.setInhibited(true);
    inhibitor.setInhibited(false);
    service.answerHeldInhibits();
    // Once the held answer brings cookie 1, the inhibitor releases it right away.
    ASSERT_TRUE(processEventsUntil([&] { return service.calls.size() == 2; }));
    EXPECT_EQ(service.calls, (QStringList {inhibitCall(), "UnInhibit 1"}));
    EXPECT_TRUE(service.inForce.empty());
}

TEST_F(ScreenSaverInhibitorTest, AMissingServiceIsLoggedOnceAndOneThatComesLaterIsUsed)
{
    // No service is registered on the bus yet.
    ScreenSaverInhibitor inhibitor(bus.address());
    inhibitor.setInhibited(true);
    ASSERT_TRUE(processEventsUntil([&] { return !log.lines().isEmpty(); }));
    EXPECT_TRUE(log.lines().first().contains("no screensaver service (org.freedesktop.ScreenSaver)"))
        << log.lines().first().toStdString();

    // A service that refuses, then agrees: each showing asks once, and no failure is told twice.
    test::ScreenSaverStandIn service(bus.address());
    ASSERT_TRUE(service.isRegistered());
    // The refusal is set before the next request, so that Inhibit call fails.
    service.refuses = true;
    inhibitor.setInhibited(false);
    inhibitor.setInhibited(true);
    ASSERT_TRUE(processEventsUntil([&] { return service.calls.size() == 1; }));
    service.refuses = false;
    inhibitor.setInhibited(false);
    inhibitor.setInhibited(true);
    ASSERT_TRUE(processEventsUntil([&] { return service.inForce.size() == 1; }));
    inhibitor.setInhibited(false);
    ASSERT_TRUE(processEventsUntil([&] { return service.inForce.empty(); }));
    EXPECT_EQ(service.calls, (QStringList {inhibitCall(), inhibitCall(), "UnInhibit 1"}));
    // Only the missing-service line is there; the refusal adds no second line.
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(ScreenSaverInhibitorTest, WithoutABusTheDisplayMaySleepAndThatIsLoggedOnce)
{
    // A socket path on which no bus listens.
    ScreenSaverInhibitor inhibitor(QStringLiteral("unix:path=") + QDir::tempPath()
                                   + QStringLiteral("/velmorant-no-bus-here"));
    inhibitor.setInhibited(true);
    ASSERT_TRUE(processEventsUntil([&] { return !log.lines().isEmpty(); }));
    EXPECT_TRUE(log.lines().first().contains("there is no D-Bus session bus"))
        << log.lines().first().toStdString();
    inhibitor.setInhibited(false);
    inhibitor.setInhibited(true);
    // isInhibited still reports the wish even though the display is not held awake.
    EXPECT_TRUE(inhibitor.isInhibited());
    EXPECT_EQ(log.lines().size(), 1);
}

} // namespace
} // namespace velmorant
