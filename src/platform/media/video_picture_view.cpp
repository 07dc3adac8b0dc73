/*
 * Keeps the latest picture from the video player process and paints it over black, placed by
 * MediaWire::pictureRect for the view's size and gravity. The place listener learns the size in
 * device pixels and the gravity whenever either changes, so the process can draw the next picture
 * to fit. setPicture and clear only store and repaint. Painting sets the shown-picture flag, and
 * clear resets it.
 */
#include "video_picture_view.h"

#include "media_wire.h"

#include <QPainter>

namespace velmorant::platform {

VideoPictureView::VideoPictureView(Gravity gravity, QWidget *parent)
    : QWidget(parent)
    , m_gravity(gravity)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoPictureView::setPlaceListener(std::function<void(QSize, Gravity)> listener)
{
    m_placeListener = std::move(listener);
    tellPlace();
}

void VideoPictureView::setGravity(Gravity gravity)
{
    if (gravity == m_gravity)
        return;
    m_gravity = gravity;
    tellPlace();
    update();
}

void VideoPictureView::setPicture(QImage picture, QSize frameSize)
{
    picture.setDevicePixelRatio(devicePixelRatioF());
    m_picture = std::move(picture);
    m_frameSize = frameSize;
    update();
}

void VideoPictureView::clear()
{
    m_picture = QImage();
    m_shownPicture = false;
    update();
}

void VideoPictureView::tellPlace()
{
    // The size is in device pixels: a 400 x 300 widget at a ratio of 2 reports 800 x 600.
    if (m_placeListener)
        m_placeListener((QSizeF(size()) * devicePixelRatioF()).toSize(), m_gravity);
}

void VideoPictureView::resizeEvent(QResizeEvent *)
{
    tellPlace();
}

void VideoPictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_picture.isNull())
        return;
    // After a resize the last picture stretches to its new place until the next one comes at that size.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(MediaWire::pictureRect(size(), m_frameSize, m_gravity), m_picture);
    m_shownPicture = true;
}

} // namespace velmorant::platform
