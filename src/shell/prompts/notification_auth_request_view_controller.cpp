/*
 * Decides when to ask for notification permission and shows the asking prompt. The remote
 * configuration lists session numbers. At start-up, showWithIsSourceStart asks the system directly
 * from the first listed session on, but only when the pop-up is disabled. In other calls it
 * presents the prompt on a listed session, or after the last one if the prompt's event was never
 * counted. A global flag, set before asking or presenting, makes later calls that are not at
 * start-up return at once. The enable button asks the system or, after an earlier denial, sends
 * the user to the settings and asks again once the app comes back from the background.
 */
#include "notification_auth_request_view_controller.h"

#include "core/app/app_life_manager.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/localized_string.h"
#include "core/utils/utils.h"
#include "platform/app/application.h"
#include "platform/app/asset_catalog.h"
#include "platform/app/notification_center.h"
#include "platform/foundation/url_opener.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "shell/catalogue/app_manager.h"
#include "shell/launch/shell_config.h"
#include "shell/settings/app_settings_address.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs/dialog_parts.h"

#include <QJsonArray>

namespace velmorant {

namespace AuthStatus = platform::NotificationAuthorizationStatus;
using Parameter = AppConfigSwift::Parameter;

namespace {
const QString kTable = QStringLiteral("Velmorant");

/// The listed sessions, or none when the parameter is not a non-empty list of whole numbers.
std::optional<QList<qint64>> listedSessions()
{
    // Rejects a missing or non-array value and any entry that is not a whole number: for example,
    // [3, 4.5] gives none, while [3, 7] gives both sessions.
    const std::optional<QJsonValue> json
        = ShellConfig::newer().remoteParameterJSON(Parameter::pushNotificationsSessions);
    if (!json || !json->isArray())
        return std::nullopt;
    QList<qint64> sessions;
    for (const QJsonValue &entry : json->toArray()) {
        if (!entry.isDouble() || entry.toDouble() != double(entry.toInteger()))
            return std::nullopt;
        sessions.append(entry.toInteger());
    }
    if (sessions.isEmpty())
        return std::nullopt;
    return sessions;
}

// After the settings round-trip the pop-up on display is the open-settings alert, not the prompt.
void dismissDisplayedPopup()
{
    if (auto displayed = ModalViewControllerSwift::currentModal())
        displayed->dismiss();
}

void setShown()
{
    Utils::setGlobalVariable(NotificationAuthRequestViewController::shownVariable, true);
}

bool wasShown()
{
    return Utils::getGlobalVariable(NotificationAuthRequestViewController::shownVariable).toBool();
}

QList<Platform> textPlatforms()
{
    const auto app = AppManager::shared().currentApp();
    // Pro versions pass no platforms to the texts; every other case passes Twitter.
    if (app && app->isProVersion())
        return {};
    return {Platform::twitter};
}
} // namespace

std::shared_ptr<NotificationAuthRequestViewController> NotificationAuthRequestViewController::instantiate()
{
    auto prompt = std::dynamic_pointer_cast<NotificationAuthRequestViewController>(
        uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))
            ->instantiate(QStringLiteral("NotificationAuthRequestViewController")));
    return prompt ? prompt : std::make_shared<NotificationAuthRequestViewController>();
}

void NotificationAuthRequestViewController::showWithIsSourceStart(bool isSourceStart,
                                                                  std::function<void()> completion)
{
    auto complete = [completion] {
        if (completion)
            completion();
    };
    std::optional<QList<qint64>> sessions = listedSessions();
    if (!sessions) {
        complete();
        return;
    }
    const bool popupEnabled
        = ShellConfig::newer().remoteParameterValue(Parameter::isPushNotificationsPopupEnabled).boolValue();
    const qint64 session = StatisticsHelper::sessionCount();
    AppLifeManager &life = AppLifeManager::shared();

    if (isSourceStart) {
        // At start-up only the direct request exists. It is skipped when the pop-up is enabled,
        // once the status is decided, or before the first listed session. For sessions [3, 7],
        // nothing happens in session 2, while from session 3 on the system is asked while the
        // status is still undetermined.
        if (popupEnabled || life.notificationAuthStatus() != AuthStatus::notDetermined
            || session < sessions->first()) {
            complete();
            return;
        }
        // Set before asking, so later calls that are not at start-up see it.
        setShown();
        // The completion does not wait for the user's answer.
        life.requestNotificationAuthorization(false);
        complete();
        return;
    }

    // Once the prompt was shown, or once notifications are authorized, it never appears. A denied
    // status still lets it show, so that enable can send the user to the settings.
    if (wasShown() || life.notificationAuthStatus() == AuthStatus::authorized) {
        complete();
        return;
    }
    // The first listed session belongs to the direct request at start-up.
    if (!popupEnabled)
        sessions->removeFirst();
    // With one listed session and the pop-up disabled nothing is left, so the prompt never shows
    // from here.
    if (sessions->isEmpty()) {
        complete();
        return;
    }
    // Due on a listed session, or in any later session when the v_notificationAuthRequest event
    // has never been counted. For [3, 7] with the pop-up enabled, it shows in session 3 or 7, and
    // in session 9 only if that event was never counted.
    const bool due = sessions->contains(session)
        || (sessions->last() < session
            && StatisticsHelperSwift::getCountOfEvent(
                   StatisticsHelperSwift::Event::custom(QStringLiteral("v_notificationAuthRequest")))
                == 0);
    if (!due) {
        complete();
        return;
    }
    // Marked as shown before presenting, so a refused presentation still counts.
    setShown();
    // A prompt that another pop-up refuses is not shown, and whoever waits on it goes on at once.
    if (!present(false, std::nullopt, std::nullopt, complete))
        complete();
}

// Rows in order: title, top text, image at 120, bottom text, enable button, cancel button.
void NotificationAuthRequestViewController::buildPanel(PromptPanelView &panel)
{
    m_titleLabel = dialog_parts::titleLabel();
    panel.addRow(m_titleLabel);
    m_topTextLabel = new StyledLabel();
    m_topTextLabel->setNumberOfLines(0);
    m_topTextLabel->setTextAlignment(Qt::AlignCenter);
    panel.addRow(m_topTextLabel);
    m_imageView = new uik::UIImageView();
    m_imageView->setContentMode(uik::ContentMode::scaleAspectFit);
    panel.addRow(m_imageView, 120);
    m_bottomTextLabel = new StyledLabel();
    m_bottomTextLabel->setNumberOfLines(0);
    m_bottomTextLabel->setTextAlignment(Qt::AlignCenter);
    panel.addRow(m_bottomTextLabel);
    m_enableButton = new StyledButton();
    m_enableButton->setButtonStyle(AppUI::ButtonStyle::standard);
    panel.addRow(m_enableButton, buttonHeight, 20);
    m_cancelButton = new StyledButton();
    m_cancelButton->setButtonStyle(AppUI::ButtonStyle::secondary);
    // The escape key presses the cancel button.
    m_cancelButton->setKeyEquivalents(uik::UIButton::escapeKey);
    panel.addRow(m_cancelButton, buttonHeight, 8);
}

void NotificationAuthRequestViewController::viewDidLoad()
{
    PanelPopup::viewDidLoad();
    const QList<Platform> platforms = textPlatforms();
    m_titleLabel->setText(getLocalizedString(QStringLiteral("NotificationAuthRequest.Title")));
    m_topTextLabel->setHtml(
        getLocalizedString(QStringLiteral("NotificationAuthRequest.TopText"), kTable, platforms));
    if (const auto app = AppManager::shared().currentApp()) {
        // Looks up the image in the asset catalogue under the app's resource path with Image
        // appended; when none is found, the row hides.
        if (const auto image = platform::AssetCatalog::image(app->resourcePath() + QStringLiteral("Image")))
            m_imageView->setImage(uik::UIImage(*image));
    }
    m_imageView->setHidden(!m_imageView->image());
    m_bottomTextLabel->setHtml(
        getLocalizedString(QStringLiteral("NotificationAuthRequest.BottomText"), kTable, platforms));
    m_enableButton->setTitle(getLocalizedString(QStringLiteral("NotificationAuthRequest.EnableButton")));
    m_cancelButton->setTitle(getLocalizedString(QStringLiteral("NotificationAuthRequest.CancelButton")));

    const auto self = std::static_pointer_cast<NotificationAuthRequestViewController>(shared_from_this());
    dialog_parts::onTap(m_enableButton, self, &NotificationAuthRequestViewController::enable);
    dialog_parts::onTap(m_cancelButton, self, &NotificationAuthRequestViewController::cancel);
}

void NotificationAuthRequestViewController::requestAndDismiss()
{
    AppLifeManager::shared().requestNotificationAuthorization(false);
    dismissDisplayedPopup();
}

void NotificationAuthRequestViewController::enable()
{
    // The logged flag records whether this tap leads to the settings, which happens only when the
    // status is denied.
    const int status = AppLifeManager::shared().notificationAuthStatus();
    StatisticsHelperSwift::log(
        StatisticsHelperSwift::Event::custom(QStringLiteral("a_notificationAuthRequestButton")), false,
        QVariantMap {{QStringLiteral("Open settings"), status == AuthStatus::denied}});
    if (status != AuthStatus::denied) {
        requestAndDismiss();
        return;
    }
    // Denied before: the system no longer asks, so the user is sent to the settings and asked again on
    // coming back.
    std::weak_ptr<NotificationAuthRequestViewController> weak
        = std::static_pointer_cast<NotificationAuthRequestViewController>(shared_from_this());
    AlertViewControllerSwift::show(
        getLocalizedString(QStringLiteral("NotificationAuthRequest.OpenSettings")),
        getLocalizedString(QStringLiteral("NotificationAuthRequest.Title")), std::nullopt, std::nullopt,
        std::nullopt, [weak] {
            // A shared flag lets the observer act once; on any later change it returns at once.
            auto waiting = std::make_shared<bool>(true);
            platform::Application::shared().addStateObserver(
                [weak, waiting](platform::Application::State previous, platform::Application::State current) {
                    // Reacts only to a move out of the background, such as coming back from the
                    // settings; any other transition is ignored.
                    if (!*waiting || previous != platform::Application::State::background
                        || current == platform::Application::State::background)
                        return;
                    *waiting = false;
                    if (auto prompt = weak.lock())
                        prompt->requestAndDismiss();
                });
            // The settings open only after the observer is in place, so the return to the app is
            // not missed.
            platform::UrlOpener::shared().openUrl(AppSettingsAddress::url());
        });
}

void NotificationAuthRequestViewController::cancel()
{
    // Cancel still makes a request, passing true where enable passes false, before dismissing.
    AppLifeManager::shared().requestNotificationAuthorization(true);
    dismissDisplayedPopup();
}

} // namespace velmorant
