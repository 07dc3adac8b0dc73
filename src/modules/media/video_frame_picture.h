#pragma once

#include <QImage>
#include <QSize>
#include <QVideoFrame>

struct SwsContext;

namespace velmorant::platform {

/// Turns video frames into pictures on the CPU, from the mapped frame, with FFmpeg's scaler: no graphics
/// context is built, so it may run on any thread, but one thread at a time. The scaler set up for one frame
/// serves the next ones of the same size, format and colours.
class VideoFramePictures
{
public:
    VideoFramePictures() = default;
    VideoFramePictures(const VideoFramePictures &) = delete;
    VideoFramePictures &operator=(const VideoFramePictures &) = delete;
    ~VideoFramePictures();

    /// Whether frames of the format can be turned into pictures here.
    static bool canMakePicture(QVideoFrameFormat::PixelFormat format);

    /// The frame's picture at `size` (in pixels, any shape: the frame is stretched to it). A null picture for
    /// a frame that cannot be mapped or whose format is not known here. The frame is unmapped again before
    /// it returns.
    QImage makePicture(QVideoFrame frame, QSize size);

    /// How the scaler reads a frame format.
    struct Source;

private:
    SwsContext *scalerFor(const QVideoFrameFormat &format, const Source &source, QSize size);

    SwsContext *m_context = nullptr;
    int m_space = -1;
    int m_fullRange = -1;
};

} // namespace velmorant::platform
