#pragma once

#include "application_delegate.h"

#include <QList>
#include <memory>
#include <mutex>
#include <vector>

namespace velmorant::platform {

/// The running application: its state, its delegate and what the app asks of the system (quick actions,
/// registration for pushes, the end of the process). The host feeds it the system's events (launch, state
/// changes, opened URLs, pushes, quick actions), which it hands to the delegate. Main thread only, except
/// where said otherwise.
class Application
{
public:
    enum class State { active = 0, inactive = 1, background = 2 };

    Application();
    virtual ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    /// The application of the process: a plain one until the host or a test installs another.
    static Application &shared();
    static std::shared_ptr<Application> sharedPointer();
    static std::shared_ptr<Application> install(std::shared_ptr<Application> application);

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate);
    ApplicationDelegate *delegate() const { return m_delegate.get(); }
    const std::shared_ptr<ApplicationDelegate> &delegatePointer() const { return m_delegate; }

    State applicationState() const { return m_state; }

    /// Parts of the system that watch the state themselves, as the platform's notifications let them
    /// (the sign-in kit learns that the user came back from the browser). Called after the delegate.
    using StateObserver = std::function<void(State previous, State current)>;
    void addStateObserver(StateObserver observer);
    bool isLaunched() const { return m_launched; }

    // Events from the system.

    /// Finishes launching: the delegate's answer. The app is active afterwards.
    bool finishLaunching(const QVariantMap &launchOptions);
    /// Moves to a new state, telling the delegate what the move means. Moves before launching has finished
    /// are only recorded.
    void changeState(State state);
    /// A URL the system asks the app to open; the delegate's answer. A text that is not a URL opens nothing.
    bool handleOpenUrl(const QString &text, const QVariantMap &options = {});
    void handleTermination();
    /// The injection point of push notifications: tests, and a push service once there is one.
    void handleRemoteNotification(const QVariantMap &payload,
                                  std::function<void(BackgroundFetchResult)> completion = {});
    void handleShortcutItem(const ShortcutItem &item, std::function<void(bool)> completion = {});

    // What the app asks of the system.

    /// The app's dynamic quick actions. Safe from any thread.
    QList<ShortcutItem> shortcutItems() const;
    void setShortcutItems(const QList<ShortcutItem> &items);
    /// Asks for a push token. There is no push service on the desktop, so only the wish is recorded.
    virtual void registerForRemoteNotifications();
    bool isRegisteredForRemoteNotifications() const;
    /// Ends the process with the status: the event loop ends and the entry point returns the status.
    virtual void requestExit(int status);

private:
    std::shared_ptr<ApplicationDelegate> m_delegate;
    State m_state = State::inactive;
    bool m_launched = false;
    bool m_terminated = false;
    mutable std::mutex m_mutex;
    QList<ShortcutItem> m_shortcutItems;
    std::vector<StateObserver> m_stateObservers;
    bool m_registeredForRemoteNotifications = false;
};

} // namespace velmorant::platform
