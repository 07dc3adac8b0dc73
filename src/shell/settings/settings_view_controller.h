#pragma once

#include "platform/qtuikit/ui_switch.h"
#include "shell/prompts/prompt_panel.h"
#include "ui_kit/controls/styled_label.h"

#include <functional>
#include <memory>

namespace velmorant {

/// The settings pop-up: the app's name, version and copyright year; the terms of service, the switch of the
/// app's notifications, a mail to support, the reset of the app, and in debug mode the device's push
/// token. Opened from the settings button of the feature screens and the pop-ups, by the app's own settings
/// address, and by the launch when the user cannot be loaded. Main thread only.
class SettingsViewController : public PanelPopup
{
public:
    UIK_CLASS_NAME("SettingsViewController")

    /// A new settings screen from "MainStoryboard" (made here when the storyboard lacks the scene).
    static std::shared_ptr<SettingsViewController> instantiate();
    /// The settings button: runs the handler with the button, logs "a_<event name>SettingsButton" and
    /// presents settings in place of any pop-up, with the dismission handler.
    static std::shared_ptr<uik::UIBarButtonItem>
    getBarButtonItemWithHandler(std::function<void(uik::UIBarButtonItem &)> handler, const QString &eventName,
                                std::function<void()> dismissionHandler);

    void openTOS();
    /// The notifications switch: the user's choice goes to the notification centre, and the app asks for
    /// permission again, which is answered from it.
    void setNotificationsEnabled(bool enabled);
    void sendEmailToSupport();
    void reset();
    /// The confirmation of the reset on screen, if any.
    std::shared_ptr<uik::UIViewController> resetConfirmation() const { return m_confirmation.lock(); }

    uik::UILabel *appNameLabel() { return panel() ? m_appNameLabel : nullptr; }
    uik::UILabel *appVersionLabel() { return panel() ? m_appVersionLabel : nullptr; }
    StyledLabel *copyrightLabel() { return panel() ? m_copyrightLabel : nullptr; }
    uik::UIButton *openTOSButton() { return panel() ? m_openTOSButton : nullptr; }
    uik::UILabel *notificationsLabel() { return panel() ? m_notificationsLabel : nullptr; }
    uik::UISwitch *notificationsSwitch() { return panel() ? m_notificationsSwitch : nullptr; }
    uik::UIButton *emailUsButton() { return panel() ? m_emailUsButton : nullptr; }
    uik::UIButton *resetButton() { return panel() ? m_resetButton : nullptr; }
    /// The seven-tap gesture on the version label, in debug mode only.
    uik::UIGestureRecognizer *tokenGesture() const { return m_tokenGesture; }

protected:
    void buildPanel(PromptPanelView &panel) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void showToken();

    uik::UILabel *m_appNameLabel = nullptr;
    uik::UILabel *m_appVersionLabel = nullptr;
    StyledLabel *m_copyrightLabel = nullptr;
    uik::UIButton *m_openTOSButton = nullptr;
    uik::UILabel *m_notificationsLabel = nullptr;
    uik::UISwitch *m_notificationsSwitch = nullptr;
    uik::UIButton *m_emailUsButton = nullptr;
    uik::UIButton *m_resetButton = nullptr;
    uik::UIGestureRecognizer *m_tokenGesture = nullptr;
    std::weak_ptr<uik::UIViewController> m_confirmation;
};

} // namespace velmorant
