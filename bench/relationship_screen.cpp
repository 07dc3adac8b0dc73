// The followers screen on an account of 1,000,000 followers, each figure beside the store queries that the
// same step needs, run alone in the same process:
//  - OpenToFirstPaint: the screen made from its scene, loaded (counts, time frames, first list page) and
//    painted once, next to StoreReadsOfOpening (four tile counts and one page of 100 rows);
//  - SwitchTile and SwitchTimeFrame: one tap's work and a paint, next to the list query (count and page)
//    and the three change counts and the list query;
//  - ScrollFrame: scrolling the 200 listed rows by a third of a screen per frame, next to painting the same
//    rows without scrolling.
// The platform half is absent: pages are read from the store with no profile look-up on the network.

#include "core/statistics/statistics_manager.h"
#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_window.h"
#include "screens/detail/detail_scenes.h"
#include "screens/relationships/relationship_scenes.h"
#include "screens/relationships/relationship_tile_view.h"
#include "screens/relationships/relationship_view_controller.h"
#include "social/model/database_helper.h"
#include "social/relationships/relationship_manager.h"
#include "social/relationships/relationship_query.h"
#include "social/relationships/relationship_time_frames.h"
#include "ui_kit/dialogs/dialog_scenes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velmorant;
namespace uik = velmorant::platform::uik;
using Kind = RelationshipFilter::Kind;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORANT_BENCH_FOLLOWERS "50000"
#else
#define VELMORANT_BENCH_FOLLOWERS "1000000"
#endif
constexpr DateMs Day = 86400000LL;
constexpr DateMs Hour = 3600000LL;
constexpr DateMs T0 = 1767225600000LL; // the first download, as the fixture is written
// The days after the first download on which the account was downloaded again, the last one an hour ago:
// the time frames are then 30, 60 and 180 days, each starting at a download.
constexpr int DownloadDays[] = {0, 90, 120, 150, 173, 177, 179, 180};
constexpr qreal PhoneWidth = 375;
constexpr qreal PhoneHeight = 667;

// Follower i: every tenth (i % 10 == 0) started at one of the later downloads; of the others, i % 50 == 1
// was lost at one, i % 250 == 3 came back at one, and the rest have been there since the first. The later
// download is picked by i in turn, so that each one brings about the same changes. Every account has a
// name, so that each row shows one.
constexpr platform::Sql BuildFixture = R"sql(
INSERT INTO profile(profile_id) VALUES (1);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < )sql" VELMORANT_BENCH_FOLLOWERS
                                       R"sql()
INSERT INTO profile(profile_id, name) SELECT 1000000000000000000 + i, 'Follower ' || i FROM n;
INSERT INTO relationship(actor, recipient, value, created_date, start_date, value_changed_date, checked_date,
                         created_value)
SELECT id, 1,
       CASE WHEN i % 50 = 1 THEN 0 ELSE 1 END,
       CASE WHEN i % 10 = 0 THEN d ELSE 1767225600000 END,
       CASE WHEN i % 10 = 0 THEN d END,
       CASE WHEN i % 10 = 0 OR i % 50 = 1 OR i % 250 = 3 THEN d ELSE 1767225600000 END,
       1767225600000 + 180 * 86400000,
       1
FROM (SELECT id, i, 1767225600000 + 86400000 * CASE i / 10 % 7 WHEN 0 THEN 90 WHEN 1 THEN 120 WHEN 2 THEN 150
      WHEN 3 THEN 173 WHEN 4 THEN 177 WHEN 5 THEN 179 ELSE 180 END AS d
      FROM (SELECT id, id - 1 AS i FROM profile WHERE id > 1));
)sql";

[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

/// The shared manager's behaviour, signed in as the stored user "1", without a platform half.
class BenchManager final : public RelationshipManager
{
public:
    void setPlatform(qint32 platform) override { TopElementManager::setPlatform(platform); }
    std::optional<QString> loggedInUserID() const override { return QStringLiteral("1"); }
    void checkLoginWithCompletionHandler(LoginCompletion completion) override
    {
        completion(false, std::nullopt);
    }
};

/// The store of the account, its history of downloads over half a year, and the scenes.
struct Fixture
{
    QTemporaryDir folder {QDir::tempPath() + QStringLiteral("/velmorant-bench-XXXXXX")};
    std::shared_ptr<BenchManager> manager = std::make_shared<BenchManager>();
    Profile me;
    QList<RelationshipTimeFrame> frames; // as the screen builds them, shortest first

    Fixture()
    {
        QElapsedTimer timer;
        timer.start();
        if (const platform::OptionalError error
            = DatabaseHelper::setupStore(folder.path() + QStringLiteral("/Velmorant.sqlite")))
            fail("cannot set up the store:", error->description);
        const QDateTime now = platform::Scheduler::shared().now();
        const DateMs start = now.toMSecsSinceEpoch() - std::end(DownloadDays)[-1] * Day - Hour;
        const DateMs shift = start - T0;
        QList<QDateTime> downloads;
        for (const int day : DownloadDays)
            downloads.prepend(QDateTime::fromMSecsSinceEpoch(start + day * Day));
        frames = RelationshipTimeFrames::build(downloads, now);
        const platform::OptionalError error = DatabaseHelper::saveWithBlockAndWait([&](StoreContext &c) {
            c.executeScript(BuildFixture);
            c.execute(
                "UPDATE relationship SET created_date = created_date + ?1, start_date = start_date + ?1,"
                " value_changed_date = value_changed_date + ?1, checked_date = checked_date + ?1",
                shift);
            me = *Profile::find(c, QStringLiteral("1"));
            me.followerCount = qint64(QByteArray(VELMORANT_BENCH_FOLLOWERS).toLongLong());
            me.save(c);
            for (const QDateTime &date : std::as_const(downloads))
                StatisticsManager::recordRelationshipDownload(c, me.rowId, date, false);
        });
        if (error)
            fail("cannot build the fixture:", error->description);
        manager->setProfile(me);
        auto storyboard = uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
        registerDialogScenes(storyboard);
        registerDetailScenes(storyboard);
        registerRelationshipScenes(storyboard);
        std::fprintf(stderr, "fixture of %s followers and %lld time frames built in %lld ms\n",
                     VELMORANT_BENCH_FOLLOWERS, static_cast<long long>(frames.size()),
                     static_cast<long long>(timer.elapsed()));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

/// The followers screen on view in a phone-sized window, painted into an image of the window's size.
struct OpenScreen
{
    uik::UIWindow window {QRectF(0, 0, PhoneWidth, PhoneHeight)};
    std::shared_ptr<uik::UINavigationController> navigation;
    std::shared_ptr<RelationshipViewController> screen;
    QImage frame {int(PhoneWidth), int(PhoneHeight), QImage::Format_ARGB32_Premultiplied};

    OpenScreen()
    {
        Fixture &f = fixture();
        f.manager->setPlatformForceRefresh(false);
        navigation = std::dynamic_pointer_cast<uik::UINavigationController>(
            uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))
                ->instantiate(QStringLiteral("RelationshipsNavigationController")));
        screen = std::dynamic_pointer_cast<RelationshipViewController>(navigation->topViewController());
        screen->setTopElementManager(f.manager);
        screen->setOpenWordCloud([] {});
        screen->setFeature(QStringLiteral("Followers"));
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        window.layoutIfNeeded();
        paint();
    }
    ~OpenScreen()
    {
        window.setRootViewController(nullptr);
        QCoreApplication::sendPostedEvents();
    }
    void paint()
    {
        QPainter painter(&frame);
        window.render(&painter);
    }
};

void OpenToFirstPaint(benchmark::State &state)
{
    fixture();
    for (auto _ : state) {
        auto open = std::make_unique<OpenScreen>();
        benchmark::DoNotOptimize(open->screen->relationships());
        // Closing the screen is not part of the figure.
        state.PauseTiming();
        open.reset();
        state.ResumeTiming();
    }
}

/// The start of the time frame of that segment.
DateMs frameStart(int segment = 0)
{
    return fixture().frames.value(segment).date.toMSecsSinceEpoch();
}

/// What the list asks of the store for a tile: the count of its rows and the first page.
qint64 listQuery(StoreContext &context, Kind kind, int segment = 0)
{
    const RelationshipQuery query(fixture().me.rowId, RelationshipDirection::followers,
                                  RelationshipFilter {kind, frameStart(segment)});
    benchmark::DoNotOptimize(query.fetch(context, 100).size());
    return query.count(context);
}

qint64 changeCounts(StoreContext &context, int segment = 0)
{
    qint64 sum = 0;
    for (const Kind kind : {Kind::started, Kind::recovered, Kind::lost})
        sum += RelationshipQuery(fixture().me.rowId, RelationshipDirection::followers,
                                 RelationshipFilter {kind, frameStart(segment)})
                   .count(context);
    return sum;
}

void StoreReadsOfOpening(benchmark::State &state)
{
    fixture();
    for (auto _ : state) {
        DatabaseHelper::readWithBlock([](StoreContext &context) {
            benchmark::DoNotOptimize(changeCounts(context));
            benchmark::DoNotOptimize(listQuery(context, Kind::started));
        });
    }
}

void SwitchTile(benchmark::State &state)
{
    OpenScreen open;
    bool lost = false;
    for (auto _ : state) {
        lost = !lost;
        open.screen->tile(lost ? Kind::lost : Kind::started)
            ->button()
            ->sendActions(uik::UIControl::touchUpInside);
        open.paint();
    }
    state.counters["rows"] = double(open.screen->relationships() ? open.screen->relationships()->size() : 0);
}

void ListQueryAlone(benchmark::State &state)
{
    fixture();
    bool lost = false;
    for (auto _ : state) {
        lost = !lost;
        DatabaseHelper::readWithBlock([&](StoreContext &context) {
            benchmark::DoNotOptimize(listQuery(context, lost ? Kind::lost : Kind::started));
        });
    }
}

void SwitchTimeFrame(benchmark::State &state)
{
    OpenScreen open;
    uik::UISegmentedControl *control = open.screen->timeFrameSegmentControl();
    const int segments = control->numberOfSegments();
    int segment = 0;
    for (auto _ : state) {
        segment = (segment + 1) % segments;
        control->setSelectedSegmentIndex(segment);
        open.screen->changeTimeFrame();
        open.paint();
    }
    state.counters["segments"] = double(segments);
}

void ChangeCountsAndListQueryAlone(benchmark::State &state)
{
    const int segments = int(fixture().frames.size());
    int segment = 0;
    for (auto _ : state) {
        segment = (segment + 1) % segments;
        DatabaseHelper::readWithBlock([segment](StoreContext &context) {
            benchmark::DoNotOptimize(changeCounts(context, segment));
            benchmark::DoNotOptimize(listQuery(context, Kind::started, segment));
        });
    }
}

/// The screen listing 200 rows (the All tile, its second page loaded).
struct ListOf200 : OpenScreen
{
    ListOf200()
    {
        screen->tile(Kind::all)->button()->sendActions(uik::UIControl::touchUpInside);
        screen->relationshipTableView()->scrollToRow({0, 99}, uik::UITableView::ScrollPosition::bottom,
                                                     false);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (!screen->relationships() || screen->relationships()->size() != 200)
            fail("the list did not grow to 200 rows");
        screen->relationshipTableView()->setContentOffset(QPointF(0, 0));
    }
};

void ScrollFrame(benchmark::State &state)
{
    ListOf200 list;
    uik::UITableView *table = list.screen->relationshipTableView();
    const qreal step = table->frame().height() / 3;
    const qreal bottom = table->maximumContentOffset().y();
    qreal y = 0;
    for (auto _ : state) {
        y = y + step > bottom ? 0 : y + step;
        table->setContentOffset(QPointF(0, y));
        list.paint();
    }
    state.counters["cells_created"] = double(table->cellsCreated());
}

void PaintWithoutScrolling(benchmark::State &state)
{
    ListOf200 list;
    list.screen->relationshipTableView()->setContentOffset(QPointF(0, 67.0 * 100));
    for (auto _ : state)
        list.paint();
}

} // namespace

BENCHMARK(OpenToFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreReadsOfOpening)->Unit(benchmark::kMillisecond);
BENCHMARK(SwitchTile)->Unit(benchmark::kMillisecond);
BENCHMARK(ListQueryAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(SwitchTimeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(ChangeCountsAndListQueryAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintWithoutScrolling)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The screen keeps its counters in the user defaults: a home of the run's own keeps them out of the
    // user's.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/velmorant-bench-home-XXXXXX"));
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toUtf8());
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
