#pragma once

#include "ui_bar_button_item.h"
#include "ui_collection_view.h"
#include "ui_control.h"
#include "ui_navigation_controller.h"
#include "ui_switch.h"
#include "ui_tab_bar_controller.h"
#include "ui_table_view.h"
#include "ui_text_field.h"

#include <functional>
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

// Swipes: a press in the middle of the view, moves across it and a release, as a finger flicks; refused as
// a tap is when its start could not be touched.
enum class SwipeDirection { left, right, up, down };
/// Swipes across half the view's width (or height) in the direction.
bool swipe(UIView &view, SwipeDirection direction,
           std::source_location where = std::source_location::current());

} // namespace velmorant::platform::uik::drive
