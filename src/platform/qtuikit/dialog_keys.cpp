/*
 * Maps key events to the dialog keys and finds the button of a screen that answers them.
 * buttonForKey collects the pressable buttons the screen itself owns. It prefers one whose
 * keyEquivalents equal the key exactly, then the first that merely includes it, and on a dialog
 * Return falls back to the sole pressable button that does not answer Escape.
 */
#include "dialog_keys.h"

#include <QKeyEvent>

namespace velmorant::platform::uik {

namespace {

/// Whether a tap could press the button now, wherever it lies: shown with its screen, of some size, enabled,
/// and taking touches, as everything around it up to the screen's view does.
bool isPressable(const UIButton &button, const UIView &screenView)
{
    // A button that is unshown, has no size or is disabled can't be pressed.
    if (!button.isVisible() || button.width() <= 0 || button.height() <= 0 || !button.isEnabled())
        return false;
    // Any UIView up to the screen's view with touches off blocks the button; widgets that are not
    // UIViews don't.
    for (const QWidget *widget = &button; widget; widget = widget->parentWidget()) {
        if (const auto *view = qobject_cast<const UIView *>(widget);
            view && !view->isUserInteractionEnabled())
            return false;
        if (widget == &screenView)
            break;
    }
    return true;
}

} // namespace

unsigned dialogKey(const QKeyEvent &event)
{
    // The keypad modifier is ignored so keypad Enter counts; any other modifier, such as Shift
    // with Return, gives noKey.
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return UIButton::noKey;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return UIButton::returnKey;
    case Qt::Key_Escape:
        return UIButton::escapeKey;
    default:
        return UIButton::noKey;
    }
}

UIButton *buttonForKey(UIViewController &screen, unsigned key)
{
    if (key == UIButton::noKey || !screen.isViewLoaded())
        return nullptr;
    UIView *view = screen.view();
    std::vector<UIButton *> pressable;
    for (UIButton *button : view->findChildren<UIButton *>()) {
        // Buttons of a child screen embedded in this view belong to another controller and are
        // left out.
        if (UIView::owningController(button).get() == &screen && isPressable(*button, *view))
            pressable.push_back(button);
    }
    UIButton *shared = nullptr;
    for (UIButton *button : pressable) {
        // An exact match wins at once; the first button that also answers the other key is only
        // remembered.
        if (button->keyEquivalents() == key)
            return button;
        if (!shared && (button->keyEquivalents() & key))
            shared = button;
    }
    // The fallback applies only to Return on a dialog with no answering button.
    if (shared || key != UIButton::returnKey || !screen.isDialog())
        return shared;
    UIButton *only = nullptr;
    for (UIButton *button : pressable) {
        if (button->keyEquivalents() & UIButton::escapeKey)
            continue;
        // A second candidate means there is no single button, so nothing answers.
        if (only)
            return nullptr;
        only = button;
    }
    return only;
}

bool dismissPopoverForKey(UIViewController &screen, unsigned key)
{
    return key == UIButton::escapeKey && screen.dismissPopoverByUser();
}

} // namespace velmorant::platform::uik
