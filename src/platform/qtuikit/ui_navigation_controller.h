#pragma once

#include "appearance.h"
#include "ui_view_controller.h"

#include <functional>

namespace velmorant::platform::uik {

/// A view whose layout is a closure: the root views of the containers.
class LayoutView : public UIView
{
    Q_OBJECT
public:
    using UIView::UIView;
    std::function<void()> onLayout;
    void layoutSubviews() override
    {
        if (onLayout)
            onLayout();
    }
};

/// One button of a bar, drawn as the phone draws bar items: tinted text or a template image.
class UIBarItemView : public UIView
{
    Q_OBJECT
public:
    UIBarItemView(std::shared_ptr<UIBarButtonItem> item, QColor tint, UIFont font, QWidget *parent = nullptr);
    std::shared_ptr<UIBarButtonItem> item() const { return m_item; }
    /// The view that shows the item on a bar: its custom view, or else the bar's button for it, one on view
    /// when there is one; null while no bar shows it.
    static UIView *showing(const UIBarButtonItem &item);
    /// A back button: a chevron before the title.
    void setBack(bool back)
    {
        m_back = back;
        update();
    }
    QSizeF intrinsicContentSize() const override;
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::shared_ptr<UIBarButtonItem> m_item;
    QColor m_tint;
    UIFont m_font;
    bool m_back = false;
    bool m_pressed = false;
};

/// The bar at the top of a navigation controller: the top item's title between its left items (or the
/// back button) and its right items.
class UINavigationBar : public UIView
{
    Q_OBJECT
public:
    explicit UINavigationBar(QWidget *parent = nullptr);

    NavigationBarAppearance &appearance() { return m_appearance; }
    /// Shows the item; `backTitle` set means a back button (when the item has no left items).
    void show(UINavigationItem *item, std::optional<QString> backTitle);
    std::function<void()> onBack;
    QString displayedTitle() const { return m_title; }
    std::vector<UIBarItemView *> itemViews() const;
    UIBarItemView *backButton() const { return m_backView; }
    void layoutSubviews() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void clearItems();
    /// Where the title is written.
    QRectF titleRect() const;
    /// Gives the back button the longest of its title, "Back" or nothing that leaves the title clear.
    void fitBackTitle();
    NavigationBarAppearance m_appearance;
    QString m_title;
    QString m_backTitle;
    QPointer<UIView> m_titleView;
    std::vector<QPointer<UIBarItemView>> m_left;
    std::vector<QPointer<UIBarItemView>> m_right;
    QPointer<UIBarItemView> m_backView;
};

/// The bar at the bottom of a navigation controller's screen.
class UIToolbar : public UIView
{
    Q_OBJECT
public:
    explicit UIToolbar(QWidget *parent = nullptr);
    ToolbarAppearance &appearance() { return m_appearance; }
    void setItems(const QList<std::shared_ptr<UIBarButtonItem>> &items);
    std::vector<UIBarItemView *> itemViews() const;
    void layoutSubviews() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ToolbarAppearance m_appearance;
    std::vector<QPointer<UIBarItemView>> m_items;
};

/// A stack of screens with a bar; only the top one is on view and takes part in appearance.
class UINavigationController : public UIViewController
{
public:
    UIK_CLASS_NAME("UINavigationController")

    UINavigationController() = default;
    static std::shared_ptr<UINavigationController> withRoot(const std::shared_ptr<UIViewController> &root);

    std::vector<std::shared_ptr<UIViewController>> viewControllers() const { return children(); }
    std::shared_ptr<UIViewController> topViewController() const;
    /// The top controller, or what it presents.
    std::shared_ptr<UIViewController> visibleViewController() const;

    void pushViewController(const std::shared_ptr<UIViewController> &controller, bool animated);
    /// The popped controller; none when only the root is left.
    std::shared_ptr<UIViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToRootViewController(bool animated);
    std::vector<std::shared_ptr<UIViewController>>
    popToViewController(const std::shared_ptr<UIViewController> &to, bool animated);
    void setViewControllers(const std::vector<std::shared_ptr<UIViewController>> &controllers, bool animated);

    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    bool isToolbarHidden() const { return m_toolbarHidden; }
    void setToolbarHidden(bool hidden, bool animated = false);
    UINavigationBar *navigationBar();
    UIToolbar *toolbar();

    std::vector<std::shared_ptr<UIViewController>> childrenForAppearanceForwarding() const override;

protected:
    void loadView() override;

private:
    void layout();
    void refreshBars();
    void showTop();
    /// Replaces the visible top, with the appearance calls when this controller is on view.
    void transition(const std::shared_ptr<UIViewController> &from,
                    const std::shared_ptr<UIViewController> &to, bool animated);

    QPointer<UINavigationBar> m_bar;
    QPointer<UIToolbar> m_toolbar;
    QPointer<UIView> m_content;
    bool m_barHidden = false;
    bool m_toolbarHidden = true;
};

} // namespace velmorant::platform::uik
