/*
 * Runs the dashboard screen. loadView() builds a hidden collection view and a spinner.
 * viewDidLoad() registers one cell factory per known widget and makes the controller the list's
 * data source and delegate. The first viewWillAppear() starts checkLoginAndGetData(), and
 * getData() asks the shared manager to download for the profile. The result reaches
 * downloadCompleted(), which shows the data directly or after an error alert. showDataWithError()
 * picks the widget list from remote configuration, drops widgets without data, reloads, and
 * reveals the list once the batch update ends. The download, alert, batch-update and tip callbacks
 * capture the controller weakly, so one that fires after it is gone does nothing.
 */
#include "dashboard_view_controller.h"

#include "core/config/app_config.h"
#include "core/config/remote_configuration.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/utils.h"
#include "dashboard_layout.h"
#include "dashboard_number_format.h"
#include "dashboard_score_meter_cell.h"
#include "dashboard_widget_texts.h"
#include "platform/qtuikit/ui_screen.h"
#include "shell/catalogue/app_manager.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "shell/user/app_user_manager.h"
#include "social/engine/top_element_manager_twitter.h"
#include "social/model/database_helper.h"
#include "social/rankings/content_item_manager.h"
#include "social/rankings/dashboard_manager.h"
#include "ui_kit/controls/styled_button.h"
#include "ui_kit/dialogs/alert_view_controller.h"
#include "ui_kit/style/app_ui.h"
#include "ui_kit/tips/tip_manager.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmorant {

namespace uik = platform::uik;
using platform::OptionalError;

namespace {

const QString ScreenName = QStringLiteral("dashboard");
const QString PromotedAppAction = QStringLiteral("promotedAppButton");
// How many top media items fill the strip.
constexpr int topMediaCount = 3;
// Passed to TipManager as the promoted-app tip's delay and duration.
constexpr double promotedAppTipDelay = 2;
constexpr double promotedAppTipDuration = 3;
// Delays passed to openModalViewAfterDelay(): after data is first shown, and on each return to the
// screen.
constexpr double promptsAfterData = 8;
constexpr double promptsAfterReturn = 6;

/// The screen's view, which keeps the list over its whole size and the spinner in its middle.
class RootView final : public uik::UIView
{
public:
    RootView(uik::UICollectionView *list, uik::UIActivityIndicatorView *spinner)
        : m_list(list)
        , m_spinner(spinner)
    {
        addSubview(list);
        addSubview(spinner);
    }
    void layoutSubviews() override
    {
        m_list->setFrame(bounds());
        // The spinner keeps a fixed 37-point square centred in the view, while the list fills the
        // whole bounds.
        const QSizeF spinner(37, 37);
        m_spinner->setFrame(
            QRectF(bounds().center() - QPointF(spinner.width() / 2, spinner.height() / 2), spinner));
    }

private:
    uik::UICollectionView *m_list;
    uik::UIActivityIndicatorView *m_spinner;
};

} // namespace

DashboardViewController::DashboardViewController()
{
    setName(ScreenName);
    // The manager lives as long as the app: the screen only borrows it.
    setTopElementManager(
        std::shared_ptr<TopElementManager>(&DashboardManager::sharedInstance(), [](auto *) {}));
    // No prompt opens until data has been shown: showDataWithError() turns this on.
    setModalViewShouldBeOpened(false);
}

DashboardViewController::~DashboardViewController() = default;

std::weak_ptr<DashboardViewController> DashboardViewController::weakSelf()
{
    // shared_from_this() needs the controller to be owned by a shared_ptr already; before that it
    // throws std::bad_weak_ptr.
    return std::static_pointer_cast<DashboardViewController>(shared_from_this());
}

DashboardManager &DashboardViewController::manager() const
{
    return DashboardManager::sharedInstance();
}

int DashboardViewController::platform() const
{
    return int(feature_screen::platformOfFeature(feature()));
}

AppConfig DashboardViewController::appConfig() const
{
    // A configuration given through setConfiguration() takes precedence over the shared one.
    return AppConfig(m_configuration ? m_configuration : RemoteConfiguration::shared());
}

void DashboardViewController::loadView()
{
    uik::UICollectionViewFlowLayout layout;
    layout.minimumLineSpacing = 10;
    layout.minimumInteritemSpacing = 0;
    layout.sectionInset = uik::EdgeInsets {10, 10, 10, 10};
    m_mainCollectionView = new uik::UICollectionView(QRectF(), layout);
    m_mainCollectionView->setBackgroundColor(Qt::transparent);
    // Stays hidden, with the spinner running, until the batch update in showDataWithError()
    // completes.
    m_mainCollectionView->setHidden(true);
    // The cards' detail buttons take their own taps; a tap elsewhere on a card passes on to the list.
    m_mainCollectionView->contentView()->setUserInteractionEnabled(true);
    m_activityIndicator = new uik::UIActivityIndicatorView(uik::UIActivityIndicatorView::Style::large);
    setView(new RootView(m_mainCollectionView, m_activityIndicator));
}

void DashboardViewController::viewDidLoad()
{
    FeatureViewController::viewDidLoad();
    view()->setBackgroundPatternImage(uik::UIImage::named(QStringLiteral("BgPattern")));
    // Loads seven sector texts under zero-padded keys, "DASHBOARD_SCORE_METER_TEXT_00" to
    // "..._06", one for each value score_meter::sector() can give.
    m_popularityStrings.clear();
    for (int sector = 0; sector < 7; ++sector)
        m_popularityStrings << Utils::getLocalizedString(
            QStringLiteral("DASHBOARD_SCORE_METER_TEXT_%1").arg(sector, 2, 10, QLatin1Char('0')));

    for (const QString &widget : dashboard_layout::knownWidgets()) {
        const QString identifier = DashboardCollectionViewCell::ReusePrefix + widget;
        // Each factory ignores the identifier it is given and builds the cell for the captured
        // widget id.
        m_mainCollectionView->registerCell(
            identifier,
            [widget](const QString &) -> uik::UICollectionViewCell * { return makeDashboardCell(widget); });
    }
    auto self = shared_from_this();
    // Aliasing shared_ptrs: the data source and delegate share ownership of the controller while
    // pointing at its interface bases.
    m_mainCollectionView->setDataSource(std::shared_ptr<uik::UICollectionViewDataSource>(self, this));
    m_mainCollectionView->setDelegate(std::shared_ptr<uik::UICollectionViewDelegate>(self, this));
    m_activityIndicator->startAnimating();
    setUpAppPromotionButton();
}

void DashboardViewController::setUpAppPromotionButton()
{
    // Shows the button only when three things hold: "promotedAppButton" names an app the
    // AppManager knows, the user is logged in to the current platform, and the session count
    // appears in "promotedAppButtonSessions". When that key is not an array, the list 1 to 5 is
    // used; so session 3 shows the button and session 6 does not. Entries that are not integers
    // read as -1.
    const AppConfig config = appConfig();
    const std::optional<platform::RemoteConfigValue> appValue = config.getObjectForKey(PromotedAppAction);
    const QString appId = appValue && appValue->text() ? *appValue->text() : QString();
    const std::shared_ptr<App> app = appId.isEmpty() ? nullptr : AppManager::shared().getAppById(appId);
    if (!app || !AppUserManager::sharedInstance().isUserLoggedInToCurrentPlatform())
        return;
    const std::optional<QJsonValue> sessions
        = config.getJSONObjectForKey(QStringLiteral("promotedAppButtonSessions"));
    const qint32 session = StatisticsHelper::sessionCount();
    const QJsonArray list
        = sessions && sessions->isArray() ? sessions->toArray() : QJsonArray {1, 2, 3, 4, 5};
    if (std::none_of(list.begin(), list.end(),
                     [&](const QJsonValue &entry) { return entry.toInt(-1) == session; }))
        return;

    StyledButton *button = AppUI::getOverlayButton();
    button->setBackgroundColor(Qt::transparent);
    button->layer().borderWidth = 0;
    button->layer().cornerRadius = 0;
    button->setNeedsDisplay();
    if (const std::optional<platform::Image> icon = app->icon())
        button->setImage(uik::UIImage(*icon));
    // The action event logged on a tap is the one showAppPromotionTipIfNeeded() counts, so the tip
    // stops showing once the button has been used.
    button->addAction(
        uik::UIControl::touchUpInside,
        [this, app](uik::UIControl &) {
            StatisticsHelper::logActionEvent(
                PromotedAppAction,
                {{QStringLiteral("App"), app->appId()}, {QStringLiteral("Source"), name()}});
            TabBarController::openApp(app, std::nullopt, name());
        },
        std::weak_ptr<const void>(weakSelf()));
    // Kept so that the tip can point at the button.
    m_appPromotionButton = button;
    addOverlayButton(button);
}

void DashboardViewController::viewWillAppear(bool animated)
{
    FeatureViewController::viewWillAppear(animated);
    // Only the first appearance downloads; the cleared flag sends later appearances down the
    // rebuild path.
    if (m_dashboardShouldBeLoaded) {
        m_dashboardShouldBeLoaded = false;
        showLoadingScreen();
        checkLoginAndGetData();
        return;
    }
    reloadMainCollectionViewData();
    // Reopens the prompt on returning to the screen, except on the pad idiom, and only once data
    // has been shown.
    if (modalViewShouldBeOpened() && uik::UIDevice::userInterfaceIdiom() != uik::UserInterfaceIdiom::pad)
        openModalViewAfterDelay(promptsAfterReturn);
}

void DashboardViewController::viewDidDisappear(bool animated)
{
    FeatureViewController::viewDidDisappear(animated);
    stopScheduledActions();
}

void DashboardViewController::getData()
{
    stopScheduledActions();
    StatisticsHelper::logTimeEventStart(name() + QStringLiteral("Loading"), true);
    // Without a profile it completes at once with an empty-message error, so the failure path runs
    // just as for a failed download.
    const std::optional<Profile> own = profile();
    if (!own) {
        downloadCompleted(Utils::errorWithMessage(QString()));
        return;
    }
    manager().startDownloadWithProfile(*own, [weak = weakSelf()](OptionalError error) {
        if (auto self = weak.lock())
            self->downloadCompleted(error);
    });
}

void DashboardViewController::loadFailed()
{
    // No figures will come to show: the list stays hidden, and the spinner that waited for it stops.
    m_activityIndicator->stopAnimating();
}

void DashboardViewController::downloadCompleted(const OptionalError &error)
{
    // Both outcomes wait until the loading screen has gone.
    hideLoadingScreenWithCompletionHandler([weak = weakSelf(), error] {
        auto self = weak.lock();
        if (!self)
            return;
        if (!error) {
            StatisticsHelper::logTimeEventStop(self->name() + QStringLiteral("Loading"));
            self->showDataWithError(std::nullopt);
            return;
        }
        // The code and the description go to the error report below; the event names the failed query.
        std::optional<QVariantMap> parameters;
        const QVariant query = error->userInfo.value(TopElementManagerTwitter::errorQueryKey);
        // The query parameter is added only when the error carries the Twitter manager's query
        // key.
        if (query.isValid())
            parameters = QVariantMap {{QStringLiteral("Query"), query}};
        StatisticsHelper::logErrorEvent(self->name(), QVariant(), std::nullopt, parameters);
        StatisticsHelperSwift::logError(error, ScreenName, QStringLiteral("User content data retrieval"),
                                        false);
        // The loading event stays open: only a download that succeeded measures it.
        AlertViewController::showError(*error, ScreenName, true, [weak, error] {
            // After the alert closes, the screen still shows the figures it has; passing the error
            // keeps the successful use from being counted.
            if (auto closed = weak.lock())
                closed->showDataWithError(error);
        });
    });
}

void DashboardViewController::showDataWithError(const OptionalError &error)
{
    // Re-reads the widget list on every show, then prunes it: for example, the default list on a
    // manager without hashtags keeps four widgets.
    m_dashboardElements = dashboard_layout::widgetsFromConfiguration(
        appConfig().getJSONObjectForKey(QStringLiteral("dashboardElements"), true));
    // Cleared first, so that without a profile the media strip stays empty.
    m_lunderwickElements.clear();
    if (profile())
        m_lunderwickElements
            = ContentItemManager::sharedInstance().getTopMediaWithProfile(*profile(), topMediaCount).elements;
    if (!AppUserManager::sharedInstance().loggedInUser())
        m_dashboardElements.removeAll(QStringLiteral("UserComparison"));
    if (!manager().hasHashtags())
        m_dashboardElements.removeAll(QStringLiteral("Hashtags"));

    reloadMainCollectionViewData();
    // The empty batch update is used only for its completion: the spinner stops and the list
    // appears once the reload has been processed.
    m_mainCollectionView->performBatchUpdates({}, [weak = weakSelf()](bool) {
        if (auto self = weak.lock()) {
            self->m_activityIndicator->stopAnimating();
            self->m_mainCollectionView->setHidden(false);
        }
    });

    contentLoadedWithEventParamters(contentLoadedParameters(error));
    if (!error)
        StatisticsHelper::appSuccessfullyUsed();
    showAppPromotionTipIfNeeded();
    setModalViewShouldBeOpened(true);
    openModalViewAfterDelay(promptsAfterData);
}

QVariantMap DashboardViewController::contentLoadedParameters(const OptionalError &error)
{
    // The figures are added only after a successful download. For example, a normalised score of
    // 0.456 gives "0.46" and sector 3, since 3.192 cuts to 3.
    QVariantMap parameters;
    if (!error) {
        DashboardManager &figures = manager();
        parameters.insert(QStringLiteral("Social score"), figures.socialScore());
        parameters.insert(QStringLiteral("Normalized social score"),
                          dashboard_format::fixed(figures.normalizedSocialScore(), 2));
        parameters.insert(QStringLiteral("Normalized social score sector"),
                          score_meter::sector(figures.normalizedSocialScore()));
        parameters.insert(QStringLiteral("Comparison value"),
                          dashboard_format::fixed(figures.comparisonValue(), 2));
        parameters.insert(QStringLiteral("Contents"),
                          dashboard_widgets::contentsParameter(
                              platform(), figures.getContentTypeCountFromDate(std::nullopt, std::nullopt)));
    }
    std::optional<Profile> current = profile();
    if (current)
        DatabaseHelper::readWithBlock([&](StoreContext &context) {
            if (std::optional<Profile> stored = Profile::fetch(context, current->rowId))
                current = std::move(stored);
        });
    if (current && current->followerCount)
        parameters.insert(QStringLiteral("Followers"), *current->followerCount);
    return parameters;
}

void DashboardViewController::showAppPromotionTipIfNeeded()
{
    // Shows the tip only when the button exists and has never been tapped.
    if (!m_appPromotionButton || StatisticsHelper::getCountOfActionEvent(PromotedAppAction) != 0)
        return;
    // The tip is deferred to a later turn of the main queue, and is dropped if the button has gone
    // by then.
    platform::MainQueue::async([weak = weakSelf()] {
        auto self = weak.lock();
        if (!self || !self->m_appPromotionButton)
            return;
        TipManager::showTipWithText(Utils::getLocalizedString(QStringLiteral("PROMOTED_APP_TIP")),
                                    self->view(), self->m_appPromotionButton, promotedAppTipDelay,
                                    promotedAppTipDuration);
    });
}

void DashboardViewController::reloadMainCollectionViewData()
{
    // Advancing the counter makes answers meant for an earlier rebuild be dropped, and clearing
    // the cards makes widgetCell() build each one anew.
    ++m_rebuild;
    m_dashboardCells.clear();
    // Before the view is loaded, only the state is reset.
    if (isViewLoaded())
        m_mainCollectionView->reloadData();
}

// The lists.

qint64 DashboardViewController::numberOfItems(uik::UICollectionView &view, qint64)
{
    // The main list counts widgets; any other collection view is treated as the top-media strip.
    if (&view == m_mainCollectionView)
        return m_dashboardElements.size();
    return m_lunderwickElements.size();
}

uik::UICollectionViewCell *DashboardViewController::cellForItem(uik::UICollectionView &view,
                                                                const uik::IndexPath &indexPath)
{
    if (&view == m_mainCollectionView)
        return widgetCell(view, indexPath.item());
    return mediaCell(view, indexPath.item());
}

std::optional<QSizeF> DashboardViewController::sizeForItem(uik::UICollectionView &view,
                                                           const uik::IndexPath &indexPath)
{
    // Media squares follow the strip's bounds. A widget's width follows the list's frame, while
    // its height follows the bounds width.
    const qreal width = view.bounds().width();
    if (&view != m_mainCollectionView) {
        const qreal side = dashboard_layout::mediaSide(width);
        return QSizeF(side, side);
    }
    // Past the end, value() gives an empty id, which widgetHeight() treats as unknown, with a
    // height of 180.
    const QString widget = m_dashboardElements.value(indexPath.item());
    return QSizeF(dashboard_layout::widgetWidth(view.frame().width()),
                  dashboard_layout::widgetHeight(widget, width, platform()));
}

void DashboardViewController::didSelectItem(uik::UICollectionView &view, const uik::IndexPath &indexPath)
{
    // The item is always deselected; taps in the media strip do nothing further.
    view.deselectItem(indexPath, true);
    if (&view != m_mainCollectionView)
        return;
    // Only a card that has a detail block reacts to a tap.
    auto *cell = qobject_cast<DashboardCollectionViewCell *>(view.cellForItem(indexPath));
    if (cell && cell->detailBlock())
        cell->detailBlock()();
}

} // namespace velmorant
