#pragma once

// What the steps of the long walk share: the step itself and how it finds, leaves and picks from screens.

#include "platform/qtuikit/test_driver.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_table_view.h"
#include "shell/tabbar/tab_bar_controller.h"

#include <deque>
#include <functional>
#include <memory>

namespace velmorant::walk {

namespace uik = platform::uik;

/// One step of the walk: what the user does (false when there is nothing to do, and the step is skipped),
/// when its screen has settled (asked at every turn of the walk until the step ends), and how long the
/// user looks at it at least.
struct Step
{
    std::function<bool()> act;
    std::function<bool()> settled;
    int lookMs = 0;
};
using Steps = std::deque<Step>;

inline std::shared_ptr<uik::UINavigationController> shownNavigation()
{
    const auto tabBar = TabBarController::current();
    return tabBar ? std::dynamic_pointer_cast<uik::UINavigationController>(tabBar->selectedViewController())
                  : nullptr;
}

template<class Screen> std::shared_ptr<Screen> shown()
{
    const auto navigation = shownNavigation();
    return navigation ? std::dynamic_pointer_cast<Screen>(navigation->topViewController()) : nullptr;
}

inline bool goBack()
{
    const auto navigation = shownNavigation();
    return navigation && navigation->popViewController(true);
}

/// A tap on the row, or where something covers it (a tip), the selection the tap would have made.
inline void chooseRow(uik::UITableView &table, uik::UITableViewDelegate &delegate, qint64 row)
{
    const uik::IndexPath path {0, row};
    if (uik::drive::select(table, path))
        return;
    table.selectRow(path, false, uik::UITableView::ScrollPosition::none);
    delegate.didSelectRow(table, path);
}

} // namespace velmorant::walk
