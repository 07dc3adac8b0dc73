// The running app's memory: the app, started as a user starts it, signed in to the simulated server's demo
// account, walks its screens and reports its resident memory (VmRSS) at the end:
//  - AppMemoryAfterEveryTab: it opens every feature tab in turn and waits on each until its screen has
//    shown its data;
//  - AppMemoryAfterLongWalk: after every tab it walks at length as a user looking around does: the top
//    tweets, the photo browser through 46 photos, the collage, a dozen videos (portrait and landscape
//    clips and animated GIFs), every theme of the word cloud and the details of five followers.
// The baseline of both is an empty QApplication showing one window of the same size, reporting its
// resident memory at its first frame. Both are started in turn in each iteration, on the same data and
// runtime folders.
//
// The figures: the iteration time is the app's launch to the end of its walk; "app_resident_mb" and
// "empty_window_resident_mb" the mean resident memory of each, and "resident_app_over_empty" their ratio;
// the times beside them are those of launch_bench::measureAgainstEmptyWindow. The long walk adds what it
// tells of its videos (video_walk.h), as means over the timed launches: the resident memory of the app with
// its video player process on the top videos before the first opens ("video_before_mb"), at its highest
// while the first (a 720 x 1280 clip) plays ("video_playing_mb"), back on the list after it
// ("video_after_mb") and after all twelve ("videos_dozen_mb"), both while the player process waits for a
// next video, and a while after the last video went, the player process gone ("videos_gone_mb"); the same of
// the app's own process alone ("app_video..._mb"); and the time from a tap on a video's row to its first
// picture, as the median and the slowest of the first video of each launch, which starts the player process
// ("first_picture_first_median_ms", "..._max_ms"), and of the later ones, which find it running
// ("first_picture_later_median_ms", "..._max_ms"). The app is started
// once, untimed, before the loop (a first launch, which sets up the store, accepts the consent and
// downloads the account), so the figures are of later launches of a set-up app. Signing in goes through
// tools/stand-in-browser, as in local runs (the keychain holds no session between launches), so the
// benchmark runs on a display: QT_QPA_PLATFORM=xcb xvfb-run -a build/release/bench/bench_app_memory.

#include "launch/child_launch.h"
#include "platform/app/first_frame_report.h"
#include "sandbox/twitter_sandbox.h"
#include "screens/walk/long_walk_report.h"
#include "screens/walk/video_walk.h"
#include "shell/launch/every_tab_report.h"
#include "shell/launch/shell_setup.h"

#include <QSemaphore>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

/// The simulated Twitter server on a thread and event loop of its own, until the benchmark ends.
class SandboxThread final : public QThread
{
public:
    ~SandboxThread() override
    {
        quit();
        wait();
    }

    bool startAndWait()
    {
        start();
        m_ready.acquire();
        return m_started;
    }

    QString rest;
    QString upload;
    QString consumerKey;
    QString consumerSecret;

protected:
    void run() override
    {
        velmorant::sandbox::TwitterSandbox sandbox;
        m_started = sandbox.start();
        using velmorant::sandbox::Host;
        rest = sandbox.baseUrl(Host::Rest).toString();
        upload = sandbox.baseUrl(Host::Upload).toString();
        consumerKey = sandbox.consumerKey();
        consumerSecret = sandbox.consumerSecret();
        m_ready.release();
        if (m_started)
            exec();
    }

private:
    QSemaphore m_ready;
    bool m_started = false;
};

/// The numbers on the line of the output that starts with the prefix; none without such a line.
std::vector<double> numbersAfter(const QByteArray &output, const char *prefix)
{
    const QByteArray start(prefix);
    const qsizetype at = output.indexOf(start);
    if (at < 0)
        return {};
    const qsizetype end = output.indexOf('\n', at);
    std::vector<double> numbers;
    for (const QByteArray &word : output.mid(at + start.size(), end - at - start.size()).split(' ')) {
        bool ok = false;
        const double number = word.toDouble(&ok);
        if (ok)
            numbers.push_back(number);
    }
    return numbers;
}

/// What the long walk told of its videos, over the launches seen.
class VideoFigures
{
public:
    void add(const QByteArray &output)
    {
        std::vector<double> memory = numbersAfter(output, velmorant::VideoMemoryPrefix);
        const std::vector<double> app = numbersAfter(output, velmorant::VideoAppMemoryPrefix);
        if (memory.size() != 5 || app.size() != 5)
            return;
        memory.insert(memory.end(), app.begin(), app.end());
        for (size_t i = 0; i < memory.size(); ++i)
            m_memoryKb[i] += memory[i];
        ++m_launches;
        const std::vector<double> times = numbersAfter(output, velmorant::VideoFirstPicturePrefix);
        if (times.empty())
            return;
        m_firstVideoMs.push_back(times.front());
        m_laterVideosMs.insert(m_laterVideosMs.end(), times.begin() + 1, times.end());
    }

    /// Nothing from an app whose walk has no videos (an earlier build).
    void report(benchmark::State &state)
    {
        if (m_launches == 0)
            return;
        // With the video player's process, then the app's own alone.
        const char *names[]
            = {"video_before_mb",     "video_playing_mb",    "video_after_mb",       "videos_dozen_mb",
               "videos_gone_mb",      "app_video_before_mb", "app_video_playing_mb", "app_video_after_mb",
               "app_videos_dozen_mb", "app_videos_gone_mb"};
        for (size_t i = 0; i < std::size(names); ++i)
            state.counters[names[i]] = m_memoryKb[i] / 1024.0 / m_launches;
        // The first video of a launch starts the player process; the next ones find it running.
        for (const auto &[prefix, times] : {std::pair("first_picture_first_", &m_firstVideoMs),
                                            std::pair("first_picture_later_", &m_laterVideosMs)}) {
            if (times->empty())
                continue;
            std::sort(times->begin(), times->end());
            state.counters[std::string(prefix) + "median_ms"] = (*times)[times->size() / 2];
            state.counters[std::string(prefix) + "max_ms"] = times->back();
        }
    }

private:
    int m_launches = 0;
    double m_memoryKb[10] = {};
    std::vector<double> m_firstVideoMs;
    std::vector<double> m_laterVideosMs;
};

/// The app walking as `walk` asks, to the line it writes at the end (within the time-out), against the empty
/// window. `heard` gets the app's output of each timed launch.
void measureWalk(benchmark::State &state, const char *walk, const char *line, int timeoutMs,
                 const std::function<void(const QByteArray &)> &heard = {})
{
    // The sign-in hands its page to the browser through the platform, which the offscreen one cannot do.
    if (qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")) == u"offscreen") {
        state.SkipWithError(
            "needs a display for the sign-in: QT_QPA_PLATFORM=xcb xvfb-run -a bench_app_memory");
        return;
    }
    const QString app = launch_bench::appPath();
    const QString empty = QStringLiteral(VELMORANT_EMPTY_WINDOW_PATH);
    launch_bench::Folders folders;
    // The app talks to the server all through its launch, while this thread waits on the child.
    SandboxThread twitter;
    if (!twitter.startAndWait()) {
        state.SkipWithError("the simulated Twitter server did not start");
        return;
    }
    const QString memory = QString::fromLatin1(velmorant::platform::ReportResidentMemoryVariable);
    const QProcessEnvironment appEnvironment
        = folders.environment({{QString::fromLatin1(walk), QStringLiteral("1")},
                               {memory, QStringLiteral("1")},
                               {QString::fromLatin1(velmorant::AcceptConsentVariable), QStringLiteral("1")},
                               {QStringLiteral("VELMORANT_TWITTER_SIGN_IN"), QStringLiteral("1")},
                               {QStringLiteral("VELMORANT_TWITTER_API_URL"), twitter.rest},
                               {QStringLiteral("VELMORANT_TWITTER_UPLOAD_URL"), twitter.upload},
                               {QStringLiteral("VELMORANT_TWITTER_CONSUMER_KEY"), twitter.consumerKey},
                               {QStringLiteral("VELMORANT_TWITTER_CONSUMER_SECRET"), twitter.consumerSecret},
                               {QStringLiteral("VELMORANT_TWITTER_CALLBACK_PORT"), QStringLiteral("0")},
                               {QStringLiteral("BROWSER"), QStringLiteral(VELMORANT_STAND_IN_BROWSER)},
                               {QStringLiteral("VELMORANT_STAND_IN_BROWSER_MODE"), QStringLiteral("demo")}});
    const QProcessEnvironment emptyEnvironment = folders.environment(
        {{QString::fromLatin1(velmorant::platform::QuitAfterFirstFrameVariable), QStringLiteral("1")},
         {memory, QStringLiteral("1")}});
    const QByteArray walked(line);
    const QByteArray firstFrame(velmorant::platform::FirstFrameLine);
    // The first launch is untimed (see launch_bench::measureAgainstEmptyWindow).
    bool first = true;
    launch_bench::measureAgainstEmptyWindow(
        state,
        [&] {
            std::optional<launch_bench::Launch> launch
                = launch_bench::launchToLine(app, appEnvironment, walked, timeoutMs);
            if (launch && heard && !std::exchange(first, false))
                heard(launch->output);
            return launch;
        },
        [&] { return launch_bench::launchToLine(empty, emptyEnvironment, firstFrame); });
}

void BM_AppMemoryAfterEveryTab(benchmark::State &state)
{
    measureWalk(state, velmorant::OpenEveryTabVariable, velmorant::EveryTabLine,
                launch_bench::LaunchTimeoutMs);
}
BENCHMARK(BM_AppMemoryAfterEveryTab)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AppMemoryAfterLongWalk(benchmark::State &state)
{
    // The walk looks at each screen for a while: some two and a half minutes.
    VideoFigures videos;
    measureWalk(state, velmorant::LongWalkVariable, velmorant::LongWalkLine, 10 * 60 * 1000,
                [&](const QByteArray &output) { videos.add(output); });
    videos.report(state);
}
BENCHMARK(BM_AppMemoryAfterLongWalk)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return launch_bench::benchmarkMain(argc, argv);
}
