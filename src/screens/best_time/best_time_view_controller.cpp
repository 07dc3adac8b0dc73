/*
 * Builds and drives the best-time screen. loadView makes a scroll view holding a text label and
 * three grids, viewDidLoad hands each grid to the model for setup, and viewDidLayoutSubviews
 * stacks them top to bottom. On the first appearance it shows a loading screen and calls
 * checkLoginAndGetData. The getData override asks the model for its statistics; when the best hour
 * is negative it first downloads through the dashboard manager, then shows the data. Every
 * asynchronous callback captures a weak pointer, so a screen destroyed while loading is skipped.
 * Errors are logged, shown in an alert and end on the first tab.
 */
#include "best_time_view_controller.h"

#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "platform/qtuikit/ui_tab_bar_controller.h"
#include "social/engine/top_element_manager_twitter.h"
#include "social/rankings/dashboard_manager.h"
#include "ui_kit/dialogs/alert_view_controller.h"
#include "ui_kit/style/app_ui.h"

namespace velmorant {

namespace uik = platform::uik;

namespace {

constexpr qreal bestTimeMargin = 8;
constexpr qreal bestTimeGap = 12;
/// The hour grid shows at least this many rows at once.
constexpr int leastHourRowsOnView = 8;

// Stacks rows of rowHeight with a 2-pt gap between neighbours. For 5 rows that is 5 * rowHeight +
// 8; one row is just rowHeight.
qreal gridHeight(qint64 rows)
{
    return rows * BestTimeModel::rowHeight + (rows - 1) * 2;
}

} // namespace

BestTimeViewController::BestTimeViewController()
    : m_model(std::make_shared<BestTimeModel>())
{
    // This name is the fallback for the loading time event's name, and the source given when
    // errors are logged and alerts are shown.
    setName(QStringLiteral("bestTimeToPost"));
    // The manager is app-wide; the screen only borrows it.
    setTopElementManager(
        std::shared_ptr<TopElementManager>(std::shared_ptr<void>(), &DashboardManager::sharedInstance()));
}

// Precondition: the screen must already be owned by a shared_ptr, as the storyboard factories
// ensure with make_shared; otherwise shared_from_this throws std::bad_weak_ptr.
std::weak_ptr<BestTimeViewController> BestTimeViewController::weakSelf()
{
    return std::static_pointer_cast<BestTimeViewController>(shared_from_this());
}

DashboardManager &BestTimeViewController::dashboardManager() const
{
    // Falls back to the app-wide instance when no top element manager is set or it is of another
    // kind, so callers always get a usable manager.
    auto *manager = dynamic_cast<DashboardManager *>(topElementManager().get());
    return manager ? *manager : DashboardManager::sharedInstance();
}

void BestTimeViewController::loadView()
{
    // The views are parented through addSubview. The QPointer fields become null if a view is
    // destroyed, and the later methods check for that.
    auto *root = new uik::UIView();
    m_scrollView = new uik::UIScrollView();
    root->addSubview(m_scrollView);
    m_textLabel = new uik::UILabel();
    m_textLabel->setFont(AppUI::font(AppUI::fontNameStandard(), 17));
    m_textLabel->setTextAlignment(Qt::AlignCenter);
    m_textLabel->setNumberOfLines(0);
    m_legendView = new uik::GridView();
    m_dayPartTableView = new uik::GridView();
    m_timeTableView = new uik::GridView();
    // The label and all three grids go into the scroll view, not the root, so they scroll
    // together.
    for (uik::UIView *view : std::initializer_list<uik::UIView *> {m_textLabel, m_legendView,
                                                                   m_dayPartTableView, m_timeTableView}) {
        m_scrollView->addSubview(view);
        view->show();
    }
    setView(root);
}

void BestTimeViewController::viewDidLoad()
{
    FeatureViewController::viewDidLoad();
    view()->setBackgroundPatternImage(uik::UIImage::named(QStringLiteral("BgPattern")));
    // A grid that is already gone reads as null here and is skipped.
    for (uik::GridView *grid : {m_legendView.data(), m_dayPartTableView.data(), m_timeTableView.data()}) {
        if (grid)
            setupChart(*grid);
    }
}

void BestTimeViewController::viewDidLayoutSubviews()
{
    FeatureViewController::viewDidLayoutSubviews();
    // Layout can run before loadView has built the views or after one of them is gone; in that
    // case nothing is placed.
    if (!m_scrollView || !m_textLabel || !m_legendView || !m_dayPartTableView || !m_timeTableView)
        return;
    const QSizeF size = view()->bounds().size();
    const qreal width = size.width() - 2 * bestTimeMargin;
    m_scrollView->setFrame(view()->bounds());
    // The label is measured at the content width with a 1000-pt height cap and is never shorter
    // than 44 pt.
    const qreal textHeight = std::max<qreal>(44, m_textLabel->sizeThatFits(QSizeF(width, 1000)).height());
    m_textLabel->setFrame(QRectF(bestTimeMargin, bestTimeGap, width, textHeight));
    // Worked example: with a 44-pt label, the legend starts at y = 12 + 44 + 12 = 68 and the
    // day-part grid at 68 + rowHeight + 12.
    qreal y = bestTimeGap + textHeight + bestTimeGap;
    m_legendView->setFrame(QRectF(bestTimeMargin, y, width, BestTimeModel::rowHeight));
    y += BestTimeModel::rowHeight + bestTimeGap;
    // The day-part grid is always five rows high.
    m_dayPartTableView->setFrame(QRectF(bestTimeMargin, y, width, gridHeight(5)));
    y += gridHeight(5) + bestTimeGap;
    // The hour grid takes the rest of the screen and scrolls under its frozen header.
    const qreal hours = std::clamp(size.height() - y - bestTimeMargin, gridHeight(leastHourRowsOnView),
                                   gridHeight(BestTimeModel::hourGridRows));
    // The hour grid gets the height left below the day parts, but never less than eight rows nor
    // more than the whole grid. When eight rows do not fit, the content runs past the view and the
    // scroll view scrolls. std::clamp requires hourGridRows to be at least leastHourRowsOnView.
    m_timeTableView->setFrame(QRectF(bestTimeMargin, y, width, hours));
    // The content height ends one margin below the hour grid.
    m_scrollView->setContentSize(QSizeF(size.width(), y + hours + bestTimeMargin));
}

void BestTimeViewController::viewDidAppear(bool animated)
{
    FeatureViewController::viewDidAppear(animated);
    // The flag is cleared before loading starts, so later appearances do not reload. Only a failed
    // remote read sets it again.
    if (m_shouldBeLoaded) {
        m_shouldBeLoaded = false;
        showLoadingScreen();
        checkLoginAndGetData();
    }
    // On every appearance, the two scrolling grids briefly show their scroll indicators to hint
    // that they scroll.
    for (uik::GridView *grid : {m_dayPartTableView.data(), m_timeTableView.data()}) {
        if (grid)
            grid->flashScrollIndicators();
    }
}

void BestTimeViewController::setupChart(uik::GridView &grid)
{
    // Chooses the setup by the grid's identity: the legend, the hour grid, or the chart setup for
    // any other grid, which here is the day-part grid.
    if (&grid == m_legendView)
        m_model->setupLegend(grid);
    else if (&grid == m_timeTableView)
        m_model->setupTimeTable(grid);
    else
        m_model->setupChart(grid);
}

// Replaces the stored legend with the given grid before setting it up. The grid is not added to
// the scroll view here.
void BestTimeViewController::setupLegend(uik::GridView &grid)
{
    m_legendView = &grid;
    m_model->setupLegend(grid);
}

void BestTimeViewController::loadDataWithCompletionHandler(BestTimeModel::Completion completion)
{
    // The manager and platform are set before every load, so the model reads from the current
    // manager for this screen's platform.
    m_model->setManager(&dashboardManager());
    m_model->setPlatform(qint32(feature_screen::platformOfFeature(feature())));
    m_model->loadDataWithCompletionHandler(std::move(completion));
}

void BestTimeViewController::getData()
{
    // There are three outcomes. An error goes to remoteReadFailed. A negative best hour means
    // there are no statistics yet, so the posts are downloaded first. Otherwise the loading screen
    // is hidden and the data is shown.
    loadDataWithCompletionHandler([weak = weakSelf()](platform::OptionalError error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (error) {
            self->remoteReadFailed(*error);
        } else if (self->m_model->stats().bestHour < 0) {
            self->downloadThenShow();
        } else {
            self->hideLoadingScreenWithCompletionHandler([weak] {
                if (auto screen = weak.lock())
                    screen->showData();
            });
        }
    });
}

void BestTimeViewController::remoteReadFailed(const platform::Error &error)
{
    // The error is copied into the callback because the reference may not outlive hiding the
    // loading screen.
    hideLoadingScreenWithCompletionHandler([weak = weakSelf(), error] {
        auto self = weak.lock();
        if (!self)
            return;
        StatisticsHelperSwift::logError(error, self->name(),
                                        QStringLiteral("Remote database best time data retrieval"), false);
        // Once the alert is dismissed, the screen is marked for reload and the first tab is
        // selected.
        AlertViewController::showError(error, self->name(), true, [weak] {
            if (auto screen = weak.lock()) {
                // A failed read is tried again the next time the screen comes on view.
                screen->m_shouldBeLoaded = true;
                screen->showFirstTab();
            }
        });
    });
}

void BestTimeViewController::downloadThenShow()
{
    stopScheduledActions();
    // The "Loading" time event started here is stopped in downloadFinished only on success; a
    // failed download leaves it open.
    StatisticsHelper::logTimeEventStart(getViewEventName().value_or(name()) + QStringLiteral("Loading"),
                                        true);
    // With no profile, the download runs with a default-constructed Profile.
    dashboardManager().startDownloadWithProfile(profile().value_or(Profile()),
                                                [weak = weakSelf()](platform::OptionalError error) {
                                                    if (auto self = weak.lock())
                                                        self->downloadFinished(std::move(error));
                                                });
}

void BestTimeViewController::downloadFinished(platform::OptionalError error)
{
    hideLoadingScreenWithCompletionHandler([weak = weakSelf(), error] {
        auto self = weak.lock();
        if (!self)
            return;
        if (error) {
            QVariantMap parameters;
            // The query is added to the logged parameters as "Query" only when the error carries
            // one.
            const QVariant query = error->userInfo.value(TopElementManagerTwitter::errorQueryKey);
            if (query.isValid())
                parameters.insert(QStringLiteral("Query"), query);
            StatisticsHelper::logErrorEvent(self->name(), parameters);
            StatisticsHelperSwift::logError(error, self->name(),
                                            QStringLiteral("User content data retrieval"), false);
            // The screen stays as it is until the app starts again: the user is not sent into the same
            // failing download on every visit.
            AlertViewController::showError(*error, self->name(), true, [weak] {
                if (auto screen = weak.lock())
                    screen->showFirstTab();
            });
            return;
        }
        StatisticsHelper::logTimeEventStop(self->getViewEventName().value_or(self->name())
                                           + QStringLiteral("Loading"));
        // Runs before showData, which reloads the grids and the sentence from the model.
        self->m_model->takeLocalStats();
        self->showData();
    });
}

void BestTimeViewController::showData()
{
    m_model->reloadGrids();
    if (m_textLabel) {
        m_textLabel->setText(getBestHourText());
        // The label's height is measured from its text in viewDidLayoutSubviews, so new text needs
        // a new layout.
        if (view())
            view()->setNeedsLayout();
    }
    // Reports the content as loaded with no event parameters, then counts the visit as a
    // successful use.
    contentLoadedWithEventParamters(std::nullopt);
    StatisticsHelper::appSuccessfullyUsed();
}

void BestTimeViewController::showFirstTab()
{
    // Does nothing when the screen is not inside a tab bar controller.
    if (auto tabs = tabBarController())
        tabs->setSelectedIndex(0);
}

} // namespace velmorant
