// Launch to the tab bar: the app, started as a user starts it, through its whole launch (start-up routine
// with the store and the configuration, the update check, the launch message, the user record and consent
// on the embedded backend, the notification prompt) until the tab bar's first frame is painted, next to an
// empty QApplication showing one window of the same size to its first frame. Both are started in turn in
// each iteration, on the same data and runtime folders, so the ratio holds on a loaded machine.
//
// The figures: the iteration time is the app's launch to the tab bar; "empty_window_ms" the baseline's;
// "app_over_empty" their ratio. The app is started once, untimed, before the loop (a first launch, which
// sets up the store and accepts the consent), so the figures are of later launches of a set-up app. The
// tab bar fades in over a further 0.25 s from that frame on. The app talks to the simulated Twitter server,
// as local runs do (the consent accepts by itself only then); nobody signs in, so the launch asks it nothing.

#include "launch/child_launch.h"
#include "platform/app/first_frame_report.h"
#include "sandbox/twitter_sandbox.h"
#include "shell/launch/launch_report.h"
#include "shell/launch/shell_setup.h"

#include <benchmark/benchmark.h>

namespace {

using launch_bench::launchToLine;

void BM_LaunchToTabBar(benchmark::State &state)
{
    const QString app = launch_bench::appPath();
    const QString empty = QStringLiteral(VELMORANT_EMPTY_WINDOW_PATH);
    launch_bench::Folders folders;
    velmorant::sandbox::TwitterSandbox twitter;
    if (!twitter.start()) {
        state.SkipWithError("the simulated Twitter server did not start");
        return;
    }
    using velmorant::sandbox::Host;
    const QProcessEnvironment appEnvironment = folders.environment(
        {{QString::fromLatin1(velmorant::QuitAfterTabBarVariable), QStringLiteral("1")},
         {QString::fromLatin1(velmorant::AcceptConsentVariable), QStringLiteral("1")},
         {QStringLiteral("VELMORANT_TWITTER_API_URL"), twitter.baseUrl(Host::Rest).toString()},
         {QStringLiteral("VELMORANT_TWITTER_UPLOAD_URL"), twitter.baseUrl(Host::Upload).toString()}});
    const QProcessEnvironment emptyEnvironment = folders.environment(
        {{QString::fromLatin1(velmorant::platform::QuitAfterFirstFrameVariable), QStringLiteral("1")}});
    const QByteArray tabBar(velmorant::TabBarLine);
    const QByteArray firstFrame(velmorant::platform::FirstFrameLine);
    launch_bench::measureAgainstEmptyWindow(
        state, [&] { return launchToLine(app, appEnvironment, tabBar); },
        [&] { return launchToLine(empty, emptyEnvironment, firstFrame); });
}
BENCHMARK(BM_LaunchToTabBar)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return launch_bench::benchmarkMain(argc, argv);
}
