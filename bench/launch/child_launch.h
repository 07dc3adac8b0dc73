#pragma once

// What the launch benchmarks share: each starts children as a user starts the app, times them to a line
// they write on stdout, and waits, untimed, for whatever they leave running before the next launch.

#include "platform/app/first_frame_report.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <optional>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

namespace launch_bench {

inline constexpr int LaunchTimeoutMs = 60000;

/// The app to launch: the one built beside the benchmark, or another build of it named in
/// VELMORANT_BENCH_APP (an earlier build, to compare before and after against the same baseline).
inline QString appPath()
{
    return qEnvironmentVariable("VELMORANT_BENCH_APP", QStringLiteral(VELMORANT_APP_PATH));
}

/// A data folder and a runtime folder of their own: no running app takes the launch over.
struct Folders
{
    QTemporaryDir root {QDir::tempPath() + QStringLiteral("/velmorant-bench-launch-XXXXXX")};

    QProcessEnvironment environment(const QList<std::pair<QString, QString>> &extra) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("VELMORANT_DATA_HOME"), root.path() + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path());
        for (const auto &[name, value] : extra)
            environment.insert(name, value);
        return environment;
    }
};

/// Waits, untimed, until the processes a child left behind have ended: the app's background work would
/// otherwise run on into the next launch. The benchmark is their subreaper (prctl in main()).
inline void reapOrphans()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < LaunchTimeoutMs) {
        const pid_t pid = waitpid(-1, nullptr, WNOHANG);
        if (pid < 0)
            return; // no children left
        if (pid == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

/// One launch: milliseconds from the start of the program to the line on its stdout, and the processor
/// time (user and system) that the program and whatever it started used until they all ended.
struct Launch
{
    double ms = 0;
    double cpuMs = 0;
    /// The resident memory the program reported after its line (ReportResidentMemoryVariable); none when
    /// it was not asked to.
    std::optional<double> residentMb;
    /// All the program wrote on stdout.
    QByteArray output;
};

/// The resident memory reported in the output, in megabytes; none when the output has no such line.
inline std::optional<double> reportedResidentMb(const QByteArray &output)
{
    const QByteArray prefix(velmorant::platform::ResidentMemoryPrefix);
    const qsizetype at = output.indexOf(prefix);
    if (at < 0)
        return std::nullopt;
    const qsizetype end = output.indexOf('\n', at);
    bool ok = false;
    const double kilobytes = output.mid(at + prefix.size(), end - at - prefix.size()).toDouble(&ok);
    return ok && kilobytes > 0 ? std::optional<double>(kilobytes / 1024.0) : std::nullopt;
}

/// The processor time of the children ended and waited for so far, in milliseconds.
inline double childrenCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

/// Starts the program and times it to the line on its stdout; none when the line never came within the
/// time-out.
inline std::optional<Launch> launchToLine(const QString &program, const QProcessEnvironment &environment,
                                          const QByteArray &line, int timeoutMs = LaunchTimeoutMs)
{
    const double cpuBefore = childrenCpuMs();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    QByteArray output;
    while (!output.contains(line) && process.waitForReadyRead(timeoutMs))
        output += process.readAllStandardOutput();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    const bool reported = output.contains(line);
    if (!process.waitForFinished(LaunchTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    output += process.readAllStandardOutput();
    reapOrphans();
    if (!reported)
        return std::nullopt;
    // Every child of this process has ended and been waited for: the difference is this launch's alone.
    return Launch {elapsed, childrenCpuMs() - cpuBefore, reportedResidentMb(output), output};
}

/// Times the app against the empty window, started in turn in each iteration: the iteration time is the
/// app's, "empty_window_ms" the baseline's and "app_over_empty" their ratio; "app_cpu_ms",
/// "empty_window_cpu_ms" and "cpu_app_over_empty" are the same for the processor time per launch, which a
/// loaded machine disturbs less. When the children report their memory, "app_resident_mb",
/// "empty_window_resident_mb" and "resident_app_over_empty" are the same for the resident memory at their
/// lines. Both are started once, untimed, before the loop, so the figures are of later launches on set-up
/// folders.
inline void measureAgainstEmptyWindow(benchmark::State &state,
                                      const std::function<std::optional<Launch>()> &launchApp,
                                      const std::function<std::optional<Launch>()> &launchEmpty)
{
    const std::optional<Launch> firstApp = launchApp();
    const std::optional<Launch> firstEmpty = launchEmpty();
    if (!firstApp || !firstEmpty) {
        state.SkipWithError("a child did not report its frame");
        return;
    }
    // Memory is measured when asked of either child, and then each must report it.
    const bool memory = firstApp->residentMb || firstEmpty->residentMb;
    if (memory && (!firstApp->residentMb || !firstEmpty->residentMb)) {
        state.SkipWithError("a child did not report its memory");
        return;
    }
    Launch appTotal {0, 0, 0.0, {}};
    Launch emptyTotal {0, 0, 0.0, {}};
    const auto add = [memory](Launch &total, const Launch &launch) {
        total.ms += launch.ms;
        total.cpuMs += launch.cpuMs;
        if (memory)
            *total.residentMb += *launch.residentMb;
    };
    bool appFirst = true;
    for (auto _ : state) {
        std::optional<Launch> app;
        std::optional<Launch> empty;
        // Alternating the order keeps a drift of the machine's load from favouring either.
        if (appFirst) {
            app = launchApp();
            empty = launchEmpty();
        } else {
            empty = launchEmpty();
            app = launchApp();
        }
        appFirst = !appFirst;
        if (!app || !empty) {
            state.SkipWithError("a child did not report its frame");
            return;
        }
        if (memory && (!app->residentMb || !empty->residentMb)) {
            state.SkipWithError("a child did not report its memory");
            return;
        }
        state.SetIterationTime(app->ms / 1000.0);
        add(appTotal, *app);
        add(emptyTotal, *empty);
    }
    const double iterations = double(state.iterations());
    const auto ratio = [](double a, double b) {
        return b > 0 ? a / b : 0;
    };
    state.counters["app_ms"] = appTotal.ms / iterations;
    state.counters["empty_window_ms"] = emptyTotal.ms / iterations;
    state.counters["app_over_empty"] = ratio(appTotal.ms, emptyTotal.ms);
    state.counters["app_cpu_ms"] = appTotal.cpuMs / iterations;
    state.counters["empty_window_cpu_ms"] = emptyTotal.cpuMs / iterations;
    state.counters["cpu_app_over_empty"] = ratio(appTotal.cpuMs, emptyTotal.cpuMs);
    if (memory) {
        state.counters["app_resident_mb"] = *appTotal.residentMb / iterations;
        state.counters["empty_window_resident_mb"] = *emptyTotal.residentMb / iterations;
        state.counters["resident_app_over_empty"] = ratio(*appTotal.residentMb, *emptyTotal.residentMb);
    }
}

/// The benchmarks' main: processes the children leave behind become this process's own, so that
/// reapOrphans() sees them.
inline int benchmarkMain(int argc, char **argv)
{
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace launch_bench
