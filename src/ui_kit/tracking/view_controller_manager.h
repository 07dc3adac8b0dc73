#pragma once

#include "platform/qtuikit/ui_view_controller.h"
#include "ui_kit/base/base_view_controller_protocol.h"

#include <memory>
#include <vector>

namespace velmorant {

/// The screen tracker: the stack of the tracked screens on view (the last is in front), the notices that
/// tell a screen it was covered, uncovered, sent to the background or brought back, and the view events
/// logged when a screen comes to the front. Screens are held weakly: a destroyed screen drops out, and a
/// new window root starts a new stack. Main thread only.
class ViewControllerManager
{
public:
    using Screen = std::shared_ptr<platform::uik::UIViewController>;

    static ViewControllerManager &shared();

    /// The root container (the tab bar), told of foreground and background first.
    Screen containerController() const { return m_container.lock(); }
    void setContainerController(const Screen &container) { m_container = container; }
    /// The tracked screens still alive, bottom first.
    std::vector<Screen> activeControllers() const;

    static void viewDidAppear(const Screen &screen, qint64 status);
    static void viewDidDisappear(const Screen &screen, qint64 status);
    static void appear(const Screen &screen, qint64 status) { viewDidAppear(screen, status); }
    static void disappear(const Screen &screen, qint64 status) { viewDidDisappear(screen, status); }
    static void applicationWillEnterForeground();
    static void applicationDidEnterBackground();

    /// The view-event name of a class name: without "ModalViewController", "ViewController" and "Swift",
    /// then the first letter lower-cased unless the name starts with two capitals.
    static QString getViewEventNameForType(const QString &className);
    static QString getViewEventName(const platform::uik::UIViewController &screen);
    static std::optional<QString> getContentLoadedEventName(platform::uik::UIViewController &screen);
    static std::optional<QVariantMap> getViewEventParameters(platform::uik::UIViewController &)
    {
        return std::nullopt;
    }
    /// Logs the screen's content-loaded event; true when it was the first such event on this installation.
    static bool contentLoaded(platform::uik::UIViewController &screen,
                              const std::optional<QVariantMap> &parameters);

    /// Forgets the stack (a new window root, and tests).
    void reset();

private:
    ViewControllerManager();
    void appearImpl(const Screen &screen, qint64 status);
    void disappearImpl(const Screen &screen, qint64 status);
    void prune();
    Screen top();

    std::weak_ptr<platform::uik::UIViewController> m_container;
    std::vector<std::weak_ptr<platform::uik::UIViewController>> m_active;
};

} // namespace velmorant
