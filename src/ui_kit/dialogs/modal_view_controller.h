#pragma once

#include "modal_view.h"
#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/ui_bar_button_item.h"
#include "platform/qtuikit/ui_view_controller.h"
#include "ui_kit/base/base_view_controller.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmorant {

/// An older dialog: a screen whose view is a `ModalView`. It is added as a child of a parent screen and its
/// panel faded in over the parent's view, except on the pad when it is opened from a bar button, where it
/// becomes a popover anchored to that button. Open dialogs are kept in `ModalViewControllerManager`; a dialog
/// may keep its close button hidden for some seconds while a label counts them down. Main thread only.
class ModalViewController : public BaseViewController, public uik::UIPopoverPresentationControllerDelegate
{
public:
    UIK_CLASS_NAME("ModalViewController")

    ModalViewController();
    ~ModalViewController() override;

    /// Length of the close-button countdown in seconds; 0 or less: none. Set by the scene.
    qint32 closeButtonShowAfterTime() const { return m_closeButtonShowAfterTime; }
    void setCloseButtonShowAfterTime(qint32 seconds) { m_closeButtonShowAfterTime = seconds; }
    /// Seconds still to count; -1 while the countdown has not started.
    qint32 closeButtonTimerDuration() const { return m_closeButtonTimerDuration; }
    bool isCloseButtonTimerRunning() const { return m_closeButtonTimer.isActive(); }

    /// Runs when the dialog was dismissed by its close button or, as a popover, by a tap outside it.
    const std::function<void()> &dismissionCompletionHandler() const { return m_dismissionCompletionHandler; }
    void setDismissionCompletionHandler(std::function<void()> handler)
    {
        m_dismissionCompletionHandler = std::move(handler);
    }

    ModalView *modalView();
    uik::UIButton *closeButton() { return modalView()->closeButton(); }

    /// Over the main window's root screen, with the close button shown.
    bool presentViewControllerAnimated(bool animated);
    /// Presents over the parent (the main window's root screen when none) or, on the pad with a sender, as a
    /// popover from the sender. False when nothing was shown: no screen to show it over, the popover refused,
    /// or a second tap on the bar button that opened the popover on top (which only closes it).
    bool presentViewControllerAnimated(bool animated, const std::shared_ptr<uik::UIViewController> &parent,
                                       const std::shared_ptr<uik::UIBarButtonItem> &sender,
                                       bool isCloseButtonHidden);
    /// Fades the panel out and leaves the parent (or closes the popover), then the completion. The dialog
    /// below shows again at once.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});

    /// Starts the countdown, or resumes it with the seconds left.
    void showCloseButtonCountDown();
    /// Stops the countdown, keeping the seconds left.
    void pauseCloseButtonCountDown();
    /// One tick of the countdown.
    void closeButtonCountDown();

    /// The popover was closed: by the dialog's own dismissal, or by a tap outside it.
    void popoverPresentationControllerDidDismissPopover() override;
    bool isShownAsPopover() const;
    /// The bar button the popover points at, if any.
    std::shared_ptr<uik::UIBarButtonItem> popoverSender() const { return m_popoverSender.lock(); }

    /// Escape presses the close button while it shows; Return the default button, or the only one
    /// (platform/qtuikit/dialog_keys.h).
    bool isDialog() const override { return true; }

    /// Hides the panel because another dialog covers it: the countdown waits until it shows again.
    void coverAnimated(bool animated);
    /// Shows the covered panel again and resumes its countdown.
    void uncover();

protected:
    /// A dialog's view is a ModalView; scenes override this with their own panel.
    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void startCountdownTimer(bool fireNow);

    qint32 m_closeButtonShowAfterTime = 0;
    qint32 m_closeButtonTimerDuration = -1;
    platform::Timer m_closeButtonTimer;
    std::function<void()> m_dismissionCompletionHandler;
    std::weak_ptr<uik::UIBarButtonItem> m_popoverSender;
    bool m_closeActionInstalled = false;
};

/// The open older dialogs, bottom first: the last one is on top. A dialog is in it at most once.
class ModalViewControllerManager
{
public:
    static ModalViewControllerManager &sharedInstance();

    const std::vector<std::shared_ptr<ModalViewController>> &controllers() const { return m_controllers; }
    void setControllers(std::vector<std::shared_ptr<ModalViewController>> controllers);

    std::shared_ptr<ModalViewController> top() const;
    /// Takes the dialog out and puts it on top.
    void moveToTop(const std::shared_ptr<ModalViewController> &controller);
    void remove(const ModalViewController *controller);

private:
    std::vector<std::shared_ptr<ModalViewController>> m_controllers;
};

} // namespace velmorant
