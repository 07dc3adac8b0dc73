/*
 * Builds and shows the older modal dialog in one of two panels: a message with one button, or a
 * spinner with a text. The panel is chosen before the view loads. The static show functions make a
 * dialog from the storyboard, set its panel, load its view, fill the label, size the panel to the
 * text and present it. loadView creates the subviews and gives the panel a closure that places
 * them on each layout pass. The button calls close, which dismisses the dialog and then runs the
 * completion handler.
 */
#include "alert_view_controller.h"

#include "alert_view_controller_swift.h"
#include "core/statistics/statistics_helper.h"
#include "core/utils/utils.h"
#include "dialog_parts.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "revoked_login.h"

namespace velmorant {

namespace {
// Layout metrics in points, shared by the layout closures and sizePanelToMessage; if the two
// disagree, the panel height no longer matches where the subviews are placed.
constexpr qreal kAlertPanelWidth = 280;
constexpr qreal kAlertSide = 20;
constexpr qreal kAlertTop = 26;
constexpr qreal kAlertButtonGap = 20;
constexpr qreal kAlertButtonHeight = 44;
constexpr qreal kAlertBottom = 20;

/// A dialog panel that lays its own content out below the base's close button.
class LaidOutModalView : public ModalView
{
public:
    using ModalView::ModalView;
    // Set by loadView; while empty, only the base layout runs.
    std::function<void(const QRectF &)> layout;

protected:
    void layoutSubviews() override
    {
        // The base lays out first, so the frames the closure sets come after the base's and are
        // kept.
        ModalView::layoutSubviews();
        if (layout)
            layout(bounds());
    }
};
} // namespace

QString AlertViewController::genericButtonTitle()
{
    return Utils::getLocalizedString(QStringLiteral("Alert.Button"));
}

std::shared_ptr<AlertViewController> AlertViewController::instantiate()
{
    // Null when the scene's controller is not an AlertViewController.
    return std::dynamic_pointer_cast<AlertViewController>(
        uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))
            ->instantiate(QStringLiteral("AlertViewController")));
}

void AlertViewController::loadView()
{
    // The 160 height is only a starting size; sizePanelToMessage sets the real one once the text
    // is in. m_panel must already be set, because it decides which of the label and button
    // pointers are created here and which stay null.
    auto *panel = new LaidOutModalView(QRectF(0, 0, kAlertPanelWidth, 160));
    panel->setScaleToFill(false);
    if (m_panel == Panel::loading) {
        m_loadingLabel = dialog_parts::darkPanelLabel(17);
        auto *spinner = new uik::UIActivityIndicatorView(uik::UIActivityIndicatorView::Style::large);
        spinner->setColor(Qt::white);
        spinner->setHidesWhenStopped(false);
        spinner->startAnimating();
        panel->addSubview(spinner);
        panel->addSubview(m_loadingLabel);
        // The spinner is centred across the top; the label fills the space from 14 below it down
        // to the bottom margin, so its height depends on the panel's height.
        panel->layout = [this, spinner](const QRectF &bounds) {
            const QSizeF spin = spinner->intrinsicContentSize();
            spinner->setFrame(
                QRectF((bounds.width() - spin.width()) / 2, kAlertTop, spin.width(), spin.height()));
            const qreal y = kAlertTop + spin.height() + 14;
            m_loadingLabel->setFrame(
                QRectF(kAlertSide, y, bounds.width() - 2 * kAlertSide, bounds.height() - y - kAlertBottom));
        };
    } else {
        m_messageLabel = dialog_parts::darkPanelLabel(17);
        m_button = dialog_parts::primaryButton(kAlertButtonHeight);
        // The only button closes the dialog: Escape presses it too, after the close button when that shows.
        m_button->setKeyEquivalents(uik::UIButton::returnKey | uik::UIButton::escapeKey);
        panel->addSubview(m_messageLabel);
        panel->addSubview(m_button);
        panel->layout = [this](const QRectF &bounds) {
            // At the panel width of 280, inner is 240, and the label is as tall as its text
            // wrapped at that width; 10000 acts as an unbounded height.
            const qreal inner = bounds.width() - 2 * kAlertSide;
            const qreal text = m_messageLabel->sizeThatFits(QSizeF(inner, 10000)).height();
            m_messageLabel->setFrame(QRectF(kAlertSide, kAlertTop, inner, text));
            // The button fits its title and keeps its centre.
            const qreal width
                = std::min(inner, std::max(120.0, m_button->intrinsicContentSize().width() + 48));
            // A title 50 wide gives max(120, 98) = 120, well under 240, so the button sits at x =
            // (280 − 120) / 2 = 80, 20 below the text.
            m_button->setFrame(QRectF((bounds.width() - width) / 2, kAlertTop + text + kAlertButtonGap, width,
                                      kAlertButtonHeight));
        };
        m_button->addAction(
            uik::UIControl::touchUpInside,
            [this](uik::UIControl &) {
                // The dialog outlives its own button's action: the dismissal keeps it until it is done.
                close();
            },
            m_button);
    }
    setView(panel);
}

void AlertViewController::sizePanelToMessage()
{
    // Computes the same heights the layout closures use, without a layout pass, so the panel can
    // be sized before it is presented.
    const qreal inner = kAlertPanelWidth - 2 * kAlertSide;
    qreal height = 0;
    if (m_panel == Panel::loading) {
        // 37 stands where the loading layout uses the spinner's intrinsic height, followed by the
        // same gap of 14.
        height = kAlertTop + 37 + 14 + m_loadingLabel->sizeThatFits(QSizeF(inner, 10000)).height()
            + kAlertBottom;
    } else {
        // For a message label that measures 20: 26 + 20 + 20 + 44 + 20 = 130.
        height = kAlertTop + m_messageLabel->sizeThatFits(QSizeF(inner, 10000)).height() + kAlertButtonGap
            + kAlertButtonHeight + kAlertBottom;
    }
    modalView()->setContentSize(QSizeF(kAlertPanelWidth, height));
    modalView()->setFrame(QRectF(modalView()->frame().topLeft(), QSizeF(kAlertPanelWidth, height)));
}

void AlertViewController::close()
{
    // The completion captures this strong reference, which keeps the dialog alive until the
    // completion has run.
    auto self = std::static_pointer_cast<AlertViewController>(shared_from_this());
    dismissViewControllerAnimated(m_dismissionAnimated, [self] {
        if (self->m_alertCompletionHandler) {
            // The copy keeps the handler alive even if calling it replaces or clears
            // m_alertCompletionHandler.
            auto handler = self->m_alertCompletionHandler;
            handler();
        }
    });
}

std::shared_ptr<AlertViewController> AlertViewController::showMessage(const QString &message, bool animated,
                                                                      std::function<void()> completionHandler)
{
    return showMessage(message, std::nullopt, animated, std::move(completionHandler));
}

std::shared_ptr<AlertViewController>
AlertViewController::showMessage(const QString &message, const std::optional<QString> &buttonTitle,
                                 bool animated, std::function<void()> completionHandler)
{
    // The defaults are an animated dismissal, a hidden close button, the event name "alert", no
    // event parameters and no dismissal completion.
    return showMessage(message, buttonTitle, animated, true, true, std::nullopt, std::nullopt,
                       std::move(completionHandler), {});
}

std::shared_ptr<AlertViewController> AlertViewController::showMessage(
    const QString &message, const std::optional<QString> &buttonTitle, bool animated, bool dismissionAnimated,
    bool isCloseButtonHidden, const std::optional<QString> &viewEventName,
    const std::optional<QVariantMap> &viewEventParameters, std::function<void()> completionHandler,
    std::function<void()> dismissionCompletionHandler)
{
    auto dialog = instantiate();
    if (!dialog)
        return nullptr;
    // The panel must be set before loadViewIfNeeded, because loadView reads it to create
    // m_messageLabel and m_button, which are used below.
    dialog->m_panel = Panel::alert;
    dialog->loadViewIfNeeded();
    dialog->m_alertCompletionHandler = std::move(completionHandler);
    dialog->setDismissionCompletionHandler(std::move(dismissionCompletionHandler));
    dialog->m_messageLabel->setText(message);
    dialog->m_button->setTitle(buttonTitle.value_or(genericButtonTitle()));
    dialog->m_dismissionAnimated = dismissionAnimated;
    dialog->m_viewEventName = viewEventName.value_or(QStringLiteral("alert"));
    dialog->m_viewEventParameters = viewEventParameters;
    dialog->sizePanelToMessage();
    // If presentation fails, the caller gets null even though the dialog was already built and
    // filled.
    if (!dialog->presentViewControllerAnimated(animated, nullptr, nullptr, isCloseButtonHidden))
        return nullptr;
    return dialog;
}

void AlertViewController::showError(const platform::Error &error, const std::optional<QString> &source,
                                    bool animated, std::function<void()> completionHandler)
{
    showError(error, source, animated, std::nullopt, std::nullopt, std::move(completionHandler));
}

void AlertViewController::showError(const platform::Error &error, const std::optional<QString> &source,
                                    bool animated, const std::optional<QString> &title,
                                    const std::optional<QString> &buttonTitle,
                                    std::function<void()> completionHandler)
{
    StatisticsHelper::appErrorOccurred();
    const QString shownTitle = title.value_or(Utils::getLocalizedString(QStringLiteral("Error.Title")));
    const QString message = AlertViewControllerSwift::getErrorMessage(error);
    // For a revoked login, the caller's completion is replaced. Closing the dialog starts the
    // sign-out and, if beginSignOut agrees, shows an unanimated no-login error whose closing
    // finishes the sign-out.
    if (error_alert::isRevokedLogin(error)) {
        completionHandler = [] {
            if (!error_alert::beginSignOut())
                return;
            showError(
                Utils::errorWithMessage(Utils::getLocalizedString(QStringLiteral("Error.Text.NoLogin"))),
                QStringLiteral("login"), false, [] { error_alert::finishSignOut(); });
        };
    }
    // The title and the message share one label, separated by a blank line; the error event name
    // and parameters describe the view, and the close button stays hidden.
    showMessage(shownTitle + QStringLiteral("\n\n") + message,
                buttonTitle.value_or(Utils::getLocalizedString(QStringLiteral("Error.Button"))), animated,
                true, true, QStringLiteral("error"), error_alert::errorEventParameters(error, source),
                std::move(completionHandler), {});
}

std::shared_ptr<AlertViewController> AlertViewController::showLoadingWithMessage(const QString &message,
                                                                                 bool animated)
{
    auto dialog = instantiate();
    if (!dialog)
        return nullptr;
    // A loading panel has no button and no completion, and its close button is hidden, so only the
    // caller's dismissal removes it.
    dialog->m_panel = Panel::loading;
    dialog->loadViewIfNeeded();
    dialog->m_loadingLabel->setText(message);
    dialog->sizePanelToMessage();
    if (!dialog->presentViewControllerAnimated(animated, nullptr, nullptr, true))
        return nullptr;
    return dialog;
}

} // namespace velmorant
