#pragma once

#include "view_transform.h"

#include <QGraphicsOpacityEffect>
#include <QPixmap>

namespace velmorant::platform::uik {

/// Draws a view (with its subviews) as its presentation asks: translucent, turned and scaled about its
/// centre, and, during a fade transition, with the contents it had before fading out over the new ones.
/// An opacity effect underneath, so that a plain fade costs what it did.
class PresentationEffect : public QGraphicsOpacityEffect
{
    Q_OBJECT
public:
    explicit PresentationEffect(QObject *parent = nullptr);

    void setTransform(const ViewTransform &transform);
    ViewTransform transform() const { return m_transform; }
    /// The earlier contents and how opaque they still are (0 ends the transition).
    void setFadingContents(const QPixmap &contents, qreal opacity);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    ViewTransform m_transform;
    QPixmap m_fading;
    qreal m_fadingOpacity = 0;
};

} // namespace velmorant::platform::uik
