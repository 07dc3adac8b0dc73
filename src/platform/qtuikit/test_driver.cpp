#include "test_driver.h"

#include "ui_switch.h"

#include <QCoreApplication>
#include <QEvent>

namespace velmorant::platform::uik::drive {

void tap(UIControl &control)
{
    control.simulateTap();
}

void tap(UIBarButtonItem &item)
{
    item.sendAction();
}

bool tapBack(UINavigationController &navigation)
{
    UIBarItemView *back = navigation.navigationBar()->backButton();
    if (!back || !back->onTap)
        return false;
    back->onTap();
    return true;
}

void tapTab(UITabBarController &tabs, int index)
{
    tabs.tapTab(index);
}

void tapSegment(UISegmentedControl &control, int index)
{
    control.tapSegment(index);
}

void typeText(UITextField &field, const QString &text)
{
    field.typeText(text);
}

void select(UITableView &table, const IndexPath &indexPath)
{
    table.scrollToRow(indexPath, UITableView::ScrollPosition::none, false);
    table.tapRow(indexPath);
}

void select(UICollectionView &collection, const IndexPath &indexPath)
{
    collection.scrollToItem(indexPath, false);
    collection.tapItem(indexPath);
}

void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace velmorant::platform::uik::drive
