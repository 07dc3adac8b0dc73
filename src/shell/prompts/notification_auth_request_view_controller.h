#pragma once

#include "prompt_panel.h"
#include "ui_kit/controls/styled_button.h"
#include "ui_kit/controls/styled_label.h"

#include <functional>
#include <memory>

namespace velmorant {

/// The pop-up that explains the app's notifications before the system asks for permission, and the
/// decision when to offer it: on the sessions the remote configuration lists, at most once per run, never
/// once permission is granted. At start-up the first listed session asks the system directly instead,
/// unless the pop-up is switched on remotely. Declining asks for quiet (provisional) permission. Main
/// thread only.
class NotificationAuthRequestViewController : public PanelPopup
{
public:
    UIK_CLASS_NAME("NotificationAuthRequestViewController")

    /// The run-wide variable set once the prompt was offered or the direct request made.
    static inline const QString shownVariable = QStringLiteral("notificationAuthRequestShown");

    /// A new prompt from "MainStoryboard"; a prompt made here when the storyboard lacks the scene.
    static std::shared_ptr<NotificationAuthRequestViewController> instantiate();

    /// Decides and, when due, shows the prompt or asks the system directly. The completion runs once: at
    /// once when nothing is shown, when the prompt has gone, or at once when another pop-up refuses it.
    void showWithIsSourceStart(bool isSourceStart, std::function<void()> completion = {});

    /// The buttons.
    void enable();
    void cancel();

    uik::UILabel *titleLabel() { return panel() ? m_titleLabel : nullptr; }
    StyledLabel *topTextLabel() { return panel() ? m_topTextLabel : nullptr; }
    StyledLabel *bottomTextLabel() { return panel() ? m_bottomTextLabel : nullptr; }
    uik::UIImageView *imageView() { return panel() ? m_imageView : nullptr; }
    StyledButton *enableButton() { return panel() ? m_enableButton : nullptr; }
    StyledButton *cancelButton() { return panel() ? m_cancelButton : nullptr; }

protected:
    void buildPanel(PromptPanelView &panel) override;
    void viewDidLoad() override;

private:
    /// Asks for full permission and closes the prompt.
    void requestAndDismiss();

    uik::UILabel *m_titleLabel = nullptr;
    StyledLabel *m_topTextLabel = nullptr;
    StyledLabel *m_bottomTextLabel = nullptr;
    uik::UIImageView *m_imageView = nullptr;
    StyledButton *m_enableButton = nullptr;
    StyledButton *m_cancelButton = nullptr;
};

} // namespace velmorant
