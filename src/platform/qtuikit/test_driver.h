#pragma once

#include "ui_bar_button_item.h"
#include "ui_collection_view.h"
#include "ui_control.h"
#include "ui_navigation_controller.h"
#include "ui_switch.h"
#include "ui_tab_bar_controller.h"
#include "ui_table_view.h"
#include "ui_text_field.h"

namespace velmorant::platform::uik::drive {

// What a user does, for headless tests: each call takes the path a real touch takes (actions, delegate
// questions, appearance) without a pointer device. Time moves with the virtual clock (advance, settle).

void tap(UIControl &control);
void tap(UIBarButtonItem &item);
/// Taps the back button of the navigation bar; false when the bar shows none.
bool tapBack(UINavigationController &navigation);
void tapTab(UITabBarController &tabs, int index);
void tapSegment(UISegmentedControl &control, int index);
void typeText(UITextField &field, const QString &text);
/// Taps the row (scrolling it on view first, as a user would have).
void select(UITableView &table, const IndexPath &indexPath);
void select(UICollectionView &collection, const IndexPath &indexPath);
/// Deletes the widgets Qt was asked to delete later (no event loop runs in headless tests).
void flushDeferredDeletes();

} // namespace velmorant::platform::uik::drive
