/*
 * Runs a dbus-daemon of the test's own and serves a fake org.freedesktop.ScreenSaver object on it.
 * PrivateSessionBus writes a bus configuration into its temporary folder, starts the daemon on it
 * and reads back the address the daemon prints; its destructor stops the daemon.
 * ScreenSaverStandIn connects to that address under a connection name of its own, claims the
 * service name and answers Inhibit and UnInhibit in handleMessage, recording every call it
 * handles. Inhibit replies wait in m_held until answerHeldInhibits sends them, each with a fresh
 * cookie.
 */
#include "private_session_bus.h"

#include <QFile>
#include <QStandardPaths>

namespace velmorant::test {

namespace {
const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// A session bus that anyone on it may use, with no services to start on demand.
const char *const kPrivateBusConfiguration
    = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        m_failure
            = QStringLiteral("dbus-daemon is not installed (Debian package dbus-daemon, see scripts/deps)");
        return;
    }
    // The configuration's %1 is filled with the same temporary folder, so the daemon's socket
    // lives there and is removed with the object.
    const QString configuration = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(configuration);
    if (!file.open(QIODevice::WriteOnly)) {
        m_failure = file.errorString();
        return;
    }
    file.write(QString::fromUtf8(kPrivateBusConfiguration).arg(m_folder.path()).toUtf8());
    file.close();

    m_daemon.start(program,
                   {QStringLiteral("--config-file=") + configuration, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    // The daemon prints its address once it listens.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) { }
    // The loop above waits up to 10 seconds at a time until a whole line has arrived or no more
    // output comes; a daemon that failed to start or died gives an empty line here, which leaves
    // the address empty and sets the failure.
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty())
        m_failure = QStringLiteral("dbus-daemon gave no address: %1 %2")
                        .arg(m_daemon.errorString(), QString::fromLocal8Bit(m_daemon.readAllStandardError()));
}

PrivateSessionBus::~PrivateSessionBus()
{
    // A daemon that never started or has already ended needs no stopping.
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    // Terminate asks the daemon to quit; only if it is still running after 5 seconds is it killed.
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
    // This wait lets the killed process finish before m_daemon is destroyed.
    m_daemon.waitForFinished();
}

ScreenSaverStandIn::ScreenSaverStandIn(const QString &busAddress)
{
    static int counter = 0;
    m_name = QStringLiteral("screensaver-stand-in-%1").arg(++counter);
    m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(busAddress, m_name));
    // The three steps run in order and stop at the first failure, so a failed connection never
    // tries to claim the service.
    m_registered = m_bus->isConnected() && m_bus->registerService(kScreenSaverService)
        && m_bus->registerVirtualObject(kScreenSaverPath, this, QDBusConnection::SingleNode);
}

ScreenSaverStandIn::~ScreenSaverStandIn()
{
    // Only what was registered is unregistered.
    if (m_registered) {
        m_bus->unregisterObject(kScreenSaverPath);
        m_bus->unregisterService(kScreenSaverService);
    }
    m_bus.reset();
    QDBusConnection::disconnectFromBus(m_name);
}

void ScreenSaverStandIn::answerHeldInhibits()
{
    // std::exchange empties m_held before any reply goes out, so each held call is answered once;
    // cookies start at 1 and rise, so two held calls get 1 and 2.
    for (const QDBusMessage &held : std::exchange(m_held, {})) {
        const uint cookie = m_nextCookie++;
        inForce.insert(cookie);
        m_bus->send(held.createReply(QVariant::fromValue(cookie)));
    }
}

QString ScreenSaverStandIn::introspect(const QString &) const
{
    return QStringLiteral("<interface name=\"%1\">"
                          "<method name=\"Inhibit\"><arg type=\"s\" direction=\"in\"/>"
                          "<arg type=\"s\" direction=\"in\"/><arg type=\"u\" direction=\"out\"/></method>"
                          "<method name=\"UnInhibit\"><arg type=\"u\" direction=\"in\"/></method>"
                          "</interface>")
        .arg(kScreenSaverService);
}

bool ScreenSaverStandIn::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    // Messages for other interfaces are left unhandled.
    if (message.interface() != kScreenSaverService)
        return false;
    const QList<QVariant> arguments = message.arguments();
    // Only calls with the argument counts that introspect declares are handled; any other call
    // falls through and returns false.
    if (message.member() == QLatin1String("Inhibit") && arguments.size() == 2) {
        calls << QStringLiteral("Inhibit %1 %2").arg(arguments[0].toString(), arguments[1].toString());
        // A refused call is still recorded in calls, but it gets no cookie and nothing is added to
        // inForce.
        if (refuses) {
            connection.send(message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("Not now.")));
            return true;
        }
        m_held.append(message);
        if (!holdInhibits)
            answerHeldInhibits();
        return true;
    }
    if (message.member() == QLatin1String("UnInhibit") && arguments.size() == 1) {
        const uint cookie = arguments[0].toUInt();
        calls << QStringLiteral("UnInhibit %1").arg(cookie);
        // An unknown cookie changes nothing in inForce, yet the call is recorded and still gets an
        // empty reply.
        inForce.erase(cookie);
        connection.send(message.createReply());
        return true;
    }
    return false;
}

} // namespace velmorant::test
