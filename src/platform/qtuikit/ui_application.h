#pragma once

#include "platform/app/application.h"

#include <QUrl>
#include <vector>

namespace velmorant::platform::uik {

class UIWindow;

/// The application as the screens see it: its windows, the idle-timer flag, its state, opening URLs and,
/// for tests, moves to the background and back (through the platform application, so the app delegate
/// hears of them as it would from the system). Main thread only.
class UIApplication
{
public:
    static UIApplication &shared();

    const std::vector<UIWindow *> &windows() const { return m_windows; }
    UIWindow *keyWindow() const;
    /// The app's desktop window, which holds every other window as a layer: the first made of those there.
    UIWindow *mainWindow() const;

    bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
    /// Disabled, the display stays awake (ScreenSaverInhibitor).
    void setIdleTimerDisabled(bool disabled);

    Application::State applicationState() const;
    Qt::LayoutDirection userInterfaceLayoutDirection() const;

    bool canOpenURL(const QUrl &url) const;
    void openURL(const QUrl &url);

    void simulateEnterBackground();
    void simulateEnterForeground();

private:
    friend class UIWindow;
    void registerWindow(UIWindow *window);
    void unregisterWindow(UIWindow *window);

    std::vector<UIWindow *> m_windows;
    bool m_idleTimerDisabled = false;
};

} // namespace velmorant::platform::uik
