// The dashboard's charts over an account of 3,200 tweets (the last 90 days, a follower snapshot a day; the
// account of the dashboard benchmarks):
// each chart kind set up from the store, built and painted into a picture of a widget's size, next to the
// store reads that chart makes, alone, in the same run:
//  - SocialScoreChart (7 days) beside SocialScoreReads (the 7 scores);
//  - FollowersChart (30 days) beside FollowerCountReads (the 30 counts);
//  - PostsChart and EngagementChart (30 days, one pass over the tweets) beside DayBucketsRead (that pass)
//    and PerDayReads (the same figures asked day by day, as the widgets' figures are);
//  - ComparisonChart (no store read);
//  - HashtagsChart (top 3) and HashtagsDetailChart (top 20) beside HashtagReads.
// The goal is a chart in under 16 ms, one frame.

#include "screens/dashboard/dashboard_charts.h"

#include "core/config/remote_configuration.h"
#include "core/utils/calendar.h"
#include "platform/backend/embedded_remote_config.h"
#include "platform/charts/chart_view.h"
#include "screens/dashboard/dashboard_chart_series.h"
#include "seeded_account.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>

using namespace velmorant;
using platform::uik::ChartView;

namespace {

/// The account in the app's store, the shared dashboard manager reading it, and a chart of a widget's
/// size with a picture to paint it into.
struct Fixture
{
    bench::SeededAccount seeded;
    DashboardManager manager;
    std::unique_ptr<ChartView> chart;
    QImage picture {335, 180, QImage::Format_ARGB32_Premultiplied};

    Fixture()
        : seeded(3200)
    {
        ChartView::setAnimationsEnabled(false);
        auto service = std::make_shared<platform::EmbeddedRemoteConfig>(QString(), QString());
        service->setDefaults({{QStringLiteral("dashboardSocialScoreFormula"),
                               QStringLiteral("score * 100000 / contentItemCount / followerCount")},
                              {QStringLiteral("dashboardNormalizedSocialScoreFormula"),
                               QStringLiteral("1 - 100 / (x + 100)")}});
        manager.setFormulaConfiguration(
            std::make_shared<RemoteConfiguration>(service, QStringLiteral("1.0.0")));
        manager.setProfile(seeded.account());
        chart = std::make_unique<ChartView>(QRectF(0, 0, picture.width(), picture.height()));
        chart->show();
    }
    ~Fixture() { chart.reset(); }

    void paint()
    {
        // Built each time, as when its figures changed: set up again the same, a chart keeps its drawing.
        chart->notifyDataSetChanged();
        chart->layoutIfNeeded();
        picture.fill(Qt::white);
        QPainter painter(&picture);
        chart->render(&painter);
    }
};

// Made in main(), inside the application's lifetime.
Fixture *g_fixture = nullptr;

Fixture &fixture()
{
    return *g_fixture;
}

template<typename SetUp> void chartRun(benchmark::State &state, SetUp setUp)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        setUp(f);
        f.paint();
        benchmark::DoNotOptimize(f.picture.constBits());
    }
}

void SocialScoreChart(benchmark::State &state)
{
    chartRun(state, [](Fixture &f) { DashboardCharts::showSocialScoreChart(*f.chart, f.manager); });
}

void SocialScoreReads(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        for (const QDateTime &day : DashboardChartSeries::dayAxis(QDateTime::currentDateTimeUtc(), 7))
            benchmark::DoNotOptimize(f.manager.getSocialScoreWithDate(day));
}

void FollowersChart(benchmark::State &state)
{
    chartRun(state, [](Fixture &f) { DashboardCharts::showFollowersChart(*f.chart, 30, f.manager); });
}

void FollowerCountReads(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        for (const QDateTime &day : DashboardChartSeries::dayAxis(QDateTime::currentDateTimeUtc(), 30))
            benchmark::DoNotOptimize(f.manager.getFollowerCountWithDate(day));
}

void PostsChart(benchmark::State &state)
{
    chartRun(state, [](Fixture &f) { DashboardCharts::showContentItemsChart(*f.chart, 30, 3, f.manager); });
}

void EngagementChart(benchmark::State &state)
{
    chartRun(state, [](Fixture &f) { DashboardCharts::showEngagementChart(*f.chart, 30, 3, f.manager); });
}

void DayBucketsRead(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        const QList<QDateTime> days = DashboardChartSeries::dayAxis(QDateTime::currentDateTimeUtc(), 30);
        benchmark::DoNotOptimize(
            DashboardCharts::dayBuckets(f.manager, days, Calendar::startOfDay(days.last(), 1)));
    }
}

void PerDayReads(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        const QList<QDateTime> days = DashboardChartSeries::dayAxis(QDateTime::currentDateTimeUtc(), 30);
        for (qsizetype x = 0; x < days.size(); ++x) {
            const QDateTime next = x + 1 < days.size() ? days[x + 1] : Calendar::startOfDay(days[x], 1);
            benchmark::DoNotOptimize(f.manager.getContentTypeCountFromDate(days[x], next));
            benchmark::DoNotOptimize(f.manager.getEngagementStatsFromDate(days[x], next));
        }
    }
}

void ComparisonChart(benchmark::State &state)
{
    chartRun(state, [](Fixture &f) { DashboardCharts::showSocialScoreComparisonChart(*f.chart, 0.72); });
}

void HashtagsChart(benchmark::State &state)
{
    chartRun(state, [](Fixture &f) { DashboardCharts::showHashtagsChart(*f.chart, f.manager); });
}

void HashtagsDetailChart(benchmark::State &state)
{
    chartRun(state, [](Fixture &f) {
        DashboardCharts::showTopHashtagsChart(*f.chart, DashboardCharts::detailHashtagCount,
                                              DashboardCharts::getChartMainColor(), f.manager);
    });
}

void HashtagReads(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.manager.getHashtags());
        benchmark::DoNotOptimize(f.manager.getTopHashtags());
    }
}

} // namespace

BENCHMARK(SocialScoreChart)->Unit(benchmark::kMillisecond);
BENCHMARK(SocialScoreReads)->Unit(benchmark::kMillisecond);
BENCHMARK(FollowersChart)->Unit(benchmark::kMillisecond);
BENCHMARK(FollowerCountReads)->Unit(benchmark::kMillisecond);
BENCHMARK(PostsChart)->Unit(benchmark::kMillisecond);
BENCHMARK(EngagementChart)->Unit(benchmark::kMillisecond);
BENCHMARK(DayBucketsRead)->Unit(benchmark::kMillisecond);
BENCHMARK(PerDayReads)->Unit(benchmark::kMillisecond);
BENCHMARK(ComparisonChart)->Unit(benchmark::kMillisecond);
BENCHMARK(HashtagsChart)->Unit(benchmark::kMillisecond);
BENCHMARK(HashtagsDetailChart)->Unit(benchmark::kMillisecond);
BENCHMARK(HashtagReads)->Unit(benchmark::kMillisecond);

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
