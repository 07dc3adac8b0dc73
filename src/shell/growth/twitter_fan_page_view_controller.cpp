/*
 * Decides when the prompt to follow the app's Twitter account appears, and runs the follow.
 * showAutomatically needs a logged-in user, the remote switch and no earlier follow. It then shows
 * the prompt on its first chance, or once more in session 3 after one viewing. Otherwise it offers
 * notifications right away. Once the follow ends, the prompt closes and an alert reports the
 * result. The prompt's dismission handler moves to that alert, so the caller's follow-up runs only
 * after it.
 */
#include "twitter_fan_page_view_controller.h"

#include "core/config/app_config_swift.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/localized_string.h"
#include "growth_services.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "shell/catalogue/app_manager.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs/dialog_parts.h"

namespace velmorant {

namespace {
constexpr qreal kFanPagePanelWidth = 300;
constexpr qreal kFanPageSide = 24;
constexpr qreal kFanPageTop = 40;
constexpr qreal kFanPageGap = 14;
constexpr qreal kFanPageButtonHeight = 44;
// The session count in which a prompt seen once is shown a second time.
constexpr qint32 kRepeatSession = 3;
const QString kFollowEvent = QStringLiteral("a_twitterFanPageButton");

using Event = StatisticsHelperSwift::Event;

// A remote text in which each backslash followed by "n" stands for a line break.
std::optional<QString> remoteText(AppConfigSwift::Parameter parameter)
{
    std::optional<QString> text = GrowthServices::config().remoteParameterValue(parameter).text();
    if (text)
        text->replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return text;
}

void offerNotifications()
{
    // Does nothing when no notification prompt is set.
    if (const auto &prompt = GrowthServices::shared().showNotificationPrompt)
        prompt();
}
} // namespace

TwitterFanPageViewController::TwitterFanPageViewController()
{
    setPreferredContentSize(QSizeF(kFanPagePanelWidth, 260));
}

std::shared_ptr<TwitterFanPageViewController> TwitterFanPageViewController::instantiate()
{
    return std::dynamic_pointer_cast<TwitterFanPageViewController>(
        uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))
            ->instantiate(QStringLiteral("TwitterFanPageViewController")));
}

bool TwitterFanPageViewController::showAutomatically(bool forced)
{
    if (!GrowthServices::shared().isUserLoggedInToCurrentPlatform())
        return false;
    if (GrowthServices::config()
            .remoteParameterValue(AppConfigSwift::Parameter::isFanPagePopupEnabled)
            .boolValue()
        && StatisticsHelperSwift::getCountOfEvent(Event::custom(kFollowEvent)) == 0) {
        if (auto prompt = instantiate()) {
            const qint32 seen = StatisticsHelperSwift::getCountOfEvent(
                Event::custom(QStringLiteral("v_") + prompt->getViewEventName().value_or(QString())));
            // Forcing allows only the repeat. Example: forced with seen 0 is not due, and seen 1
            // in session 3 is due whether forced or not.
            const bool due
                = (!forced && seen == 0) || (seen == 1 && StatisticsHelper::sessionCount() == kRepeatSession);
            // When shown, the notification offer waits until the prompt is dismissed.
            if (due && prompt->show(offerNotifications))
                return true;
        }
    }
    // Without the prompt, a non-forced call offers notifications at once.
    if (!forced)
        offerNotifications();
    return false;
}

bool TwitterFanPageViewController::show(std::function<void()> completion)
{
    addCloseButton();
    return present(false, std::nullopt, std::nullopt, std::move(completion));
}

void TwitterFanPageViewController::follow()
{
    const std::optional<QString> accountId = remoteText(AppConfigSwift::Parameter::twitterFanPageID);
    // With no remote account id, the prompt just closes, and no follow is logged.
    if (!accountId || accountId->isEmpty()) {
        dismiss();
        return;
    }
    // Logged before the request, so even a failed follow stops later automatic prompts.
    StatisticsHelperSwift::log(Event::custom(kFollowEvent));
    m_followButton->setEnabled(false);
    auto self = std::static_pointer_cast<TwitterFanPageViewController>(shared_from_this());
    // self is held strongly until the follow ends, so the alert can still be shown after the
    // prompt is closed.
    GrowthServices::shared().follow(*accountId, [self](platform::OptionalError error) {
        // The prompt's handler moves to the alert that ends the follow.
        std::function<void()> handler = self->dismissionHandler();
        self->setDismissionHandler({});
        auto showOutcome = [error, handler] {
            if (error) {
                StatisticsHelperSwift::logError(error, QStringLiteral("TwitterFanPage"),
                                                QStringLiteral("Follow"), false);
                AlertViewControllerSwift::showError(*error, QStringLiteral("TwitterFanPage.follow"),
                                                    std::nullopt, std::nullopt, handler);
            } else {
                AlertViewControllerSwift::show(getLocalizedString(QStringLiteral("TwitterFanPage.Done")),
                                               std::nullopt, std::nullopt, std::nullopt, std::nullopt, {},
                                               handler);
            }
        };
        // If the prompt is no longer displayed, the outcome alert appears at once and carries no
        // handler.
        if (PopupPresenter::shared().displayedContent() != self) {
            // Closed while the follow ran: its handler has run already.
            handler = {};
            showOutcome();
            return;
        }
        // Otherwise the alert waits until the prompt's dismissal has finished.
        self->setDismissionHandler([self, showOutcome] {
            self->setDismissionHandler({});
            showOutcome();
        });
        self->dismiss();
    });
}

void TwitterFanPageViewController::loadView()
{
    auto *root = new dialog_parts::ContentView(QRectF(0, 0, kFanPagePanelWidth, 260));
    m_titleLabel = dialog_parts::titleLabel();
    root->addSubview(m_titleLabel);

    m_textLabel = dialog_parts::textLabel();
    root->addSubview(m_textLabel);

    m_followButton = dialog_parts::primaryButton(kFanPageButtonHeight);
    root->addSubview(m_followButton);

    root->layout = [this](qreal width) {
        const qreal inner = width - 2 * kFanPageSide;
        qreal y = kFanPageTop;
        for (uik::UILabel *label : {m_titleLabel, m_textLabel}) {
            const qreal height = label->sizeThatFits(QSizeF(inner, 1000)).height();
            label->setFrame(QRectF(kFanPageSide, y, inner, height));
            y += height + kFanPageGap;
        }
        // The button gets a second gap. Example: labels 24 and 60 high put the button at 40 + 38 +
        // 74 + 14 = 166.
        m_followButton->setFrame(QRectF(kFanPageSide, y + kFanPageGap, inner, kFanPageButtonHeight));
    };
    setView(root);
}

void TwitterFanPageViewController::viewDidLoad()
{
    ModalViewControllerSwift::viewDidLoad();
    const std::shared_ptr<App> app = GrowthServices::shared().catalogue->currentApp();
    m_titleLabel->setText(app ? app->localizedName() : QString());
    // With no remote username, the text names only "@".
    const QString account = QStringLiteral("@")
        + remoteText(AppConfigSwift::Parameter::twitterFanPageUsername).value_or(QString());
    m_textLabel->setText(getLocalizedString(QStringLiteral("TwitterFanPage.Text"),
                                            QStringLiteral("Velmorant"), {}, {},
                                            {QStringLiteral("%accountName@"), account}));
    m_followButton->setTitle(getLocalizedString(QStringLiteral("TwitterFanPage.Button")));
    dialog_parts::onTap(m_followButton,
                        std::static_pointer_cast<TwitterFanPageViewController>(shared_from_this()),
                        &TwitterFanPageViewController::follow);
}

} // namespace velmorant
