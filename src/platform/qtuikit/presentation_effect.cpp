#include "presentation_effect.h"

#include <QPainter>

namespace velmorant::platform::uik {

PresentationEffect::PresentationEffect(QObject *parent)
    : QGraphicsOpacityEffect(parent)
{
}

void PresentationEffect::setTransform(const ViewTransform &transform)
{
    if (transform == m_transform)
        return;
    m_transform = transform;
    // A turned view reaches beyond its box: the parent repaints the larger area.
    updateBoundingRect();
    update();
}

void PresentationEffect::setFadingContents(const QPixmap &contents, qreal opacity)
{
    m_fading = opacity > 0 ? contents : QPixmap();
    m_fadingOpacity = opacity > 0 ? opacity : 0;
    update();
}

QRectF PresentationEffect::boundingRectFor(const QRectF &rect) const
{
    return m_transform.isIdentity() ? rect : m_transform.about(rect).mapRect(rect);
}

void PresentationEffect::draw(QPainter *painter)
{
    if (m_transform.isIdentity() && m_fading.isNull()) {
        QGraphicsOpacityEffect::draw(painter);
        return;
    }
    QPoint offset;
    QPixmap contents = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (contents.isNull())
        return;
    const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
    if (!m_fading.isNull()) {
        // A true dissolve, also where the contents are transparent: the earlier ones weighted by what is
        // left of them plus the new ones by the rest (Qt's additive mode ignores the painter's opacity, so
        // each is weighted on its own first).
        auto weighted = [&](const QPixmap &source, QPointF at, qreal weight) {
            QPixmap result(contents.size());
            result.setDevicePixelRatio(contents.devicePixelRatio());
            result.fill(Qt::transparent);
            QPainter p(&result);
            p.setOpacity(weight);
            p.drawPixmap(at, source);
            return result;
        };
        QPixmap blend = weighted(m_fading, box.topLeft() - QPointF(offset), m_fadingOpacity);
        QPainter mixer(&blend);
        mixer.setCompositionMode(QPainter::CompositionMode_Plus);
        mixer.drawPixmap(0, 0, weighted(contents, QPointF(0, 0), 1 - m_fadingOpacity));
        mixer.end();
        contents = blend;
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setTransform(m_transform.about(box), true);
    painter->setOpacity(painter->opacity() * opacity());
    painter->drawPixmap(offset, contents);
    painter->restore();
}

} // namespace velmorant::platform::uik
