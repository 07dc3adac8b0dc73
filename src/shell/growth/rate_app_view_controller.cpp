/*
 * Decides when the rating prompt is due, builds it and routes the user's answer.
 * showRateAppIfNeeded reads the remote interval, checks isRateAppEligible, records the request and
 * then presents; the bar-button path checks eligibility only when the button is built. loadView
 * creates the label and two buttons, and its layout closure positions them. viewDidLoad fills in
 * the texts and wires the taps, so loadView must run first. rateApp sends only the first-ever
 * rating tap to the shared ReviewRequester and sends later taps to the store page.
 */
#include "rate_app_view_controller.h"

#include "core/config/app_config_swift.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/localized_string.h"
#include "core/utils/utils.h"
#include "core/utils/utils_swift.h"
#include "growth_services.h"
#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "shell/catalogue/app_manager.h"
#include "ui_kit/closures/closure_sleeve.h"
#include "ui_kit/dialogs/dialog_look.h"
#include "ui_kit/dialogs/dialog_parts.h"
#include "ui_kit/dialogs/page_opening.h"

#include <QUrlQuery>
#include <cmath>

namespace velmorant {

namespace {
constexpr qreal kRatePanelWidth = 300;
constexpr qreal kRateSide = 24;
constexpr qreal kRateTop = 40;
constexpr qreal kRateButtonHeight = 44;
constexpr qreal kRateGap = 14;
constexpr int kRequestPauseDays = 7;

using Event = StatisticsHelperSwift::Event;

void logRateAction(const QString &name)
{
    StatisticsHelperSwift::log(Event::custom(name));
}

/// The current app's store page; the user asked for it, so the window says so when nothing opens it.
void openAppStorePage()
{
    openPageForUser(UtilsSwift::appStorePageURL());
}
} // namespace

void DesktopReviewRequester::requestReview()
{
    const std::shared_ptr<App> app = GrowthServices::shared().catalogue->currentApp();
    if (!app) {
        // Without its catalogue entry the app still has its store page, where later ratings go.
        openAppStorePage();
        return;
    }
    // QUrlQuery starts from the URL's existing query, so any items already in the store link are
    // kept and "action=write-review" is appended after them.
    QUrl url(app->appStoreUrlString(), QUrl::StrictMode);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("action"), QStringLiteral("write-review"));
    url.setQuery(query);
    openPageForUser(url);
}

RateAppViewController::RateAppViewController()
{
    setPreferredContentSize(QSizeF(kRatePanelWidth, 260));
}

std::shared_ptr<RateAppViewController> RateAppViewController::instantiate()
{
    return std::dynamic_pointer_cast<RateAppViewController>(
        uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))
            ->instantiate(QStringLiteral("RateAppViewController")));
}

bool RateAppViewController::isRateAppEligible()
{
    if (!GrowthServices::config()
             .remoteParameterValue(AppConfigSwift::Parameter::isRateAppEnabled)
             .boolValue())
        return false;
    const std::optional<QString> rated = StatisticsHelper::ratedVersion();
    // An empty stored version never blocks. Only a non-empty match with the running version does,
    // so a new version can be rated again.
    if (rated && !rated->isEmpty() && *rated == UtilsSwift::appVersion())
        return false;
    if (!StatisticsHelper::appRatingEligibility())
        return false;
    const qint64 requested = StatisticsHelper::appRatingRequestDate();
    // Zero means no request was ever recorded, so there is no pause to wait out.
    if (requested == 0)
        return true;
    // The pause is strict. With a request recorded on day 0, the prompt becomes eligible again
    // only after day 7 has fully passed.
    const QDateTime pauseEnd = QDateTime::fromSecsSinceEpoch(requested).addDays(kRequestPauseDays);
    return pauseEnd < platform::Scheduler::shared().now();
}

bool RateAppViewController::showRateAppIfNeeded()
{
    const std::optional<QString> text
        = GrowthServices::config()
              .remoteParameterValue(AppConfigSwift::Parameter::rateAppIntervalDays)
              .text();
    bool isNumber = false;
    const double number = text ? text->trimmed().toDouble(&isNumber) : 0.0;
    // The text is parsed as a number and truncated toward zero: "7.9" becomes 7 and "-3" becomes
    // -3. Text that is not a number, is missing, is infinite or has a magnitude of 1e15 or more
    // falls back to 30 days.
    const qint64 interval = isNumber && std::isfinite(number) && std::fabs(number) < 1e15
        ? static_cast<qint64>(number)
        : defaultIntervalDays;

    if (!isRateAppEligible())
        return false;
    const qint64 requested = StatisticsHelper::appRatingRequestDate();
    const qint64 updated = StatisticsHelper::appLastUpdate();
    // A stored update later than the last request lifts the interval, so the prompt can appear on
    // any day of use after an update.
    const bool updatedSinceRequest = requested != 0 && updated != 0 && requested < updated;
    // An interval of 0 or less sets no condition on the days of use.
    if (!updatedSinceRequest && interval > 0 && StatisticsHelper::useDaysCount() % interval != 0)
        return false;
    // The request date is stored before presenting, so the 7-day pause starts even if presentNew
    // then fails.
    StatisticsHelper::appRatingRequested();
    return presentNew();
}

bool RateAppViewController::presentNew()
{
    auto prompt = instantiate();
    return prompt && prompt->present(false, std::nullopt, std::nullopt);
}

std::shared_ptr<uik::UIBarButtonItem>
RateAppViewController::getBarButtonItemWithHandler(std::function<void()> handler, const QString &eventName)
{
    // Eligibility is checked only when the button is built. Tapping later presents the prompt
    // without checking again and without recording a request.
    if (!isRateAppEligible())
        return nullptr;
    auto item = initWithImageClosure(
        uik::UIImage::named(QStringLiteral("RateAppButton")).value_or(uik::UIImage()),
        uik::UIBarButtonItem::Style::plain, [handler = std::move(handler), eventName](uik::UIBarButtonItem &) {
            if (handler)
                handler();
            // For an eventName of "settings", the logged name is "a_settingsRateAppButton".
            logRateAction(QStringLiteral("a_") + eventName + QStringLiteral("RateAppButton"));
            presentNew();
        });
    item->setTitle(getLocalizedString(QStringLiteral("RateApp.BarButton")));
    return item;
}

void RateAppViewController::rateApp()
{
    const QString event = QStringLiteral("a_rateAppRateButton");
    logRateAction(event);
    StatisticsHelper::appRated();
    dismiss();
    // The tap was logged just above, so a count of 1 means this is the user's first rating tap
    // ever.
    if (StatisticsHelperSwift::getCountOfEvent(Event::custom(event)) == 1) {
        GrowthServices::shared().reviewRequester->requestReview();
        StatisticsHelperSwift::log(Event::Case::rateApp);
    } else {
        openAppStorePage();
    }
}

void RateAppViewController::cancel()
{
    logRateAction(QStringLiteral("a_rateAppCancelButton"));
    dismiss();
}

void RateAppViewController::loadView()
{
    auto *root = new dialog_parts::ContentView(QRectF(0, 0, kRatePanelWidth, 260));
    m_textLabel = dialog_parts::textLabel();
    root->addSubview(m_textLabel);

    m_rateAppButton = dialog_parts::primaryButton(kRateButtonHeight);
    root->addSubview(m_rateAppButton);

    m_cancelButton = new uik::UIButton(uik::UIButton::ButtonType::system);
    m_cancelButton->setTitleFont(dialog_look::font(QStringLiteral("HelveticaNeue"), 15));
    root->addSubview(m_cancelButton);

    // At a width of 300, inner is 252. With a text height of 60, the rate button starts at 40 + 60
    // + 28 = 128, and Cancel starts at 128 + 44 + 14 = 186 and ends at 230, inside the preferred
    // height of 260.
    root->layout = [this](qreal width) {
        const qreal inner = width - 2 * kRateSide;
        // The height of 1000 only bounds the measurement, so a long text grows the label instead
        // of being cut at a fixed height.
        const qreal textHeight = m_textLabel->sizeThatFits(QSizeF(inner, 1000)).height();
        m_textLabel->setFrame(QRectF(kRateSide, kRateTop, inner, textHeight));
        const qreal buttonTop = kRateTop + textHeight + 2 * kRateGap;
        m_rateAppButton->setFrame(QRectF(kRateSide, buttonTop, inner, kRateButtonHeight));
        m_cancelButton->setFrame(
            QRectF(kRateSide, buttonTop + kRateButtonHeight + kRateGap, inner, kRateButtonHeight));
    };
    setView(root);
}

void RateAppViewController::viewDidLoad()
{
    ModalViewControllerSwift::viewDidLoad();
    const std::shared_ptr<App> app = GrowthServices::shared().catalogue->currentApp();
    m_textLabel->setText(
        getLocalizedString(QStringLiteral("RateApp.Text"), QStringLiteral("Velmorant"), {}, {},
                           {QStringLiteral("%appName@"), app ? app->shortName() : QString()}));
    m_rateAppButton->setTitle(getLocalizedString(QStringLiteral("RateApp.RateButton")));
    m_cancelButton->setTitle(getLocalizedString(QStringLiteral("RateApp.CancelButton")));
    // shared_from_this requires the controller to be owned by a shared_ptr, as instantiate
    // provides.
    const auto self = std::static_pointer_cast<RateAppViewController>(shared_from_this());
    dialog_parts::onTap(m_rateAppButton, self, &RateAppViewController::rateApp);
    dialog_parts::onTap(m_cancelButton, self, &RateAppViewController::cancel);
    addCloseButton();
    // Escape declines as Cancel does, so that the answer is logged; the close button only closes.
    closeButton()->setKeyEquivalents(uik::UIButton::noKey);
    m_cancelButton->setKeyEquivalents(uik::UIButton::escapeKey);
}

} // namespace velmorant
