#pragma once

#include "ui_bar_button_item.h"
#include "ui_collection_view.h"
#include "ui_control.h"
#include "ui_navigation_controller.h"
#include "ui_switch.h"
#include "ui_tab_bar_controller.h"
#include "ui_table_view.h"
#include "ui_text_field.h"
#include "ui_text_view.h"
#include "ui_window.h"

#include <functional>
#include <optional>
#include <source_location>

namespace velmorant::platform::uik::drive {

// What a user does, for headless tests. A tap is a mouse press and release at the middle of what is tapped,
// sent to its window, so it reaches whatever lies on top there, as a click would. A tap no user could make is
// refused and sends nothing: on something hidden (or in a window not on screen), of no size, covered by
// another view at that point, or lying outside its window. Time moves with the virtual clock (advance,
// settle).

/// Hears every refused tap: what was refused and why, and the test line that asked for it.
using RefusalHandler = std::function<void(const QString &message, const std::source_location &where)>;
/// Installs the handler (the test binaries install one that fails the running test); returns the previous.
RefusalHandler setRefusalHandler(RefusalHandler handler);

// Each tap answers whether it was made.
bool tap(UIControl &control, std::source_location where = std::source_location::current());
/// Taps the window at a point of its own, reaching whatever lies on top there (such as beside a popover).
bool tapAt(UIView &window, const QPointF &point,
           std::source_location where = std::source_location::current());
/// Taps the view that shows the item in a navigation bar or toolbar.
bool tap(UIBarButtonItem &item, std::source_location where = std::source_location::current());
/// Taps the back button of the navigation bar; false, and nothing refused, when the bar shows none.
bool tapBack(UINavigationController &navigation,
             std::source_location where = std::source_location::current());
bool tapTab(UITabBarController &tabs, int index,
            std::source_location where = std::source_location::current());
bool tapSegment(UISegmentedControl &control, int index,
                std::source_location where = std::source_location::current());
void typeText(UITextField &field, const QString &text);
/// Taps the row (scrolling it on view first, as a user would have).
bool select(UITableView &table, const IndexPath &indexPath,
            std::source_location where = std::source_location::current());
bool select(UICollectionView &collection, const IndexPath &indexPath,
            std::source_location where = std::source_location::current());
/// Deletes the widgets Qt was asked to delete later (no event loop runs in headless tests).
void flushDeferredDeletes();

// Gestures: real mouse and gesture events at a point of a view (its middle unless another is given), sent to
// its window like a tap's, and refused as a tap would be when no user could begin them at that point.

/// Presses, moves by `by` in `steps` equal moves holding the button, and releases where the move ended.
bool drag(UIView &view, const QPointF &by, std::optional<QPointF> from = std::nullopt, int steps = 8,
          std::source_location where = std::source_location::current());
/// Turns the wheel by `angle` (in eighths of a degree: 120 is one notch; positive y turns it away from the
/// user) with the modifier keys held.
bool wheel(UIView &view, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           std::optional<QPointF> at = std::nullopt,
           std::source_location where = std::source_location::current());
/// Pinches on a touchpad: the content grows by the factor (below 1 it shrinks), in one step.
bool pinch(UIView &view, qreal factor, std::optional<QPointF> at = std::nullopt,
           std::source_location where = std::source_location::current());

enum class SwipeDirection { left, right, up, down };
/// Flicks from the middle of the view across half its width (or height) in the direction: a short drag.
bool swipe(UIView &view, SwipeDirection direction,
           std::source_location where = std::source_location::current());

// Typing on a keyboard: key presses and releases sent to the text view's window, which hands them to the
// widget that has its keyboard focus, as a keyboard would; characters no key makes (outside the Basic
// Multilingual Plane) come as an input method's committed text. Refused, sending nothing, unless the view is
// on view and editing.
bool typeText(UITextView &view, const QString &text,
              std::source_location where = std::source_location::current());
/// One key with modifiers, such as Backspace, or Ctrl+V for a paste.
bool pressKey(UITextView &view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              std::source_location where = std::source_location::current());
/// One key pressed while the app's window is in front, whatever is editing or not: it goes to the widget
/// that has the keys (the top layer's, when a layer has them), as a keyboard's key would. Refused unless
/// the window is on screen.
bool pressKey(UIWindow &window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              std::source_location where = std::source_location::current());
/// Text typed while the app's window is in front, whatever is editing or not, key by key ("\n" is Return):
/// each key goes where `pressKey` sends it. Refused unless the window is on screen.
bool typeText(UIWindow &window, const QString &text,
              std::source_location where = std::source_location::current());

} // namespace velmorant::platform::uik::drive
