#include "wheel_turn.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace velmorant::platform::uik {

bool sendWheelTurn(QWidget *widget, const QWheelEvent &turn)
{
    QPointer<QWidget> target = widget;
    const QPointF global = turn.globalPosition();
    while (target) {
        QWheelEvent event(target->mapFromGlobal(global), global, turn.pixelDelta(), turn.angleDelta(),
                          turn.buttons(), turn.modifiers(), turn.phase(), turn.inverted(), turn.source());
        QCoreApplication::sendEvent(target, &event);
        if (event.isAccepted())
            return true;
        if (!target || target->isWindow())
            return false;
        target = target->parentWidget();
    }
    return false;
}

} // namespace velmorant::platform::uik
