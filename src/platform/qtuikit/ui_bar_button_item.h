#pragma once

#include "ui_image.h"
#include "ui_view.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant::platform::uik {

/// A button of a navigation bar or toolbar. Its action is a closure that receives the item; bars call
/// `sendAction` when the item is tapped. Main thread only.
class UIBarButtonItem : public AssociatedObjects, public std::enable_shared_from_this<UIBarButtonItem>
{
public:
    enum class SystemItem {
        none,
        done,
        cancel,
        edit,
        save,
        add,
        flexibleSpace,
        fixedSpace,
        compose,
        reply,
        action,
        organize,
        bookmarks,
        search,
        refresh,
        stop,
        camera,
        trash,
        play,
        pause,
        rewind,
        fastForward,
        close
    };
    enum class Style { plain, done };
    using Action = std::function<void(UIBarButtonItem &item)>;

    static std::shared_ptr<UIBarButtonItem> withTitle(const QString &title, Style style = Style::plain,
                                                      Action action = {});
    static std::shared_ptr<UIBarButtonItem> withImage(const UIImage &image, Style style = Style::plain,
                                                      Action action = {});
    static std::shared_ptr<UIBarButtonItem> withSystemItem(SystemItem item, Action action = {});
    /// The item shows the view instead of a button; the item owns it until a bar takes it.
    static std::shared_ptr<UIBarButtonItem> withCustomView(UIView *view);

    UIBarButtonItem() = default;
    virtual ~UIBarButtonItem();
    UIBarButtonItem(const UIBarButtonItem &) = delete;
    UIBarButtonItem &operator=(const UIBarButtonItem &) = delete;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    std::optional<UIImage> image() const { return m_image; }
    void setImage(std::optional<UIImage> image);
    Style style() const { return m_style; }
    void setStyle(Style style) { m_style = style; }
    SystemItem systemItem() const { return m_systemItem; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor &color);
    qreal width() const { return m_width; }
    void setWidth(qreal width) { m_width = width; }
    UIView *customView() const { return m_customView; }

    bool hasAction() const { return static_cast<bool>(m_action); }
    void setAction(Action action) { m_action = std::move(action); }
    /// What a tap does: runs the action with this item unless the item is disabled.
    void sendAction();
    /// The text a bar shows: the title, or the system item's label.
    QString displayTitle() const;
    /// Bars show the picture when the item has one that loaded; otherwise the title, so that an item
    /// whose picture is missing still shows what it does.
    bool showsImage() const { return m_image && !m_image->isNull(); }

    /// Bars showing the item redraw through this.
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    void changed();

    QString m_title;
    std::optional<UIImage> m_image;
    Style m_style = Style::plain;
    SystemItem m_systemItem = SystemItem::none;
    bool m_enabled = true;
    int m_tag = 0;
    QColor m_tintColor;
    qreal m_width = 0;
    QPointer<UIView> m_customView;
    Action m_action;
    std::function<void()> m_changed;
};

using BarButtonItems = std::vector<std::shared_ptr<UIBarButtonItem>>;

/// What a controller shows in a navigation bar while it is on top.
class UINavigationItem
{
public:
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    UIView *titleView() const { return m_titleView; }
    void setTitleView(UIView *view);
    const BarButtonItems &leftBarButtonItems() const { return m_left; }
    const BarButtonItems &rightBarButtonItems() const { return m_right; }
    std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const
    {
        return m_left.empty() ? nullptr : m_left.front();
    }
    std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const
    {
        return m_right.empty() ? nullptr : m_right.front();
    }
    void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
    void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
    void setLeftBarButtonItems(BarButtonItems items);
    void setRightBarButtonItems(BarButtonItems items);
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides);
    /// The title of the back button that leads back to this item's controller; none: its title.
    std::optional<QString> backButtonTitle() const { return m_backTitle; }
    void setBackButtonTitle(std::optional<QString> title);

    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    void changed();

    QString m_title;
    QPointer<UIView> m_titleView;
    BarButtonItems m_left;
    BarButtonItems m_right;
    bool m_hidesBackButton = false;
    std::optional<QString> m_backTitle;
    std::function<void()> m_changed;
};

/// A controller's entry in a tab bar.
class UITabBarItem
{
public:
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    std::optional<UIImage> image() const { return m_image; }
    void setImage(std::optional<UIImage> image);
    std::optional<UIImage> selectedImage() const { return m_selectedImage; }
    void setSelectedImage(std::optional<UIImage> image);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    std::optional<QString> badgeValue() const { return m_badge; }
    void setBadgeValue(std::optional<QString> badge);
    /// The badge's fill; invalid: the system red.
    QColor badgeColor() const { return m_badgeColor; }
    void setBadgeColor(const QColor &color);
    /// Title colours; invalid: the bar's tint colours.
    QColor titleColor() const { return m_titleColor; }
    QColor selectedTitleColor() const { return m_selectedTitleColor; }
    void setTitleColors(const QColor &normal, const QColor &selected);
    /// Fills the item's place in the bar while it is selected; invalid: nothing is drawn behind it.
    QColor selectedBackdropColor() const { return m_selectedBackdropColor; }
    void setSelectedBackdropColor(const QColor &color);

    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    void changed();

    QString m_title;
    std::optional<UIImage> m_image;
    std::optional<UIImage> m_selectedImage;
    int m_tag = 0;
    bool m_enabled = true;
    std::optional<QString> m_badge;
    QColor m_badgeColor;
    QColor m_titleColor;
    QColor m_selectedTitleColor;
    QColor m_selectedBackdropColor;
    std::function<void()> m_changed;
};

} // namespace velmorant::platform::uik
