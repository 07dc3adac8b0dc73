#include "platform/media/media_engine.h"
#include "platform/media/media_process.h"
#include "platform/media/qt_media_player.h"
#include "support/fake_media_player.h"
#include "support/http_test_server.h"
#include "support/test_video.h"
#include "support/uikit_fixture.h"
#include "support/virtual_scheduler.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>

using namespace velmorant;
using namespace std::chrono_literals;
using Status = platform::MediaPlayer::TimeControlStatus;
namespace uik = platform::uik;

namespace {
// How long a real media process may take before a test gives up on it: a guard against a hang, well beyond
// what a loaded machine with two cores needs, never a measure of speed.
constexpr auto kMediaGuard = std::chrono::seconds(120);

/// Whether a process with that id runs (a reaped one is gone from /proc).
bool processRuns(qint64 pid)
{
    return pid > 0 && QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

/// Whether the app's own process has the library mapped.
bool appMaps(const QByteArray &library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

TEST(QtMediaPlayerTest, PlaysAGeneratedTwoSecondVideoToItsEndAndPauses)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clip.ogv"));
    ASSERT_TRUE(test::writeTestVideo(path)) << "gst-launch-1.0 (scripts/deps) could not write the test video";

    platform::QtMediaPlayer player;
    player.setMuted(true);
    EXPECT_TRUE(player.isMuted());
    QList<Status> statuses;
    int ends = 0;
    player.onTimeControlStatusChanged = [&](Status status) {
        statuses << status;
    };
    player.onPlayedToEnd = [&] {
        ++ends;
    };
    std::optional<qint64> heardDuration;
    player.onDurationChanged = [&](std::optional<qint64> duration) {
        heardDuration = duration;
    };
    QList<qint64> observed;
    player.addPeriodicTimeObserverForInterval(500ms, [&](qint64 time) { observed << time; });
    std::unique_ptr<QWidget> view(player.videoView(nullptr));
    view->resize(64, 48);
    player.replaceCurrentItem(QUrl::fromLocalFile(path));
    EXPECT_FALSE(player.duration());
    player.play();
    // Real playback takes its two seconds; the bound only stops a broken backend from hanging the run.
    ASSERT_TRUE(test::processEventsUntil([&] { return ends > 0; }, kMediaGuard))
        << "error: " << player.errorString().toStdString();
    EXPECT_EQ(ends, 1);
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_TRUE(statuses.contains(Status::playing));
    EXPECT_EQ(statuses.back(), Status::paused);
    EXPECT_EQ(player.timeControlStatus(), Status::paused);
    ASSERT_TRUE(heardDuration);
    EXPECT_NEAR(double(*heardDuration), 2000, 100);
    EXPECT_EQ(player.duration(), heardDuration);
    // However many periods passed, the start and the end of playback were heard.
    EXPECT_GE(observed.size(), 2);
    // The view shows the last frame: the bars' white on the left, not the black it starts with.
    const QImage shown = view->grab().toImage();
    EXPECT_GT(qGray(shown.pixel(2, 10)), 150);
}

// A screen makes its player before it knows whether it will show a video (the publish modal's is hidden
// for pictures): the module opens with the first item, and what was set before reaches the engine.
TEST(QtMediaPlayerTest, OpensTheEngineWithItsFirstItemAndKeepsWhatWasSetBefore)
{
    platform::QtMediaPlayer player;
    player.setMuted(true);
    player.setActionAtItemEnd(platform::MediaPlayer::ActionAtItemEnd::none);
    std::unique_ptr<QWidget> view(player.videoView(nullptr));
    view->resize(64, 48);
    player.replaceCurrentItem(std::nullopt);
    player.play();
    player.seekToTime(1000);
    EXPECT_EQ(player.timeControlStatus(), Status::paused);
    EXPECT_EQ(player.currentTime(), 0);
    EXPECT_TRUE(view->findChildren<QWidget *>().isEmpty()) << "a player without an item opened the engine";

    QTemporaryDir folder;
    player.replaceCurrentItem(QUrl::fromLocalFile(folder.filePath(QStringLiteral("clip.ogv"))));
    const QList<QWidget *> pictures = view->findChildren<QWidget *>();
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures.front()->geometry(), view->rect());
    view->show();
    view->resize(80, 60);
    EXPECT_EQ(pictures.front()->geometry(), view->rect());
    EXPECT_TRUE(player.isMuted());
}

/// What the log says in the category of the media players, while it lives.
class MediaLog
{
public:
    MediaLog()
    {
        s_lines.clear();
        m_previous
            = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
                  if (QLatin1String(context.category) == QLatin1String("velmorant.media"))
                      s_lines << text;
              });
    }
    ~MediaLog() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// Without a sound server a player with an audio output stops before its first frame once it reads from the
// network: the picture plays alone, whatever the sound setting, and the log tells why once.
TEST(QtMediaPlayerTest, WithoutASoundOutputPlayersPlayMutedAndTheLogSaysSoOnce)
{
    platform::QtMediaPlayer::resetSoundOutputNoticeForTesting();
    MediaLog log;
    QTemporaryDir folder;
    platform::QtMediaPlayer first;
    platform::QtMediaPlayer second;
    for (platform::QtMediaPlayer *player : {&first, &second}) {
        player->setMuted(false);
        player->replaceCurrentItem(QUrl::fromLocalFile(folder.filePath(QStringLiteral("clip.mp4"))));
    }
    // The player process looks for a sound output as it starts; the players share it.
    const std::shared_ptr<platform::MediaProcess> process = platform::MediaProcess::shared();
    ASSERT_TRUE(process);
    ASSERT_TRUE(test::processEventsUntil([&] { return process->soundOutput().has_value(); }, kMediaGuard));
    if (*process->soundOutput())
        GTEST_SKIP() << "this machine has a sound output";
    for (platform::QtMediaPlayer *player : {&first, &second})
        EXPECT_FALSE(player->isMuted()) << "the player forgot the sound setting it was given";
    EXPECT_EQ(log.lines(), QStringList {QStringLiteral("No sound output: videos play muted.")});
}

TEST(MediaProcess, TheProgramIsFoundInTheBuildAndAMissingOneSaysWhere)
{
    QString error;
    EXPECT_FALSE(platform::MediaProcess::findProgram(platform::MediaProcess::searchPaths(), &error).isEmpty())
        << error.toStdString();
    const QString missing = QStringLiteral("/nonexistent/velmorant-media");
    EXPECT_TRUE(platform::MediaProcess::findProgram({missing}, &error).isEmpty());
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
}

// The players alive at one time share one process, which outlives the last of them for a while, so that
// the next video's screen finds it running, and then ends: what the decoders took goes with it. One that
// crashes takes no player with it for good: the next item starts a new process and plays.
TEST(MediaProcess, PlayersShareAProcessThatOutlivesTheLastForAWhileAndOneThatCrashedIsReplaced)
{
    test::ScopedVirtualClock clock;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clip.ogv"));
    ASSERT_TRUE(test::writeTestVideo(path));
    const QUrl clip = QUrl::fromLocalFile(path);

    auto first = std::make_unique<platform::QtMediaPlayer>();
    auto second = std::make_unique<platform::QtMediaPlayer>();
    first->setMuted(true);
    second->setMuted(true);
    first->replaceCurrentItem(clip);
    second->replaceCurrentItem(clip);
    const qint64 pid = first->mediaProcessId();
    ASSERT_TRUE(test::processEventsUntil([&] { return processRuns(pid) && first->duration(); }, kMediaGuard));
    EXPECT_EQ(second->mediaProcessId(), pid);

    // The process is killed as a decoder's crash would end it: the player stops, says so, and the next
    // item plays in a new process.
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(test::processEventsUntil([&] { return !first->errorString().isEmpty(); }, kMediaGuard));
    EXPECT_EQ(first->timeControlStatus(), Status::paused);
    int ends = 0;
    first->onPlayedToEnd = [&] {
        ++ends;
    };
    first->replaceCurrentItem(clip);
    second->replaceCurrentItem(clip);
    first->play();
    ASSERT_TRUE(test::processEventsUntil([&] { return ends > 0; }, kMediaGuard))
        << first->errorString().toStdString();
    const qint64 replacement = first->mediaProcessId();
    EXPECT_NE(replacement, pid);
    EXPECT_EQ(second->mediaProcessId(), replacement);
    EXPECT_TRUE(first->errorString().isEmpty()) << first->errorString().toStdString();

    first.reset();
    second.reset();
    EXPECT_TRUE(processRuns(replacement)) << "the process ended with its last player";
    // The next video within the while finds it running.
    auto next = std::make_unique<platform::QtMediaPlayer>();
    next->replaceCurrentItem(clip);
    EXPECT_EQ(next->mediaProcessId(), replacement);
    next.reset();
    clock->advance(platform::MediaProcess::LingerTime - 1ms);
    EXPECT_TRUE(processRuns(replacement)) << "the process ended before its while was over";
    clock->advance(1ms);
    EXPECT_TRUE(test::processEventsUntil([&] { return !processRuns(replacement); }, kMediaGuard))
        << "the process outlived its last player by more than its while";
}

// Qt Multimedia prints its notice of a missing sound server in every player process; the app's run says it
// once: the processes after the first that found no sound output are told to keep it to themselves.
TEST(MediaProcess, TheMissingSoundServerIsNoticedOnceARun)
{
    const QString program = platform::MediaProcess::findProgram(platform::MediaProcess::searchPaths());
    ASSERT_FALSE(program.isEmpty());
    const auto notices = [&](const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(30000));
        return QString::fromLocal8Bit(process.readAllStandardError())
            .count(QStringLiteral("PulseAudioService: pa_context_connect() failed"));
    };
    if (notices({}) == 0)
        GTEST_SKIP() << "this machine has a sound server";

    QTemporaryDir folder;
    platform::QtMediaPlayer player;
    player.replaceCurrentItem(QUrl::fromLocalFile(folder.filePath(QStringLiteral("clip.ogv"))));
    const std::shared_ptr<platform::MediaProcess> process = platform::MediaProcess::shared();
    ASSERT_TRUE(process);
    ASSERT_TRUE(test::processEventsUntil([&] { return process->soundOutput().has_value(); }, kMediaGuard));
    EXPECT_EQ(notices(platform::MediaProcess::nextArguments()), 0);
}

/// Hears nothing: the test below looks at the engine itself.
class QuietListener final : public platform::MediaEngine::Listener
{
    void timeControlStatusChanged(platform::MediaPlayer::TimeControlStatus) override { }
    void playedToEnd() override { }
    void durationChanged() override { }
    void soundOutputFound(bool) override { }
    void processEndedUnderItem() override { }
};

// A stream that breaks off after its first picture leaves the square empty, not on that picture, and a
// picture the process sent after the error does not bring it back. A stand-in for the player program answers
// the play in that order at once, which the real one does only as the network and the decoder happen to time
// it.
TEST(MediaEngineTest, AStreamThatBreaksOffLeavesTheViewEmpty)
{
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("player"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "echo 'sound 0'\n"
                 "while read player seq verb rest; do\n"
                 "  [ \"$verb\" = source ] && item=$seq\n"
                 "  if [ \"$verb\" = play ]; then\n"
                 "    head=\"$player $seq $item\"\n"
                 "    printf '%s frame 1 1 1 1 4\\n\\377\\377\\377\\377' \"$head\"\n"
                 "    printf '%s error Internal data stream error.\\n' \"$head\"\n"
                 "    printf '%s frame 1 1 1 1 4\\n\\377\\377\\377\\377' \"$head\"\n"
                 "    printf '%s state paused 0 1234\\n' \"$head\"\n"
                 "  fi\n"
                 "done\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));

    QuietListener listener;
    platform::MediaEngine engine(std::make_shared<platform::MediaProcess>(program), &listener);
    QWidget holder;
    holder.resize(64, 48);
    QWidget *view = engine.makeVideoView(&holder);
    view->resize(64, 48);
    engine.setSource(QUrl(QStringLiteral("http://127.0.0.1:9/clip.mp4")));
    engine.play();
    // The stand-in's last line tells the item's length: everything before it has been read.
    ASSERT_TRUE(test::processEventsUntil([&] { return engine.duration() == 1234; }));
    EXPECT_EQ(engine.errorString(), QStringLiteral("Internal data stream error."));
    EXPECT_EQ(engine.timeControlStatus(), Status::paused);
    EXPECT_LT(qGray(view->grab().toImage().pixel(32, 24)), 40);
}

/// A player's view on a screen, as the tweet's detail places it.
class VideoThatCannotGoOn : public test::UIKitTest
{
protected:
    VideoThatCannotGoOn()
    {
        ok = test::writeTestVideo(folder.filePath(QStringLiteral("clip.ogv")));
        place(host, QRectF(20, 100, 240, 240));
        view = player.videoView(&host);
        view->setGeometry(uik::UIView::toPixels(host.bounds()));
        view->show();
        player.onPlayedToEnd = [this] {
            ++ends;
        };
    }

    /// A click in the square, below its middle where the message is.
    bool clickTheSquare() { return uik::drive::tapAt(*window, host.frame().topLeft() + QPointF(120, 180)); }

    /// Plays to its end, with nothing said over the picture.
    void expectItPlaysToItsEnd()
    {
        ASSERT_TRUE(test::processEventsUntil([&] { return ends > 0; }, kMediaGuard))
            << player.errorString().toStdString();
        EXPECT_TRUE(player.errorString().isEmpty()) << player.errorString().toStdString();
        EXPECT_EQ(player.viewMessage(), QString());
        EXPECT_TRUE(player.isReadyForDisplay());
    }

    const QString cannotPlay = QStringLiteral("This video cannot be played.\nClick to try again.");
    QTemporaryDir folder;
    bool ok = false;
    uik::UIView host;
    platform::QtMediaPlayer player;
    QWidget *view = nullptr;
    int ends = 0;
};

TEST_F(VideoThatCannotGoOn, AProcessEndedUnderAPlayingVideoIsSaidAndAClickPlaysItInANewProcess)
{
    ASSERT_TRUE(ok);
    player.setMuted(true);
    player.replaceCurrentItem(QUrl::fromLocalFile(folder.filePath(QStringLiteral("clip.ogv"))));
    player.play();
    ASSERT_TRUE(
        test::processEventsUntil([&] { return player.timeControlStatus() == Status::playing; }, kMediaGuard));
    const qint64 pid = player.mediaProcessId();
    EXPECT_EQ(player.viewMessage(), QString());
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(test::processEventsUntil([&] { return !player.viewMessage().isEmpty(); }, kMediaGuard));
    EXPECT_EQ(player.viewMessage(), cannotPlay);
    EXPECT_EQ(player.timeControlStatus(), Status::paused);
    EXPECT_EQ(ends, 0);

    ASSERT_TRUE(clickTheSquare());
    expectItPlaysToItsEnd();
    EXPECT_NE(player.mediaProcessId(), pid);
}

// A video whose stream fails leaves its square black and says nothing, as the tweet's detail has it; the next
// play loads it again, though Qt's player keeps to an address it already has.
TEST_F(VideoThatCannotGoOn, AStreamThatFailsLeavesTheSquareBlackAndTheNextPlayLoadsItAgain)
{
    ASSERT_TRUE(ok);
    QFile clip(folder.filePath(QStringLiteral("clip.ogv")));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const QByteArray video = clip.readAll();
    bool broken = true;
    test::HttpTestServer server;
    // The whole stream to every request, from a server that serves no ranges. Over a stream it can seek in,
    // GStreamer's Ogg demuxer seeks to the end for the length while the Theora decoder sets up its output,
    // and now and then that flush leaves the decoder unable to read the headers that come again ("Could not
    // decode stream."), on a first load as on a retry: a race of GStreamer's that this test is not about.
    server.setFallback([&](const test::HttpTestRequest &) {
        test::HttpTestResponse response;
        response.headers = {{"Content-Type", "video/ogg"}, {"Accept-Ranges", "none"}};
        response.body = broken ? QByteArray(video.size(), 'x') : video;
        return response;
    });
    player.setMuted(true);
    player.replaceCurrentItem(server.url(QStringLiteral("/clip.ogv")));
    player.play();
    ASSERT_TRUE(test::processEventsUntil([&] { return !player.errorString().isEmpty(); }, kMediaGuard));
    EXPECT_EQ(player.viewMessage(), QString());
    EXPECT_EQ(player.timeControlStatus(), Status::paused);
    const qint64 pid = player.mediaProcessId();

    broken = false;
    player.play();
    expectItPlaysToItsEnd();
    EXPECT_EQ(player.mediaProcessId(), pid);
}

/// The player's time on the virtual clock, through the fake player that shares the real one's observers.
class PlayerTime : public ::testing::Test
{
protected:
    PlayerTime()
    {
        player->replaceCurrentItem(QUrl(QStringLiteral("file:///videos/clip.mp4")));
        player->setActionAtItemEnd(platform::MediaPlayer::ActionAtItemEnd::pause);
        player->onPlayedToEnd = [this] {
            ++ends;
        };
    }

    test::ScopedVirtualClock clock;
    std::unique_ptr<test::FakeMediaPlayer> player = std::make_unique<test::FakeMediaPlayer>();
    QList<qint64> times;
    int ends = 0;
};

TEST_F(PlayerTime, APeriodicObserverStepsWhilePlayingAndHearsStartsStopsAndSeeks)
{
    QList<std::optional<qint64>> durations;
    player->onDurationChanged = [&](std::optional<qint64> duration) {
        durations << duration;
    };
    EXPECT_FALSE(player->duration());
    // The publication's video: 2:05.
    player->setDuration(125000);
    EXPECT_EQ(player->duration(), 125000);
    player->addPeriodicTimeObserverForInterval(500ms, [this](qint64 time) { times << time; });

    clock->advance(2s); // paused: the time stands
    EXPECT_TRUE(times.isEmpty());
    player->play();
    clock->advance(2s);
    player->pause();
    clock->advance(2s);
    EXPECT_EQ(times, QList<qint64>({0, 500, 1000, 1500, 2000, 2000}));

    // A seek is heard at once; the item ends at its duration and the observer stops with it.
    times.clear();
    player->seekToTime(124000);
    player->play();
    clock->advance(3s);
    EXPECT_EQ(times, QList<qint64>({124000, 124000, 124500, 125000}));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->timeControlStatus(), Status::paused);

    // A new item has no known duration until it is loaded.
    player->replaceCurrentItem(QUrl(QStringLiteral("file:///videos/next.mp4")));
    EXPECT_EQ(durations, QList<std::optional<qint64>>({125000, std::nullopt}));
}

TEST_F(PlayerTime, RemovedObserversAndObserversOfAGonePlayerHearNothing)
{
    int a = 0, b = 0;
    const auto first = player->addPeriodicTimeObserverForInterval(1s, [&](qint64) { ++a; });
    // An observer may remove itself while it is told.
    platform::MediaPlayer::TimeObserverId second = 0;
    second = player->addPeriodicTimeObserverForInterval(1s, [&](qint64) {
        ++b;
        player->removeTimeObserver(second);
    });
    player->play();
    clock->advance(2s);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 1);

    player->removeTimeObserver(first);
    clock->advance(2s);
    EXPECT_EQ(a, 3);

    // An observer that lets the player go ends the telling (clean under ASan), and nothing stays scheduled.
    player->addPeriodicTimeObserverForInterval(1s, [&](qint64) { player.reset(); });
    player->addPeriodicTimeObserverForInterval(1s, [&](qint64) { ++a; });
    clock->advance(1s);
    EXPECT_FALSE(player);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(clock->pendingCount(), 0u);
}

/// Run by the test below in a child on a virtual X display; skipped anywhere else.
TEST(QtMediaPlayerOnDisplay, PlaysToItsEndInAViewOnScreen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clip.ogv"));
    ASSERT_TRUE(test::writeTestVideo(path));

    platform::QtMediaPlayer player;
    player.setMuted(true);
    int ends = 0;
    player.onPlayedToEnd = [&] {
        ++ends;
    };
    std::unique_ptr<QWidget> view(player.videoView(nullptr));
    view->resize(64, 48);
    view->show();
    player.replaceCurrentItem(QUrl::fromLocalFile(path));
    player.play();
    test::processEventsUntil([&] { return ends > 0 || !player.errorString().isEmpty(); }, kMediaGuard);
    // The stall showed as an error and no end.
    ASSERT_EQ(ends, 1) << player.errorString().toStdString();
    EXPECT_TRUE(player.errorString().isEmpty()) << player.errorString().toStdString();
    EXPECT_TRUE(player.isReadyForDisplay());
    const QImage shown = view->grab().toImage();
    EXPECT_GT(qGray(shown.pixel(2, 10)), 150);
    // The frames reached the screen without a graphics context: no OpenGL driver (on Xvfb the software
    // renderer, some 64 MB with its compiler) was loaded for them.
    EXPECT_FALSE(appMaps("_dri.so"));
    EXPECT_FALSE(appMaps("libLLVM"));
    // The video played in the player process: GStreamer never loaded here.
    EXPECT_FALSE(appMaps("libgst"));
}

// With an OpenGL platform, converting a frame can start with building a GL context, which on a software
// renderer outlasts the time Qt's GStreamer sink waits for the main thread; playback then stopped after
// the first frame. Xvfb with Qt's default GL integration is such a platform, and the one a desktop run
// without a GPU gets.
TEST(QtMediaPlayerTest, PlaysInAViewOnAVirtualXDisplay)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run (scripts/deps) is not installed";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    env.insert(QStringLiteral("VELMORANT_TEST_DISPLAY"), QStringLiteral("1"));
    // The GL driver's threads are still running at exit, where the leak check cannot walk them.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("detect_leaks=0"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfbRun,
                {QStringLiteral("-a"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=QtMediaPlayerOnDisplay.PlaysToItsEndInAViewOnScreen")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("SKIPPED"))) << output.toStdString();
}

} // namespace
