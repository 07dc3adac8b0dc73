#include "platform/media/qt_media_player.h"
#include "support/http_test_server.h"

#include <QMediaPlayer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace velmorant;
using Status = platform::MediaPlayer::TimeControlStatus;

namespace {

/// Writes a two-second Ogg Theora video (50 frames at 25 per second, 64 x 48, colour bars) with
/// GStreamer's own test source; false when gst-launch-1.0 is not installed or fails.
bool writeTestVideo(const QString &path)
{
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (launcher.isEmpty())
        return false;
    QProcess gst;
    gst.start(launcher,
              {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=50"),
               QStringLiteral("pattern=smpte"), QStringLiteral("!"),
               QStringLiteral("video/x-raw,width=64,height=48,framerate=25/1"), QStringLiteral("!"),
               QStringLiteral("theoraenc"), QStringLiteral("!"), QStringLiteral("oggmux"),
               QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + path});
    return gst.waitForFinished(30000) && gst.exitStatus() == QProcess::NormalExit && gst.exitCode() == 0
        && QFileInfo(path).size() > 0;
}

TEST(QtMediaPlayerTest, PlaysAGeneratedTwoSecondVideoToItsEndAndPauses)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clip.ogv"));
    ASSERT_TRUE(writeTestVideo(path)) << "gst-launch-1.0 (scripts/deps) could not write the test video";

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
    std::unique_ptr<QWidget> view(player.videoView(nullptr));
    view->resize(64, 48);
    player.replaceCurrentItem(QUrl::fromLocalFile(path));
    player.play();
    // Real playback takes its two seconds; the bound only stops a broken backend from hanging the run.
    ASSERT_TRUE(test::processEventsUntil([&] { return ends > 0; }, std::chrono::seconds(30)))
        << "media status " << int(player.qtPlayer()->mediaStatus()) << ", error "
        << player.qtPlayer()->errorString().toStdString();
    EXPECT_EQ(ends, 1);
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_TRUE(statuses.contains(Status::playing));
    EXPECT_EQ(statuses.back(), Status::paused);
    EXPECT_EQ(player.timeControlStatus(), Status::paused);
    EXPECT_GE(player.qtPlayer()->duration(), 1900);
    // The view shows the last frame: the bars' white on the left, not the black it starts with.
    const QImage shown = view->grab().toImage();
    EXPECT_GT(qGray(shown.pixel(2, 10)), 150);
}

} // namespace
