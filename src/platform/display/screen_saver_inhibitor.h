#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace velmorant::platform {

/// Keeps the display awake while the app asks it to, through the desktop's screensaver service on the
/// session bus (org.freedesktop.ScreenSaver): Inhibit when asked, UnInhibit with the service's cookie when
/// no longer asked and as the application quits. Nothing waits on the bus: the connection is made beside
/// the main thread and every call is answered later. Without a service (no session bus, nobody owning the
/// name, a call that fails) the display may sleep, which is logged once. Main thread only.
class ScreenSaverInhibitor
{
public:
    /// On the desktop's session bus.
    ScreenSaverInhibitor();
    /// On the bus at that address.
    explicit ScreenSaverInhibitor(const QString &busAddress);
    ~ScreenSaverInhibitor();
    ScreenSaverInhibitor(const ScreenSaverInhibitor &) = delete;
    ScreenSaverInhibitor &operator=(const ScreenSaverInhibitor &) = delete;

    /// The inhibitor the app uses: the session bus's unless another was installed.
    static ScreenSaverInhibitor &shared();
    /// Installs an inhibitor for the whole process (tests use a private bus); returns the previous one.
    static std::shared_ptr<ScreenSaverInhibitor> install(std::shared_ptr<ScreenSaverInhibitor> inhibitor);

    /// Asks for the display to stay awake (true) or lets it sleep again (false).
    void setInhibited(bool inhibited);
    /// What the app asks for now.
    bool isInhibited() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace velmorant::platform
