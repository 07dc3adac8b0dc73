/*
 * Shows the terms-of-service consent dialog and stores the user's consent.
 * `showWithCompletionHandler` runs the completion at once when a stored consent covers the terms;
 * otherwise it presents the dialog, which it also does straight away when no user is loaded.
 * Accepting dismisses the dialog, shows a loading alert, signs in to the backend through the
 * manager, saves the consent and only then runs the completion. Each failure shows an alert whose
 * closing starts the check over with the same completion. `ConsentTextView` wraps a read-only text
 * browser that shows the consent text with its two links and passes taps to a handler, which opens
 * only web addresses.
 */
#include "consent_modal_view_controller.h"

#include "app_user_manager.h"
#include "core/app/app_life_manager.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/ui/attributed_string_utils.h"
#include "core/utils/utils.h"
#include "shell/catalogue/app_manager.h"
#include "ui_kit/dialogs/alert_view_controller.h"
#include "ui_kit/dialogs/dialog_look.h"
#include "ui_kit/dialogs/page_opening.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBrowser>
#include <QTextDocument>

namespace velmorant {

namespace {
const QString ConsentSceneIdentifier = QStringLiteral("ConsentModalViewController");
const QString ConsentSource = QStringLiteral("consent");

// Panel geometry: a 300-wide panel leaves 260 for content after the 20 on each side.
constexpr qreal kConsentPanelWidth = 300;
constexpr qreal kConsentSide = 20;
constexpr qreal kConsentTop = 30;
constexpr qreal kIconSize = 48;
constexpr qreal kConsentGap = 16;
constexpr qreal kConsentButtonHeight = 44;
constexpr qreal kConsentBottom = 20;
constexpr qreal kTextSize = 15;

// Shared by the text attributes and the link style, so the links keep the text's colour.
QColor textColor()
{
    return Qt::white;
}

TextAttributes textAttributes()
{
    TextAttributes attributes;
    attributes.font = dialog_look::font(QStringLiteral("HelveticaNeue"), kTextSize).qfont();
    attributes.foregroundColor = textColor();
    attributes.paragraphStyle = platform::ParagraphStyle {platform::TextAlignment::center};
    return attributes;
}

/// The link text, escaped; a link in the text's own colour, underlined, when there is an address.
QString linkHtml(const QString &text, const QString &address)
{
    if (address.isEmpty())
        return text.toHtmlEscaped();
    // The address, colour and text are all escaped before being placed in the anchor.
    return QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: underline\">%3</a>")
        .arg(address.toHtmlEscaped(), textColor().name(), text.toHtmlEscaped());
}

QString replacedFirst(QString text, const QString &placeholder, const QString &replacement)
{
    // Only the first occurrence is replaced; text without the placeholder comes back unchanged.
    const qsizetype at = text.indexOf(placeholder);
    if (at >= 0)
        text.replace(at, placeholder.size(), replacement);
    return text;
}

/// The panel lays its content out under the close button's corner.
class ConsentPanel final : public ModalView
{
public:
    using ModalView::ModalView;
    // Set by `loadView`; it gets the panel's bounds after each base layout.
    std::function<void(const QRectF &)> layout;

protected:
    void layoutSubviews() override
    {
        ModalView::layoutSubviews();
        if (layout)
            layout(bounds());
    }
};
} // namespace

ConsentTextView::ConsentTextView(const QRectF &frame)
    : uik::UIView(frame)
    , m_browser(new QTextBrowser(this))
{
    // Links are the app's to open, and only on a tap: the browser itself follows none.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    m_browser->setReadOnly(true);
    // A click opens a link and nothing more: the text never takes the keys, so Return stays the card's,
    // pressing its button, rather than opening the link clicked last once more.
    m_browser->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    m_browser->setFocusPolicy(Qt::NoFocus);
    m_browser->setFrameShape(QFrame::NoFrame);
    m_browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_browser->viewport()->setAutoFillBackground(false);
    m_browser->setStyleSheet(QStringLiteral("background: transparent"));
    // A tapped link goes to the handler; without a handler nothing happens.
    QObject::connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (m_linkHandler)
            m_linkHandler(url);
    });
}

void ConsentTextView::setAttributedText(const platform::AttributedString &text)
{
    m_text = text;
    // The browser shows the safe document. The browser's text control deletes only a document of its
    // own making when it gets another; the documents given here are the browser's children, and one that
    // is replaced goes once the new one is in place.
    QPointer<QTextDocument> previous = m_shownDocument;
    m_shownDocument = text.toDocument().release();
    m_shownDocument->setParent(m_browser);
    m_browser->setDocument(m_shownDocument);
    delete previous.data();
    // The new text can change the height the layout needs.
    setNeedsLayout();
}

qreal ConsentTextView::contentHeight() const
{
    QTextDocument *document = m_browser->document();
    // Before the first layout the width is 0, so the width falls back to 300 − 2 × 20 = 260. This
    // also sets the document's text width as a side effect.
    document->setTextWidth(bounds().width() > 0 ? bounds().width() : kConsentPanelWidth - 2 * kConsentSide);
    return document->size().height();
}

void ConsentTextView::layoutSubviews()
{
    uik::UIView::layoutSubviews();
    // The browser fills the whole view.
    m_browser->setGeometry(QRect(QPoint(0, 0), size()));
}

void ConsentModalViewController::showWithCompletionHandler(Completion completion)
{
    AppUserManager &manager = AppUserManager::sharedInstance();
    // Without a user there is no consent to read, so the dialog opens directly.
    if (!manager.loggedInUser()) {
        showModalWithCompletionHandler(std::move(completion));
        return;
    }
    manager.getTOSConsentWithCompletionHandler(
        [completion = std::move(completion)](bool granted, platform::OptionalError error) {
            if (error) {
                StatisticsHelperSwift::logError(error, ConsentSource,
                                                QStringLiteral("Remote database consent retrieval"), false);
                // Closing the alert reads the consent again: the launch waits for this step.
                AlertViewController::showError(*error, QStringLiteral("consent.remoteDatabase"), false,
                                               [completion] { showWithCompletionHandler(completion); });
                return;
            }
            // A covering consent skips the dialog altogether.
            if (granted) {
                if (completion)
                    completion();
                return;
            }
            showModalWithCompletionHandler(completion);
        });
}

std::shared_ptr<ConsentModalViewController>
ConsentModalViewController::showModalWithCompletionHandler(Completion completion)
{
    // Returns null, and presents nothing, when the scene is not this controller or presenting
    // fails.
    auto dialog = std::dynamic_pointer_cast<ConsentModalViewController>(
        uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))->instantiate(ConsentSceneIdentifier));
    if (!dialog)
        return nullptr;
    // Stored before presenting, so `accept` and `showError` can reach it.
    dialog->m_completionHandler = std::move(completion);
    if (!dialog->presentViewControllerAnimated(true, nullptr, nullptr, true))
        return nullptr;
    return dialog;
}

platform::AttributedString ConsentModalViewController::consentText(const QString &termsOfServiceUrl,
                                                                   const QString &privacyPolicyUrl)
{
    // The localized text is plain text: whatever markup it holds is shown as written. Only the two links
    // are markup, and all of it goes through the safe import.
    QString html = Utils::getLocalizedString(QStringLiteral("CONSENT_TEXT")).toHtmlEscaped();
    // The placeholders contain no characters that escaping changes, so they survive the escaping
    // above.
    html = replacedFirst(
        html, QStringLiteral("%1$@"),
        linkHtml(Utils::getLocalizedString(QStringLiteral("CONSENT_TERMS_OF_SERVICE")), termsOfServiceUrl));
    html = replacedFirst(
        html, QStringLiteral("%2$@"),
        linkHtml(Utils::getLocalizedString(QStringLiteral("CONSENT_PRIVACY_POLICY")), privacyPolicyUrl));
    // Line breaks become explicit breaks, since the import would otherwise fold them into spaces.
    html.replace(u'\n', QStringLiteral("<br>"));
    const AttributedStringResult result = initWithHtml(html, textAttributes());
    if (const auto *text = std::get_if<AttributedString>(&result))
        return *text;
    // If the import fails, the raw localized text is shown as plain text, with no links.
    return AttributedString(Utils::getLocalizedString(QStringLiteral("CONSENT_TEXT")));
}

void ConsentModalViewController::loadView()
{
    // For example, at this height of 360 the layout below puts the button at 360 − 20 − 44 = 296
    // and the text at 30 + 48 + 16 = 94, leaving 296 − 16 − 94 = 186 for the text.
    auto *panel = new ConsentPanel(QRectF(0, 0, kConsentPanelWidth, 360));
    panel->setScaleToFill(false);
    m_nameAndIconView = new uik::UIView();
    m_iconImageView = new uik::UIImageView();
    m_nameLabel = new uik::UILabel();
    m_nameLabel->setFont(dialog_look::font(QStringLiteral("HelveticaNeue-Bold"), 20));
    m_nameLabel->setTextColor(Qt::white);
    m_nameLabel->setTextAlignment(Qt::AlignCenter);
    m_nameAndIconView->addSubview(m_iconImageView);
    m_nameAndIconView->addSubview(m_nameLabel);
    m_textView = new ConsentTextView();
    m_consentButton = new uik::UIButton(uik::UIButton::ButtonType::custom);
    m_consentButton->setTitleFont(dialog_look::font(QStringLiteral("HelveticaNeue-Bold"), 17));
    m_consentButton->setAdjustsFontSizeToFitWidth(true);
    m_consentButton->setTitleColor(dialog_look::paletteColor(QStringLiteral("OnPrimary")));
    m_consentButton->setBackgroundColor(dialog_look::paletteColor(QStringLiteral("Primary")));
    // Half the button's height (22) rounds its ends fully.
    m_consentButton->layer().cornerRadius = kConsentButtonHeight / 2;
    m_consentButton->setNeedsDisplay();
    panel->addSubview(m_nameAndIconView);
    panel->addSubview(m_textView);
    panel->addSubview(m_consentButton);
    panel->layout = [this](const QRectF &bounds) {
        const qreal inner = bounds.width() - 2 * kConsentSide;
        m_nameAndIconView->setFrame(QRectF(kConsentSide, kConsentTop, inner, kIconSize));
        m_iconImageView->setFrame(QRectF(0, 0, kIconSize, kIconSize));
        // The name starts 10 past the icon, at x 58, and on a 260-wide row is 260 − 48 − 10 = 202
        // wide.
        m_nameLabel->setFrame(QRectF(kIconSize + 10, 0, inner - kIconSize - 10, kIconSize));
        const qreal buttonY = bounds.height() - kConsentBottom - kConsentButtonHeight;
        const qreal textY = kConsentTop + kIconSize + kConsentGap;
        m_textView->setFrame(
            QRectF(kConsentSide, textY, inner, std::max(0.0, buttonY - kConsentGap - textY)));
        m_consentButton->setFrame(QRectF(kConsentSide, buttonY, inner, kConsentButtonHeight));
    };
    // The panel keeps its size, so no resize would lay out what was added above.
    panel->setNeedsLayout();
    setView(panel);
}

void ConsentModalViewController::viewDidLoad()
{
    ModalViewController::viewDidLoad();
    // Without a current app, the icon and name stay empty.
    if (const std::shared_ptr<App> app = AppManager::shared().currentApp()) {
        if (const std::optional<platform::Image> icon = app->icon())
            m_iconImageView->setImage(uik::UIImage(*icon));
        m_nameLabel->setText(app->localizedName());
    }
    m_textView->setAttributedText(
        consentText(AppManager::appTermsOfServiceURLString(), AppManager::appPrivacyPolicyURLString()));
    // Links with any scheme other than http or https are ignored.
    m_textView->setLinkHandler([](const QUrl &url) {
        if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
            openPageForUser(url);
    });
    m_consentButton->setTitle(Utils::getLocalizedString(QStringLiteral("CONSENT_BUTTON")));
    // A tap on the button accepts.
    m_consentButton->addAction(
        uik::UIControl::touchUpInside, [this](uik::UIControl &) { accept(); }, m_consentButton);
}

void ConsentModalViewController::accept()
{
    // Statistics are switched on and the tap is logged before any network step, whatever the
    // outcome.
    StatisticsHelper::activate();
    StatisticsHelper::logActionEvent(QStringLiteral("consentAcceptButton"));
    AppLifeManager::statsActivated();

    // The dialog keeps itself alive until the consent is stored or has failed.
    auto self = std::static_pointer_cast<ConsentModalViewController>(shared_from_this());
    // Without animation, so the loading alert follows at once.
    dismissViewControllerAnimated(false, [self] {
        std::shared_ptr<AlertViewController> loading
            = AlertViewController::showLoadingWithMessage(QString(), false);
        // Does nothing when no loading alert was shown.
        auto closeLoading = [loading] {
            if (loading)
                loading->dismissViewControllerAnimated(false);
        };
        // `Platform::none` skips the Twitter login: only the backend sign-in and the user load
        // run.
        AppUserManager::sharedInstance().ensureLoginWithAuthProvider(
            Platform::none, {},
            [self, closeLoading](std::shared_ptr<AppUser>, platform::OptionalError error) {
                if (error) {
                    closeLoading();
                    StatisticsHelperSwift::logError(
                        error, ConsentSource, QStringLiteral("Remote backend anonymous sign-in"), false);
                    self->showError(*error);
                    return;
                }
                AppUserManager::sharedInstance().saveTOSConsentWithCompletionHandler(
                    [self, closeLoading](platform::OptionalError saveError) {
                        // The loading alert closes before either outcome is shown.
                        closeLoading();
                        if (saveError) {
                            StatisticsHelperSwift::logError(saveError, ConsentSource,
                                                            QStringLiteral("Remote database consent saving"),
                                                            false);
                            self->showError(*saveError);
                            return;
                        }
                        // The completion runs only after the consent has been stored.
                        if (self->m_completionHandler)
                            self->m_completionHandler();
                    });
            });
    });
}

void ConsentModalViewController::showError(const platform::Error &error)
{
    // Captures a copy of the completion, so the retry does not depend on this dialog staying
    // alive.
    AlertViewController::showError(error, ConsentSource, true, [completion = m_completionHandler] {
        showWithCompletionHandler(completion);
    });
}

void registerConsentScene(const std::shared_ptr<uik::UIStoryboard> &storyboard)
{
    // Each instantiation of the scene builds a new controller.
    storyboard->registerScene(ConsentSceneIdentifier,
                              [] { return std::make_shared<ConsentModalViewController>(); });
}

} // namespace velmorant
