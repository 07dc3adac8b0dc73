/*
 * Runs a launch callback once, after the window's first paint or after the patience timeout,
 * whichever comes first. The watcher is a child of the window and filters its events. It empties
 * its callback on the first run, so later paints and the timer do nothing.
 */
#include "launch_screen.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace velmorant::platform {

namespace {
class LaunchScreenWatcher final : public QObject
{
public:
    LaunchScreenWatcher(QWidget &window, std::function<void()> launch, std::chrono::milliseconds patience)
        : QObject(&window)
        , m_launch(std::move(launch))
    {
        window.installEventFilter(this);
        // Bound to the watcher, so the timer is dropped if the window goes first.
        QTimer::singleShot(patience, this, &LaunchScreenWatcher::launchOnce);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // The paint event comes before the painting: launching goes on after the frame.
        if (event->type() == QEvent::Paint && m_launch)
            QTimer::singleShot(0, this, &LaunchScreenWatcher::launchOnce);
        return false;
    }

private:
    void launchOnce()
    {
        // Emptied before the call, so a paint or timer arriving during it finds nothing left to
        // run.
        if (m_launch)
            std::exchange(m_launch, {})();
    }

    std::function<void()> m_launch;
};
} // namespace

void whenLaunchScreenShown(QWidget &window, std::function<void()> launch, std::chrono::milliseconds patience)
{
    new LaunchScreenWatcher(window, std::move(launch), patience);
}

} // namespace velmorant::platform
