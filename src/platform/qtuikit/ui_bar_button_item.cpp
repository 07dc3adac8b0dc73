/*
 * Builds bar button items through four factory functions and stores what navigation bars, toolbars
 * and tab bars draw. Each setter that changes what a bar shows stores its value and then calls
 * changed, which runs the handler a bar installed with setChangeHandler. Setters without that call
 * (style, tag, width) redraw nothing on their own. sendAction is the tap path: it checks the
 * enabled flag, traces, then runs the item's closure.
 */
#include "ui_bar_button_item.h"

#include "trace.h"

namespace velmorant::platform::uik {

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withTitle(const QString &title, Style style, Action action)
{
    // make_shared gives the item an owner, which weak_from_this in sendAction needs to keep it
    // alive during its action.
    auto item = std::make_shared<UIBarButtonItem>();
    item->m_title = title;
    item->m_style = style;
    item->m_action = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withImage(const UIImage &image, Style style, Action action)
{
    auto item = std::make_shared<UIBarButtonItem>();
    item->m_image = image;
    item->m_style = style;
    item->m_action = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withSystemItem(SystemItem systemItem, Action action)
{
    auto item = std::make_shared<UIBarButtonItem>();
    item->m_systemItem = systemItem;
    // Only the done system item takes the done style; every other system item is plain.
    item->m_style = systemItem == SystemItem::done ? Style::done : Style::plain;
    item->m_action = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withCustomView(UIView *view)
{
    auto item = std::make_shared<UIBarButtonItem>();
    // The view is held through a QPointer, so if it is deleted elsewhere the item reads null
    // instead of a dangling pointer.
    item->m_customView = view;
    return item;
}

// A view with a parent widget belongs to that parent's tree and is left for Qt to delete.
UIBarButtonItem::~UIBarButtonItem()
{
    // A custom view that no bar took is still ours.
    if (m_customView && !m_customView->parentWidget())
        delete m_customView.data();
}

void UIBarButtonItem::setTitle(const QString &title)
{
    m_title = title;
    changed();
}

void UIBarButtonItem::setImage(std::optional<UIImage> image)
{
    m_image = std::move(image);
    changed();
}

void UIBarButtonItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    changed();
}

void UIBarButtonItem::setTintColor(const QColor &color)
{
    m_tintColor = color;
    changed();
}

void UIBarButtonItem::sendAction()
{
    assertMainThread();
    // A disabled item ignores the tap silently, with no trace and no action.
    if (!m_enabled)
        return;
    trace(QStringLiteral("action"), QStringLiteral("bar item ") + displayTitle());
    if (m_action) {
        // The action may replace itself (or drop the last reference to this item): run a copy, with the
        // item kept alive until it returns.
        auto self = weak_from_this().lock();
        Action action = m_action;
        // self is released only after the call returns. For an item not owned by a shared_ptr,
        // self is null and the item gets no such protection.
        action(*this);
    }
}

QString UIBarButtonItem::displayTitle() const
{
    // A non-empty title always wins, even on a system item; an empty one falls through to the
    // system item's label.
    if (!m_title.isEmpty())
        return m_title;
    switch (m_systemItem) {
    case SystemItem::done:
        return QStringLiteral("Done");
    case SystemItem::cancel:
        return QStringLiteral("Cancel");
    case SystemItem::edit:
        return QStringLiteral("Edit");
    case SystemItem::save:
        return QStringLiteral("Save");
    case SystemItem::add:
        return QStringLiteral("+");
    case SystemItem::close:
        // The close and stop items map to the same symbol.
        return QStringLiteral("\u2715");
    case SystemItem::action:
        return QStringLiteral("\u2B06");
    case SystemItem::refresh:
        return QStringLiteral("\u21BB");
    case SystemItem::search:
        return QStringLiteral("\u2315");
    case SystemItem::trash:
        return QStringLiteral("\u2421");
    case SystemItem::stop:
        return QStringLiteral("\u2715");
    case SystemItem::compose:
        return QStringLiteral("\u270E");
    case SystemItem::reply:
        return QStringLiteral("\u21A9");
    case SystemItem::play:
        return QStringLiteral("\u25B6");
    case SystemItem::pause:
        return QStringLiteral("\u23F8");
    // none, the spaces, organize, bookmarks, camera, rewind and fastForward have no label here and
    // give an empty string.
    default:
        return {};
    }
}

void UIBarButtonItem::changed()
{
    // With no handler installed, the new value is stored but nothing is redrawn.
    if (m_changed)
        m_changed();
}

void UINavigationItem::setTitle(const QString &title)
{
    m_title = title;
    changed();
}

void UINavigationItem::setTitleView(UIView *view)
{
    m_titleView = view;
    changed();
}

void UINavigationItem::setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item)
{
    // A single item replaces the whole side; a null item leaves that side empty, and the change is
    // reported either way.
    m_left.clear();
    if (item)
        m_left.push_back(std::move(item));
    changed();
}

void UINavigationItem::setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item)
{
    m_right.clear();
    if (item)
        m_right.push_back(std::move(item));
    changed();
}

void UINavigationItem::setLeftBarButtonItems(BarButtonItems items)
{
    // The list replaces the side as given; leftBarButtonItem then reads its first element.
    m_left = std::move(items);
    changed();
}

void UINavigationItem::setRightBarButtonItems(BarButtonItems items)
{
    m_right = std::move(items);
    changed();
}

void UINavigationItem::setHidesBackButton(bool hides)
{
    m_hidesBackButton = hides;
    changed();
}

void UINavigationItem::setBackButtonTitle(std::optional<QString> title)
{
    m_backTitle = std::move(title);
    changed();
}

void UINavigationItem::changed()
{
    if (m_changed)
        m_changed();
}

void UITabBarItem::setTitle(const QString &title)
{
    m_title = title;
    changed();
}

void UITabBarItem::setImage(std::optional<UIImage> image)
{
    m_image = std::move(image);
    changed();
}

void UITabBarItem::setSelectedImage(std::optional<UIImage> image)
{
    m_selectedImage = std::move(image);
    changed();
}

void UITabBarItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    changed();
}

void UITabBarItem::setBadgeValue(std::optional<QString> badge)
{
    m_badge = std::move(badge);
    changed();
}

void UITabBarItem::setBadgeColor(const QColor &color)
{
    m_badgeColor = color;
    changed();
}

// Both colours change together, so only one redraw is requested.
void UITabBarItem::setTitleColors(const QColor &normal, const QColor &selected)
{
    m_titleColor = normal;
    m_selectedTitleColor = selected;
    changed();
}

void UITabBarItem::setSelectedBackdropColor(const QColor &color)
{
    m_selectedBackdropColor = color;
    changed();
}

void UITabBarItem::changed()
{
    if (m_changed)
        m_changed();
}

} // namespace velmorant::platform::uik
