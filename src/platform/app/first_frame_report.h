#pragma once

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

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

/// A process's resident memory in kilobytes (VmRSS) from its status file, or -1 where /proc does not tell it.
inline long residentKilobytesIn(const char *statusPath)
{
    std::FILE *status = std::fopen(statusPath, "r");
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

/// The process's resident memory in kilobytes (VmRSS), or -1 where /proc does not tell it.
inline long residentKilobytes()
{
    return residentKilobytesIn("/proc/self/status");
}

/// The process's resident memory with that of the processes it started and that still run (the video
/// player's): what the app holds. Pages the processes share (the C and Qt libraries) count in each.
inline long residentKilobytesWithChildren()
{
    long total = residentKilobytes();
    if (total < 0)
        return total;
    // Children are listed per thread of the process that started them.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : children.readAll().split(' ')) {
            if (pid.trimmed().isEmpty())
                continue;
            const QByteArray path = "/proc/" + pid.trimmed() + "/status";
            total += std::max(0L, residentKilobytesIn(path.constData()));
        }
    }
    return total;
}

/// Writes `line` on stdout (followed by the resident memory when ReportResidentMemoryVariable is set) and
/// ends the process at once: nothing after the frame is measured, and nothing is saved.
[[noreturn]] inline void reportLineAndExit(const char *line)
{
    std::fputs(line, stdout);
    if (qEnvironmentVariableIsSet(ReportResidentMemoryVariable))
        std::printf("%s%ld\n", ResidentMemoryPrefix, residentKilobytes());
    std::fflush(stdout);
    std::_Exit(0);
}

/// Watches the window: once its next frame has been painted, reports `line` (reportLineAndExit). With
/// `counts`, only a frame painted while it answers true.
inline void reportFrameAndExit(QWidget *window, const char *line, std::function<bool()> counts = {})
{
    class Watcher final : public QObject
    {
    public:
        Watcher(QWidget *window, const char *line, std::function<bool()> counts)
            : QObject(window)
            , m_window(window)
            , m_line(line)
            , m_counts(std::move(counts))
        {
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (m_seen)
                return false;
            if (watched == m_window && event->type() == QEvent::Paint) {
                m_seen = !m_counts || m_counts();
                // The paint event comes before the painting. A frame asked for by an update request ends with
                // its handling below; one painted otherwise (the first, on exposure) is reported on the next
                // turn.
                if (m_seen && !m_delivering)
                    QTimer::singleShot(0, [line = m_line] { reportLineAndExit(line); });
                return false;
            }
            // A later frame is painted and shown while the window handles an update request: the handling is
            // done here, so that the line follows the frame at once.
            if (watched != m_window || event->type() != QEvent::UpdateRequest || m_delivering)
                return false;
            m_delivering = true;
            watched->event(event);
            m_delivering = false;
            if (m_seen)
                reportLineAndExit(m_line);
            return true;
        }

    private:
        QWidget *m_window;
        const char *m_line;
        std::function<bool()> m_counts;
        bool m_seen = false;
        bool m_delivering = false;
    };
    window->installEventFilter(new Watcher(window, line, std::move(counts)));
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
