#pragma once

#include "prompt_panel.h"
#include "safe_text_view.h"
#include "ui_kit/controls/styled_button.h"

#include <functional>
#include <memory>

namespace velmorant {

/// The maker's message at launch, from the remote configuration: the app's icon and name above the
/// message, plain text or HTML, and one button that closes it. Only users who saw it before get a close
/// button. Main thread only.
class AppLaunchMessageViewController : public PanelPopup
{
public:
    UIK_CLASS_NAME("AppLaunchMessageViewController")

    /// The remote message with each backslash-n made a line break; empty when there is none.
    static QString launchMessage();

    /// Shows the pop-up when there is a message; the completion runs when it has gone, at once when there
    /// is no message, and at once when another pop-up refuses it.
    static void show(std::function<void()> completion);

    /// The action button.
    void doAction();

    uik::UIImageView *appIcon() { return panel() ? m_appIcon : nullptr; }
    uik::UILabel *appNameLabel() { return panel() ? m_appNameLabel : nullptr; }
    SafeTextView *textView() { return panel() ? m_textView : nullptr; }
    StyledButton *actionButton() { return panel() ? m_actionButton : nullptr; }

protected:
    void buildPanel(PromptPanelView &panel) override;
    void viewDidLoad() override;

private:
    uik::UIImageView *m_appIcon = nullptr;
    uik::UILabel *m_appNameLabel = nullptr;
    SafeTextView *m_textView = nullptr;
    StyledButton *m_actionButton = nullptr;
};

} // namespace velmorant
