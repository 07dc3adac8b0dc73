/*
 * Moves the keys out of widgets that leave the display. giveUpKeys makes the text control holding
 * the keys resign, then hands any keys still in the part to the window through resignKeys.
 * endEditing first resigns every text control in the part that is still editing, and
 * endEditingOutOfSight resigns only a control that lies wholly outside the part.
 */
#include "first_responder.h"

#include "ui_text_field.h"
#include "ui_text_view.h"
#include "ui_window.h"

namespace velmorant::platform::uik {

namespace {

/// The text control that the widget belongs to (a field's line edit, a text view's editor), if any.
QWidget *textControlOf(QWidget *widget)
{
    // The walk stops at the window, so a control is looked for only within the widget's own
    // window.
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<UITextField *>(widget) || qobject_cast<UITextView *>(widget))
            return widget;
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

void resign(QWidget *control)
{
    if (auto *field = qobject_cast<UITextField *>(control))
        field->resignFirstResponder();
    else if (auto *view = qobject_cast<UITextView *>(control))
        view->resignFirstResponder();
}

} // namespace

void resignKeys(QWidget &widget)
{
    if (!keysWithin(widget))
        return;
    UIWindow *window = UIWindow::containing(&widget);
    // Focusing the window keeps the keys inside it; when the widget is that window, or no UIWindow
    // holds it, focus is simply cleared.
    if (window && window != &widget)
        window->setFocus(Qt::OtherFocusReason);
    else
        widget.clearFocus();
}

QWidget *keysWithin(const QWidget &part)
{
    QWidget *keys = part.window()->focusWidget();
    return keys && (keys == &part || part.isAncestorOf(keys)) ? keys : nullptr;
}

void endEditing(QWidget &part)
{
    // Editing goes on under a layer that has taken the keys for a while: it ends too.
    for (auto *field : part.findChildren<UITextField *>()) {
        if (field->isEditing())
            field->resignFirstResponder();
    }
    for (auto *view : part.findChildren<UITextView *>()) {
        if (view->isFirstResponder())
            view->resignFirstResponder();
    }
    giveUpKeys(part);
}

void giveUpKeys(QWidget &part)
{
    QWidget *keys = keysWithin(part);
    if (!keys)
        return;
    resign(textControlOf(keys));
    // Resigning may already move the keys, so they are looked up again before handing whatever is
    // left to the window.
    if ((keys = keysWithin(part)))
        resignKeys(*keys);
}

void endEditingOutOfSight(QWidget &part)
{
    QWidget *control = textControlOf(keysWithin(part));
    // The part itself, or a control outside it, is never ended here.
    if (!control || control == &part || !part.isAncestorOf(control))
        return;
    // The control's rectangle is mapped into part coordinates: at y -80 with height 30, it ends at
    // -50, misses the part and resigns.
    const QRect place(control->mapTo(&part, QPoint(0, 0)), control->size());
    if (!place.intersects(part.rect()))
        resign(control);
}

} // namespace velmorant::platform::uik
