#include "layer_border.h"

#include "ca_layer.h"
#include "ui_view.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>

namespace velmorant::platform::uik {

LayerBorder::LayerBorder(UIView &view)
    : QWidget(&view)
    , m_view(view)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    view.installEventFilter(this);
    for (QObject *child : view.children())
        watchChild(child);
}

void LayerBorder::refresh()
{
    setGeometry(m_view.rect());
    setVisible(std::as_const(m_view).layer().showsBorder());
    // No repaint of its own: whatever repaints the view repaints the border over it, and a repaint asked
    // for here, while the view paints, would paint the view again.
    raise();
}

void LayerBorder::watchChild(QObject *child)
{
    if (child != this && child->isWidgetType())
        child->installEventFilter(this);
}

bool LayerBorder::eventFilter(QObject *watched, QEvent *event)
{
    // Events come while the view or a child is being destroyed too: only their addresses are compared.
    const QObject *view = parent();
    if (watched == view) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(m_view.rect());
            break;
        case QEvent::ChildAdded:
            // A new child goes on top of its siblings: the border goes back over it.
            watchChild(static_cast<QChildEvent *>(event)->child());
            raise();
            break;
        default:
            break;
        }
    } else if (event->type() == QEvent::ZOrderChange && watched->parent() == view) {
        // A child raised or restacked: the border stays the topmost.
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void LayerBorder::paintEvent(QPaintEvent *)
{
    const Layer &layer = std::as_const(m_view).layer();
    QPainter painter(this);
    // A view that masks to its rounded bounds cuts the ring's outer curve where it cuts its content: a
    // smoothed curve of its own would let the content show through at the corners.
    CALayer::drawBorder(painter, QRectF(rect()), layer.cornerRadius, layer.borderWidth, layer.borderColor,
                        !layer.masksToBounds);
}

} // namespace velmorant::platform::uik
