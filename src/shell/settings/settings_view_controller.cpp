/*
 * Builds and runs the settings pop-up. buildPanel adds the rows top to bottom; viewDidLoad then
 * fills their texts and attaches actions that hold the controller only weakly, so actions arriving
 * after it is gone do nothing. viewWillAppear sets the switch from the current notification
 * authorization on every showing. Reset asks for confirmation before deauthorizing and erasing
 * data, and debug mode adds a seven-tap gesture on the version label that shows the push token.
 */
#include "settings_view_controller.h"

#include "core/app/app_life_manager.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/support/email_helper.h"
#include "core/utils/localized_string.h"
#include "core/utils/utils.h"
#include "core/utils/utils_swift.h"
#include "platform/app/notification_center.h"
#include "platform/backend/messaging.h"
#include "platform/foundation/string_format.h"
#include "platform/qtuikit/ui_alert_controller.h"
#include "platform/qtuikit/ui_gesture_recognizer.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "shell/catalogue/app_manager.h"
#include "shell/launch/app_user_access.h"
#include "shell/launch/shell_config.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs/dialog_look.h"
#include "ui_kit/dialogs/page_opening.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>

namespace velmorant {

namespace AuthStatus = platform::NotificationAuthorizationStatus;

namespace {
constexpr int kTokenTaps = 7;

void logAction(const QString &fullName)
{
    StatisticsHelperSwift::log(StatisticsHelperSwift::Event::custom(fullName));
}

/// A text with one "%@", filled by the checked formatter.
QString filled(const QString &key, const QString &value)
{
    return platform::formatLocalized(getLocalizedString(key), {value});
}

/// A label with a switch at its right end.
class SwitchRow final : public uik::UIView
{
public:
    SwitchRow(uik::UILabel *label, uik::UISwitch *control)
        : m_label(label)
        , m_switch(control)
    {
        addSubview(label);
        addSubview(control);
    }

protected:
    void layoutSubviews() override
    {
        const QRectF area = bounds();
        // The switch keeps its intrinsic size, centred vertically at the right edge; the label
        // takes the rest less a 12 gap, so a 272-wide row with a 51-wide switch leaves the label
        // 209.
        const QSizeF control = m_switch->intrinsicContentSize();
        m_switch->setFrame(QRectF(area.right() - control.width(), area.center().y() - control.height() / 2,
                                  control.width(), control.height()));
        m_label->setFrame(
            QRectF(area.left(), area.top(), area.width() - control.width() - 12, area.height()));
    }

private:
    uik::UILabel *m_label;
    uik::UISwitch *m_switch;
};

uik::UIButton *linkButton()
{
    auto *button = new uik::UIButton(uik::UIButton::ButtonType::system);
    button->setTitleFont(dialog_look::font(AppUI::fontNameBold(), 17));
    button->setTitleColor(dialog_look::paletteColor(QStringLiteral("Primary")));
    return button;
}
} // namespace

std::shared_ptr<SettingsViewController> SettingsViewController::instantiate()
{
    auto settings = std::dynamic_pointer_cast<SettingsViewController>(
        uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))
            ->instantiate(QStringLiteral("SettingsViewController")));
    // Falls back to a controller made in code when the storyboard gives nothing of this type.
    return settings ? settings : std::make_shared<SettingsViewController>();
}

std::shared_ptr<uik::UIBarButtonItem>
SettingsViewController::getBarButtonItemWithHandler(std::function<void(uik::UIBarButtonItem &)> handler,
                                                    const QString &eventName,
                                                    std::function<void()> dismissionHandler)
{
    // Each tap makes a new settings screen; an event name "Home" logs "a_HomeSettingsButton".
    auto open = [handler, eventName, dismissionHandler](uik::UIBarButtonItem &item) {
        if (handler)
            handler(item);
        logAction(QStringLiteral("a_") + eventName + QStringLiteral("SettingsButton"));
        auto settings = instantiate();
        settings->setDismissionHandler(dismissionHandler);
        settings->present(true, std::nullopt, std::nullopt);
    };
    auto item = uik::UIBarButtonItem::withImage(
        uik::UIImage::named(QStringLiteral("SettingsButton")).value_or(uik::UIImage()),
        uik::UIBarButtonItem::Style::plain, open);
    item->setTitle(getLocalizedString(QStringLiteral("Settings.BarButton")));
    return item;
}

void SettingsViewController::buildPanel(PromptPanelView &panel)
{
    m_appNameLabel = new uik::UILabel();
    m_appNameLabel->setFont(dialog_look::font(AppUI::fontNameCondensedBold(), 24));
    m_appNameLabel->setTextColor(dialog_look::paletteColor(QStringLiteral("PrimaryVariant")));
    m_appNameLabel->setTextAlignment(Qt::AlignCenter);
    panel.addRow(m_appNameLabel);
    m_appVersionLabel = new uik::UILabel();
    m_appVersionLabel->setFont(dialog_look::font(AppUI::fontNameStandard(), 15));
    m_appVersionLabel->setTextAlignment(Qt::AlignCenter);
    // The version label takes no touches unless debug mode turns them on below.
    m_appVersionLabel->setUserInteractionEnabled(false);
    panel.addRow(m_appVersionLabel, 0, 4);
    m_copyrightLabel = new StyledLabel();
    m_copyrightLabel->setLabelStyle(AppUI::LabelStyle::standard);
    m_copyrightLabel->setTextAlignment(Qt::AlignCenter);
    panel.addRow(m_copyrightLabel, 0, 4);
    m_openTOSButton = new uik::UIButton(uik::UIButton::ButtonType::system);
    panel.addRow(m_openTOSButton, 32, 4);
    m_notificationsLabel = new uik::UILabel();
    m_notificationsLabel->setFont(dialog_look::font(AppUI::fontNameStandard(), 17));
    m_notificationsSwitch = new uik::UISwitch();
    m_notificationsSwitch->setOnTintColor(dialog_look::paletteColor(QStringLiteral("Primary")));
    // SwitchRow is given a fixed height, the switch's own, because it has no sizing of its own for
    // the panel to ask.
    panel.addRow(new SwitchRow(m_notificationsLabel, m_notificationsSwitch),
                 m_notificationsSwitch->intrinsicContentSize().height(), 20);
    m_emailUsButton = linkButton();
    panel.addRow(m_emailUsButton, buttonHeight, 20);
    m_resetButton = linkButton();
    m_resetButton->setTitleColor(dialog_look::paletteColor(QStringLiteral("TextRed")));
    panel.addRow(m_resetButton, buttonHeight, 4);
}

void SettingsViewController::viewDidLoad()
{
    PanelPopup::viewDidLoad();
    // With no current app the name label stays empty.
    if (const auto app = AppManager::shared().currentApp())
        m_appNameLabel->setText(app->localizedName());
    m_appVersionLabel->setText(filled(QStringLiteral("Settings.Version"), Utils::appVersion()));
    m_copyrightLabel->setText(
        filled(QStringLiteral("Settings.Copyright"), QDate::currentDate().toString(QStringLiteral("yyyy"))));
    m_openTOSButton->setTitle(getLocalizedString(QStringLiteral("Settings.TermsOfService")));
    m_openTOSButton->setTitleColor(StyledLabel::styleTextColor(m_copyrightLabel->labelStyle()));
    m_openTOSButton->setTitleFont(AppUI::fontForLabelStyle(m_copyrightLabel->labelStyle()));
    m_notificationsLabel->setText(getLocalizedString(QStringLiteral("Settings.Notifications")));
    m_emailUsButton->setTitle(getLocalizedString(QStringLiteral("Settings.EmailUsButton")));
    m_resetButton->setTitle(getLocalizedString(QStringLiteral("Settings.ResetButton")));
    addCloseButton();

    // shared_from_this needs the controller to be owned by a shared_ptr when the view loads; the
    // weak pointer keeps the controls' actions from holding the controller.
    std::weak_ptr<SettingsViewController> weak
        = std::static_pointer_cast<SettingsViewController>(shared_from_this());
    // Turns a member function into a control action that runs it only while the controller still
    // exists.
    auto on = [weak](void (SettingsViewController::*action)()) {
        return [weak, action](uik::UIControl &) {
            if (auto self = weak.lock())
                (self.get()->*action)();
        };
    };
    m_openTOSButton->addAction(uik::UIControl::primaryActionTriggered, on(&SettingsViewController::openTOS),
                               m_openTOSButton);
    m_emailUsButton->addAction(uik::UIControl::primaryActionTriggered,
                               on(&SettingsViewController::sendEmailToSupport), m_emailUsButton);
    m_resetButton->addAction(uik::UIControl::primaryActionTriggered, on(&SettingsViewController::reset),
                             m_resetButton);
    m_notificationsSwitch->addAction(
        uik::UIControl::valueChanged,
        [weak](uik::UIControl &control) {
            if (auto self = weak.lock())
                self->setNotificationsEnabled(static_cast<uik::UISwitch &>(control).isOn());
        },
        m_notificationsSwitch);

    // The debug flag is read once at load; turning it on later adds no gesture to an already
    // loaded screen.
    if (ShellConfig::newer()
            .remoteParameterValue(AppConfigSwift::Parameter::isDebugModeEnabled)
            .boolValue()) {
        m_appVersionLabel->setUserInteractionEnabled(true);
        auto gesture = std::make_shared<uik::UIGestureRecognizer>();
        gesture->setNumberOfTapsRequired(kTokenTaps);
        gesture->addTarget(
            [weak](uik::UIGestureRecognizer &) {
                if (auto self = weak.lock())
                    self->showToken();
            },
            m_appVersionLabel);
        // The label owns the gesture; only a plain pointer is kept for the accessor.
        m_tokenGesture = gesture.get();
        m_appVersionLabel->addGestureRecognizer(std::move(gesture));
    }
}

void SettingsViewController::viewWillAppear(bool animated)
{
    PanelPopup::viewWillAppear(animated);
    const int status = AppLifeManager::shared().notificationAuthStatus();
    // Both authorized and provisional show as on; every other status shows as off, refreshed on
    // each appearance.
    m_notificationsSwitch->setOn(status == AuthStatus::authorized || status == AuthStatus::provisional);
}

void SettingsViewController::setNotificationsEnabled(bool enabled)
{
    // The choice is stored before asking again, so the request that follows sees the new choice.
    platform::NotificationCenter::shared().setEnabledInSettings(enabled);
    AppLifeManager::shared().requestNotificationAuthorization(false);
}

void SettingsViewController::showToken()
{
    platform::Messaging::shared().token([](std::optional<QString> token, platform::OptionalError error) {
        // A failed or empty token request shows nothing.
        if (error || !token)
            return;
        const QString text = QStringLiteral("Token: ") + *token;
        auto alert = AlertViewControllerSwift::show(text);
        // No alert came up, so there is no label to make copyable.
        if (!alert)
            return;
        uik::UILabel *label = alert->textLabel();
        label->setUserInteractionEnabled(true);
        auto copy = std::make_shared<uik::UIGestureRecognizer>();
        // A tap on the label copies the whole text, "Token: " prefix included.
        copy->addTarget([text](uik::UIGestureRecognizer &) { QGuiApplication::clipboard()->setText(text); },
                        label);
        label->addGestureRecognizer(std::move(copy));
    });
}

void SettingsViewController::openTOS()
{
    logAction(QStringLiteral("a_settingsOpenTOSButton"));
    // The pop-up closes even when the terms address is invalid and nothing opens.
    dismiss();
    const QUrl url(AppManager::appTermsOfServiceURLString());
    if (url.isValid())
        openPageForUser(url);
}

void SettingsViewController::sendEmailToSupport()
{
    logAction(QStringLiteral("a_settingsEmailUsButton"));
    // Without a send handler the tap is only logged.
    if (const auto &send = AppUserAccess::shared().sendEmailToSupport)
        send(mailOpeningAnsweredInWindow(EmailHelper::supportAddress()));
}

void SettingsViewController::reset()
{
    logAction(QStringLiteral("a_settingsResetButton"));
    using Action = uik::UIAlertAction;
    auto confirmation = std::make_shared<uik::UIAlertController>(
        getLocalizedString(QStringLiteral("Settings.Reset.Title")),
        QStringLiteral("\n") + getLocalizedString(QStringLiteral("Settings.Reset.Text")),
        uik::UIAlertController::Style::alert);
    std::weak_ptr<SettingsViewController> weak
        = std::static_pointer_cast<SettingsViewController>(shared_from_this());
    auto erase = std::make_shared<Action>(getLocalizedString(QStringLiteral("Settings.Reset.Button")),
                                          Action::Style::destructive, [weak](Action &) {
                                              auto self = weak.lock();
                                              if (!self)
                                                  return;
                                              // Shows the activity indicator, then deauthorizes,
                                              // passing the full data reset as the callback.
                                              self->showActivityIndicator(false);
                                              AppUserAccess::deauthorize(
                                                  [] { AppLifeManager::shared().resetAllData(); });
                                          });
    confirmation->addAction(erase);
    confirmation->addAction(std::make_shared<Action>(
        getLocalizedString(QStringLiteral("Settings.Reset.CancelButton")), Action::Style::cancel));
    // Erase is the preferred action; cancel is the other button.
    confirmation->setPreferredAction(erase);
    // Held weakly so resetConfirmation gives null once the alert is gone.
    m_confirmation = confirmation;
    present(confirmation, true);
}

} // namespace velmorant
