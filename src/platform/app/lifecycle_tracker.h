#pragma once

#include "application.h"

#include <QObject>

namespace velmorant::platform {

/// Turns the desktop's notion of the app's state into the phone's: the app is in the background while Qt
/// reports it hidden or suspended, or while every visible window of the app is minimised; otherwise it is
/// active when it has the focus and inactive when not. The launch leaves the app active: it turns inactive
/// only once the desktop has given it the focus and taken it away again.
class LifecycleTracker : public QObject
{
    Q_OBJECT

public:
    /// Follows the application state of the running QGuiApplication and its windows.
    explicit LifecycleTracker(Application &application, QObject *parent = nullptr);
    ~LifecycleTracker() override;

    static Application::State stateFor(Qt::ApplicationState qtState, bool allWindowsMinimized);
    /// Whether the app shows at least one window and all the visible ones are minimised.
    static bool allWindowsMinimized();

    /// Reads the current state again and hands a change to the application.
    void update();
    /// Hands a change to the application as if the desktop reported these (what update() reads).
    void apply(Qt::ApplicationState qtState, bool allWindowsMinimized);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Application &m_application;
    bool m_desktopActivated = false;
};

} // namespace velmorant::platform
