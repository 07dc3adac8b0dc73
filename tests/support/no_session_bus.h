#pragma once

#include <QByteArray>
#include <QList>

namespace velmorant::test {

/// Takes away every way to a session bus or a desktop wallet, as on the CI machine, for one test: the
/// system keychain has no Secret Service to reach.
class NoSessionBus
{
public:
    NoSessionBus()
    {
        for (const char *name : Names) {
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
    }
    ~NoSessionBus()
    {
        for (const Saved &saved : m_saved)
            if (saved.wasSet)
                qputenv(saved.name, saved.value);
    }
    NoSessionBus(const NoSessionBus &) = delete;
    NoSessionBus &operator=(const NoSessionBus &) = delete;

private:
    static constexpr const char *Names[]
        = {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY",          "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP",
           "KDE_SESSION_VERSION",      "KDE_FULL_SESSION", "DESKTOP_SESSION"};
    struct Saved
    {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

} // namespace velmorant::test
