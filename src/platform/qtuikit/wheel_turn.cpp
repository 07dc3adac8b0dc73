#include "wheel_turn.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace velmorant::platform::uik {

namespace {

constexpr char kFloatsOverContent[] = "velmorantFloatsOverContent";

/// Takes the wheel turns that reach a floating widget, from the system or from `sendWheelTurn`, and hands
/// each to the content beneath. That content is never a floating widget nor inside one, and neither are its
/// parents, so the turn cannot come back to a floating widget: no two of them can hand it to and fro.
class WheelThroughFloaters : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel || !watched->isWidgetType())
            return false;
        auto *floater = static_cast<QWidget *>(watched);
        auto *turn = static_cast<QWheelEvent *>(event);
        QWidget *window = floater->window();
        QWidget *beneath = contentAt(*window, floater->mapTo(window, turn->position()).toPoint());
        // Taken here whatever the content does with it: Qt would otherwise hand it on to the floating
        // widget's own parents, which are not what lies beneath it.
        turn->accept();
        sendWheelTurn(beneath, *turn);
        return true;
    }
};

WheelThroughFloaters &wheelThroughFloaters()
{
    // One for the application, gone with it.
    static QPointer<WheelThroughFloaters> shared;
    if (!shared)
        shared = new WheelThroughFloaters(QCoreApplication::instance());
    return *shared;
}

bool hits(const QWidget &widget, const QPoint &point)
{
    const QRegion mask = widget.mask();
    return widget.rect().contains(point) && (mask.isEmpty() || mask.contains(point));
}

} // namespace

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

void setFloatsOverContent(QWidget &widget)
{
    if (floatsOverContent(widget))
        return;
    widget.setProperty(kFloatsOverContent, true);
    widget.installEventFilter(&wheelThroughFloaters());
}

bool floatsOverContent(const QWidget &widget)
{
    return widget.property(kFloatsOverContent).toBool();
}

QWidget *contentAt(QWidget &window, const QPoint &point)
{
    // As QWidget::childAt searches, from the top of each level down, passing over the floating widgets.
    QWidget *found = &window;
    QPoint local = point;
    for (bool deeper = true; deeper;) {
        deeper = false;
        const QObjectList &children = found->children();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            auto *child = qobject_cast<QWidget *>(*it);
            if (!child || child->isWindow() || child->isHidden()
                || child->testAttribute(Qt::WA_TransparentForMouseEvents) || floatsOverContent(*child))
                continue;
            const QPoint inChild = local - child->pos();
            if (!hits(*child, inChild))
                continue;
            found = child;
            local = inChild;
            deeper = true;
            break;
        }
    }
    return found;
}

} // namespace velmorant::platform::uik
