#include "sublayer_overflow.h"

#include "ca_layer.h"
#include "ui_view.h"

#include <QEvent>
#include <QPainter>

namespace velmorant::platform::uik {

SublayerOverflow::SublayerOverflow(UIView &view)
    // Until the view has a superview the widget waits, hidden, inside the view: never a window of its own.
    : QWidget(view.parentWidget() ? view.parentWidget() : &view)
    , m_view(&view)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    view.installEventFilter(this);
    hide();
}

void SublayerOverflow::refresh()
{
    UIView *view = m_view;
    QWidget *super = view ? view->parentWidget() : nullptr;
    if (!view || !super || view->clipsToBounds()) {
        hide();
        return;
    }
    QRectF extent;
    for (const auto &layer : view->sublayers()) {
        if (!layer->isHidden())
            extent = extent.united(layer->frame());
    }
    if (extent.isEmpty() || QRectF(view->rect()).contains(extent)) {
        hide();
        return;
    }
    if (parentWidget() != super)
        setParent(super);
    setGeometry(extent.translated(view->pos()).toAlignedRect());
    stackUnder(view);
    setVisible(view->isVisibleTo(super));
    update();
}

bool SublayerOverflow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            refresh();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SublayerOverflow::paintEvent(QPaintEvent *)
{
    // A view told to clip since the last refresh keeps its sublayers inside.
    if (!m_view || m_view->clipsToBounds())
        return;
    QPainter painter(this);
    // Inside the view the view draws its sublayers itself, over its own content.
    const QRect viewArea = m_view->geometry().translated(-pos());
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(viewArea)));
    painter.translate(viewArea.topLeft());
    painter.setOpacity(m_view->alpha());
    m_view->paintSublayers(painter);
}

} // namespace velmorant::platform::uik
