#include "video_frame_view.h"

#include "video_frame_picture.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcVideoView, "velmorant.media")
std::atomic<bool> g_toldUnknownFormat = false;
} // namespace

VideoFrameView::VideoFrameView(Gravity gravity, QWidget *parent)
    : QWidget(parent)
    , m_sink(new QVideoSink(this))
    , m_gravity(gravity)
    , m_pictures(std::make_shared<VideoFramePictures>())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &VideoFrameView::frameArrived);
    connect(&m_conversion, &QFutureWatcher<QImage>::finished, this, &VideoFrameView::conversionFinished);
}

VideoFrameView::~VideoFrameView()
{
    // The sink may still hand over a frame while the widget's members are gone. A conversion under way
    // runs on by itself, on its own copy of the frame, and its picture is dropped.
    m_sink->disconnect(this);
    m_conversion.disconnect(this);
}

void VideoFrameView::setGravity(Gravity gravity)
{
    if (gravity == m_gravity)
        return;
    m_gravity = gravity;
    update();
}

void VideoFrameView::clear()
{
    m_waiting.reset();
    m_picture = QImage();
    m_shownPicture = false;
    ++m_clearings;
    update();
}

void VideoFrameView::frameArrived(const QVideoFrame &frame)
{
    if (!frame.isValid()) {
        // The player stopped: the picture goes, and the frame buffers go back to their pool.
        clear();
        return;
    }
    if (!VideoFramePictures::canMakePicture(frame.pixelFormat())) {
        if (!g_toldUnknownFormat.exchange(true))
            qCWarning(lcVideoView) << "Video frames in" << frame.pixelFormat() << "cannot be shown.";
        return;
    }
    m_waiting = frame;
    convertWaitingFrame();
}

QRect VideoFrameView::pictureRect(QSize frameSize) const
{
    const QSizeF size = QSizeF(frameSize).scaled(
        QSizeF(this->size()),
        m_gravity == Gravity::resizeAspectFill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRectF rect(QPointF(0, 0), size);
    rect.moveCenter(QRectF(this->rect()).center());
    return rect.toRect();
}

void VideoFrameView::convertWaitingFrame()
{
    if (m_converting || !m_waiting)
        return;
    const QRect target = pictureRect(m_waiting->size());
    // Not laid out yet: the frame waits for a size.
    if (target.isEmpty())
        return;
    QVideoFrame frame = *std::exchange(m_waiting, std::nullopt);
    m_convertingFrameSize = frame.size();
    m_converting = true;
    m_conversionClearings = m_clearings;
    const QSize pixels = (QSizeF(target.size()) * devicePixelRatioF()).toSize();
    m_conversion.setFuture(QtConcurrent::run([pictures = m_pictures, frame = std::move(frame), pixels] {
        return pictures->makePicture(frame, pixels);
    }));
}

void VideoFrameView::conversionFinished()
{
    m_converting = false;
    if (m_conversionClearings == m_clearings) {
        QImage picture = m_conversion.result();
        if (!picture.isNull()) {
            picture.setDevicePixelRatio(devicePixelRatioF());
            m_picture = std::move(picture);
            m_frameSize = m_convertingFrameSize;
            update();
        }
    }
    convertWaitingFrame();
}

void VideoFrameView::resizeEvent(QResizeEvent *)
{
    convertWaitingFrame();
}

void VideoFrameView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_picture.isNull())
        return;
    // After a resize the last picture stretches to its new place until the next frame comes at that size.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(m_frameSize), m_picture);
    m_shownPicture = true;
}

} // namespace velmorant::platform
