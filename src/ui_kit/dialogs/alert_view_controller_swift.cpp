/*
 * Builds, lays out and shows the newer alert. Its parts are an optional image and title, a text,
 * an optional selectable address and one button, stacked top to bottom or, with content over the
 * image, placed on the lower part of a picture. show makes the controller from the storyboard
 * scene for the alert class, loads its view, fills the parts and presents it. preferredPanelSize
 * measures the parts with the same rules layoutContent uses to place them. The button runs
 * doAction, which either calls the caller's handler and keeps the alert, or dismisses it.
 */
#include "alert_view_controller_swift.h"

#include "core/errors/app_error.h"
#include "core/statistics/statistics_helper.h"
#include "core/utils/localized_string.h"
#include "dialog_parts.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "revoked_login.h"

#include <algorithm>

namespace velmorant {

namespace {
// Layout metrics in points; contentHeight, overlaidImageHeight and the two layout methods must use
// them alike so that the measured height matches the placed frames.
constexpr qreal kSwiftAlertPanelWidth = 300;
constexpr qreal kSwiftAlertSide = 24;
constexpr qreal kSwiftAlertTop = 28;
constexpr qreal kSwiftAlertGap = 12;
constexpr qreal kSwiftAlertButtonGap = 22;
constexpr qreal kSwiftAlertButtonHeight = 44;
constexpr qreal kSwiftAlertBottom = 22;
constexpr qreal kSwiftAlertOverlayPadding = 16;

// Empty until setConfiguration is called; getErrorMessage then falls back to
// RemoteConfiguration::shared().
std::shared_ptr<RemoteConfiguration> &configuration()
{
    static std::shared_ptr<RemoteConfiguration> instance;
    return instance;
}
} // namespace

QString AlertViewControllerSwift::sceneIdentifier(AlertClass alertClass)
{
    // Every class other than alertImage uses the plain scene.
    return alertClass == AlertClass::alertImage ? QStringLiteral("AlertImageViewController")
                                                : QStringLiteral("AlertViewControllerSwift");
}

AlertViewControllerSwift::AlertViewControllerSwift()
{
    // Only a starting size; preferredPanelSize computes the size from the content.
    setPreferredContentSize(QSizeF(kSwiftAlertPanelWidth, 200));
}

void AlertViewControllerSwift::loadView()
{
    // The root holds a single content view, and every part goes into that view, whose layout
    // closure passes its width to layoutContent.
    auto *root = new dialog_parts::FillingView(QRectF(0, 0, kSwiftAlertPanelWidth, 200));
    auto *content = new dialog_parts::ContentView(root->bounds());
    root->addSubview(content);
    m_content = content;

    // The image, title and address start hidden; each height and layout step skips hidden parts
    // until show, setAddress or a caller reveals them.
    m_imageView = new uik::UIImageView();
    m_imageView->setContentMode(uik::ContentMode::scaleAspectFit);
    m_imageView->setHidden(true);
    content->addSubview(m_imageView);

    m_titleLabel = new StyledLabel();
    m_titleLabel->setLabelStyle(AppUI::LabelStyle::title);
    m_titleLabel->setTextAlignment(Qt::AlignCenter);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setHidden(true);
    content->addSubview(m_titleLabel);

    m_textLabel = dialog_parts::textLabel();
    content->addSubview(m_textLabel);

    m_addressView = dialog_parts::addressView();
    m_addressView->setHidden(true);
    content->addSubview(m_addressView);

    m_button = new StyledButton();
    // Half of the 44-point height fully rounds the button's ends.
    m_button->setCornerRadius(kSwiftAlertButtonHeight / 2);
    content->addSubview(m_button);
    // Declared here because setButtonHandler only declares keys once m_button exists.
    declareButtonKeys();

    content->layout = [this](qreal width) {
        layoutContent(width);
    };
    setView(root);
}

void AlertViewControllerSwift::viewDidLoad()
{
    ModalViewControllerSwift::viewDidLoad();
    // A title already set on the button is kept; only an empty normal title gets the localized
    // default.
    if (m_button->titleForState(uik::UIControl::normal).isEmpty())
        m_button->setTitle(getLocalizedString(QStringLiteral("Alert.Button")));
    dialog_parts::onTap(m_button, std::static_pointer_cast<AlertViewControllerSwift>(shared_from_this()),
                        &AlertViewControllerSwift::doAction);
}

void AlertViewControllerSwift::viewWillAppear(bool animated)
{
    ModalViewControllerSwift::viewWillAppear(animated);
    // Laid out again before appearing, because texts and visibility may have changed since the
    // last layout pass.
    layoutContent(m_content->bounds().width());
}

void AlertViewControllerSwift::setButtonHandler(std::function<void()> handler)
{
    m_buttonHandler = std::move(handler);
    // Before the view loads there is no button; loadView declares the keys later, with the handler
    // already in place.
    if (m_button)
        declareButtonKeys();
}

void AlertViewControllerSwift::declareButtonKeys()
{
    // Escape is added only without a handler, because then pressing the button closes the alert;
    // with a handler, show adds a close button instead.
    m_button->setKeyEquivalents(uik::UIButton::returnKey
                                | (m_buttonHandler ? 0u : unsigned(uik::UIButton::escapeKey)));
}

void AlertViewControllerSwift::setAddress(const QString &address)
{
    // Loads the view so that m_addressView exists, then lays out again because the address adds a
    // gap and its height below the text.
    loadViewIfNeeded();
    m_addressView->setText(address);
    m_addressView->setHidden(false);
    layoutContent(m_content->bounds().width());
}

void AlertViewControllerSwift::setContentOverImage(std::optional<qreal> shadedShare)
{
    // Clamped to 0.1–1, so 0.05 becomes 0.1 and 1.5 becomes 1.0, while no value leaves the mode.
    // Aspect fill with clipping lets the picture cover its area without spilling outside it.
    m_contentOverImage = shadedShare ? std::optional(std::clamp(*shadedShare, 0.1, 1.0)) : std::nullopt;
    const bool over = m_contentOverImage.has_value();
    m_imageView->setContentMode(over ? uik::ContentMode::scaleAspectFill : uik::ContentMode::scaleAspectFit);
    m_imageView->setClipsToBounds(over);
    // The layout is redone only once the view is loaded.
    if (m_content)
        layoutContent(m_content->bounds().width());
}

bool AlertViewControllerSwift::laysContentOverImage() const
{
    // A share alone is not enough; without a visible image, the usual stacked layout applies.
    return m_contentOverImage && !m_imageView->isHidden();
}

qreal AlertViewControllerSwift::overlaidImageHeight(qreal width) const
{
    // At width 300, inner = 300 − 48 − 32 = 220. A text 40 high gives shaded = 40 + 22 + 44 + 16 =
    // 122 and height = 138 without a title. With a share of 0.5, 122 / 0.5 = 244 beats 96 and 138,
    // so the picture is 244 high and its lower half holds the text and the button.
    const qreal inner = width - 2 * kSwiftAlertSide - 2 * kSwiftAlertOverlayPadding;
    const qreal shaded = m_textLabel->sizeThatFits(QSizeF(inner, 10000)).height() + kSwiftAlertButtonGap
        + kSwiftAlertButtonHeight + kSwiftAlertOverlayPadding;
    qreal height = shaded + kSwiftAlertOverlayPadding;
    if (!m_titleLabel->isHidden())
        height += m_titleLabel->sizeThatFits(QSizeF(inner, 10000)).height() + kSwiftAlertGap;
    // The picture is at least its usual image height, tall enough for every overlaid part plus the
    // top padding, and tall enough that the text and button fit in the shaded share.
    return std::max({imageHeight(), height, shaded / m_contentOverImage.value_or(1.0)});
}

void AlertViewControllerSwift::layoutContentOverImage(qreal width)
{
    const qreal total = m_content->bounds().height();
    const qreal pictureHeight = overlaidImageHeight(width);
    // The picture is centred vertically when the content area is taller than the top margin, the
    // picture and the bottom margin together; otherwise it starts at the top margin.
    const qreal top
        = kSwiftAlertTop + std::max(0.0, (total - (kSwiftAlertTop + pictureHeight + kSwiftAlertBottom)) / 2);
    const QRectF picture(kSwiftAlertSide, top, width - 2 * kSwiftAlertSide, pictureHeight);
    m_imageView->setFrame(picture);
    // From the bottom of the picture up, where its shade is darkest.
    const qreal inner = picture.width() - 2 * kSwiftAlertOverlayPadding;
    const qreal left = picture.left() + kSwiftAlertOverlayPadding;
    // At least 140 wide, or the title's width plus 48, but never wider than the picture's inner
    // width.
    const qreal buttonWidth = std::min(std::max(140.0, m_button->intrinsicContentSize().width() + 48), inner);
    qreal y = picture.bottom() - kSwiftAlertOverlayPadding - kSwiftAlertButtonHeight;
    m_button->setFrame(
        QRectF(picture.center().x() - buttonWidth / 2, y, buttonWidth, kSwiftAlertButtonHeight));
    const qreal textHeight = m_textLabel->sizeThatFits(QSizeF(inner, 10000)).height();
    // The text ends one button gap above the button, and the title, when shown, ends 12 above the
    // text; this layout does not place the address view.
    y -= kSwiftAlertButtonGap + textHeight;
    m_textLabel->setFrame(QRectF(left, y, inner, textHeight));
    if (!m_titleLabel->isHidden()) {
        const qreal h = m_titleLabel->sizeThatFits(QSizeF(inner, 10000)).height();
        y -= kSwiftAlertGap + h;
        m_titleLabel->setFrame(QRectF(left, y, inner, h));
    }
}

qreal AlertViewControllerSwift::contentHeight(qreal width) const
{
    if (laysContentOverImage())
        return kSwiftAlertTop + overlaidImageHeight(width) + kSwiftAlertBottom;
    // Without an image, title or address, a text 40 high gives 28 + 40 + 22 + 44 + 22 = 156.
    const qreal inner = width - 2 * kSwiftAlertSide;
    qreal height = kSwiftAlertTop;
    if (!m_imageView->isHidden())
        height += imageHeight() + kSwiftAlertGap;
    if (!m_titleLabel->isHidden())
        height += m_titleLabel->sizeThatFits(QSizeF(inner, 10000)).height() + kSwiftAlertGap;
    height += m_textLabel->sizeThatFits(QSizeF(inner, 10000)).height();
    if (!m_addressView->isHidden())
        height += kSwiftAlertGap + m_addressView->sizeThatFits(QSizeF(inner, 10000)).height();
    return height + kSwiftAlertButtonGap + kSwiftAlertButtonHeight + kSwiftAlertBottom;
}

void AlertViewControllerSwift::layoutContent(qreal width)
{
    if (laysContentOverImage()) {
        layoutContentOverImage(width);
        return;
    }
    const qreal inner = width - 2 * kSwiftAlertSide;
    const qreal total = m_content->bounds().height();
    // The stack sits in the middle when the panel is taller than it needs.
    qreal y = kSwiftAlertTop + std::max(0.0, (total - contentHeight(width)) / 2);
    if (!m_imageView->isHidden()) {
        m_imageView->setFrame(QRectF(kSwiftAlertSide, y, inner, imageHeight()));
        y += imageHeight() + kSwiftAlertGap;
    }
    if (!m_titleLabel->isHidden()) {
        const qreal h = m_titleLabel->sizeThatFits(QSizeF(inner, 10000)).height();
        m_titleLabel->setFrame(QRectF(kSwiftAlertSide, y, inner, h));
        y += h + kSwiftAlertGap;
    }
    const qreal textHeight = m_textLabel->sizeThatFits(QSizeF(inner, 10000)).height();
    m_textLabel->setFrame(QRectF(kSwiftAlertSide, y, inner, textHeight));
    y += textHeight;
    if (!m_addressView->isHidden()) {
        const qreal h = m_addressView->sizeThatFits(QSizeF(inner, 10000)).height();
        // The address sits one gap below the text, and y moves past it so that the button follows
        // it.
        m_addressView->setFrame(QRectF(kSwiftAlertSide, y + kSwiftAlertGap, inner, h));
        y += kSwiftAlertGap + h;
    }
    y += kSwiftAlertButtonGap;
    // At least 140 wide, or the title's width plus 48; the frame's width is capped at the inner
    // width.
    const qreal buttonWidth = std::max(140.0, m_button->intrinsicContentSize().width() + 48);
    m_button->setFrame(
        QRectF((width - buttonWidth) / 2, y, std::min(buttonWidth, inner), kSwiftAlertButtonHeight));
}

QSizeF AlertViewControllerSwift::preferredPanelSize(const QSizeF &room)
{
    // Loads the view first because contentHeight measures its parts. The width is at most 300 and
    // the height at most the room's: with a room of 260 × 100 and a content height of 156 at that
    // width, the panel is 260 × 100.
    loadViewIfNeeded();
    const qreal width = std::min(kSwiftAlertPanelWidth, room.width());
    return QSizeF(width, std::min(contentHeight(width), room.height()));
}

void AlertViewControllerSwift::setConfiguration(std::shared_ptr<RemoteConfiguration> configuration)
{
    // The qualified name reaches the file's accessor rather than this method's parameter of the
    // same name.
    velmorant::configuration() = std::move(configuration);
}

QString AlertViewControllerSwift::getErrorMessage(const platform::Error &error)
{
    // An explicit string under UserMessageKey comes first, then userMessage's text; the generic
    // text is used only when both are absent.
    const QVariant given = error.userInfo.value(UserMessageKey);
    if (given.typeId() == QMetaType::QString)
        return given.toString();
    if (const auto message = userMessage(error))
        return *message;
    QString text = getLocalizedString(QStringLiteral("Error.Text"));
    // Uses the configuration given to setConfiguration, else the shared one.
    const auto &config = configuration() ? configuration() : RemoteConfiguration::shared();
    const auto showDescription
        = config->value(RemoteConfiguration::Facade::newer, QStringLiteral("showErrorDescription"));
    // The description and code are appended only when the newer facade's "showErrorDescription"
    // exists and is true and the description is not empty. For example, a description "Timeout"
    // with code 7 adds a blank line and then "Timeout 7".
    if (showDescription && showDescription->boolValue() && !error.localizedDescription().isEmpty())
        text += QStringLiteral("\n\n") + error.localizedDescription() + QLatin1Char(' ')
            + QString::number(error.code);
    return text;
}

std::shared_ptr<AlertViewControllerSwift> AlertViewControllerSwift::show(
    const QString &text, const std::optional<QString> &title, const std::optional<uik::UIImage> &image,
    const std::optional<QString> &viewEventName, const std::optional<QVariantMap> &viewEventParameters,
    std::function<void()> buttonHandler, std::function<void()> dismissionHandler, AlertClass alertClass,
    const std::function<void(AlertViewControllerSwift &)> &prepare)
{
    // Null when the scene's controller is not an AlertViewControllerSwift.
    auto alert = std::dynamic_pointer_cast<AlertViewControllerSwift>(
        uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))->instantiate(sceneIdentifier(alertClass)));
    if (!alert)
        return nullptr;
    // Loaded first so that the labels, the image view and the button exist when they are filled
    // below.
    alert->loadViewIfNeeded();
    if (buttonHandler) {
        alert->setButtonHandler(std::move(buttonHandler));
        alert->addCloseButton(); // the button will not close the alert
    }
    alert->setDismissionHandler(std::move(dismissionHandler));
    // The texts go in before presenting: the presenter sizes the panel to them.
    if (title) {
        alert->m_titleLabel->setText(*title);
        alert->m_titleLabel->setHidden(false);
    }
    alert->m_textLabel->setText(text);
    if (image) {
        alert->m_imageView->setImage(*image);
        alert->m_imageView->setHidden(false);
    }
    alert->m_viewEventName = viewEventName.value_or(QStringLiteral("alert"));
    alert->m_viewEventParameters = viewEventParameters;
    // prepare sees the filled alert before it is presented, so any change it makes counts in the
    // panel's size.
    if (prepare)
        prepare(*alert);
    alert->present(true, std::nullopt, std::nullopt);
    return alert;
}

void AlertViewControllerSwift::showError(const platform::Error &error, const std::optional<QString> &source,
                                         const std::optional<QString> &title,
                                         const std::optional<QString> &buttonTitle,
                                         std::function<void()> dismissionHandler, AlertClass alertClass)
{
    StatisticsHelper::appErrorOccurred();
    const QString shownTitle = title.value_or(getLocalizedString(QStringLiteral("Error.Title")));
    if (error_alert::isRevokedLogin(error)) {
        // The caller's handler never runs: the user is signed out and starts again from the first screen.
        dismissionHandler = [] {
            if (!error_alert::beginSignOut())
                return;
            // The follow-up alert carries an authentication error from the source "login", and its
            // dismissal finishes the sign-out; nothing more happens when beginSignOut declines.
            showError(makeError(AppErrorKind::authentication), QStringLiteral("login"), std::nullopt,
                      std::nullopt, [] { error_alert::finishSignOut(); });
        };
    }
    // No button handler is passed, so the button dismisses the alert and Escape presses it; the
    // close button added next is a second way out.
    auto alert = show(getErrorMessage(error), shownTitle, std::nullopt, QStringLiteral("error"),
                      error_alert::errorEventParameters(error, source), {}, std::move(dismissionHandler),
                      alertClass);
    if (!alert)
        return;
    alert->addCloseButton();
    // The title is set after show, so the button is laid out again for its new width; its height
    // is fixed, so the measured panel height does not change.
    alert->m_button->setTitle(buttonTitle.value_or(getLocalizedString(QStringLiteral("Error.Button"))));
    alert->layoutContent(alert->m_content->bounds().width());
}

void AlertViewControllerSwift::doAction()
{
    if (m_buttonHandler) {
        // Clearing the dismission handler first means that a later dismissal, whether by the close
        // button or by the handler itself, does not run it. The handler is copied so it stays
        // callable even if it replaces m_buttonHandler.
        setDismissionHandler({});
        auto handler = m_buttonHandler;
        handler();
        return;
    }
    dismiss();
}

} // namespace velmorant
