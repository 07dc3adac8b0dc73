/*
 * Drives the every-tab run with a timer object parented to the window. It polls every 200 ms and
 * waits for the Twitter sign-in before selecting tab 0. After that it moves to each later feature
 * tab once the current screen has stayed out of its loading state for five polls in a row, or
 * after a minute. After the last tab the timer stops and the done callback runs once.
 */
#include "every_tab_report.h"

#include "platform/app/first_frame_report.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_window.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "social/twitter/twitter_manager.h"
#include "ui_kit/feature/feature_view_controller.h"
#include "ui_kit/feature/feature_view_controller_swift.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace velmorant {

namespace {
namespace uik = platform::uik;

constexpr int PollMs = 200;
// Five polls of 200 ms make one second of idleness; TabLimitMs caps each tab at a minute.
constexpr int SettledPolls = 5;
constexpr qint64 TabLimitMs = 60000;

// Whether the tab's screen is still busy: the feature screens show their loading overlay until their
// data is shown.
bool isLoading(const std::shared_ptr<uik::UIViewController> &tab)
{
    auto screen = tab;
    // For a navigation controller, only its top screen's loading overlay counts.
    if (auto navigation = std::dynamic_pointer_cast<uik::UINavigationController>(tab))
        screen = navigation->topViewController();
    if (auto newer = std::dynamic_pointer_cast<FeatureViewControllerSwift>(screen))
        return newer->isLoadingScreenVisible();
    if (auto older = std::dynamic_pointer_cast<FeatureViewController>(screen))
        return older->isLoadingScreenVisible();
    return false;
}

// Walks the tabs on a timer: signed in first, then each feature tab until it settles.
class TabWalk final : public QObject
{
public:
    TabWalk(uik::UIWindow *window, std::function<void()> done)
        : QObject(window)
        , m_window(window)
        , m_done(std::move(done))
    {
        m_timer.setInterval(PollMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
        m_clock.start();
    }

private:
    void poll()
    {
        const auto tabBar = TabBarController::current();
        if (!tabBar || !m_window)
            return;
        // An index of -1 means no tab is selected yet; polls return here until the user is signed
        // in.
        if (m_index < 0) {
            if (!TwitterManager::isUserLoggedIn())
                return;
            select(*tabBar, 0);
            return;
        }
        const auto tabs = tabBar->viewControllers();
        // An index past the tab bar's controllers never counts as settled, so such a tab waits out
        // its full minute.
        const bool settledHere = m_index < int(tabs.size()) && !isLoading(tabs[size_t(m_index)]);
        m_settled = settledHere ? m_settled + 1 : 0;
        if (m_settled < SettledPolls && m_clock.elapsed() < TabLimitMs)
            return;
        // The bound is the feature list, not the controllers, so the walk ends after the last
        // feature's index.
        if (m_index + 1 < int(tabBar->features().size())) {
            select(*tabBar, m_index + 1);
            return;
        }
        m_timer.stop();
        // The exchange empties m_done before calling it, so the callback can run at most once.
        if (auto done = std::exchange(m_done, nullptr))
            done();
    }

    void select(TabBarController &tabBar, int index)
    {
        m_index = index;
        m_settled = 0;
        // Each tab gets its own minute, counted from its selection.
        m_clock.restart();
        tabBar.setSelectedIndex(index);
    }

    QPointer<uik::UIWindow> m_window;
    std::function<void()> m_done;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_index = -1;
    int m_settled = 0;
};
} // namespace

void openEveryTab(uik::UIWindow &window, std::function<void()> done)
{
    new TabWalk(&window, std::move(done));
}

void openEveryTabWhenAsked()
{
    if (!qEnvironmentVariableIsSet(OpenEveryTabVariable))
        return;
    uik::UIWindow::addRootChangeObserver([](uik::UIWindow &window) {
        static bool walking = false;
        // Only the first root change starts a walk; later root changes start none.
        if (!std::exchange(walking, true))
            openEveryTab(window, [window = QPointer<uik::UIWindow>(&window)] {
                platform::reportFrameAndExit(window, EveryTabLine);
                window->update();
            });
    });
}

} // namespace velmorant
