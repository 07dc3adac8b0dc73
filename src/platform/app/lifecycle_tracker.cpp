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
    m_application.changeState(stateFor(QGuiApplication::applicationState(), allWindowsMinimized()));
}

bool LifecycleTracker::eventFilter(QObject *watched, QEvent *event)
{
    // Minimising and restoring a window change the app's state without Qt reporting one.
    if (event->type() == QEvent::WindowStateChange && watched->isWidgetType())
        QMetaObject::invokeMethod(this, &LifecycleTracker::update, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

} // namespace velmorant::platform
