#pragma once

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <memory>

class QPainter;

namespace velmorant::platform::uik {

class UIView;

/// A sublayer of a view: a rectangle in the view's coordinates with a fill, a border drawn inside its
/// bounds and a corner radius. It is drawn over the view's own content and under its subviews, and beyond
/// the view's bounds unless the view clips. Held by shared_ptr, it sits in one view at a time; every change
/// redraws that view. Main thread only.
class CALayer
{
public:
    CALayer() = default;
    virtual ~CALayer() = default;
    CALayer(const CALayer &) = delete;
    CALayer &operator=(const CALayer &) = delete;

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame);
    QRectF bounds() const { return QRectF(QPointF(0, 0), m_frame.size()); }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);

    /// The view whose sublayer this is; none when it is in none.
    UIView *superlayerView() const;
    void removeFromSuperlayer();
    /// Draws the layer with its bounds' top-left corner at the painter's origin (a picture of the layer).
    void renderInContext(QPainter &painter) const;
    /// A border as a layer draws it, a view's layer too: a ring inside the bounds, following the corner
    /// radius, filled so that its corners are whole at any width. Nothing for no width or colour. Without
    /// `roundOuterEdge` the ring reaches out to the square corners, for bounds whose owner cuts the curve
    /// already.
    static void drawBorder(QPainter &painter, const QRectF &bounds, qreal cornerRadius, qreal width,
                           const QColor &color, bool roundOuterEdge = true);

protected:
    /// What fills the bounds, clipped to the corner radius; the base fills the background colour.
    virtual void drawContents(QPainter &painter, const QRectF &bounds) const;
    /// Redraws the view the layer is in.
    void changed();

private:
    friend class UIView;

    QPointer<UIView> m_view;
    QRectF m_frame;
    QColor m_backgroundColor;
    qreal m_borderWidth = 0;
    QColor m_borderColor = Qt::black;
    qreal m_cornerRadius = 0;
    qreal m_opacity = 1;
    bool m_hidden = false;
};

} // namespace velmorant::platform::uik
