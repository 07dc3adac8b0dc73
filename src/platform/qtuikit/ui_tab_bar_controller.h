#pragma once

#include "appearance.h"
#include "ui_navigation_controller.h"

namespace velmorant::platform::uik {

class UITabBarController;

/// The tab bar's questions to the app: whether a tapped tab may be selected, and that one was.
class UITabBarControllerDelegate
{
public:
    virtual ~UITabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelect(UITabBarController &, const std::shared_ptr<UIViewController> &)
    {
        return true;
    }
    virtual void tabBarControllerDidSelect(UITabBarController &, const std::shared_ptr<UIViewController> &) {
    }
};

/// The bar of tab items at the bottom of a tab bar controller.
class UITabBar : public UIView
{
    Q_OBJECT
public:
    explicit UITabBar(QWidget *parent = nullptr);
    TabBarAppearance &appearance() { return m_appearance; }
    void setItems(std::vector<UITabBarItem *> items, int selected);
    int itemCount() const { return static_cast<int>(m_items.size()); }
    /// The rectangle of an item in the bar's coordinates.
    QRectF itemRect(int index) const;
    std::function<void(int index)> onTap;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TabBarAppearance m_appearance;
    std::vector<UITabBarItem *> m_items;
    int m_selected = -1;
};

/// Screens side by side behind a tab bar; only the selected one is on view and takes part in appearance.
class UITabBarController : public UIViewController
{
public:
    UIK_CLASS_NAME("UITabBarController")

    std::vector<std::shared_ptr<UIViewController>> viewControllers() const { return children(); }
    void setViewControllers(const std::vector<std::shared_ptr<UIViewController>> &controllers,
                            bool animated = false);
    int selectedIndex() const { return m_selected; }
    std::shared_ptr<UIViewController> selectedViewController() const;
    /// Selects in code: no delegate questions, as on the phone.
    void setSelectedIndex(int index);
    void setSelectedViewController(const std::shared_ptr<UIViewController> &controller);
    /// What a tap on a tab item does: asks the delegate, selects, tells the delegate. Tapping the selected
    /// tab again takes its navigation stack back to the root.
    void tapTab(int index);

    void setDelegate(std::weak_ptr<UITabBarControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    UITabBar *tabBar();
    /// Whether the bar was hidden in code; a pushed screen may hide it besides (hidesBottomBarWhenPushed).
    bool isTabBarHidden() const { return m_tabBarHidden; }
    void setTabBarHidden(bool hidden);
    /// Whether the bar is on view: not hidden in code nor by a screen on the selected tab's stack.
    bool isTabBarShown() const;

    std::vector<std::shared_ptr<UIViewController>> childrenForAppearanceForwarding() const override;

protected:
    void loadView() override;

private:
    void layout();
    void refreshBar();
    void select(int index, bool animated);

    QPointer<UITabBar> m_bar;
    QPointer<UIView> m_content;
    int m_selected = -1;
    bool m_tabBarHidden = false;
    std::weak_ptr<UITabBarControllerDelegate> m_delegate;
};

} // namespace velmorant::platform::uik
