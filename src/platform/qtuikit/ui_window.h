#pragma once

#include "ui_screen.h"
#include "ui_view_controller.h"

namespace velmorant::platform::uik {

/// The app's top-level window, phone-sized, holding the root controller's view and, above it, the views
/// of presented controllers. Main thread only.
class UIWindow : public UIView
{
    Q_OBJECT
public:
    enum class RootTransition { none, crossDissolve };

    explicit UIWindow(const QRectF &frame = UIScreen::bounds());
    ~UIWindow() override;

    std::shared_ptr<UIViewController> rootViewController() const { return m_root; }
    /// Replaces the root. When the window is on view, the old screens (the root and whatever it
    /// presents) disappear and the new root appears in the order of a full-screen transition; the old
    /// screens are released once the transition (0.25 s for a cross-dissolve) is over.
    void setRootViewController(const std::shared_ptr<UIViewController> &root,
                               RootTransition transition = RootTransition::none,
                               std::function<void()> completion = {});
    /// Shows the window and makes its root appear.
    void makeKeyAndVisible();
    bool isKeyWindow() const { return m_key; }
    /// The root, or the controller presented last above it.
    std::shared_ptr<UIViewController> topMostViewController() const;
    /// A tap outside the topmost popover, which dismisses it; false when no popover is on top.
    bool simulateTapOutsidePopover();

    static constexpr double crossDissolveSeconds = 0.25;

    /// Called whenever a window is about to take a new root, before any appearance call of the change.
    static void addRootChangeObserver(std::function<void(UIWindow &window)> observer);

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<UIViewController> m_root;
    bool m_key = false;
    QSizeF m_laidOutSize;
};

} // namespace velmorant::platform::uik
