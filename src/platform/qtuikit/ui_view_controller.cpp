/*
 * Gives each screen a root view that is loaded on first use, and an appearance state whose will
 * and did hooks run in pairs, forwarded to the children that take part. Presentation state lives
 * on the presentation host, the topmost controller up the parent chain, so a child presents and
 * dismisses on behalf of its top container. Presenting places the new view in the window and runs
 * both screens' appearance transitions; popovers are also given a surroundings view that closes
 * them on a tap. Completion blocks always run later through the Scheduler, which also keeps
 * dismissed controllers alive until then.
 */
#include "ui_view_controller.h"

#include "appearance.h"
#include "first_responder.h"
#include "platform/dispatch/scheduler.h"
#include "trace.h"
#include "ui_navigation_controller.h"
#include "ui_screen.h"
#include "ui_storyboard.h"
#include "ui_tab_bar_controller.h"
#include "ui_window.h"

#include <QMouseEvent>

namespace velmorant::platform::uik {

// Returns an empty string for a value outside the four named cases.
QString toString(ModalPresentationStyle style)
{
    switch (style) {
    case ModalPresentationStyle::fullScreen:
        return QStringLiteral("fullScreen");
    case ModalPresentationStyle::overFullScreen:
        return QStringLiteral("overFullScreen");
    case ModalPresentationStyle::popover:
        return QStringLiteral("popover");
    case ModalPresentationStyle::custom:
        return QStringLiteral("custom");
    }
    return {};
}

UIViewController::UIViewController() = default;

UIViewController::~UIViewController()
{
    detachView();
}

// The pointer is cleared before the delete, so the controller never holds a pointer to a widget
// that is being destroyed.
void UIViewController::detachView()
{
    if (m_view) {
        UIView *view = m_view;
        m_view = nullptr;
        delete view;
    }
}

// Loads the view lazily. The loading flag stops re-entry: a call made from inside loadView returns
// only whatever view has been set so far, instead of recursing.
UIView *UIViewController::view()
{
    assertMainThread();
    if (!m_view && !m_viewLoading) {
        m_viewLoading = true;
        loadView();
        // A loadView that sets nothing gets a plain screen-sized view, without the appearance's
        // background colour.
        if (!m_view)
            setView(new UIView(UIScreen::bounds()));
        m_viewLoading = false;
        viewDidLoad();
        m_viewDidLoad = true;
        // The screen hears of no layout before it has loaded: the first one it hears of comes now.
        if (m_view)
            m_view->m_needsLayout = true;
    }
    return m_view;
}

// The default root view fills the screen's bounds and takes the shared appearance's window
// background.
void UIViewController::loadView()
{
    auto *root = new UIView(UIScreen::bounds());
    root->setBackgroundColor(Appearance::shared().windowBackground);
    setView(root);
}

// Setting the same view again must do nothing, because detachView would delete it. A view set
// after the first load is marked for layout so that it is laid out before it is shown.
void UIViewController::setView(UIView *view)
{
    if (m_view == view)
        return;
    detachView();
    m_view = view;
    if (view && m_viewDidLoad)
        view->m_needsLayout = true;
    if (view)
        view->setViewController(weak_from_this());
}

// Returns null while the view is not loaded, without loading it.
UIWindow *UIViewController::viewWindow() const
{
    if (!m_view)
        return nullptr;
    return UIWindow::containing(m_view);
}

void UIViewController::viewWillAppear(bool)
{
}
void UIViewController::viewDidAppear(bool)
{
}
void UIViewController::viewWillDisappear(bool)
{
}
void UIViewController::viewDidDisappear(bool)
{
}
// The base version only forwards the size change to every child.
void UIViewController::viewWillTransitionToSize(const QSizeF &size,
                                                UIViewControllerTransitionCoordinator &coordinator)
{
    for (const auto &child : m_children)
        child->viewWillTransitionToSize(size, coordinator);
}
void UIViewController::willMoveToParentViewController(UIViewController *)
{
}
void UIViewController::didMoveToParentViewController(UIViewController *)
{
}

// Traces the hook, then runs it by name. Any name other than the first three runs
// viewDidDisappear.
void UIViewController::callAppearanceHook(const char *name, bool animated)
{
    trace(QStringLiteral("appearance"), className() + QLatin1Char('.') + QLatin1String(name));
    const QByteArray hook(name);
    if (hook == "viewWillAppear")
        viewWillAppear(animated);
    else if (hook == "viewDidAppear")
        viewDidAppear(animated);
    else if (hook == "viewWillDisappear")
        viewWillDisappear(animated);
    else
        viewDidDisappear(animated);
}

// A second call in the same direction is ignored, so each will-hook runs once per transition. The
// local strong reference keeps this controller alive if a hook drops its last outside owner. The
// parent's hook runs before its children's.
void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    assertMainThread();
    auto keep = weak_from_this().lock();
    if (isAppearing) {
        if (m_state == AppearanceState::appearing || m_state == AppearanceState::appeared)
            return;
        // The view is loaded before viewWillAppear, so the hook can use it.
        loadViewIfNeeded();
        m_state = AppearanceState::appearing;
        m_animated = animated;
        callAppearanceHook("viewWillAppear", animated);
    } else {
        if (m_state == AppearanceState::disappearing || m_state == AppearanceState::disappeared)
            return;
        m_state = AppearanceState::disappearing;
        m_animated = animated;
        // A screen on its way off the display takes no more keys: what is typed next must not land in it
        // unseen, and the keyboard bar of its editing goes with it.
        if (m_view)
            endEditing(*m_view);
        callAppearanceHook("viewWillDisappear", animated);
    }
    for (const auto &child : childrenForAppearanceForwarding())
        child->beginAppearanceTransition(isAppearing, animated);
}

// Runs only after a matching begin; otherwise it returns without forwarding to children. The
// did-hook is given the animated flag that begin saved.
void UIViewController::endAppearanceTransition()
{
    assertMainThread();
    auto keep = weak_from_this().lock();
    if (m_state == AppearanceState::appearing) {
        m_state = AppearanceState::appeared;
        callAppearanceHook("viewDidAppear", m_animated);
    } else if (m_state == AppearanceState::disappearing) {
        m_state = AppearanceState::disappeared;
        callAppearanceHook("viewDidDisappear", m_animated);
    } else {
        return;
    }
    for (const auto &child : childrenForAppearanceForwarding())
        child->endAppearanceTransition();
}

// Null, this controller itself, or an existing child are ignored. A child of another parent is
// removed from it first. Only willMove is called here, and the child's view is not added.
void UIViewController::addChild(const std::shared_ptr<UIViewController> &child)
{
    assertMainThread();
    if (!child || child.get() == this)
        return;
    if (auto old = child->parent()) {
        if (old.get() == this)
            return;
        child->removeFromParent();
    }
    child->willMoveToParentViewController(this);
    m_children.push_back(child);
    child->m_parent = weak_from_this();
}

// The strong reference is taken before the erase, because the sibling list may hold the last one.
// The view is hidden and unparented only while it sits in a widget. Only didMove(nullptr) is
// called here.
void UIViewController::removeFromParent()
{
    assertMainThread();
    auto parentController = parent();
    if (!parentController)
        return;
    auto keep = shared_from_this();
    auto &siblings = parentController->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    m_parent.reset();
    if (m_view && m_view->parentWidget()) {
        m_view->hide();
        m_view->setParent(nullptr);
    }
    didMoveToParentViewController(nullptr);
}

// Walks parents up to the topmost controller. The const overload below does the same walk.
std::shared_ptr<UIViewController> UIViewController::presentationHost()
{
    auto host = shared_from_this();
    while (auto up = host->parent())
        host = up;
    return host;
}

std::shared_ptr<const UIViewController> UIViewController::presentationHost() const
{
    auto host = shared_from_this();
    while (auto up = host->parent())
        host = up;
    return host;
}

std::shared_ptr<UIViewController> UIViewController::presentedViewController() const
{
    return presentationHost()->m_presented;
}

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const
{
    return presentationHost()->m_presenting.lock();
}

// Animated transitions take 0.3 seconds; others take zero and complete on the next turn.
Duration UIViewController::transitionDuration(bool animated)
{
    return animated ? seconds(0.3) : Duration::zero();
}

// The completion never runs synchronously. keepAlive is released only after the completion has
// run.
void UIViewController::completeTransition(bool animated, std::function<void()> completion,
                                          std::shared_ptr<void> keepAlive)
{
    auto task = [completion = std::move(completion), keepAlive = std::move(keepAlive)]() mutable {
        if (completion)
            completion();
        keepAlive.reset();
    };
    const Duration duration = transitionDuration(animated);
    if (duration > Duration::zero())
        Scheduler::shared().postAfter(duration, std::move(task));
    else
        Scheduler::shared().post(std::move(task));
}

namespace {
/// The window around a popover: a tap there reaches nothing behind it and closes the popover, and the
/// popover's delegate hears of it once it has gone.
class PopoverSurroundingsView : public UIView
{
public:
    // Covers the whole window as the window's child, transparent, so taps beside the popover land
    // here.
    PopoverSurroundingsView(UIWindow *window, std::weak_ptr<UIViewController> popover)
        : UIView(window->bounds(), window)
        , m_popover(std::move(popover))
    {
        setObjectName(QStringLiteral("PopoverSurroundings"));
        setBackgroundColor(Qt::transparent);
    }

protected:
    // Accepting the press stops it from reaching widgets beneath. Nothing happens once the popover
    // is no longer presented.
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        auto popover = m_popover.lock();
        if (!popover || !popover->presentingViewController())
            return;
        trace(QStringLiteral("action"), QStringLiteral("tap outside popover %1").arg(popover->className()));
        popover->dismissPopoverByUser();
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }

private:
    std::weak_ptr<UIViewController> m_popover;
};
} // namespace

// Returns false unless this controller is shown as a popover and still presented. The delegate is
// held weakly and hears of the dismissal only from dismiss's completion, after the transition.
bool UIViewController::dismissPopoverByUser()
{
    if (!m_popoverSurroundings || !presentingViewController())
        return false;
    auto delegate = m_popoverAnchor.delegate;
    dismiss(true, [delegate] {
        if (auto heard = delegate.lock())
            heard->popoverPresentationControllerDidDismissPopover();
    });
    return true;
}

// Moves the presented view into the window. For a popover, any old surroundings view is deleted
// before a new one is made. The popover view is raised last, so it sits above its surroundings.
void UIViewController::placePresentedView(UIViewController &presented, ModalPresentationStyle style)
{
    UIWindow *window = viewWindow();
    UIView *view = presented.view();
    view->setParent(window);
    if (style == ModalPresentationStyle::popover) {
        delete presented.m_popoverSurroundings.data();
        presented.m_popoverSurroundings = new PopoverSurroundingsView(window, presented.weak_from_this());
        presented.m_popoverSurroundings->show();
        // A floating panel next to its anchor, kept inside the window.
        QRectF anchor;
        // A bar button item's custom view is preferred over the source view and rect. Both are
        // converted with no target view.
        if (auto item = presented.m_popoverAnchor.barButtonItem.lock(); item && item->customView())
            anchor = item->customView()->convertRect(item->customView()->bounds(), nullptr);
        else if (presented.m_popoverAnchor.sourceView)
            anchor = presented.m_popoverAnchor.sourceView->convertRect(presented.m_popoverAnchor.sourceRect,
                                                                       nullptr);
        const QSizeF size = presented.m_preferredContentSize;
        const QSizeF windowSize = window->frame().size();
        // QRectF::isNull is true for a zero-width, zero-height rect, so a zero-size anchor counts
        // as none and the popover is centred. Otherwise it is centred under the anchor, 8 points
        // below it.
        qreal x = anchor.isNull() ? (windowSize.width() - size.width()) / 2
                                  : anchor.center().x() - size.width() / 2;
        qreal y = anchor.isNull() ? (windowSize.height() - size.height()) / 2 : anchor.bottom() + 8;
        // Keeps an 8-point margin; max keeps clamp's upper bound at least its lower one. Example:
        // window 1024 wide, popover 320, anchor centre 1000 gives x = 840, clamped to 1024 - 320 -
        // 8 = 696. A popover wider than 1008 gets x = 8.
        x = std::clamp(x, 8.0, std::max(8.0, windowSize.width() - size.width() - 8));
        y = std::clamp(y, 8.0, std::max(8.0, windowSize.height() - size.height() - 8));
        view->setFrame(QRectF(QPointF(x, y), size));
        view->layer().cornerRadius = 13;
        view->layer().shadowOpacity = 0.3;
        view->layer().shadowRadius = 10;
        view->setNeedsDisplay();
    } else {
        view->setFrame(window->bounds());
    }
    view->setHidden(false);
    view->raise();
}

// Each refusal is traced and returns false, leaving all state untouched. The links and style are
// set before any hook runs, so hooks already see the presenting controller.
bool UIViewController::present(const std::shared_ptr<UIViewController> &controller, bool animated,
                               std::function<void()> completion)
{
    assertMainThread();
    auto host = presentationHost();
    const QString name = controller ? controller->className() : QStringLiteral("none");
    auto refuse = [&](const char *why) {
        trace(QStringLiteral("present"),
              QStringLiteral("refused %1 by %2: %3").arg(name, host->className(), QLatin1String(why)));
        return false;
    };
    if (!controller)
        return refuse("no controller");
    if (host->m_presented)
        return refuse("already presenting");
    if (controller->parent() || !controller->m_presenting.expired() || controller->viewWindow()
        || controller.get() == host.get())
        return refuse("already shown");
    UIWindow *window = host->viewWindow();
    if (!window)
        return refuse("not in a window");

    ModalPresentationStyle style = controller->m_presentationStyle;
    // Popovers are shown full screen except on the pad idiom.
    if (style == ModalPresentationStyle::popover && UIDevice::userInterfaceIdiom() != UserInterfaceIdiom::pad)
        style = ModalPresentationStyle::fullScreen;
    host->m_presented = controller;
    controller->m_presenting = host;
    controller->m_shownStyle = style;
    controller->m_beingPresented = true;
    trace(QStringLiteral("present"),
          QStringLiteral("%1 %2 by %3").arg(toString(style), name, host->className()));

    // The covered screen takes part only when the new one hides it completely.
    const bool covers = style == ModalPresentationStyle::fullScreen;
    // Only a full-screen presentation takes a host that is visible or appearing through
    // disappearance. Other styles leave the host appeared beneath. The host ends after the
    // presented screen has appeared, and only then is it hidden.
    const bool hostVisible
        = host->m_state == AppearanceState::appeared || host->m_state == AppearanceState::appearing;
    if (covers && hostVisible)
        host->beginAppearanceTransition(false, animated);
    placePresentedView(*controller, style);
    controller->beginAppearanceTransition(true, animated);
    controller->endAppearanceTransition();
    if (covers && hostVisible) {
        host->endAppearanceTransition();
        if (host->m_view)
            host->m_view->setHidden(true);
    }
    // The screen on display over the others takes the keys from those beneath, from the moment it is
    // presented: what was edited there waits for it to go, as under a pop-up's layer.
    UIView *presentedView = controller->view();
    // The presented view takes the keys only from a widget outside itself. The previous holder is
    // remembered so dismiss can give the keys back.
    if (QWidget *keys = keysWithin(*window);
        keys && keys != presentedView && !presentedView->isAncestorOf(keys)) {
        controller->m_keysBefore = keys;
        presentedView->setFocus(Qt::ActiveWindowFocusReason);
    }
    controller->m_beingPresented = false;
    completeTransition(animated, std::move(completion));
    return true;
}

// Works from either side: called on a presenter, it dismisses what it presented; called on a
// presented screen, or any child of it, it dismisses that screen.
void UIViewController::dismiss(bool animated, std::function<void()> completion)
{
    assertMainThread();
    auto self = presentationHost();
    std::shared_ptr<UIViewController> host;
    std::shared_ptr<UIViewController> dismissed;
    if (self->m_presented) {
        host = self;
        dismissed = self->m_presented;
    } else if (auto presenter = self->m_presenting.lock()) {
        host = presenter;
        dismissed = self;
    } else {
        trace(QStringLiteral("dismiss"), QStringLiteral("nothing presented by %1").arg(self->className()));
        return;
    }

    // Everything presented above the dismissed one leaves with it, the topmost first.
    std::vector<std::shared_ptr<UIViewController>> chain;
    // Builds the chain bottom-up. Example: A presents B, B presents C; A.dismiss gives the chain
    // [B, C]. The reverse loops then run C before B.
    for (auto c = dismissed; c; c = c->m_presented)
        chain.push_back(c);
    trace(QStringLiteral("dismiss"),
          QStringLiteral("%1 %2 by %3")
              .arg(toString(dismissed->m_shownStyle), dismissed->className(), host->className()));

    // Whether the host reappears depends only on the dismissed screen's style, not on the styles
    // of those above it.
    const bool uncovers = dismissed->m_shownStyle == ModalPresentationStyle::fullScreen;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->beginAppearanceTransition(false, animated);
    if (uncovers) {
        if (host->m_view)
            host->m_view->setHidden(false);
        // The host begins appearing only while it is in a window. Otherwise its end call below
        // finds no transition and does nothing. The host's viewDidAppear comes before the chain's
        // viewDidDisappear.
        if (host->viewWindow())
            host->beginAppearanceTransition(true, animated);
    }
    if (uncovers)
        host->endAppearanceTransition();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->endAppearanceTransition();
        if ((*it)->m_view) {
            (*it)->m_view->hide();
            (*it)->m_view->setParent(nullptr);
        }
        // Deleting a null QPointer target is a no-op, so this only affects popovers.
        delete (*it)->m_popoverSurroundings.data();
    }
    // The keys go back to what had them before, when it is still on display and nothing took them since.
    if (QPointer<QWidget> before = std::exchange(dismissed->m_keysBefore, nullptr);
        before && before->isVisible()) {
        QWidget *keys = before->window()->focusWidget();
        if (!keys || keys == host->viewWindow())
            before->setFocus(Qt::ActiveWindowFocusReason);
    }
    // Every link in the chain is cleared, so none of these controllers can be dismissed twice or
    // refuse a later presentation.
    for (auto &c : chain) {
        c->m_presenting.reset();
        c->m_presented.reset();
    }
    host->m_presented.reset();
    // The dismissed controllers may be running the code that asked for this (a button of theirs): they
    // stay alive until the transition is over.
    auto keep = std::make_shared<std::vector<std::shared_ptr<UIViewController>>>(std::move(chain));
    completeTransition(animated, std::move(completion), keep);
}

// The title is copied to the navigation and tab bar items.
void UIViewController::setTitle(const QString &title)
{
    m_title = title;
    m_navigationItem.setTitle(title);
    m_tabBarItem.setTitle(title);
}

// Searches ancestors only, nearest first, never this controller itself.
std::shared_ptr<UINavigationController> UIViewController::navigationController() const
{
    for (auto c = parent(); c; c = c->parent()) {
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(c))
            return nav;
    }
    return nullptr;
}

std::shared_ptr<UITabBarController> UIViewController::tabBarController() const
{
    for (auto c = parent(); c; c = c->parent()) {
        if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(c))
            return tabs;
    }
    return nullptr;
}

// Bits outside UIRectEdge::all are dropped. The parent is laid out again at once.
void UIViewController::setEdgesForExtendedLayout(unsigned edges)
{
    m_extendedEdges = edges & UIRectEdge::all;
    relayoutParent();
}

void UIViewController::setExtendedLayoutIncludesOpaqueBars(bool includes)
{
    m_extendsUnderOpaqueBars = includes;
    relayoutParent();
}

// Never loads the parent's view. The layout runs synchronously rather than on the next turn.
void UIViewController::relayoutParent()
{
    if (auto container = parent(); container && container->isViewLoaded()) {
        container->view()->setNeedsLayout();
        container->view()->layoutIfNeeded();
    }
}

void UIViewController::setStoryboard(const std::shared_ptr<UIStoryboard> &storyboard,
                                     const QString &identifier)
{
    m_storyboard = storyboard;
    m_storyboardIdentifier = identifier;
}

// Returns false without a storyboard; otherwise it returns the storyboard's answer.
bool UIViewController::performSegue(const QString &identifier, const std::shared_ptr<void> &sender)
{
    auto board = storyboard();
    if (!board)
        return false;
    return board->performSegue(shared_from_this(), identifier, sender);
}

void UIViewController::prepareForSegue(UIStoryboardSegue &, const std::shared_ptr<void> &)
{
}

// By default every segue is allowed.
bool UIViewController::shouldPerformSegue(const QString &, const std::shared_ptr<void> &)
{
    return true;
}

} // namespace velmorant::platform::uik
