#include "lifecycle_tracker.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace velmorant::platform {

LifecycleTracker::LifecycleTracker(Application &application, QObject *parent)
    : QObject(parent)
    , m_application(application)
{
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, &LifecycleTracker::update);
        gui->installEventFilter(this);
    }
}

LifecycleTracker::~LifecycleTracker()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

Application::State LifecycleTracker::stateFor(Qt::ApplicationState qtState, bool allWindowsMinimized)
{
    if (allWindowsMinimized || qtState == Qt::ApplicationHidden || qtState == Qt::ApplicationSuspended)
        return Application::State::background;
    return qtState == Qt::ApplicationActive ? Application::State::active : Application::State::inactive;
}

bool LifecycleTracker::allWindowsMinimized()
{
    bool anyVisible = false;
    for (const QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        anyVisible = true;
        if (window->visibility() != QWindow::Minimized)
            return false;
    }
    return anyVisible;
}

void LifecycleTracker::update()
{
    apply(QGuiApplication::applicationState(), allWindowsMinimized());
}

void LifecycleTracker::apply(Qt::ApplicationState qtState, bool allWindowsMinimized)
{
    if (qtState == Qt::ApplicationActive)
        m_desktopActivated = true;
    // Until the desktop first gives a window the focus, the app's windows are still being mapped: that is
    // the launch going on, not the app resigning the active state the launch gave it. Read as a resign, it
    // would make the first activation look like the user coming back from elsewhere (from the browser of a
    // sign-in begun at launch, say).
    else if (!m_desktopActivated && qtState == Qt::ApplicationInactive)
        qtState = Qt::ApplicationActive;
    m_application.changeState(stateFor(qtState, allWindowsMinimized));
}

bool LifecycleTracker::eventFilter(QObject *watched, QEvent *event)
{
    // Minimising and restoring a window change the app's state without Qt reporting one.
    if (event->type() == QEvent::WindowStateChange && watched->isWidgetType())
        QMetaObject::invokeMethod(this, &LifecycleTracker::update, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

} // namespace velmorant::platform
