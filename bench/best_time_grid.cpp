// The best-time screen's grids over 3,200 stored tweets, next to the store query they are drawn from, in the
// same run, iteration by iteration in turn:
//  - BM_BestTimeGrid: the best-time statistics read from the store, then the legend, the week by parts of
//    the day and the week by hours (all 26 rows on view) built from them as new grids and painted into an
//    image of a phone's width; bare_ms: the same statistics read alone.
// Goal: under 16 ms, a frame.

#include "platform/qtuikit/grid_view.h"
#include "screens/best_time/best_time_model.h"
#include "social/model/content_item.h"
#include "social/model/model_schema.h"
#include "social/model/profile.h"
#include "social/rankings/dashboard_figures.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <random>

using namespace velmorant;
namespace uik = velmorant::platform::uik;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int Scale = 20; // under a sanitizer only check that the work runs
#else
constexpr int Scale = 1;
#endif
constexpr int Tweets = 3200 / Scale;
constexpr qint64 Day = 86400000LL;
constexpr qreal Width = 359; // a phone's width less the screen's margins

[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// One account with its ranked tweets spread over eight years at every hour of the week.
struct Fixture
{
    QTemporaryDir folder;
    std::shared_ptr<platform::ObjectStore> store;
    RowId account = 0;

    Fixture()
    {
        platform::Error error;
        store = platform::ObjectStore::open(folder.path() + QStringLiteral("/best_time.sqlite"),
                                            ModelSchema::migrations(), &error);
        if (!store)
            fail("cannot open the store:", error.description);
        std::mt19937 random(11);
        const auto pick = [&random](int n) {
            return int(random() % unsigned(n));
        };
        const platform::OptionalError saved = store->saveAndWait([&](StoreContext &c) {
            Profile::withStoredKey(QStringLiteral("1"), [&](const auto &key) {
                c.execute("INSERT INTO profile(profile_id, name) VALUES (?1, ?2)", key, QStringLiteral("me"));
            });
            account = c.lastInsertRowId();
            const DateMs now = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
            for (int i = 0; i < Tweets; ++i) {
                ContentItem item;
                item.contentItemID = QString::number(1000000000000000000LL + i);
                item.actor = account;
                item.createdDate = now - pick(3000) * Day / 8 - pick(24) * Day / 24;
                item.text = QStringLiteral("a tweet");
                item.likeCount = pick(50);
                item.commentCount = pick(5);
                item.shareCount = pick(20);
                item.save(c);
                c.execute(
                    "INSERT INTO top_element(group_type, reference_profile, content_item, activity_index,"
                    " previous_activity_index) VALUES (1, ?, ?, 1, 1)",
                    account, item.rowId);
            }
        });
        if (saved)
            fail("store:", saved->description);
    }

    BestTimeToPostStats stats() const
    {
        BestTimeToPostStats found;
        const platform::OptionalError error
            = store->read([&](StoreContext &c) { found = DashboardFigures(c, account).bestTimeToPost(); });
        if (error)
            fail("store:", error->description);
        return found;
    }
};

/// Builds the three grids of the screen from new and paints them one under another.
void buildAndPaint(const std::shared_ptr<BestTimeModel> &model, QImage &image)
{
    uik::GridView legend(QRectF(0, 0, Width, 28));
    uik::GridView dayParts(QRectF(0, 0, Width, 5 * 28 + 4 * 2));
    uik::GridView hours(QRectF(0, 0, Width, 26 * 28 + 25 * 2));
    model->setupLegend(legend);
    model->setupChart(dayParts);
    model->setupTimeTable(hours);
    model->reloadGrids();
    image.fill(Qt::white);
    QPainter painter(&image);
    qreal top = 0;
    for (uik::GridView *grid : {&legend, &dayParts, &hours}) {
        grid->render(&painter, QPoint(0, int(top)));
        top += grid->frame().height() + 12;
    }
}

void BM_BestTimeGrid(benchmark::State &state)
{
    static Fixture f;
    auto model = std::make_shared<BestTimeModel>();
    QImage image(int(Width), 28 + 148 + 778 + 24, QImage::Format_ARGB32_Premultiplied);
    double bareMs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        model->setStats(f.stats());
        buildAndPaint(model, image);
        state.SetIterationTime(msSince(start) / 1000);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(f.stats());
        bareMs += msSince(start);
    }
    state.counters["tweets"] = Tweets;
    state.counters["cells"] = 7 + 5 * 8 + 26 * 8;
    state.counters["best_hour"] = model->stats().bestHour;
    state.counters["bare_ms"] = bareMs / double(state.iterations());
}

} // namespace

BENCHMARK(BM_BestTimeGrid)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
