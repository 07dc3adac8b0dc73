// The dashboard over an account of 3,200 tweets (the last 90 days, a follower snapshot a day), with its
// default widgets (followers, tweets, engagement, best time, hashtags):
//  - TabToFirstPaint: the tab comes back into view, every widget is built anew from the figures with its
//    chart or grid, and the screen is painted once, as a phone's 375 x 667 points;
//  - FiguresShown: the same after a download, when the widget list and the top media are read again;
//  - OnViewFigureReads: the store reads of the widgets a first paint builds (those on view: followers,
//    tweets, engagement), alone: their figures and their charts' series;
//  - AllFigureReads: the same for all five default widgets, with the top media the screen reads.
// The goal is a first paint under 100 ms.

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
#include "social/model/content_item.h"
#include "social/model/database_helper.h"
#include "social/model/profile.h"
#include "social/model/profile_history.h"
#include "social/model/top_element.h"
#include "social/rankings/content_item_manager.h"
#include "social/rankings/dashboard_manager.h"
#include "ui_kit/hooks/shell_hooks.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <random>

using namespace velmorant;

namespace {

constexpr int Tweets = 3200;
constexpr int Days = 90;
const QSizeF Screen(375, 667);
const char *const Hashtags[] = {"#sun",  "#rain",  "#city", "#night", "#photo", "#garden", "#coffee", "#run",
                                "#book", "#music", "#sea",  "#snow",  "#art",   "#food",   "#cat",    "#dog"};

[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

/// The account in the app's store, read by the shared dashboard manager, and the dashboard showing it.
struct Fixture
{
    QTemporaryDir folder;
    std::shared_ptr<RemoteConfiguration> configuration;
    std::optional<Profile> account;
    std::shared_ptr<DashboardViewController> dashboard;
    QImage picture {int(Screen.width()), int(Screen.height()), QImage::Format_ARGB32_Premultiplied};

    Fixture()
    {
        platform::uik::ChartView::setAnimationsEnabled(false);
        ShellHooks hooks = ShellHooks::shared();
        hooks.currentAppPlatform = [] {
            return Platform::twitter;
        };
        ShellHooks::install(std::move(hooks));
        if (const OptionalError error
            = DatabaseHelper::setupStore(folder.path() + QStringLiteral("/bench.sqlite")))
            fail("cannot open the store:", error->description);
        auto service = std::make_shared<platform::EmbeddedRemoteConfig>(QString(), QString());
        service->setDefaults(remoteConfigDefaultsDictionary());
        configuration = std::make_shared<RemoteConfiguration>(service, QStringLiteral("1.0.0"));
        fill();
        DashboardManager &manager = DashboardManager::sharedInstance();
        manager.setFormulaConfiguration(configuration);
        manager.setProfile(account);

        dashboard = std::make_shared<DashboardViewController>();
        dashboard->setConfiguration(configuration);
        dashboard->setFeature(QStringLiteral("Dashboard"));
        dashboard->setProfile(account);
        dashboard->view()->setFrame(QRectF(QPointF(0, 0), Screen));
        dashboard->showDataWithError(std::nullopt);
        dashboard->stopScheduledActions();
    }
    ~Fixture()
    {
        dashboard.reset();
        DatabaseHelper::cleanUp();
    }

    void fill()
    {
        const OptionalError error = DatabaseHelper::saveWithBlockAndWait([&](StoreContext &c) {
            Profile me;
            me.profileID = QStringLiteral("1000");
            me.name = QStringLiteral("Me");
            me.followerCount = 5000;
            me.save(c);
            account = me;
            std::mt19937 random(11);
            const QDateTime now = QDateTime::currentDateTimeUtc();
            for (int i = 0; i < Tweets; ++i) {
                ContentItem item;
                item.contentItemID = QString::number(10000 + i);
                item.actor = me.rowId;
                item.createdDate = toStoreDate(now.addSecs(-qint64(random() % (Days * 86400))));
                item.type = qint16(random() % 3);
                item.text = QStringLiteral("A day out %1 %2")
                                .arg(QString::fromLatin1(Hashtags[random() % std::size(Hashtags)]),
                                     QString::fromLatin1(Hashtags[random() % std::size(Hashtags)]));
                item.likeCount = qint32(random() % 80);
                item.commentCount = qint32(random() % 10);
                item.shareCount = qint32(random() % 20);
                item.save(c);
                TopContentItem top
                    = TopContentItem::findOrCreateWithReferenceProfile(c, me.rowId, item.rowId);
                top.activityIndex = float(random() % 1000) / 10;
                top.save(c);
            }
            for (int day = 0; day < Days; ++day) {
                ProfileHistory snapshot;
                snapshot.profile = me.rowId;
                snapshot.date = toStoreDate(Calendar::startOfDay(now, -day).addSecs(3600 * 9));
                snapshot.followerCount = 5000 - day * 7;
                snapshot.insert(c);
            }
        });
        if (error)
            fail("cannot fill the store:", error->description);
    }

    void paint()
    {
        dashboard->view()->layoutIfNeeded();
        picture.fill(Qt::white);
        QPainter painter(&picture);
        dashboard->view()->render(&painter);
    }
};

// Made in main(), inside the application's lifetime.
Fixture *g_fixture = nullptr;

void TabToFirstPaint(benchmark::State &state)
{
    Fixture &f = *g_fixture;
    for (auto _ : state) {
        f.dashboard->reloadMainCollectionViewData();
        f.paint();
        benchmark::DoNotOptimize(f.picture.constBits());
    }
    state.counters["widgets"] = double(f.dashboard->dashboardCells().size());
}

void FiguresShown(benchmark::State &state)
{
    Fixture &f = *g_fixture;
    for (auto _ : state) {
        f.dashboard->showDataWithError(std::nullopt);
        f.dashboard->stopScheduledActions();
        f.paint();
        benchmark::DoNotOptimize(f.picture.constBits());
    }
}

/// The reads of the followers, tweets and engagement widgets and of their charts over a week.
void readOnViewFigures(DashboardManager &manager, const QDateTime &now)
{
    const auto ago = [&](int days) {
        return Utils::dateByAddingDays(-days, now);
    };
    for (const std::optional<QDateTime> &date :
         {std::optional<QDateTime>(), std::optional(ago(7)), std::optional(ago(30))}) {
        benchmark::DoNotOptimize(manager.getFollowerCountWithDate(date));
        benchmark::DoNotOptimize(manager.getContentItemCountWithDate(date));
    }
    benchmark::DoNotOptimize(manager.getEngagementStatsFromDate(ago(7), std::nullopt));
    benchmark::DoNotOptimize(manager.getEngagementStatsFromDate(ago(14), ago(7)));
    const QList<QDateTime> week = DashboardChartSeries::dayAxis(now, 7);
    for (const QDateTime &day : week)
        benchmark::DoNotOptimize(manager.getFollowerCountWithDate(day));
    // The tweets and engagement charts each make one pass.
    for (int chart = 0; chart < 2; ++chart)
        benchmark::DoNotOptimize(
            DashboardCharts::dayBuckets(manager, week, Calendar::startOfDay(week.last(), 1)));
}

void OnViewFigureReads(benchmark::State &state)
{
    for (auto _ : state)
        readOnViewFigures(DashboardManager::sharedInstance(), QDateTime::currentDateTimeUtc());
}

void AllFigureReads(benchmark::State &state)
{
    Fixture &f = *g_fixture;
    DashboardManager &manager = DashboardManager::sharedInstance();
    for (auto _ : state) {
        readOnViewFigures(manager, QDateTime::currentDateTimeUtc());
        benchmark::DoNotOptimize(manager.getHashtags());
        benchmark::DoNotOptimize(manager.getTopHashtags());
        benchmark::DoNotOptimize(manager.getBestTimeToPostValues());
        benchmark::DoNotOptimize(ContentItemManager::sharedInstance().getTopMediaWithProfile(*f.account, 3));
    }
}

} // namespace

BENCHMARK(TabToFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(FiguresShown)->Unit(benchmark::kMillisecond);
BENCHMARK(OnViewFigureReads)->Unit(benchmark::kMillisecond);
BENCHMARK(AllFigureReads)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        Fixture fixture;
        g_fixture = &fixture;
        benchmark::RunSpecifiedBenchmarks();
        g_fixture = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
