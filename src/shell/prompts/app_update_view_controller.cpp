/*
 * Decides at launch whether to show an update prompt, then presents it. showWithCompletionHandler
 * compares the running version with a remote earliest compatible version, which makes the prompt
 * forced, and with the latest version. For the latest version it keeps a show count in persistent
 * variables. loadView builds an UpdatePanel, and viewDidLoad fills in its texts and sizes it from
 * heightFor. The completion is stored on the dialog and moved out before it is run, either by
 * close after its dismissal or by the dismission handler. The update button never calls close on a
 * forced prompt, so that completion waits.
 */
#include "app_update_view_controller.h"

#include "core/statistics/statistics_helper.h"
#include "core/utils/deployment.h"
#include "core/utils/numeric_compare.h"
#include "core/utils/utils.h"
#include "core/utils/utils_swift.h"
#include "platform/foundation/string_format.h"
#include "shell/catalogue/app_manager.h"
#include "shell/launch/shell_config.h"
#include "ui_kit/dialogs/dialog_parts.h"
#include "ui_kit/dialogs/modal_view.h"
#include "ui_kit/dialogs/page_opening.h"

namespace velmorant {

namespace {
constexpr qreal kUpdatePanelWidth = 280;
constexpr qreal kUpdateSide = 20;
constexpr qreal kUpdateTop = 44;
constexpr qreal kUpdateButtonGap = 20;
constexpr qreal kUpdateButtonHeight = 44;
constexpr qreal kUpdateBottom = 20;

/// The panel: the text below the close button, the button under it.
class UpdatePanel : public ModalView
{
public:
    using ModalView::ModalView;
    uik::UILabel *text = nullptr;
    uik::UIButton *button = nullptr;

    // Must give the same height that layoutSubviews uses: top margin, wrapped text, gap, button
    // and bottom margin. For the 280-wide panel the text is measured at a width of 240, and the
    // result is 128 plus the text height.
    qreal heightFor(qreal width) const
    {
        return kUpdateTop + text->sizeThatFits(QSizeF(width - 2 * kUpdateSide, 10000)).height()
            + kUpdateButtonGap + kUpdateButtonHeight + kUpdateBottom;
    }

protected:
    void layoutSubviews() override
    {
        ModalView::layoutSubviews();
        const qreal inner = bounds().width() - 2 * kUpdateSide;
        // The 10000 height bound lets the label wrap freely, so only the width limits it.
        const qreal h = text->sizeThatFits(QSizeF(inner, 10000)).height();
        text->setFrame(QRectF(kUpdateSide, kUpdateTop, inner, h));
        button->setFrame(QRectF(kUpdateSide, kUpdateTop + h + kUpdateButtonGap, inner, kUpdateButtonHeight));
    }
};

// True only when compareNumerically puts version strictly below than; equal versions are not
// older.
bool isOlder(const QString &version, const QString &than)
{
    return compareNumerically(version, than) < 0;
}
} // namespace

QUrl AppUpdateViewController::downloadPageUrl()
{
    return QUrl(deployment::MakerWebsiteBaseUrl + QStringLiteral("doviridadi-download"));
}

void AppUpdateViewController::showWithCompletionHandler(std::function<void()> completion)
{
    const QString appVersion = Utils::appVersion();
    const std::optional<platform::RemoteConfigValue> earliest
        = ShellConfig::older().getObjectForKey(QStringLiteral("earliestCompatibleAppVersion"));
    const QString earliestVersion = earliest ? earliest->stringValue() : QString();
    // An absent or empty earliest version never forces the prompt.
    const bool forced = !earliestVersion.isEmpty() && isOlder(appVersion, earliestVersion);
    if (!forced) {
        const QString shownFor = Utils::getPersistentVariable(versionKey).toString();
        qint32 count = Utils::getPersistentIntVariable(countKey);
        const QString latest = Utils::appLatestVersion().value_or(QString());
        // Skips the prompt when the store reports no version, when this build is not older, or
        // when this latest version has already been shown twice. For example, with the same latest
        // and a count of 2 it returns here. A new latest resets the count to 0, and the stored
        // count then becomes 1.
        if (latest.isEmpty() || !isOlder(appVersion, latest) || (shownFor == latest && count >= 2)) {
            if (completion)
                completion();
            return;
        }
        if (shownFor != latest) {
            Utils::setPersistentVariable(versionKey, latest);
            count = 0;
        }
        // The count rises before presentation, so a refused presentation still uses up one of the
        // two showings.
        Utils::setPersistentIntVariable(countKey, count + 1);
    }
    auto dialog = std::dynamic_pointer_cast<AppUpdateViewController>(
        Utils::iPhoneStoryboardInstantiateViewControllerWithIdentifier(
            QStringLiteral("AppUpdateViewController")));
    if (!dialog)
        dialog = std::make_shared<AppUpdateViewController>();
    dialog->setForced(forced);
    dialog->setCompletionHandler(completion);
    // Runs the stored completion when the dialog goes away by some other route, taking it out of
    // the dialog before calling it.
    dialog->setDismissionCompletionHandler([weak = std::weak_ptr<AppUpdateViewController>(dialog)] {
        // The close button has dismissed the dialog already.
        if (auto self = weak.lock(); self && self->m_completionHandler) {
            auto handler = std::move(self->m_completionHandler);
            handler();
        }
    });
    // When a forced prompt fails to present, the completion is not called, so the launch stops
    // there as well; a prompt that is not forced lets the launch go on.
    if (!dialog->presentViewControllerAnimated(true, nullptr, nullptr, forced) && !forced && completion)
        completion(); // nothing to show it over: the launch goes on
}

void AppUpdateViewController::loadView()
{
    // The height of 200 is only a starting frame; viewDidLoad resizes the panel to heightFor.
    auto *panel = new UpdatePanel(QRectF(0, 0, kUpdatePanelWidth, 200));
    panel->setScaleToFill(false);
    panel->text = dialog_parts::darkPanelLabel(17);
    panel->button = dialog_parts::primaryButton(kUpdateButtonHeight);
    panel->button->setAdjustsFontSizeToFitWidth(true);
    panel->addSubview(panel->text);
    panel->addSubview(panel->button);
    m_textLabel = panel->text;
    m_updateButton = panel->button;
    setView(panel);
}

void AppUpdateViewController::viewDidLoad()
{
    ModalViewController::viewDidLoad();
    const auto app = AppManager::shared().currentApp();
    // A translated text is a format: filled by the checked formatter only.
    m_textLabel->setText(
        platform::formatLocalized(Utils::getLocalizedString(QStringLiteral("APP_UPDATE_ADVICE_WARNING")),
                                  {app ? app->shortName() : QString()}));
    m_updateButton->setTitle(Utils::getLocalizedString(QStringLiteral("APP_UPDATE_ADVICE_BUTTON")));
    // Relies on loadView having installed an UpdatePanel.
    auto *panel = static_cast<UpdatePanel *>(modalView());
    const QSizeF size(kUpdatePanelWidth, panel->heightFor(kUpdatePanelWidth));
    panel->setContentSize(size);
    panel->setFrame(QRectF(panel->frame().topLeft(), size));
    dialog_parts::onTap(m_updateButton, std::static_pointer_cast<AppUpdateViewController>(shared_from_this()),
                        &AppUpdateViewController::update);
}

std::optional<QVariantMap> AppUpdateViewController::getViewEventParameters()
{
    return QVariantMap {
        {QStringLiteral("Forced"), m_isForced ? QStringLiteral("Yes") : QStringLiteral("No")}};
}

void AppUpdateViewController::update()
{
    StatisticsHelper::logActionEvent(
        QStringLiteral("appUpdateButton"),
        {{QStringLiteral("Forced"), m_isForced ? QStringLiteral("Yes") : QStringLiteral("No")}});
    openPageForUser(downloadPageUrl());
    // A forced prompt stays open after the page opens, so the user cannot get past it without
    // updating.
    if (!m_isForced)
        close();
}

void AppUpdateViewController::close()
{
    auto self = std::static_pointer_cast<AppUpdateViewController>(shared_from_this());
    dismissViewControllerAnimated(true, [self] {
        if (self->m_completionHandler) {
            auto handler = std::move(self->m_completionHandler);
            handler();
        }
    });
}

} // namespace velmorant
