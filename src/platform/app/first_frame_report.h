#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace velmorant::platform {

/// The variable that asks a process to report its window's first frame and end there: the launch
/// benchmark starts the app and an empty window with it and times both to that line.
inline constexpr char QuitAfterFirstFrameVariable[] = "VELMORANT_QUIT_AFTER_FIRST_FRAME";
/// The line written on stdout once the first frame is painted.
inline constexpr char FirstFrameLine[] = "first-frame\n";
/// The variable that asks a reporting process to follow its line with its resident memory, as
/// "resident-kb <kilobytes>": the memory benchmark reads it from the app and the empty window alike.
inline constexpr char ReportResidentMemoryVariable[] = "VELMORANT_REPORT_RESIDENT_MEMORY";
/// What comes before the kilobytes on that line.
inline constexpr char ResidentMemoryPrefix[] = "resident-kb ";

/// The process's resident memory in kilobytes (VmRSS), or -1 where /proc does not tell it.
inline long residentKilobytes()
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kilobytes = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1)
            break;
    }
    std::fclose(status);
    return kilobytes;
}

/// Watches the window: once its next frame has been painted, writes `line` on stdout (followed by the
/// resident memory when ReportResidentMemoryVariable is set) and ends the process at once (nothing after
/// that frame is measured, and nothing is saved).
inline void reportFrameAndExit(QWidget *window, const char *line)
{
    class Watcher final : public QObject
    {
    public:
        Watcher(QObject *parent, const char *line)
            : QObject(parent)
            , m_line(line)
        {
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            // The paint event comes before the painting: the line follows on the next turn.
            if (event->type() == QEvent::Paint && !m_seen) {
                m_seen = true;
                QTimer::singleShot(0, [line = m_line] {
                    std::fputs(line, stdout);
                    if (qEnvironmentVariableIsSet(ReportResidentMemoryVariable))
                        std::printf("%s%ld\n", ResidentMemoryPrefix, residentKilobytes());
                    std::fflush(stdout);
                    std::_Exit(0);
                });
            }
            return false;
        }

    private:
        const char *m_line;
        bool m_seen = false;
    };
    window->installEventFilter(new Watcher(window, line));
}

/// When the variable is set, reports the window's first frame and ends there.
/// Header-only, so that the benchmark's empty window uses the very same report without the app's libraries.
inline void reportFirstFrameWhenAsked(QWidget *window)
{
    if (!window || !qEnvironmentVariableIsSet(QuitAfterFirstFrameVariable))
        return;
    reportFrameAndExit(window, FirstFrameLine);
}

} // namespace velmorant::platform
