#include "first_frame.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace velmorant::platform::FirstFrame {

namespace {
enum class Stage { unwatched, waiting, painted };

Stage g_stage = Stage::unwatched;
std::vector<Task> g_waiting;

void release()
{
    // Work handed over while the waiting work runs joins it, so that it keeps its place after it.
    while (!g_waiting.empty()) {
        for (Task &work : std::exchange(g_waiting, {}))
            work();
    }
    g_stage = Stage::painted;
}

class Watcher final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *, QEvent *event) override
    {
        // The paint event comes before the painting: the work follows on a later turn, after the frame
        // (and after whatever else watches for it, such as the launch benchmark's report).
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, release);
        }
        return false;
    }

    ~Watcher() override
    {
        if (!m_seen && g_stage == Stage::waiting)
            QTimer::singleShot(0, release);
    }

private:
    bool m_seen = false;
};
} // namespace

void expect()
{
    if (g_stage == Stage::unwatched)
        g_stage = Stage::waiting;
}

void watch(QWidget *window)
{
    if (!window) {
        if (g_stage == Stage::waiting)
            release();
        return;
    }
    window->installEventFilter(new Watcher(window));
}

void whenPainted(Task work)
{
    switch (g_stage) {
    case Stage::unwatched:
        work();
        break;
    case Stage::waiting:
        g_waiting.push_back(std::move(work));
        break;
    case Stage::painted:
        MainQueue::async(std::move(work));
        break;
    }
}

void whenPaintedOrNow(Task work)
{
    if (g_stage == Stage::waiting)
        g_waiting.push_back(std::move(work));
    else
        work();
}

void resetForTesting()
{
    g_stage = Stage::unwatched;
    g_waiting.clear();
}

} // namespace velmorant::platform::FirstFrame
