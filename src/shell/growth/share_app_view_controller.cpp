/*
 * Builds and runs the pop-up in which the user recommends the app. viewDidLoad fills the title and
 * an editable message from localized strings, the remote share URL and the current app, and
 * shouldChangeText caps the message's length. Publish posts the message as a tweet. On success the
 * pop-up closes and then shows a confirmation; on failure, or through "more options", the same
 * text goes to the share sheet instead. The publish button stays disabled with its spinner running
 * until the tweet succeeds or the share sheet finishes. layoutContent stacks the views top to
 * bottom and turns their total height into the preferred content size.
 */
#include "share_app_view_controller.h"

#include "core/config/app_config_swift.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/localized_string.h"
#include "core/utils/utils.h"
#include "growth_services.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "platform/qtuikit/ui_switch.h"
#include "shell/catalogue/app_manager.h"
#include "ui_kit/closures/closure_sleeve.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs/dialog_look.h"
#include "ui_kit/dialogs/dialog_parts.h"
#include "ui_kit/share/share_activity_sheet.h"
#include "ui_kit/share/share_activity_type.h"
#include "ui_kit/style/app_ui.h"

namespace velmorant {

namespace {
// The panel's default width; preferredPanelSize never lays it out wider.
constexpr qreal kSharePanelWidth = 300;
constexpr qreal kShareSide = 20;
constexpr qreal kShareTop = 44;
constexpr qreal kShareGap = 12;
constexpr qreal kMessageHeight = 150;
/// Where the box of the message's bubble ("TextViewBg120") begins, right of its arrow, and its outline.
constexpr qreal kBubbleArrowWidth = 11;
constexpr qreal kBubbleOutline = 1;
/// From the box to the text on both sides alike, and from the picture's top and bottom to the text.
constexpr qreal kMessageInset = 12;
constexpr qreal kMessageTop = 14;
constexpr qreal kShareButtonHeight = 44;
constexpr qreal kShareBottom = 16;
const QString kHashtag = QStringLiteral("#corvanthes");
const QString kSource = QStringLiteral("shareApp");

using Event = StatisticsHelperSwift::Event;

std::shared_ptr<App> currentApp()
{
    return GrowthServices::shared().catalogue->currentApp();
}
} // namespace

// Built once on first call and shared by every pop-up; it mixes the share sheet's own type names
// with extension identifiers, and all of them go to the share sheet together.
const QStringList &ShareAppViewController::excludedActivityTypes()
{
    static const QStringList types {
        ShareActivityType::addToReadingList,
        ShareActivityType::airDrop,
        ShareActivityType::assignToContact,
        ShareActivityType::copyToPasteboard,
        ShareActivityType::openInIBooks,
        ShareActivityType::print,
        ShareActivityType::saveToCameraRoll,
        QStringLiteral("com.apple.mobilenotes.SharingExtension"),
        QStringLiteral("com.apple.reminders.RemindersEditorExtension"),
        QStringLiteral("com.google.Drive.ShareExtension"),
    };
    return types;
}

ShareAppViewController::ShareAppViewController()
{
    // A height that holds only until layoutContent replaces it with the content's real height.
    setPreferredContentSize(QSizeF(kSharePanelWidth, 360));
}

std::shared_ptr<ShareAppViewController> ShareAppViewController::instantiate()
{
    return std::dynamic_pointer_cast<ShareAppViewController>(
        uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))
            ->instantiate(QStringLiteral("ShareAppViewController")));
}

bool ShareAppViewController::show(std::function<void()> dismissionHandler)
{
    addCloseButton();
    return present(false, true, std::nullopt, std::move(dismissionHandler));
}

std::shared_ptr<uik::UIBarButtonItem>
ShareAppViewController::getBarButtonItemWithHandler(std::function<void()> handler, const QString &eventName)
{
    // Each tap builds a new pop-up from the storyboard; the event is logged even when the
    // storyboard yields none and nothing shows.
    return initWithSystemItemClosure(
        uik::UIBarButtonItem::SystemItem::action,
        [handler = std::move(handler), eventName](uik::UIBarButtonItem &) {
            if (handler)
                handler();
            StatisticsHelperSwift::log(
                Event::custom(QStringLiteral("a_") + eventName + QStringLiteral("ShareAppButton")));
            if (auto popup = instantiate())
                popup->show();
        });
}

QString ShareAppViewController::shareURL()
{
    // The remote value may write a line break as a backslash followed by "n", which is turned into
    // a real line break here.
    QString url = AppConfigSwift(GrowthServices::shared().configuration)
                      .remoteParameterValue(AppConfigSwift::Parameter::shareAppURL)
                      .stringValue();
    url.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    if (!url.isEmpty())
        return url;
    // Without its catalogue entry the app links its store page from its bundle, as the entry would.
    const std::shared_ptr<App> app = currentApp();
    // With no current app, the tracked store URL is used instead.
    return app ? app->appStoreUrlString() : Utils::appStoreTrackedUrl().toString();
}

QString ShareAppViewController::shareText()
{
    const QString message = messageTextView()->text();
    // Edits can empty the message; then the link alone is shared rather than nothing.
    return message.isEmpty() ? shareURL() : message;
}

bool ShareAppViewController::shouldChangeText(const QString &text, qsizetype start, qsizetype length,
                                              const QString &replacement)
{
    // The length is checked before the range. Example: text 240, replacing 3 units with 15 gives
    // 252, over 250, so the edit is refused.
    if (text.size() + replacement.size() - length > maxMessageLength)
        return false;
    return start >= 0 && length >= 0 && start + length <= text.size();
}

void ShareAppViewController::editTitle()
{
    messageTextView()->becomeFirstResponder();
}

void ShareAppViewController::resignKeyboard()
{
    messageTextView()->resignFirstResponder();
}

void ShareAppViewController::publish()
{
    // While the "more options" button is missing or hidden, publish opens the share sheet instead
    // of tweeting.
    if (!m_moreOptionsButton || m_moreOptionsButton->isHidden()) {
        showMoreOptions();
        return;
    }
    StatisticsHelperSwift::log(Event::custom(QStringLiteral("a_shareAppPublishButton")));
    m_publishButton->setEnabled(false);
    m_publishButtonActivityIndicatorView->startAnimating();
    const QString text = shareText();
    // A weak reference, so a pop-up closed before the tweet ends just drops the result.
    std::weak_ptr<ShareAppViewController> weak
        = std::static_pointer_cast<ShareAppViewController>(shared_from_this());
    GrowthServices::shared().postTweet(text, [weak, text](platform::OptionalError error) {
        if (auto popup = weak.lock())
            popup->posted(std::move(error), text);
    });
}

void ShareAppViewController::posted(platform::OptionalError error, const QString &text)
{
    if (error) {
        StatisticsHelperSwift::logError(error, kSource, QStringLiteral("Tweet"), false);
        StatisticsHelperSwift::log(Event::custom(QStringLiteral("e_shareApp")));
        // The publish button stays disabled and its spinner keeps running; the share sheet's
        // completion re-enables them if the user cancels.
        openShareSheet(text);
        return;
    }
    StatisticsHelper::linkShared();
    // The pop-up's handler moves to the confirmation, which shows once the pop-up has gone.
    std::function<void()> handler = dismissionHandler();
    auto self = std::static_pointer_cast<ShareAppViewController>(shared_from_this());
    setDismissionHandler([self, handler] {
        // Clearing the wrapper first keeps it from running a second time and releases the strong
        // self it holds.
        self->setDismissionHandler({});
        AlertViewControllerSwift::show(getLocalizedString(QStringLiteral("ShareApp.Done")), std::nullopt,
                                       std::nullopt, std::nullopt, std::nullopt, {}, handler);
    });
    dismiss();
}

void ShareAppViewController::showMoreOptions()
{
    openShareSheet(shareText());
}

void ShareAppViewController::openShareSheet(const QString &text)
{
    std::weak_ptr<ShareAppViewController> weak
        = std::static_pointer_cast<ShareAppViewController>(shared_from_this());
    // The view's bounds are the rectangle the sheet points at on a tablet.
    GrowthServices::shared().shareSheet->share(
        shared_from_this(), view()->bounds(),
        ShareSheetRequest {text, std::nullopt, std::nullopt, excludedActivityTypes()},
        [weak](std::optional<QString> activityType, bool completed, platform::OptionalError error) {
            if (error)
                StatisticsHelperSwift::logError(
                    error, kSource, QStringLiteral("Activity ") + activityType.value_or(QString()), true);
            auto popup = weak.lock();
            // A completed share closes the pop-up. A cancelled or failed one leaves it open and
            // makes the publish button usable again.
            if (completed) {
                // The chosen activity is added as "Application" only when the sheet reports one.
                StatisticsHelperSwift::log(Event::custom(QStringLiteral("a_shareAppSentToApplication")),
                                           false,
                                           activityType ? std::optional<QVariantMap>(
                                               QVariantMap {{QStringLiteral("Application"), *activityType}})
                                                        : std::nullopt);
                if (popup)
                    popup->dismiss();
            } else if (popup) {
                popup->m_publishButtonActivityIndicatorView->stopAnimating();
                popup->m_publishButton->setEnabled(true);
            }
        });
}

void ShareAppViewController::loadView()
{
    // The controller's raw pointers below refer to subviews that this root holds.
    auto *root = new dialog_parts::ContentView(QRectF(0, 0, kSharePanelWidth, 360));

    m_titleLabel = new uik::UILabel();
    m_titleLabel->setFont(dialog_look::font(QStringLiteral("HelveticaNeue-Bold"), 19));
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setTextAlignment(Qt::AlignCenter);
    m_titleLabel->setNumberOfLines(0);
    root->addSubview(m_titleLabel);

    m_messageContentView = new uik::UIView();
    // Kept hidden until viewDidLoad has filled it with the message.
    m_messageContentView->setHidden(true);
    m_messageBackgroundImageView = new uik::UIImageView();
    m_messageContentView->addSubview(m_messageBackgroundImageView);
    m_messageTextView = new uik::UITextView();
    m_messageTextView->setBackgroundColor(Qt::transparent);
    // Left inset 11 + 12 = 23 clears the bubble's arrow, and right inset 1 + 12 = 13 clears its
    // outline, so the text sits 12 inside the box on each side.
    m_messageTextView->setTextContainerInset(
        {kMessageTop, kBubbleArrowWidth + kMessageInset, kMessageTop, kBubbleOutline + kMessageInset});
    m_messageTextView->setFont(dialog_look::font(QStringLiteral("HelveticaNeue"), 15));
    // The bubble behind the message is light, so the message is written in the palette's dark text colour.
    m_messageTextView->setTextColor(dialog_look::paletteColor(QStringLiteral("OnBackground")));
    m_messageContentView->addSubview(m_messageTextView);
    root->addSubview(m_messageContentView);

    m_publishButton = dialog_parts::primaryButton(kShareButtonHeight);
    root->addSubview(m_publishButton);
    m_publishButtonActivityIndicatorView = new uik::UIActivityIndicatorView();
    m_publishButtonActivityIndicatorView->setHidesWhenStopped(true);
    m_publishButton->addSubview(m_publishButtonActivityIndicatorView);

    m_moreOptionsButton = new uik::UIButton(uik::UIButton::ButtonType::system);
    m_moreOptionsButton->setTitleFont(dialog_look::font(QStringLiteral("HelveticaNeue"), 15));
    // Hidden until viewDidLoad titles it. While it is hidden, publish opens the share sheet
    // instead of posting.
    m_moreOptionsButton->setHidden(true);
    root->addSubview(m_moreOptionsButton);

    // The closure holds a raw this, since the controller owns the view that runs it.
    root->layout = [this](qreal width) { layoutContent(width); };
    setView(root);
}

void ShareAppViewController::layoutContent(qreal width)
{
    const qreal inner = width - 2 * kShareSide;
    qreal y = kShareTop;
    // A tall bound of 1000, so the title's height is limited only by its wrapped text.
    const qreal titleHeight = m_titleLabel->sizeThatFits(QSizeF(inner, 1000)).height();
    m_titleLabel->setFrame(QRectF(kShareSide, y, inner, titleHeight));
    y += titleHeight + kShareGap;
    m_messageContentView->setFrame(QRectF(kShareSide, y, inner, kMessageHeight));
    m_messageBackgroundImageView->setFrame(m_messageContentView->bounds());
    // The message covers the bubble's whole picture, arrow included, so that a click anywhere on the bubble
    // is a click on the text; its text inset keeps the text inside the box.
    m_messageTextView->setFrame(m_messageContentView->bounds());
    y += kMessageHeight + kShareGap;
    m_publishButton->setFrame(QRectF(kShareSide, y, inner, kShareButtonHeight));
    const QSizeF spinner = m_publishButtonActivityIndicatorView->intrinsicContentSize();
    // Placed in the button's own coordinates, 12 from its right end and centred vertically.
    m_publishButtonActivityIndicatorView->setFrame(QRectF(inner - spinner.width() - 12,
                                                          (kShareButtonHeight - spinner.height()) / 2,
                                                          spinner.width(), spinner.height()));
    // Only half a gap separates the two buttons.
    y += kShareButtonHeight + kShareGap / 2;
    m_moreOptionsButton->setFrame(QRectF(kShareSide, y, inner, kShareButtonHeight));
    y += kShareButtonHeight + kShareBottom;
    // Example at width 300 with a 30-high title: 44 + 42 + 162 + 50 + 60 = 358.
    setPreferredContentSize(QSizeF(width, y));
}

QSizeF ShareAppViewController::preferredPanelSize(const QSizeF &room)
{
    // The view must exist before layoutContent can measure the title.
    loadViewIfNeeded();
    // The panel takes the height of what it holds, so that its last button keeps the bottom inset.
    layoutContent(std::min(kSharePanelWidth, room.width()));
    return preferredContentSize().boundedTo(room);
}

void ShareAppViewController::viewDidLoad()
{
    ModalViewControllerSwift::viewDidLoad();
    const std::shared_ptr<App> app = currentApp();
    const QString shortName = app ? app->shortName() : QString();
    const QString table = QStringLiteral("Velmorant");
    m_titleLabel->setText(getLocalizedString(QStringLiteral("ShareApp.Text"), table, {}, {},
                                             {QStringLiteral("%appName@"), shortName}));

    if (auto background = uik::UIImage::named(QStringLiteral("TextViewBg120.png")))
        m_messageBackgroundImageView->setImage(background->resizableImage(uik::EdgeInsets {0, 30, 0, 20}));

    const QList<Platform> messagePlatforms
        = app && app->isProVersion() ? QList<Platform> {} : QList<Platform> {Platform::twitter};
    m_messageTextView->setText(
        getLocalizedString(QStringLiteral("ShareApp.Message"), table, messagePlatforms, {},
                           {QStringLiteral("%appName@"), app ? app->localizedName() : QString(),
                            QStringLiteral("%hashtag@"), kHashtag, QStringLiteral("%url@"), shareURL()}));
    // Every edit of the message goes through shouldChangeText, whatever its source.
    m_messageTextView->shouldChangeTextInRange
        = [](uik::UITextView &view, const uik::TextRange &range, const QString &replacement) {
              return shouldChangeText(view.text(), range.location, range.length, replacement);
          };
    const auto self = std::static_pointer_cast<ShareAppViewController>(shared_from_this());
    std::weak_ptr<ShareAppViewController> weak = self;
    // The toolbar's done action holds the pop-up weakly, so the keyboard toolbar does not keep it
    // alive.
    AppUI::addToolbarToKeyboardWithTextControl(m_messageTextView, [weak] {
        if (auto popup = weak.lock())
            popup->resignKeyboard();
    });

    m_messageContentView->setHidden(false);
    m_moreOptionsButton->setTitle(getLocalizedString(QStringLiteral("ShareApp.MoreOptionsButton")));
    m_moreOptionsButton->setHidden(false);
    m_publishButton->setTitle(getLocalizedString(QStringLiteral("ShareApp.PublishButton"), table,
                                                 {Platform::twitter, Platform::facebook}, {},
                                                 {QStringLiteral("%appName@"), shortName}));

    dialog_parts::onTap(m_publishButton, self, &ShareAppViewController::publish);
    dialog_parts::onTap(m_moreOptionsButton, self, &ShareAppViewController::showMoreOptions);
}

} // namespace velmorant
