// The dashboard over an account of 320, 3,200 and 32,000 tweets posted at one pace (the last 9 days, 90
// days, two and a half years; a follower snapshot a day), with its default widgets (followers, tweets,
// engagement, best time, hashtags). Between two shows the event loop runs, untimed, as it does in the app
// while another tab is on view: posted layouts, deferred deletes and due timers.
//  - TabToFirstPaint: the tab comes back into view, every widget on view is set up anew from the figures
//    with its chart or grid, and the screen is painted once, as a phone's 375 x 667 points; a chart whose
//    figures did not change keeps its drawing ("chart_builds" per show);
//  - FiguresShown: the dashboard after a download: a save has changed the rows (outside the time), then
//    the widget list and the top media are read again, the widgets set up and the screen painted;
//  - OnViewFigureReads: the baseline of the first paint: the store reads of the widgets a first paint
//    builds (those on view: followers, tweets, engagement), alone: their figures and their charts' series;
//  - ShownFigureReads: the baseline after a download: the same reads and those of the screen itself (the
//    hashtags it checks for and the top media), each straight from the store, after the same save.
// The goals: a first paint under 25 ms at 32,000 tweets, and after a download under 100 ms, with reads
// that do not grow with every stored tweet.

#include "core/config/remote_config_defaults.h"
#include "core/config/remote_configuration.h"
#include "core/utils/calendar.h"
#include "core/utils/utils.h"
#include "platform/backend/embedded_remote_config.h"
#include "platform/charts/chart_view.h"
#include "screens/best_time/best_time_model.h"
#include "screens/dashboard/dashboard_chart_series.h"
#include "screens/dashboard/dashboard_charts.h"
#include "screens/dashboard/dashboard_view_controller.h"
#include "seeded_account.h"
#include "social/model/database_helper.h"
#include "social/rankings/content_item_manager.h"
#include "social/rankings/dashboard_figures.h"
#include "social/rankings/dashboard_manager.h"
#include "ui_kit/hooks/shell_hooks.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

using namespace velmorant;

namespace {

const QSizeF Screen(375, 667);

/// The account in the app's store, read by the shared dashboard manager, and the dashboard showing it.
struct Fixture
{
    bench::SeededAccount seeded;
    std::shared_ptr<RemoteConfiguration> configuration;
    std::shared_ptr<DashboardViewController> dashboard;
    QImage picture {int(Screen.width()), int(Screen.height()), QImage::Format_ARGB32_Premultiplied};

    explicit Fixture(int tweets)
        : seeded(tweets)
    {
        platform::uik::ChartView::setAnimationsEnabled(false);
        ShellHooks hooks = ShellHooks::shared();
        hooks.currentAppPlatform = [] {
            return Platform::twitter;
        };
        ShellHooks::install(std::move(hooks));
        auto service = std::make_shared<platform::EmbeddedRemoteConfig>(QString(), QString());
        service->setDefaults(remoteConfigDefaultsDictionary());
        configuration = std::make_shared<RemoteConfiguration>(service, QStringLiteral("1.0.0"));
        DashboardManager &manager = DashboardManager::sharedInstance();
        manager.setFormulaConfiguration(configuration);
        manager.setProfile(seeded.account());

        dashboard = std::make_shared<DashboardViewController>();
        dashboard->setConfiguration(configuration);
        dashboard->setFeature(QStringLiteral("Dashboard"));
        dashboard->setProfile(seeded.account());
        dashboard->view()->setFrame(QRectF(QPointF(0, 0), Screen));
        dashboard->showDataWithError(std::nullopt);
        dashboard->stopScheduledActions();
    }
    ~Fixture() { dashboard.reset(); }

    void paint()
    {
        dashboard->view()->layoutIfNeeded();
        picture.fill(Qt::white);
        QPainter painter(&picture);
        dashboard->view()->render(&painter);
    }

    /// The builds of every chart of the screen so far.
    int chartBuilds() const
    {
        int builds = 0;
        for (const auto *chart : dashboard->view()->findChildren<platform::uik::ChartView *>())
            builds += chart->buildCount();
        return builds;
    }
};

/// The app's event loop between two shows, untimed: what the show posted, deferred deletes, timers due.
void runEventLoopBetweenShows(benchmark::State &state)
{
    state.PauseTiming();
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
}

// One account at a time, made for the first benchmark of its size and kept for the others of that size.
std::unique_ptr<Fixture> g_fixture;

Fixture &fixture(benchmark::State &state)
{
    const int tweets = int(state.range(0));
    if (!g_fixture || g_fixture->seeded.tweets() != tweets) {
        g_fixture.reset();
        g_fixture = std::make_unique<Fixture>(tweets);
    }
    return *g_fixture;
}

void TabToFirstPaint(benchmark::State &state)
{
    Fixture &f = fixture(state);
    const int builds = f.chartBuilds();
    for (auto _ : state) {
        runEventLoopBetweenShows(state);
        f.dashboard->reloadMainCollectionViewData();
        f.paint();
        benchmark::DoNotOptimize(f.picture.constBits());
    }
    state.counters["widgets"] = double(f.dashboard->dashboardCells().size());
    state.counters["chart_builds"] = double(f.chartBuilds() - builds) / double(state.iterations());
}

void FiguresShown(benchmark::State &state)
{
    Fixture &f = fixture(state);
    const int builds = f.chartBuilds();
    for (auto _ : state) {
        runEventLoopBetweenShows(state);
        state.PauseTiming();
        f.seeded.touch();
        state.ResumeTiming();
        f.dashboard->showDataWithError(std::nullopt);
        f.dashboard->stopScheduledActions();
        f.paint();
        benchmark::DoNotOptimize(f.picture.constBits());
    }
    state.counters["chart_builds"] = double(f.chartBuilds() - builds) / double(state.iterations());
}

/// The reads of the followers, tweets and engagement widgets and of their charts over a week, straight
/// from the store.
void readOnViewFigures(DashboardManager &manager, DashboardFigures &figures, const QDateTime &now)
{
    const auto ago = [&](int days) {
        return toStoreDate(Utils::dateByAddingDays(-days, now));
    };
    for (const std::optional<DateMs> &date :
         {std::optional<DateMs>(), std::optional(ago(7)), std::optional(ago(30))}) {
        benchmark::DoNotOptimize(figures.followerCount(date));
        benchmark::DoNotOptimize(figures.contentItemCount(date));
    }
    benchmark::DoNotOptimize(figures.engagementStats(ago(7), std::nullopt));
    benchmark::DoNotOptimize(figures.engagementStats(ago(14), ago(7)));
    const QList<QDateTime> week = DashboardChartSeries::dayAxis(now, 7);
    for (const QDateTime &day : week)
        benchmark::DoNotOptimize(figures.followerCount(toStoreDate(day)));
    // The tweets and engagement charts each make one pass over their days.
    for (int chart = 0; chart < 2; ++chart)
        benchmark::DoNotOptimize(
            DashboardCharts::dayBuckets(manager, week, Calendar::startOfDay(week.last(), 1)));
}

void OnViewFigureReads(benchmark::State &state)
{
    Fixture &f = fixture(state);
    DashboardManager &manager = DashboardManager::sharedInstance();
    for (auto _ : state)
        DatabaseHelper::readWithBlock([&](StoreContext &context) {
            DashboardFigures figures(context, f.seeded.account().rowId);
            readOnViewFigures(manager, figures, QDateTime::currentDateTimeUtc());
        });
}

void ShownFigureReads(benchmark::State &state)
{
    Fixture &f = fixture(state);
    DashboardManager &manager = DashboardManager::sharedInstance();
    for (auto _ : state) {
        state.PauseTiming();
        f.seeded.touch();
        state.ResumeTiming();
        DatabaseHelper::readWithBlock([&](StoreContext &context) {
            DashboardFigures figures(context, f.seeded.account().rowId);
            readOnViewFigures(manager, figures, QDateTime::currentDateTimeUtc());
            benchmark::DoNotOptimize(figures.hasHashtags());
        });
        benchmark::DoNotOptimize(
            ContentItemManager::sharedInstance().getTopMediaWithProfile(f.seeded.account(), 3));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // By size first, so that each account is filled once.
    for (const int tweets : {320, 3200, 32000}) {
        for (const auto &[name, run] :
             {std::pair("TabToFirstPaint", &TabToFirstPaint), std::pair("FiguresShown", &FiguresShown),
              std::pair("OnViewFigureReads", &OnViewFigureReads),
              std::pair("ShownFigureReads", &ShownFigureReads)})
            benchmark::RegisterBenchmark(name, run)->Arg(tweets)->ArgName("tweets")->Unit(
                benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_fixture.reset();
    benchmark::Shutdown();
    return 0;
}
