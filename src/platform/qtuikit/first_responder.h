#pragma once

class QWidget;

namespace velmorant::platform::uik {

// The keys reach only what is on display. Whatever leaves the display (a screen going, a text control
// scrolled out of sight) gives up the keys it has: the text control being edited there ends its editing,
// its keyboard bar going with it, and what is typed next goes to the window, which hands it to the screens
// in front. Main thread only.

/// Takes the keys from the widget when it has them (itself or a widget inside it), handing them to the window
/// it lies in: a window left with no widget holding its keys would hand them, once the desktop makes it
/// active again, to the first field of its focus chain, whatever screen that field is on.
void resignKeys(QWidget &widget);

/// The widget of the part's window that has the keys, when it is the part or lies in it; none otherwise.
QWidget *keysWithin(const QWidget &part);

/// Takes the keys from whatever in the part has them, ending its editing when it is a text control; a view
/// about to be hidden does this, before Qt would hand the keys on to the next widget of its focus chain
/// (a field on the screen that takes the place of the hidden one).
void giveUpKeys(QWidget &part);

/// Ends every editing in the part, also one paused while a layer above has the keys, and takes the keys
/// from whatever in the part has them.
void endEditing(QWidget &part);

/// Ends the editing of the text control that has the keys in the part when that control lies wholly
/// outside the part's own bounds (scrolled out of them); the part itself may be edited.
void endEditingOutOfSight(QWidget &part);

} // namespace velmorant::platform::uik
