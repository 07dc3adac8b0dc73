#pragma once

#include "media_player.h"

#include <QImage>
#include <QWidget>
#include <functional>

namespace velmorant::platform {

/// Paints the pictures of a player in the video player process, so that the picture is part of the widget
/// tree: clipped by rounded parents and caught by a grab, with no native window of its own. The picture
/// sits in the view as its gravity says: whole, with black bars where the shapes differ, or filling the
/// view, cut where they differ. The process draws each picture at the size it takes here, in pixels, which
/// the view tells it whenever its size or gravity changes.
class VideoPictureView final : public QWidget
{
public:
    using Gravity = MediaPlayer::VideoGravity;

    VideoPictureView(Gravity gravity, QWidget *parent);

    /// Told the size in pixels and the gravity whenever they change, and once when set.
    void setPlaceListener(std::function<void(QSize pixels, Gravity gravity)> listener);
    void setGravity(Gravity gravity);
    Gravity gravity() const { return m_gravity; }
    /// The picture of a frame of `frameSize`.
    void setPicture(QImage picture, QSize frameSize);
    /// Black until the next picture.
    void clear();
    /// Whether a picture of the video has been painted since the view last had none.
    bool hasShownPicture() const { return m_shownPicture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void tellPlace();

    Gravity m_gravity;
    std::function<void(QSize, Gravity)> m_placeListener;
    QImage m_picture;
    QSize m_frameSize;
    bool m_shownPicture = false;
};

} // namespace velmorant::platform
