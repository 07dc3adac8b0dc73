#pragma once

// What the launch benchmarks share: each starts children as a user starts the app, times them to a line
// they write on stdout, and waits, untimed, for whatever they leave running before the next launch.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <optional>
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
    /// All the program wrote on stdout.
    QByteArray output;
};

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

/// Starts the program and times it to the line on its stdout; none when the line never came.
inline std::optional<Launch> launchToLine(const QString &program, const QProcessEnvironment &environment,
                                          const QByteArray &line)
{
    const double cpuBefore = childrenCpuMs();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    QByteArray output;
    while (!output.contains(line) && process.waitForReadyRead(LaunchTimeoutMs))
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
    return Launch {elapsed, childrenCpuMs() - cpuBefore, output};
}

/// Times the app against the empty window, started in turn in each iteration: the iteration time is the
/// app's, "empty_window_ms" the baseline's and "app_over_empty" their ratio; "app_cpu_ms",
/// "empty_window_cpu_ms" and "cpu_app_over_empty" are the same for the processor time per launch, which a
/// loaded machine disturbs less. Both are started once, untimed, before the loop, so the figures are of
/// later launches on set-up folders.
inline void measureAgainstEmptyWindow(benchmark::State &state,
                                      const std::function<std::optional<Launch>()> &launchApp,
                                      const std::function<std::optional<Launch>()> &launchEmpty)
{
    if (!launchApp() || !launchEmpty()) {
        state.SkipWithError("a child did not report its frame");
        return;
    }
    Launch appTotal;
    Launch emptyTotal;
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
        state.SetIterationTime(app->ms / 1000.0);
        appTotal.ms += app->ms;
        appTotal.cpuMs += app->cpuMs;
        emptyTotal.ms += empty->ms;
        emptyTotal.cpuMs += empty->cpuMs;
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
}

} // namespace launch_bench
