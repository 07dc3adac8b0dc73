/*
 * Makes the test video by running gst-launch-1.0 as a child process, with a pipeline that goes
 * from GStreamer's test source through Theora encoding and Ogg muxing into the file.
 */
#include "test_video.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace velmorant::test {

bool writeTestVideo(const QString &path)
{
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    // Without the launcher no process is started.
    if (launcher.isEmpty())
        return false;
    QProcess gst;
    gst.start(launcher,
              {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=50"),
               QStringLiteral("pattern=smpte"), QStringLiteral("!"),
               QStringLiteral("video/x-raw,width=64,height=48,framerate=25/1"), QStringLiteral("!"),
               QStringLiteral("theoraenc"), QStringLiteral("!"), QStringLiteral("oggmux"),
               QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + path});
    // Success needs the process to end normally within 30 seconds, with exit code 0, and to leave
    // a non-empty file; a timeout gives false.
    return gst.waitForFinished(30000) && gst.exitStatus() == QProcess::NormalExit && gst.exitCode() == 0
        && QFileInfo(path).size() > 0;
}

} // namespace velmorant::test
