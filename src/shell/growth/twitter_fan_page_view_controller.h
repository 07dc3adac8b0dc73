#pragma once

#include "ui_kit/dialogs/modal_view_controller_swift.h"

#include <functional>
#include <memory>

namespace velmorant {

/// The follow-our-page prompt: asks a signed-in user to follow the maker's Twitter account. Shown once on
/// its own; through the feature screens' prompt chain (forced) only to a user who saw it exactly once
/// before, in the third session. The notification-permission prompt follows it. Main thread only.
class TwitterFanPageViewController : public ModalViewControllerSwift
{
public:
    UIK_CLASS_NAME("TwitterFanPageViewController")

    TwitterFanPageViewController();

    /// The pop-up from "MainStoryboard"; none when the storyboard lacks it.
    static std::shared_ptr<TwitterFanPageViewController> instantiate();

    /// Shows the prompt when it is due; true when it was shown. Unforced, a prompt not shown hands over to
    /// the notification-permission prompt.
    static bool showAutomatically(bool forced);
    /// Shows the prompt with a close button, not over another pop-up, with the completion as its
    /// dismission handler.
    bool show(std::function<void()> completion);

    /// The follow button: follows the page's account, then confirms or shows the error, and the dismission
    /// handler runs after that alert. Without an account id the prompt just closes.
    void follow();

    uik::UILabel *titleLabel() { return loaded().m_titleLabel; }
    uik::UILabel *textLabel() { return loaded().m_textLabel; }
    uik::UIButton *followButton() { return loaded().m_followButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    TwitterFanPageViewController &loaded()
    {
        loadViewIfNeeded();
        return *this;
    }

    uik::UILabel *m_titleLabel = nullptr;
    uik::UILabel *m_textLabel = nullptr;
    uik::UIButton *m_followButton = nullptr;
};

} // namespace velmorant
