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
#include <sys/wait.h>
#include <thread>

namespace launch_bench {

inline constexpr int LaunchTimeoutMs = 60000;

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

/// Milliseconds from the start of the program to the line on its stdout; none when it never came.
inline std::optional<double> launchToLine(const QString &program, const QProcessEnvironment &environment,
                                          const QByteArray &line)
{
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
    reapOrphans();
    return reported ? std::optional<double>(elapsed) : std::nullopt;
}

/// Times the app against the empty window, started in turn in each iteration: the iteration time is the
/// app's, "empty_window_ms" the baseline's and "app_over_empty" their ratio. Both are started once, untimed,
/// before the loop, so the figures are of later launches on set-up folders.
inline void measureAgainstEmptyWindow(benchmark::State &state,
                                      const std::function<std::optional<double>()> &launchApp,
                                      const std::function<std::optional<double>()> &launchEmpty)
{
    if (!launchApp() || !launchEmpty()) {
        state.SkipWithError("a child did not report its frame");
        return;
    }
    double appTotal = 0;
    double emptyTotal = 0;
    bool appFirst = true;
    for (auto _ : state) {
        std::optional<double> appMs;
        std::optional<double> emptyMs;
        // Alternating the order keeps a drift of the machine's load from favouring either.
        if (appFirst) {
            appMs = launchApp();
            emptyMs = launchEmpty();
        } else {
            emptyMs = launchEmpty();
            appMs = launchApp();
        }
        appFirst = !appFirst;
        if (!appMs || !emptyMs) {
            state.SkipWithError("a child did not report its frame");
            return;
        }
        state.SetIterationTime(*appMs / 1000.0);
        appTotal += *appMs;
        emptyTotal += *emptyMs;
    }
    const double iterations = double(state.iterations());
    state.counters["app_ms"] = appTotal / iterations;
    state.counters["empty_window_ms"] = emptyTotal / iterations;
    state.counters["app_over_empty"] = emptyTotal > 0 ? appTotal / emptyTotal : 0;
}

} // namespace launch_bench
