#pragma once

#include "ui_control.h"
#include "ui_view_controller.h"

class QKeyEvent;

namespace velmorant::platform::uik {

// Return and Escape on the desktop's dialogs, as a keyboard user expects them: Escape does what the
// dialog's close or Cancel button does (or its only button, when that button closes it), Return presses its
// default button, or its only button. A button says which of the two keys it answers
// (UIButton::keyEquivalents); on a dialog (UIViewController::isDialog) Return also finds the only button
// that Escape does not press, declared or not. Only a button a tap could reach now answers: on view,
// enabled, taking touches, and the screen's own rather than a screen's inside it. A popover that no button
// closes on Escape goes as on a tap beside it.

/// The dialog key the event is, as a UIButton::KeyEquivalent: Return (the keypad's Enter too) or Escape,
/// without modifiers; noKey for any other.
unsigned dialogKey(const QKeyEvent &event);

/// The screen's button that the dialog key presses; none when no button answers it. Of several that
/// answer, one that answers that key alone (a close or Cancel button) comes before one that answers both
/// (an only button), then the first in the view tree.
UIButton *buttonForKey(UIViewController &screen, unsigned key);

/// On Escape, closes the screen shown as a popover as a tap beside it does (its delegate hears of it once it
/// has gone); false, doing nothing, for another key or a screen that is no popover on view.
bool dismissPopoverForKey(UIViewController &screen, unsigned key);

} // namespace velmorant::platform::uik
