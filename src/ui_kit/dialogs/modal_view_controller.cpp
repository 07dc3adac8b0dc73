/*
 * Shows older dialogs either as popovers anchored to a bar button on the pad, or as child screens
 * whose ModalView panel fades in over the host's view. ModalViewControllerManager keeps a stack of
 * the open dialogs. Presenting covers the dialog on top, viewDidAppear moves the new one to the
 * top, and dismissing removes it and uncovers the one below at once. A close-button countdown
 * ticks once per second; it pauses while the dialog is covered and resumes from the seconds left.
 */
#include "modal_view_controller.h"

#include "platform/qtuikit/trace.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_window.h"
#include "popup_presenter.h"

#include <algorithm>

namespace velmorant {

ModalViewController::ModalViewController() = default;

ModalViewController::~ModalViewController() = default;

void ModalViewController::loadView()
{
    setView(new ModalView());
}

ModalView *ModalViewController::modalView()
{
    // In release builds the assert is gone, and a view that is not a ModalView makes this return
    // null.
    auto *modal = qobject_cast<ModalView *>(view());
    Q_ASSERT_X(modal, "ModalViewController", "a dialog's view is a ModalView");
    return modal;
}

bool ModalViewController::presentViewControllerAnimated(bool animated)
{
    return presentViewControllerAnimated(animated, nullptr, nullptr, false);
}

bool ModalViewController::presentViewControllerAnimated(bool animated,
                                                        const std::shared_ptr<uik::UIViewController> &parent,
                                                        const std::shared_ptr<uik::UIBarButtonItem> &sender,
                                                        bool isCloseButtonHidden)
{
    // A null parent falls back to the main window's root screen; with neither, nothing is changed
    // and false is returned.
    std::shared_ptr<uik::UIViewController> host = parent;
    if (!host) {
        if (auto *window = appMainWindow())
            host = window->rootViewController();
    }
    if (!host) {
        uik::trace(QStringLiteral("modal"),
                   QStringLiteral("refused %1: no screen to show it over").arg(className()));
        return false;
    }

    auto &registry = ModalViewControllerManager::sharedInstance();
    // Presenting the dialog that is already on top skips this block. With a sender and a popover
    // on top, that popover closes. Otherwise the top dialog is covered only when it shares the
    // requested parent or when no parent was given; a top dialog under a different parent stays
    // visible.
    if (auto top = registry.top(); top && top.get() != this) {
        if (sender && top->isShownAsPopover()) {
            const bool sameButton = top->popoverSender() == sender;
            top->dismissViewControllerAnimated(animated);
            if (sameButton)
                return false; // a second tap on the same bar button only closes its popover
        } else if (parent && top->parent() == parent) {
            top->coverAnimated(animated);
        } else if (!parent) {
            top->coverAnimated(animated);
        }
    }

    // shared_from_this requires that a shared_ptr already owns this dialog.
    auto self = std::static_pointer_cast<ModalViewController>(shared_from_this());
    // On the popover path the host's answer is returned, so a refused popover gives false; the
    // close-button setup below does not run.
    if (uik::UIDevice::userInterfaceIdiom() == uik::UserInterfaceIdiom::pad && sender) {
        setModalPresentationStyle(uik::ModalPresentationStyle::popover);
        popoverAnchor().barButtonItem = sender;
        // A tap outside reaches the handler its creator set.
        popoverAnchor().delegate = self;
        m_popoverSender = sender;
        view()->setBackgroundColor(Qt::black);
        return host->present(self, true);
    }

    setModalPresentationStyle(uik::ModalPresentationStyle::custom);
    // Clearing the sender makes popoverSender return null while the dialog is shown inline, so a
    // later bar-button tap is not taken for a second tap on it.
    m_popoverSender.reset();
    host->addChild(self);
    beginAppearanceTransition(true, animated);
    ModalView *panel = modalView();
    panel->closeButton()->setHidden(isCloseButtonHidden);
    // The action is added once per controller, so presenting the dialog again stacks no handlers.
    // Its weak capture keeps the button from holding the dialog alive.
    if (!m_closeActionInstalled) {
        m_closeActionInstalled = true;
        std::weak_ptr<ModalViewController> weak = self;
        panel->closeButton()->addAction(
            uik::UIControl::touchUpInside,
            [weak](uik::UIControl &) {
                if (auto modal = weak.lock())
                    modal->dismissViewControllerAnimated(true, modal->m_dismissionCompletionHandler);
            },
            panel->closeButton());
    }
    std::weak_ptr<uik::UIViewController> weakHost = host;
    std::weak_ptr<ModalViewController> weakSelf = self;
    // The appearance and containment calls wait for the fade-in; the weak pointers let a dialog or
    // host that is gone by then skip them.
    panel->showAnimated(animated, host->view(), [weakSelf, weakHost] {
        auto modal = weakSelf.lock();
        if (!modal)
            return;
        modal->endAppearanceTransition();
        if (auto parentScreen = weakHost.lock())
            modal->didMoveToParentViewController(parentScreen.get());
    });
    return true;
}

void ModalViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    auto self = std::static_pointer_cast<ModalViewController>(shared_from_this());
    if (modalPresentationStyle() == uik::ModalPresentationStyle::popover) {
        // The completion travels the same route as a tap outside the popover: it is stored as the
        // handler and run from popoverPresentationControllerDidDismissPopover.
        m_dismissionCompletionHandler = std::move(completion);
        std::weak_ptr<ModalViewController> weak = self;
        dismiss(animated, [weak] {
            if (auto modal = weak.lock())
                modal->popoverPresentationControllerDidDismissPopover();
        });
        return;
    }

    willMoveToParentViewController(nullptr);
    beginAppearanceTransition(false, animated);
    // The strong self keeps the dialog alive until the fade ends, and only then does
    // removeFromParent run.
    modalView()->dismissAnimated(animated, [self, completion = std::move(completion)] {
        self->endAppearanceTransition();
        self->removeFromParent();
        if (completion)
            completion();
    });

    // The dialog below comes back at once, without waiting for this one's fade.
    auto &registry = ModalViewControllerManager::sharedInstance();
    // After this removal, top is the dialog below. It is shown again only if its panel is still in
    // a superview; otherwise it is dropped, and dialogs further down are not checked.
    registry.remove(this);
    if (auto top = registry.top()) {
        if (top->isViewLoaded() && top->modalView()->superview())
            top->uncover();
        else
            registry.remove(top.get());
    }
}

void ModalViewController::popoverPresentationControllerDidDismissPopover()
{
    if (m_dismissionCompletionHandler) {
        auto handler = m_dismissionCompletionHandler; // the handler may replace itself
        handler();
    }
}

bool ModalViewController::isShownAsPopover() const
{
    // Both conditions are needed because the style stays popover after the popover has closed.
    return modalPresentationStyle() == uik::ModalPresentationStyle::popover && presentingViewController();
}

void ModalViewController::coverAnimated(bool animated)
{
    // The countdown stands still while nobody can see it, and goes on from the same count later.
    pauseCloseButtonCountDown();
    if (isViewLoaded())
        modalView()->hideAnimated(animated);
}

void ModalViewController::uncover()
{
    // nullptr is enough, since a covered panel stays in its superview.
    modalView()->showAnimated(true, nullptr);
    showCloseButtonCountDown();
}

void ModalViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // Each appearance moves this dialog to the top, so it is in the stack at most once.
    ModalViewControllerManager::sharedInstance().moveToTop(
        std::static_pointer_cast<ModalViewController>(shared_from_this()));
    showCloseButtonCountDown();
}

void ModalViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    ModalViewControllerManager::sharedInstance().remove(this);
    pauseCloseButtonCountDown();
}

void ModalViewController::showCloseButtonCountDown()
{
    // No countdown runs when its length is 0 or less, when it is already running, before the view
    // exists, or while the close button shows (for example a dialog presented with the button
    // visible).
    if (m_closeButtonShowAfterTime <= 0 || m_closeButtonTimer.isActive() || !isViewLoaded()
        || !closeButton()->isHidden())
        return;
    // A duration of −1 means the countdown never started; 0 or more is a paused count.
    const bool resuming = m_closeButtonTimerDuration >= 0;
    if (!resuming)
        m_closeButtonTimerDuration = m_closeButtonShowAfterTime;
    modalView()->closeButtonCountdownLabel()->setHidden(false);
    // A fresh countdown shows its first number at once; a resumed one keeps the number it showed for a
    // whole second, so that the button still comes that many seconds later.
    startCountdownTimer(!resuming);
}

void ModalViewController::startCountdownTimer(bool fireNow)
{
    // The timer stops with the dialog; the tick never outlives it.
    m_closeButtonTimer.startRepeating(platform::seconds(1), [this] { closeButtonCountDown(); });
    if (fireNow)
        closeButtonCountDown();
}

void ModalViewController::pauseCloseButtonCountDown()
{
    // Stopping leaves the duration as it is, which is what lets the next showCloseButtonCountDown
    // resume.
    m_closeButtonTimer.invalidate();
}

void ModalViewController::closeButtonCountDown()
{
    ModalView *panel = modalView();
    panel->closeButtonCountdownLabel()->setText(QString::number(m_closeButtonTimerDuration));
    // With a length of 3, a fresh start shows 3 at once, then 2, 1 and 0 a second apart. The tick
    // that shows 0 sees before = 0, stops the timer and shows the button, leaving the duration at
    // −1.
    const qint32 before = m_closeButtonTimerDuration--;
    if (before <= 0) {
        m_closeButtonTimer.invalidate();
        panel->closeButtonCountdownLabel()->setHidden(true);
        panel->closeButton()->setHidden(false);
    }
}

ModalViewControllerManager &ModalViewControllerManager::sharedInstance()
{
    static auto *instance
        = new ModalViewControllerManager(); // never released, as the dialogs may outlive main
    return *instance;
}

void ModalViewControllerManager::setControllers(std::vector<std::shared_ptr<ModalViewController>> controllers)
{
    m_controllers = std::move(controllers);
}

std::shared_ptr<ModalViewController> ModalViewControllerManager::top() const
{
    // The last element is the top, and an empty stack gives null.
    return m_controllers.empty() ? nullptr : m_controllers.back();
}

void ModalViewControllerManager::moveToTop(const std::shared_ptr<ModalViewController> &controller)
{
    // Removing first keeps each dialog in the vector at most once.
    remove(controller.get());
    m_controllers.push_back(controller);
}

void ModalViewControllerManager::remove(const ModalViewController *controller)
{
    // Matching by raw pointer lets a dialog remove itself without a shared_ptr; a pointer not in
    // the vector leaves it unchanged.
    m_controllers.erase(std::remove_if(m_controllers.begin(), m_controllers.end(),
                                       [controller](const auto &c) { return c.get() == controller; }),
                        m_controllers.end());
}

} // namespace velmorant
