/*
 * Keeps a stack of weak pointers to screens. A real appear tells the previous top it is covered
 * and pushes the new screen. A real disappear of the top pops it and tells the screen below that
 * it is uncovered. Covering and application statuses only pass notices on to a screen and never
 * change the stack. Screens answer through an optional protocol and are asked one operation at a
 * time. A view event "v_<name>" is logged whenever a screen appears with any status except
 * covering.
 */
#include "view_controller_manager.h"

#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "platform/app/first_frame.h"
#include "platform/qtuikit/trace.h"
#include "platform/qtuikit/ui_window.h"

namespace velmorant {

using platform::uik::UIViewController;
using Op = BaseViewControllerProtocol::Operation;

namespace {
// Null for a screen that does not implement the protocol; every caller checks it through answers.
BaseViewControllerProtocol *protocolOf(UIViewController *screen)
{
    return dynamic_cast<BaseViewControllerProtocol *>(screen);
}

// False for a null protocol, so a screen without the protocol simply gets no notices and logs
// nothing.
bool answers(BaseViewControllerProtocol *p, Op op)
{
    return p && p->responds(op);
}

void logViewEvent(const QString &fullName, const std::optional<QVariantMap> &parameters)
{
    // Logging writes the event's count and its lines: the launch's first screen logs once its frame is
    // painted.
    platform::FirstFrame::whenPaintedOrNow([fullName, parameters] {
        StatisticsHelperSwift::log(StatisticsHelperSwift::Event::custom(fullName), false, parameters);
    });
}
} // namespace

ViewControllerManager::ViewControllerManager()
{
    // Screens of a replaced root may never say they left: a new root starts a new stack.
    platform::uik::UIWindow::addRootChangeObserver([](platform::uik::UIWindow &) { shared().reset(); });
}

ViewControllerManager &ViewControllerManager::shared()
{
    // The first call builds the manager and so registers the root-change observer exactly once.
    static ViewControllerManager manager;
    return manager;
}

void ViewControllerManager::reset()
{
    m_active.clear();
}

void ViewControllerManager::prune()
{
    // Erase-remove of screens that have already been destroyed.
    m_active.erase(
        std::remove_if(m_active.begin(), m_active.end(), [](const auto &w) { return w.expired(); }),
        m_active.end());
}

ViewControllerManager::Screen ViewControllerManager::top()
{
    prune();
    // After pruning, each entry is alive, so the back entry is the front screen, or null when the
    // stack is empty.
    return m_active.empty() ? nullptr : m_active.back().lock();
}

std::vector<ViewControllerManager::Screen> ViewControllerManager::activeControllers() const
{
    std::vector<Screen> screens;
    for (const auto &weak : m_active) {
        if (auto s = weak.lock())
            screens.push_back(std::move(s));
    }
    return screens;
}

void ViewControllerManager::viewDidAppear(const Screen &screen, qint64 status)
{
    shared().appearImpl(screen, status);
}

void ViewControllerManager::viewDidDisappear(const Screen &screen, qint64 status)
{
    shared().disappearImpl(screen, status);
}

void ViewControllerManager::appearImpl(const Screen &screen, qint64 status)
{
    if (!screen)
        return;
    platform::uik::assertMainThread();
    // Only a real appear changes the stack; a covering or application appear just notifies the
    // screen and may log.
    if (status == ScreenStatus::real) {
        Screen current = top();
        // A repeated appear of the screen already on top is ignored completely: it gets no notice
        // and logs nothing.
        if (current == screen)
            return;
        // The screen being covered is told before the new one is pushed, so it is still on the
        // stack and passes disappearImpl's membership check.
        if (current)
            disappearImpl(current, ScreenStatus::covering);
        m_active.push_back(screen);
    }
    auto *p = protocolOf(screen.get());
    if (answers(p, Op::viewDidAppearExtendedWithStatus))
        p->viewDidAppearExtendedWithStatus(status);
    // An uncovered screen, which appears with covering status, does not log again; coming back
    // from the background, with application status, does log.
    if (status == ScreenStatus::covering || !answers(p, Op::getViewEventName))
        return;
    const std::optional<QString> name = p->getViewEventName();
    if (!name)
        return;
    const std::optional<QVariantMap> parameters
        = answers(p, Op::getViewEventParameters) ? p->getViewEventParameters() : std::nullopt;
    // A screen named "settings" logs "v_settings".
    logViewEvent(QStringLiteral("v_") + *name, parameters);
}

void ViewControllerManager::disappearImpl(const Screen &screen, qint64 status)
{
    if (!screen)
        return;
    platform::uik::assertMainThread();
    prune();
    // Compares the locked pointers, which is null for dead entries; the list was pruned just
    // before this.
    auto owns = [&](const auto &w) {
        return w.lock() == screen;
    };
    // A screen that is not on the stack gets nothing, so a disappear without an earlier appear, or
    // a second disappear, is ignored.
    if (std::none_of(m_active.begin(), m_active.end(), owns))
        return;
    auto *p = protocolOf(screen.get());
    if (answers(p, Op::viewDidDisappearExtendedWithStatus))
        p->viewDidDisappearExtendedWithStatus(status);
    // Covering and application disappearances leave the stack as it is.
    if (status != ScreenStatus::real)
        return;
    // Taking away the top uncovers the screen below, which is told it appeared with covering
    // status. A screen taken from lower down is simply erased, and no other screen is told
    // anything.
    if (top() == screen) {
        m_active.pop_back();
        if (Screen uncovered = top())
            appearImpl(uncovered, ScreenStatus::covering);
    } else {
        m_active.erase(std::remove_if(m_active.begin(), m_active.end(), owns), m_active.end());
    }
}

void ViewControllerManager::applicationWillEnterForeground()
{
    auto &self = shared();
    // The container is notified directly rather than through appearImpl, so it never joins the
    // stack and logs no view event.
    if (Screen container = self.containerController()) {
        auto *p = protocolOf(container.get());
        if (answers(p, Op::viewDidAppearExtendedWithStatus))
            p->viewDidAppearExtendedWithStatus(ScreenStatus::application);
    }
    // The front screen is notified and also logs its view event again, because the application
    // status is not the covering one.
    if (Screen current = self.top())
        self.appearImpl(current, ScreenStatus::application);
}

void ViewControllerManager::applicationDidEnterBackground()
{
    auto &self = shared();
    if (Screen container = self.containerController()) {
        auto *p = protocolOf(container.get());
        if (answers(p, Op::viewDidDisappearExtendedWithStatus))
            p->viewDidDisappearExtendedWithStatus(ScreenStatus::application);
    }
    // The front screen gets a notice only; the application status leaves it on the stack.
    if (Screen current = self.top())
        self.disappearImpl(current, ScreenStatus::application);
}

// Example: "App.SettingsViewController" keeps "SettingsViewController" after the last dot, loses
// the suffix to give "Settings", and its head "Se" is not all capitals, so the result is
// "settings". "FAQViewController" gives "FAQ" unchanged. A name that ends up empty is returned
// early, because its empty head equals its upper case.
QString ViewControllerManager::getViewEventNameForType(const QString &className)
{
    QString name = className;
    const int colon = name.lastIndexOf(u'.');
    if (colon >= 0)
        name = name.mid(colon + 1);
    // "ModalViewController" has to go first: removing "ViewController" first would leave "Modal"
    // behind, so "LoginModalViewController" would give "LoginModal" and not "Login".
    name.remove(QStringLiteral("ModalViewController"));
    name.remove(QStringLiteral("ViewController"));
    name.remove(QStringLiteral("Swift"));
    const QString head = name.left(2);
    if (head.toUpper() == head)
        return name;
    name[0] = name[0].toLower();
    return name;
}

QString ViewControllerManager::getViewEventName(const UIViewController &screen)
{
    return getViewEventNameForType(screen.className());
}

std::optional<QString> ViewControllerManager::getContentLoadedEventName(UIViewController &screen)
{
    auto *p = protocolOf(&screen);
    if (!answers(p, Op::getViewEventName))
        return std::nullopt;
    const std::optional<QString> name = p->getViewEventName();
    if (!name)
        return std::nullopt;
    // "settings" gives "settingsLoaded".
    return *name + QStringLiteral("Loaded");
}

bool ViewControllerManager::contentLoaded(UIViewController &screen,
                                          const std::optional<QVariantMap> &parameters)
{
    auto *p = protocolOf(&screen);
    if (!answers(p, Op::getContentLoadedEventName))
        return false;
    const std::optional<QString> name = p->getContentLoadedEventName();
    if (!name)
        return false;
    logViewEvent(QStringLiteral("v_") + *name, parameters);
    // The event is logged with the "v_" prefix, but its count is asked for under the name without
    // it.
    return StatisticsHelper::getCountOfViewEvent(*name) == 1;
}

} // namespace velmorant
