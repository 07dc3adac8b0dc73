#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <set>

namespace velmorant::test {

/// A D-Bus daemon of the test's own (dbus-daemon, of the package of that name), listening in a temporary
/// folder and ended with the object.
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    /// Empty when the daemon did not start; `failure` says why.
    QString address() const { return m_address; }
    QString failure() const { return m_failure; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_failure;
};

/// A desktop's screensaver service (org.freedesktop.ScreenSaver) on a bus: it hands out cookies, notes every
/// call in order ("Inhibit <application> <reason>", "UnInhibit <cookie>") and keeps the inhibitions in
/// force. With `holdInhibits`, Inhibit calls wait for `answerHeldInhibits`; with `refuses`, they are answered
/// with an error.
class ScreenSaverStandIn : public QDBusVirtualObject
{
public:
    explicit ScreenSaverStandIn(const QString &busAddress);
    ~ScreenSaverStandIn() override;

    bool isRegistered() const { return m_registered; }
    QStringList calls;
    std::set<uint> inForce;
    bool holdInhibits = false;
    bool refuses = false;
    void answerHeldInhibits();

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QString m_name;
    std::unique_ptr<QDBusConnection> m_bus;
    bool m_registered = false;
    uint m_nextCookie = 1;
    QList<QDBusMessage> m_held;
};

} // namespace velmorant::test
