/*
 * Holds the process's Application object and turns the host's system events into delegate calls. A
 * global pointer under its own mutex is made on first use or replaced by install().
 * finishLaunching() runs once and marks the app launched, and only after that do state changes
 * reach the delegate and the observers. handleTermination() silences them for good. URL, push and
 * quick-action events go to the delegate when one is set; otherwise they get a negative answer.
 * The shortcut items and the push-registration flag sit behind m_mutex.
 */
#include "application.h"

#include <QCoreApplication>
#include <cstdlib>

namespace velmorant::platform {

namespace {
std::mutex g_applicationMutex;
std::shared_ptr<Application> g_application;
} // namespace

Application::Application() = default;

Application::~Application() = default;

std::shared_ptr<Application> Application::sharedPointer()
{
    std::lock_guard lock(g_applicationMutex);
    // An empty slot, whether on first use or after install(nullptr), gets a plain Application.
    if (!g_application)
        g_application = std::make_shared<Application>();
    return g_application;
}

Application &Application::shared()
{
    return *sharedPointer();
}

std::shared_ptr<Application> Application::install(std::shared_ptr<Application> application)
{
    std::lock_guard lock(g_applicationMutex);
    // The previous application is handed back rather than destroyed under the lock, so its owner
    // decides when it ends.
    std::swap(g_application, application);
    return application;
}

void Application::setDelegate(std::shared_ptr<ApplicationDelegate> delegate)
{
    m_delegate = std::move(delegate);
}

bool Application::finishLaunching(const QVariantMap &launchOptions)
{
    // A repeated call answers true without asking the delegate again or moving the state.
    if (m_launched)
        return true;
    m_launched = true;
    // No delegate counts as a successful launch.
    const bool answer
        = !m_delegate || m_delegate->applicationDidFinishLaunchingWithOptions(*this, launchOptions);
    // Runs after m_launched is set, so this is the first move the delegate hears of; from the
    // initial inactive state it gets applicationDidBecomeActive only.
    changeState(State::active);
    return answer;
}

void Application::changeState(State state)
{
    const State previous = m_state;
    m_state = state;
    // The state is stored even when nobody is told. For example, background recorded before launch
    // followed by finishLaunching gives applicationWillEnterForeground and then
    // applicationDidBecomeActive.
    if (!m_launched || m_terminated || previous == state)
        return;
    if (m_delegate) {
        if (state == State::background) {
            m_delegate->applicationDidEnterBackground(*this);
        } else {
            if (previous == State::background)
                m_delegate->applicationWillEnterForeground(*this);
            if (state == State::active)
                m_delegate->applicationDidBecomeActive(*this);
        }
    }
    // Observers hear each real move, after the delegate, whether or not a delegate is set.
    for (const StateObserver &observer : m_stateObservers)
        observer(previous, state);
}

void Application::addStateObserver(StateObserver observer)
{
    m_stateObservers.push_back(std::move(observer));
}

bool Application::handleOpenUrl(const QString &text, const QVariantMap &options)
{
    // Strict parsing: a text that only the tolerant parser would accept is not a URL.
    const QUrl url(text, QUrl::StrictMode);
    // A relative text such as "docs/page" can parse but has no scheme, so it is refused.
    if (!url.isValid() || url.scheme().isEmpty() || !m_delegate)
        return false;
    return m_delegate->applicationOpenURLOptions(*this, url, options);
}

void Application::handleTermination()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_delegate)
        m_delegate->applicationWillTerminate(*this);
}

void Application::handleRemoteNotification(const QVariantMap &payload,
                                           std::function<void(BackgroundFetchResult)> completion)
{
    // An empty completion becomes a no-op, so both the fallback below and the delegate can call it
    // without checking.
    if (!completion)
        completion = [](BackgroundFetchResult) {
        };
    if (!m_delegate) {
        completion(BackgroundFetchResult::noData);
        return;
    }
    m_delegate->applicationDidReceiveRemoteNotificationFetchCompletionHandler(*this, payload,
                                                                              std::move(completion));
}

void Application::handleShortcutItem(const ShortcutItem &item, std::function<void(bool)> completion)
{
    if (!completion)
        completion = [](bool) {
        };
    if (!m_delegate) {
        completion(false);
        return;
    }
    m_delegate->applicationPerformActionForShortcutItemCompletionHandler(*this, item, std::move(completion));
}

QList<ShortcutItem> Application::shortcutItems() const
{
    std::lock_guard lock(m_mutex);
    return m_shortcutItems;
}

void Application::setShortcutItems(const QList<ShortcutItem> &items)
{
    std::lock_guard lock(m_mutex);
    m_shortcutItems = items;
}

void Application::registerForRemoteNotifications()
{
    std::lock_guard lock(m_mutex);
    m_registeredForRemoteNotifications = true;
}

bool Application::isRegisteredForRemoteNotifications() const
{
    std::lock_guard lock(m_mutex);
    return m_registeredForRemoteNotifications;
}

void Application::requestExit(int status)
{
    if (QCoreApplication::instance()) {
        QCoreApplication::exit(status);
        return;
    }
    // Without a Qt application there is no event loop to end, so the process exits at once.
    std::exit(status);
}

} // namespace velmorant::platform
