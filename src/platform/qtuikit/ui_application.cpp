/*
 * Keeps the process-wide list of windows and the idle-timer flag, and passes state, layout
 * direction and URL requests on to the platform application, the Qt application and the URL
 * opener. The one instance is made on first use. Windows join and leave the list only through
 * registerWindow and unregisterWindow, which are private and open to UIWindow as a friend, so the
 * list keeps registration order.
 */
#include "ui_application.h"

#include "platform/display/screen_saver_inhibitor.h"
#include "platform/foundation/url_opener.h"
#include "trace.h"
#include "ui_window.h"

#include <QGuiApplication>

namespace velmorant::platform::uik {

UIApplication &UIApplication::shared()
{
    // A function-local static is built once, on the first call, and destroyed at exit.
    static UIApplication application;
    return application;
}

UIWindow *UIApplication::keyWindow() const
{
    // The first registered window that reports itself key is returned; with none, the result is
    // null.
    for (UIWindow *window : m_windows) {
        if (window->isKeyWindow())
            return window;
    }
    return nullptr;
}

UIWindow *UIApplication::mainWindow() const
{
    // Because the list keeps registration order, the front is the oldest window still registered.
    return m_windows.empty() ? nullptr : m_windows.front();
}

void UIApplication::setIdleTimerDisabled(bool disabled)
{
    // Setting the current value again neither traces nor touches the inhibitor.
    if (disabled == m_idleTimerDisabled)
        return;
    m_idleTimerDisabled = disabled;
    trace(QStringLiteral("idleTimer"), disabled ? QStringLiteral("disabled") : QStringLiteral("enabled"));
    // The desktop has no idle timer of the app's own: its screensaver is asked to leave the display on.
    ScreenSaverInhibitor::shared().setInhibited(disabled);
}

Application::State UIApplication::applicationState() const
{
    return Application::shared().applicationState();
}

Qt::LayoutDirection UIApplication::userInterfaceLayoutDirection() const
{
    return QGuiApplication::layoutDirection();
}

bool UIApplication::canOpenURL(const QUrl &url) const
{
    return UrlOpener::shared().canOpenUrl(url);
}

void UIApplication::openURL(const QUrl &url)
{
    trace(QStringLiteral("openURL"), url.toString());
    UrlOpener::shared().openUrl(url);
}

void UIApplication::simulateEnterBackground()
{
    // The change goes through the platform application rather than a field here, so listeners to
    // its state changes are told.
    Application::shared().changeState(Application::State::background);
}

void UIApplication::simulateEnterForeground()
{
    Application::shared().changeState(Application::State::active);
}

void UIApplication::registerWindow(UIWindow *window)
{
    m_windows.push_back(window);
}

void UIApplication::unregisterWindow(UIWindow *window)
{
    // Erase-remove drops every entry equal to the pointer, so a window registered twice leaves
    // completely; an unknown pointer changes nothing.
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
}

} // namespace velmorant::platform::uik
