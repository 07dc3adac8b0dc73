#include "platform/media/qt_media_player.h"
#include "support/fake_media_player.h"
#include "support/http_test_server.h"
#include "support/test_video.h"
#include "support/virtual_scheduler.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>
#include <gtest/gtest.h>

using namespace velmorant;
using namespace std::chrono_literals;
using Status = platform::MediaPlayer::TimeControlStatus;

namespace {

/// Qt's player under the module's engine.
QMediaPlayer *qtPlayer(platform::QtMediaPlayer &player)
{
    return qobject_cast<QMediaPlayer *>(player.qtPlayer());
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
    ASSERT_TRUE(test::processEventsUntil([&] { return ends > 0; }, std::chrono::seconds(30)))
        << "media status " << int(qtPlayer(player)->mediaStatus()) << ", error "
        << qtPlayer(player)->errorString().toStdString();
    EXPECT_EQ(ends, 1);
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_TRUE(statuses.contains(Status::playing));
    EXPECT_EQ(statuses.back(), Status::paused);
    EXPECT_EQ(player.timeControlStatus(), Status::paused);
    EXPECT_GE(qtPlayer(player)->duration(), 1900);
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
    ASSERT_TRUE(qtPlayer(player));
    // Without a sound output the player has none to mute.
    if (QAudioOutput *audio = qtPlayer(player)->audioOutput()) {
        EXPECT_TRUE(audio->isMuted());
    }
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
    if (!QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "this machine has a sound output";
    platform::QtMediaPlayer::resetSoundOutputNoticeForTesting();
    MediaLog log;
    QTemporaryDir folder;
    platform::QtMediaPlayer first;
    platform::QtMediaPlayer second;
    for (platform::QtMediaPlayer *player : {&first, &second}) {
        player->setMuted(false);
        player->replaceCurrentItem(QUrl::fromLocalFile(folder.filePath(QStringLiteral("clip.mp4"))));
        ASSERT_TRUE(qtPlayer(*player));
        EXPECT_FALSE(qtPlayer(*player)->audioOutput());
        EXPECT_FALSE(player->isMuted()) << "the player forgot the sound setting it was given";
    }
    EXPECT_EQ(log.lines(), QStringList {QStringLiteral("No sound output: videos play muted.")});
}

TEST(MediaPlaybackModule, OpensFromTheBuildAndAMissingOrForeignModuleSaysWhy)
{
    QString error;
    EXPECT_TRUE(platform::MediaPlaybackModule::load(platform::MediaPlaybackModule::searchPaths(), &error))
        << error.toStdString();
    const struct
    {
        const char *name;
        QString path;
        QString reasonPart;
    } cases[] = {
        {"no module", QStringLiteral("/nonexistent/libvelmorant_media.so"), QStringLiteral("not installed")},
        {"a file that is no module", QCoreApplication::applicationFilePath(), QStringLiteral("did not open")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(platform::MediaPlaybackModule::load({c.path}, &error));
        EXPECT_TRUE(error.contains(c.reasonPart)) << error.toStdString();
        EXPECT_TRUE(error.contains(c.path)) << error.toStdString();
    }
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
    int frames = 0;
    QObject::connect(qtPlayer(player)->videoSink(), &QVideoSink::videoFrameChanged, view.get(),
                     [&](const QVideoFrame &frame) { frames += frame.isValid() ? 1 : 0; });
    player.replaceCurrentItem(QUrl::fromLocalFile(path));
    player.play();
    test::processEventsUntil([&] { return ends > 0 || qtPlayer(player)->error() != QMediaPlayer::NoError; },
                             std::chrono::seconds(30));
    // How many frames arrive depends on the machine's load (the sink drops late ones, and a sanitizer build
    // on a software GL renderer converts slowly); the stall showed as an error and no end.
    ASSERT_EQ(ends, 1) << "stopped after " << frames
                       << " frames: " << qtPlayer(player)->errorString().toStdString();
    EXPECT_EQ(qtPlayer(player)->error(), QMediaPlayer::NoError);
    EXPECT_GE(frames, 1);
    const QImage shown = view->grab().toImage();
    EXPECT_GT(qGray(shown.pixel(2, 10)), 150);
    // The frames reached the screen without a graphics context: no OpenGL driver (on Xvfb the software
    // renderer, some 64 MB with its compiler) was loaded for them.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("_dri.so"));
    EXPECT_FALSE(mapped.contains("libLLVM"));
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
