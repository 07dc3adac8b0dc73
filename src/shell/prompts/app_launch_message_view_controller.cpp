/*
 * Shows a launch pop-up that carries a message from the remote configuration. The static show
 * reads the message through launchMessage and goes straight to the completion when it is empty.
 * Otherwise it takes the controller from the main storyboard scene or makes one in code, and adds
 * a close button only when the view event has been counted before. buildPanel creates the rows,
 * and viewDidLoad then fills them from the current app and the message, as HTML or as plain text.
 * The action button reaches doAction through a weak pointer; doAction logs and dismisses, and the
 * completion handed to present follows that dismissal.
 */
#include "app_launch_message_view_controller.h"

#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/ui/attributed_string_utils.h"
#include "core/utils/localized_string.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "shell/catalogue/app_manager.h"
#include "shell/launch/shell_config.h"
#include "ui_kit/dialogs/dialog_look.h"
#include "ui_kit/style/app_ui.h"

namespace velmorant {

namespace {
const QString kViewEventName = QStringLiteral("appLaunchMessage");
const QString kSceneIdentifier = QStringLiteral("AppLaunchMessageViewController");
} // namespace

QString AppLaunchMessageViewController::launchMessage()
{
    QString message = ShellConfig::newer()
                          .remoteParameterValue(AppConfigSwift::Parameter::appLaunchMessageSubscribers)
                          .stringValue();
    // The remote value carries line breaks as the two characters backslash and n. For example, the
    // value a\nb becomes a, a newline, then b.
    message.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return message;
}

void AppLaunchMessageViewController::show(std::function<void()> completion)
{
    // Wraps the completion so an empty std::function is never called; the early return and a
    // refused presentation both go through this wrapper.
    auto complete = [completion] {
        if (completion)
            completion();
    };
    if (launchMessage().isEmpty()) {
        complete();
        return;
    }
    // Falls back to a controller made in code when the storyboard has no such scene or it is of
    // another type, so popup is never null after this.
    auto popup = std::dynamic_pointer_cast<AppLaunchMessageViewController>(
        uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))->instantiate(kSceneIdentifier));
    if (!popup)
        popup = std::make_shared<AppLaunchMessageViewController>();
    // A count above zero means the message was shown before, so only returning users can close it
    // without using the action button.
    if (StatisticsHelper::getCountOfViewEvent(kViewEventName) > 0)
        popup->addCloseButton();
    // The launch goes on when the message has gone; a refused message must not hold it up.
    if (!popup->present(false, std::nullopt, std::nullopt, complete))
        complete();
}

void AppLaunchMessageViewController::buildPanel(PromptPanelView &panel)
{
    // Rows stack in the order they are added: icon, app name, message text, action button.
    m_appIcon = new uik::UIImageView();
    m_appIcon->setContentMode(uik::ContentMode::scaleAspectFit);
    panel.addRow(m_appIcon, 64);
    m_appNameLabel = new uik::UILabel();
    m_appNameLabel->setFont(dialog_look::font(AppUI::fontNameCondensedBold(), 21));
    m_appNameLabel->setTextAlignment(Qt::AlignCenter);
    m_appNameLabel->setNumberOfLines(0);
    panel.addRow(m_appNameLabel, 0, 8);
    m_textView = new SafeTextView();
    panel.addRow(m_textView);
    m_actionButton = new StyledButton();
    m_actionButton->setButtonStyle(AppUI::ButtonStyle::standard);
    panel.addRow(m_actionButton, buttonHeight, 20);
}

void AppLaunchMessageViewController::viewDidLoad()
{
    PanelPopup::viewDidLoad();
    if (const auto app = AppManager::shared().currentApp()) {
        if (const auto icon = app->icon())
            m_appIcon->setImage(uik::UIImage(*icon));
        // Prefers the App Store name and falls back to the localized name when there is none.
        m_appNameLabel->setText(app->appStoreName().value_or(app->localizedName()));
        if (const auto color = app->color())
            m_appNameLabel->setTextColor(*color);
    }
    // Hides the icon row when no image was set, which covers both no current app and an app
    // without an icon.
    m_appIcon->setHidden(!m_appIcon->image());

    // The defaults of the text are those the text view would give its own text.
    TextAttributes defaults;
    defaults.font = dialog_look::font(AppUI::fontNameStandard(), 16).qfont();
    defaults.foregroundColor = dialog_look::paletteColor(QStringLiteral("OnBackground"));
    defaults.paragraphStyle = platform::ParagraphStyle {platform::TextAlignment::center};
    // The browser font is set before either branch, so plain text gets the same font as the HTML
    // defaults.
    m_textView->browser()->setFont(*defaults.font);
    const QString message = launchMessage();
    // Markup is recognised only by a closing tag or a self-closing marker, so text such as a < b
    // stays plain. An HTML import that fails leaves the text view empty rather than showing the
    // raw markup.
    if (message.contains(QLatin1String("</")) || message.contains(QLatin1String("/>"))) {
        const AttributedStringResult imported = initWithHtml(message, defaults);
        if (const auto *text = std::get_if<AttributedString>(&imported))
            m_textView->setAttributedText(*text);
        else
            m_textView->clear();
    } else {
        m_textView->setPlainText(message);
        m_textView->browser()->setAlignment(Qt::AlignCenter);
    }

    m_actionButton->setTitle(getLocalizedString(QStringLiteral("AppLaunchMessage.Button")));
    // The weak pointer keeps the button's action from holding the controller alive; once the
    // controller is gone, a tap does nothing.
    std::weak_ptr<AppLaunchMessageViewController> weak
        = std::static_pointer_cast<AppLaunchMessageViewController>(shared_from_this());
    m_actionButton->addAction(
        uik::UIControl::primaryActionTriggered,
        [weak](uik::UIControl &) {
            if (auto popup = weak.lock())
                popup->doAction();
        },
        m_actionButton);
}

void AppLaunchMessageViewController::doAction()
{
    StatisticsHelperSwift::log(
        StatisticsHelperSwift::Event::custom(QStringLiteral("a_appLaunchMessageButton")));
    dismiss();
}

} // namespace velmorant
