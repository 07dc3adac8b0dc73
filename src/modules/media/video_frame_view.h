#pragma once

#include "platform/media/media_player.h"

#include <QFutureWatcher>
#include <QImage>
#include <QVideoFrame>
#include <QWidget>
#include <memory>
#include <optional>

class QVideoSink;

namespace velmorant::platform {

/// Paints a player's frames itself, so that the picture is part of the widget tree: clipped by rounded
/// parents and caught by a grab, with no native window of its own. The picture sits in the view as its
/// gravity says: whole, with black bars where the shapes differ, or filling the view, cut where they differ.
///
/// Each frame is turned into a picture of the size it is drawn at, on the CPU and off the main thread
/// (VideoFramePictures), the newest frame first: frames that arrive while one is converted replace each
/// other, and only the last is converted next. The sink's frame signal only keeps the frame: Qt's GStreamer
/// sink holds its streaming thread until the main thread has taken it, gives up after 300 ms and then fails
/// the pipeline.
class VideoFramePictures;

class VideoFrameView final : public QWidget
{
public:
    using Gravity = platform::MediaPlayer::VideoGravity;

    VideoFrameView(Gravity gravity, QWidget *parent);
    ~VideoFrameView() override;

    QVideoSink *sink() const { return m_sink; }
    void setGravity(Gravity gravity);
    /// Drops the picture (and a frame waiting for its turn): black until the next frame.
    void clear();
    /// Whether a picture of the video has been painted since the view last had none.
    bool hasShownPicture() const { return m_shownPicture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void frameArrived(const QVideoFrame &frame);
    void convertWaitingFrame();
    void conversionFinished();
    /// Where a picture of that size goes in the view, in pixels.
    QRect pictureRect(QSize frameSize) const;

    QVideoSink *m_sink;
    Gravity m_gravity;
    /// The newest frame not converted yet.
    std::optional<QVideoFrame> m_waiting;
    /// Used by one conversion at a time; a conversion under way keeps it past the view.
    std::shared_ptr<VideoFramePictures> m_pictures;
    QFutureWatcher<QImage> m_conversion;
    bool m_converting = false;
    /// Counts the times the picture was cleared: a conversion started before a clearing is dropped.
    quint64 m_clearings = 0;
    quint64 m_conversionClearings = 0;
    /// The size of the frame being converted, and of the one whose picture is shown.
    QSize m_convertingFrameSize;
    QSize m_frameSize;
    QImage m_picture;
    bool m_shownPicture = false;
};

} // namespace velmorant::platform
