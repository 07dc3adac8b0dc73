// Launch to the first window: the app, started as a user starts it, until its window's first frame is
// painted (its launch screen, in the splash screen's colour, which shows while the app launches), next to
// an empty QApplication showing one window of the same size. Both are started in turn
// in each iteration, on the same data and runtime folders, so the ratio holds on a loaded machine. Each
// child reports its first frame on stdout and ends there (see first_frame_report.h); what it leaves running
// in the background is waited for, untimed, before the next launch.
//
// The figures: the iteration time is the app's launch; "empty_window_ms" the baseline's; "app_over_empty"
// their ratio. Both children are started once, untimed, before the loop, so the figures are of warm
// launches on an existing data folder.

#include "launch/child_launch.h"
#include "platform/app/first_frame_report.h"

#include <benchmark/benchmark.h>

namespace {

/// The launch of the program to the line of its first frame; none when it failed.
std::optional<launch_bench::Launch> launchToFirstFrame(const QString &program,
                                                       const QProcessEnvironment &environment)
{
    return launch_bench::launchToLine(program, environment, QByteArray(velmorant::platform::FirstFrameLine));
}

void BM_LaunchToFirstWindow(benchmark::State &state)
{
    const QString app = launch_bench::appPath();
    const QString empty = QStringLiteral(VELMORANT_EMPTY_WINDOW_PATH);
    launch_bench::Folders folders;
    const QProcessEnvironment environment = folders.environment(
        {{QString::fromLatin1(velmorant::platform::QuitAfterFirstFrameVariable), QStringLiteral("1")}});
    launch_bench::measureAgainstEmptyWindow(
        state, [&] { return launchToFirstFrame(app, environment); },
        [&] { return launchToFirstFrame(empty, environment); });
}
BENCHMARK(BM_LaunchToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return launch_bench::benchmarkMain(argc, argv);
}
