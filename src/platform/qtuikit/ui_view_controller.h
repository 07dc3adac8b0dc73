#pragma once

#include "platform/dispatch/clock.h"
#include "ui_bar_button_item.h"
#include "ui_transition_coordinator.h"
#include "ui_view.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace velmorant::platform::uik {

class UINavigationController;
class UITabBarController;
class UIStoryboard;
class UIStoryboardSegue;
class UIWindow;

/// Declares the class name a controller goes by: screen and event names derive from it, and typeid's
/// names are mangled.
#define UIK_CLASS_NAME(name)                                                                                 \
    QString className() const override                                                                       \
    {                                                                                                        \
        return QStringLiteral(name);                                                                         \
    }

enum class ModalPresentationStyle { fullScreen, overFullScreen, popover, custom };

/// Edges of a screen, as flags.
struct UIRectEdge
{
    enum : unsigned { none = 0, top = 1u << 0, left = 1u << 1, bottom = 1u << 2, right = 1u << 3, all = 15 };
};

/// A key the screen answers while it is in front, as a hardware keyboard's command.
struct UIKeyCommand
{
    Qt::Key input;
    std::function<void()> action;
};

/// Hears of a popover the user closed by tapping outside it; a popover closed by code tells nobody.
class UIPopoverPresentationControllerDelegate
{
public:
    virtual ~UIPopoverPresentationControllerDelegate() = default;
    /// Once the popover has gone.
    virtual void popoverPresentationControllerDidDismissPopover() = 0;
};

/// Where a popover points, on the pad idiom, and who hears of its closing by the user.
struct PopoverAnchor
{
    QPointer<UIView> sourceView;
    QRectF sourceRect;
    std::weak_ptr<UIBarButtonItem> barButtonItem;
    std::weak_ptr<UIPopoverPresentationControllerDelegate> delegate;
};

/// A screen: a plain C++ object (not a QObject) owning its root view, with the appearance callbacks driven
/// by its containers and presentations through a state machine (disappeared, appearing, appeared,
/// disappearing; a repeated call in the same direction is dropped; the view loads before the first
/// will-appear). Controllers are held by shared_ptr; parent and presenter links are weak. Main thread only.
class UIViewController : public std::enable_shared_from_this<UIViewController>
{
public:
    enum class AppearanceState { disappeared, appearing, appeared, disappearing };

    UIViewController();
    virtual ~UIViewController();
    UIViewController(const UIViewController &) = delete;
    UIViewController &operator=(const UIViewController &) = delete;

    virtual QString className() const { return QStringLiteral("UIViewController"); }

    // The view.
    UIView *view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    /// The view has loaded and viewDidLoad has run: from then on every layout of the view tells the screen.
    bool hasViewDidLoad() const { return m_viewDidLoad && !m_view.isNull(); }
    void loadViewIfNeeded() { view(); }
    /// The window the view is in, if any.
    UIWindow *viewWindow() const;

    // Callbacks for subclasses; each base implementation does nothing.
    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    /// Before and after every layout of the view (its layoutSubviews), once viewDidLoad has run: a change of
    /// the view's size, a layout asked for by setNeedsLayout or layoutIfNeeded, the first showing.
    virtual void viewWillLayoutSubviews() { }
    virtual void viewDidLayoutSubviews() { }
    /// The window is about to take a new size: the screen may hand the coordinator blocks to run with the
    /// change and after it. The base passes the call on to the children; overrides call the base.
    virtual void viewWillTransitionToSize(const QSizeF &size,
                                          UIViewControllerTransitionCoordinator &coordinator);
    virtual void willMoveToParentViewController(UIViewController *parent);
    virtual void didMoveToParentViewController(UIViewController *parent);

    // Appearance.
    AppearanceState appearanceState() const { return m_state; }
    bool isVisible() const { return m_state == AppearanceState::appeared; }
    /// Starts an appearance or disappearance (the will-call); repeated calls in one direction are dropped.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    /// Ends the one in progress (the did-call); nothing when none is.
    void endAppearanceTransition();

    // Containment.
    void addChild(const std::shared_ptr<UIViewController> &child);
    void removeFromParent();
    const std::vector<std::shared_ptr<UIViewController>> &children() const { return m_children; }
    std::shared_ptr<UIViewController> parent() const { return m_parent.lock(); }

    // Presentation.
    ModalPresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_presentationStyle = style; }
    PopoverAnchor &popoverAnchor() { return m_popoverAnchor; }
    QSizeF preferredContentSize() const { return m_preferredContentSize; }
    void setPreferredContentSize(const QSizeF &size) { m_preferredContentSize = size; }
    /// Presents over this controller's screen. False, with a trace entry, when that screen already presents
    /// one, when the controller is already shown somewhere, or when this screen is in no window. The
    /// completion runs on the main queue once the transition is over, never inside this call.
    bool present(const std::shared_ptr<UIViewController> &controller, bool animated,
                 std::function<void()> completion = {});
    /// Dismisses what this controller presents or, when it presents nothing, the controller itself if it
    /// was presented; anything presented above goes with it. The completion runs as for `present`.
    void dismiss(bool animated, std::function<void()> completion = {});
    std::shared_ptr<UIViewController> presentedViewController() const;
    std::shared_ptr<UIViewController> presentingViewController() const;
    /// Closes this controller, shown as a popover, as the user does by tapping beside it: its delegate hears
    /// of it once it has gone. False when it is no popover on view.
    bool dismissPopoverByUser();
    bool isBeingPresented() const { return m_beingPresented; }

    // Bars and titles.
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    UINavigationItem &navigationItem() { return m_navigationItem; }
    UITabBarItem &tabBarItem() { return m_tabBarItem; }
    std::shared_ptr<UINavigationController> navigationController() const;
    std::shared_ptr<UITabBarController> tabBarController() const;
    /// Pushed on a tab's navigation stack, the screen hides the tab bar until it is popped.
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBar; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBar = hides; }
    /// Which edges of the view may run on under the container's bars, and whether that holds for opaque
    /// bars too. Every bar here is opaque, so a view runs on under a shown bar only with both.
    unsigned edgesForExtendedLayout() const { return m_extendedEdges; }
    void setEdgesForExtendedLayout(unsigned edges);
    bool extendedLayoutIncludesOpaqueBars() const { return m_extendsUnderOpaqueBars; }
    void setExtendedLayoutIncludesOpaqueBars(bool includes);
    bool extendsUnderBottomBar() const
    {
        return (m_extendedEdges & UIRectEdge::bottom) && m_extendsUnderOpaqueBars;
    }
    QList<std::shared_ptr<UIBarButtonItem>> toolbarItems() const { return m_toolbarItems; }
    void setToolbarItems(QList<std::shared_ptr<UIBarButtonItem>> items) { m_toolbarItems = std::move(items); }

    enum Orientation { portrait = 1, landscapeLeft = 2, landscapeRight = 4, portraitUpsideDown = 8 };
    virtual int supportedInterfaceOrientations() const { return portrait; }

    // Storyboard.
    std::shared_ptr<UIStoryboard> storyboard() const { return m_storyboard.lock(); }
    QString storyboardIdentifier() const { return m_storyboardIdentifier; }
    void setStoryboard(const std::shared_ptr<UIStoryboard> &storyboard, const QString &identifier);
    /// Runs the segue registered for this controller's class and the identifier; false when there is none.
    bool performSegue(const QString &identifier, const std::shared_ptr<void> &sender = {});
    virtual void prepareForSegue(UIStoryboardSegue &segue, const std::shared_ptr<void> &sender);
    virtual bool shouldPerformSegue(const QString &identifier, const std::shared_ptr<void> &sender);

    /// The keys the screen answers while it is in front of its window; the window asks the front-most screen
    /// first, then the screens that hold it, outwards. None by default.
    virtual std::vector<UIKeyCommand> keyCommands() { return {}; }
    /// A dialog takes Return and Escape while it is in front: they press its buttons as dialog_keys.h says,
    /// or nothing, and never reach the screens beneath it.
    virtual bool isDialog() const { return false; }

    /// Controllers whose appearance follows this one's (a container's visible child). Plain controllers
    /// forward nothing: their children appear only through begin/endAppearanceTransition.
    virtual std::vector<std::shared_ptr<UIViewController>> childrenForAppearanceForwarding() const
    {
        return {};
    }

    /// How long an animated presentation or push takes.
    static Duration transitionDuration(bool animated);
    /// Posts the completion to the main queue after the transition, keeping what must outlive it.
    static void completeTransition(bool animated, std::function<void()> completion,
                                   std::shared_ptr<void> keepAlive = {});

protected:
    /// Makes the root view; the default is an empty view of the screen's size with the window colour.
    virtual void loadView();
    /// Sets the root view (in loadView); the controller owns it.
    void setView(UIView *view);
    /// The controller at the top of this one's parent chain: the one that presents for it.
    std::shared_ptr<UIViewController> presentationHost();
    std::shared_ptr<const UIViewController> presentationHost() const;
    /// Containers keep their children in their own order (a navigation stack).
    void setChildOrder(std::vector<std::shared_ptr<UIViewController>> children)
    {
        m_children = std::move(children);
    }
    /// Lays the container around this screen out again, now.
    void relayoutParent();

private:
    friend class UIWindow;

    void callAppearanceHook(const char *name, bool animated);
    void placePresentedView(UIViewController &presented, ModalPresentationStyle style);
    void detachView();

    QPointer<UIView> m_view;
    AppearanceState m_state = AppearanceState::disappeared;
    bool m_animated = false;
    bool m_viewLoading = false;
    bool m_viewDidLoad = false;
    std::vector<std::shared_ptr<UIViewController>> m_children;
    std::weak_ptr<UIViewController> m_parent;
    std::shared_ptr<UIViewController> m_presented;
    std::weak_ptr<UIViewController> m_presenting;
    ModalPresentationStyle m_presentationStyle = ModalPresentationStyle::fullScreen;
    ModalPresentationStyle m_shownStyle = ModalPresentationStyle::fullScreen;
    PopoverAnchor m_popoverAnchor;
    /// While shown as a popover: what lies around it in the window and takes a tap outside it.
    QPointer<UIView> m_popoverSurroundings;
    QSizeF m_preferredContentSize {320, 400};
    bool m_beingPresented = false;
    /// Presented: the widget beneath that had the keys when this screen took them.
    QPointer<QWidget> m_keysBefore;
    QString m_title;
    UINavigationItem m_navigationItem;
    UITabBarItem m_tabBarItem;
    bool m_hidesBottomBar = false;
    unsigned m_extendedEdges = UIRectEdge::all;
    bool m_extendsUnderOpaqueBars = false;
    QList<std::shared_ptr<UIBarButtonItem>> m_toolbarItems;
    std::weak_ptr<UIStoryboard> m_storyboard;
    QString m_storyboardIdentifier;
};

QString toString(ModalPresentationStyle style);

} // namespace velmorant::platform::uik
