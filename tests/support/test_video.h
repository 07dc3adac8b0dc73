#pragma once

#include <QString>

namespace velmorant::test {

/// Writes the players' test video, two seconds of Ogg Theora (50 frames at 25 per second, 64 x 48, colour
/// bars) from GStreamer's own test source; false when gst-launch-1.0 is not installed or fails.
bool writeTestVideo(const QString &path);

} // namespace velmorant::test
