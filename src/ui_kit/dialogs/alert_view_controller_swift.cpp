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
constexpr qreal kPanelWidth = 300;
constexpr qreal kSide = 24;
constexpr qreal kTop = 28;
constexpr qreal kGap = 12;
constexpr qreal kButtonGap = 22;
constexpr qreal kButtonHeight = 44;
constexpr qreal kBottom = 22;
constexpr qreal kOverlayPadding = 16;

std::shared_ptr<RemoteConfiguration> &configuration()
{
    static std::shared_ptr<RemoteConfiguration> instance;
    return instance;
}
} // namespace

QString AlertViewControllerSwift::sceneIdentifier(AlertClass alertClass)
{
    return alertClass == AlertClass::alertImage ? QStringLiteral("AlertImageViewController")
                                                : QStringLiteral("AlertViewControllerSwift");
}

AlertViewControllerSwift::AlertViewControllerSwift()
{
    setPreferredContentSize(QSizeF(kPanelWidth, 200));
}

void AlertViewControllerSwift::loadView()
{
    auto *root = new dialog_parts::FillingView(QRectF(0, 0, kPanelWidth, 200));
    auto *content = new dialog_parts::ContentView(root->bounds());
    root->addSubview(content);
    m_content = content;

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

    m_button = new StyledButton();
    m_button->setCornerRadius(kButtonHeight / 2);
    content->addSubview(m_button);

    content->layout = [this](qreal width) {
        layoutContent(width);
    };
    setView(root);
}

void AlertViewControllerSwift::viewDidLoad()
{
    ModalViewControllerSwift::viewDidLoad();
    if (m_button->titleForState(uik::UIControl::normal).isEmpty())
        m_button->setTitle(getLocalizedString(QStringLiteral("Alert.Button")));
    dialog_parts::onTap(m_button, std::static_pointer_cast<AlertViewControllerSwift>(shared_from_this()),
                        &AlertViewControllerSwift::doAction);
}

void AlertViewControllerSwift::viewWillAppear(bool animated)
{
    ModalViewControllerSwift::viewWillAppear(animated);
    layoutContent(m_content->bounds().width());
}

void AlertViewControllerSwift::setContentOverImage(std::optional<qreal> shadedShare)
{
    m_contentOverImage = shadedShare ? std::optional(std::clamp(*shadedShare, 0.1, 1.0)) : std::nullopt;
    const bool over = m_contentOverImage.has_value();
    m_imageView->setContentMode(over ? uik::ContentMode::scaleAspectFill : uik::ContentMode::scaleAspectFit);
    m_imageView->setClipsToBounds(over);
    if (m_content)
        layoutContent(m_content->bounds().width());
}

bool AlertViewControllerSwift::laysContentOverImage() const
{
    return m_contentOverImage && !m_imageView->isHidden();
}

qreal AlertViewControllerSwift::overlaidImageHeight(qreal width) const
{
    const qreal inner = width - 2 * kSide - 2 * kOverlayPadding;
    const qreal shaded = m_textLabel->sizeThatFits(QSizeF(inner, 10000)).height() + kButtonGap + kButtonHeight
        + kOverlayPadding;
    qreal height = shaded + kOverlayPadding;
    if (!m_titleLabel->isHidden())
        height += m_titleLabel->sizeThatFits(QSizeF(inner, 10000)).height() + kGap;
    return std::max({imageHeight(), height, shaded / m_contentOverImage.value_or(1.0)});
}

void AlertViewControllerSwift::layoutContentOverImage(qreal width)
{
    const qreal total = m_content->bounds().height();
    const qreal pictureHeight = overlaidImageHeight(width);
    const qreal top = kTop + std::max(0.0, (total - (kTop + pictureHeight + kBottom)) / 2);
    const QRectF picture(kSide, top, width - 2 * kSide, pictureHeight);
    m_imageView->setFrame(picture);
    // From the bottom of the picture up, where its shade is darkest.
    const qreal inner = picture.width() - 2 * kOverlayPadding;
    const qreal left = picture.left() + kOverlayPadding;
    const qreal buttonWidth = std::min(std::max(140.0, m_button->intrinsicContentSize().width() + 48), inner);
    qreal y = picture.bottom() - kOverlayPadding - kButtonHeight;
    m_button->setFrame(QRectF(picture.center().x() - buttonWidth / 2, y, buttonWidth, kButtonHeight));
    const qreal textHeight = m_textLabel->sizeThatFits(QSizeF(inner, 10000)).height();
    y -= kButtonGap + textHeight;
    m_textLabel->setFrame(QRectF(left, y, inner, textHeight));
    if (!m_titleLabel->isHidden()) {
        const qreal h = m_titleLabel->sizeThatFits(QSizeF(inner, 10000)).height();
        y -= kGap + h;
        m_titleLabel->setFrame(QRectF(left, y, inner, h));
    }
}

qreal AlertViewControllerSwift::contentHeight(qreal width) const
{
    if (laysContentOverImage())
        return kTop + overlaidImageHeight(width) + kBottom;
    const qreal inner = width - 2 * kSide;
    qreal height = kTop;
    if (!m_imageView->isHidden())
        height += imageHeight() + kGap;
    if (!m_titleLabel->isHidden())
        height += m_titleLabel->sizeThatFits(QSizeF(inner, 10000)).height() + kGap;
    height += m_textLabel->sizeThatFits(QSizeF(inner, 10000)).height();
    return height + kButtonGap + kButtonHeight + kBottom;
}

void AlertViewControllerSwift::layoutContent(qreal width)
{
    if (laysContentOverImage()) {
        layoutContentOverImage(width);
        return;
    }
    const qreal inner = width - 2 * kSide;
    const qreal total = m_content->bounds().height();
    // The stack sits in the middle when the panel is taller than it needs.
    qreal y = kTop + std::max(0.0, (total - contentHeight(width)) / 2);
    if (!m_imageView->isHidden()) {
        m_imageView->setFrame(QRectF(kSide, y, inner, imageHeight()));
        y += imageHeight() + kGap;
    }
    if (!m_titleLabel->isHidden()) {
        const qreal h = m_titleLabel->sizeThatFits(QSizeF(inner, 10000)).height();
        m_titleLabel->setFrame(QRectF(kSide, y, inner, h));
        y += h + kGap;
    }
    const qreal textHeight = m_textLabel->sizeThatFits(QSizeF(inner, 10000)).height();
    m_textLabel->setFrame(QRectF(kSide, y, inner, textHeight));
    y += textHeight + kButtonGap;
    const qreal buttonWidth = std::max(140.0, m_button->intrinsicContentSize().width() + 48);
    m_button->setFrame(QRectF((width - buttonWidth) / 2, y, std::min(buttonWidth, inner), kButtonHeight));
}

QSizeF AlertViewControllerSwift::preferredPanelSize(const QSizeF &room)
{
    loadViewIfNeeded();
    const qreal width = std::min(kPanelWidth, room.width());
    return QSizeF(width, std::min(contentHeight(width), room.height()));
}

void AlertViewControllerSwift::setConfiguration(std::shared_ptr<RemoteConfiguration> configuration)
{
    velmorant::configuration() = std::move(configuration);
}

QString AlertViewControllerSwift::getErrorMessage(const platform::Error &error)
{
    const QVariant given = error.userInfo.value(UserMessageKey);
    if (given.typeId() == QMetaType::QString)
        return given.toString();
    if (const auto message = userMessage(error))
        return *message;
    QString text = getLocalizedString(QStringLiteral("Error.Text"));
    const auto &config = configuration() ? configuration() : RemoteConfiguration::shared();
    const auto showDescription
        = config->value(RemoteConfiguration::Facade::newer, QStringLiteral("showErrorDescription"));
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
    auto alert = std::dynamic_pointer_cast<AlertViewControllerSwift>(
        uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))->instantiate(sceneIdentifier(alertClass)));
    if (!alert)
        return nullptr;
    alert->loadViewIfNeeded();
    if (buttonHandler) {
        alert->m_buttonHandler = std::move(buttonHandler);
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
            showError(makeError(AppErrorKind::authentication), QStringLiteral("login"), std::nullopt,
                      std::nullopt, [] { error_alert::finishSignOut(); });
        };
    }
    auto alert = show(getErrorMessage(error), shownTitle, std::nullopt, QStringLiteral("error"),
                      error_alert::errorEventParameters(error, source), {}, std::move(dismissionHandler),
                      alertClass);
    if (!alert)
        return;
    alert->addCloseButton();
    alert->m_button->setTitle(buttonTitle.value_or(getLocalizedString(QStringLiteral("Error.Button"))));
    alert->layoutContent(alert->m_content->bounds().width());
}

void AlertViewControllerSwift::doAction()
{
    if (m_buttonHandler) {
        setDismissionHandler({});
        auto handler = m_buttonHandler;
        handler();
        return;
    }
    dismiss();
}

} // namespace velmorant
