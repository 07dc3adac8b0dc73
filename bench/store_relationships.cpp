// The store under the load of an account with 1,000,000 followers, each figure beside bare SQLite in the
// same run. Two identical copies of one fixture take the same work, page by page in turn: the project's
// store through its set-based page rules, and bare SQLite through one prepared statement per id. Both
// write the same rows (profiles, edges, value flips, history rows), which is checked after each run.
//  - BM_FollowerPage: one page of 5,000 follower ids (4,950 known, 50 new);
//  - BM_MarkLostFollowers: marking the 10,000 followers a complete run missed among 1,000,000;
//  - BM_WholeRunPeakMemory: a whole run (200 pages and the lost marking) in a process of its own for
//    each side, reporting the peak resident memory and the run's time;
//  - BM_FollowerScreenReads: what the followers screen reads (four tile counts, one list page).

#include "bare_relationship_store.h"
#include "social/model/model_schema.h"
#include "social/relationships/relationship_page.h"
#include "social/relationships/relationship_query.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <sqlite3.h>

using namespace velmorant;
using velmorant::bench::BareStore;

namespace {

constexpr qint64 PageSize = 5000;
// Under a sanitizer the figures and the memory say nothing and a million rows take minutes: only check that
// the work runs, on a tenth of the account and a few pages of the whole run.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORANT_BENCH_FOLLOWERS "100000"
constexpr qint64 Followers = 100000;
constexpr qint64 WholeRunPages = 4;
#else
#define VELMORANT_BENCH_FOLLOWERS "1000000"
constexpr qint64 Followers = 1000000;
constexpr qint64 WholeRunPages = Followers / PageSize;
#endif
constexpr qint64 NewPerPage = 50; // ids a page brings that the store does not know yet
constexpr qint64 FirstId = 1000000000000000000LL; // 19-digit ids, as Twitter's are
constexpr DateMs Day = 86400000LL;
constexpr DateMs T0 = 1767225600000LL; // the first download
constexpr DateMs T1 = T0 + Day; // a download with changes
constexpr DateMs T2 = T1 + Day; // the last download, which missed the lost candidates
constexpr DateMs T3 = T2 + Day; // the pages stored by the benchmarks
constexpr DateMs FrameStart = T0 + Day / 2;
constexpr RowId Me = 1;

// Follower i's state: i % 100 == 0 started at T1; i % 200 == 1 was lost at T1; i % 500 == 2 came back
// at T1; i % 100 == 50 was not seen by the last download (the 10,000 to mark lost); the rest were there
// from the start. Every edge keeps the value it was created with.
constexpr platform::Sql BuildFixture = R"sql(
INSERT INTO profile(profile_id) VALUES ('me');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < )sql" VELMORANT_BENCH_FOLLOWERS
                                       R"sql()
INSERT INTO profile(profile_id) SELECT 1000000000000000000 + i FROM n;
INSERT INTO relationship(actor, recipient, value, created_date, start_date, value_changed_date, checked_date,
                         created_value)
SELECT id, 1,
       CASE WHEN i % 200 = 1 THEN 0 ELSE 1 END,
       CASE WHEN i % 100 = 0 THEN 1767312000000 ELSE 1767225600000 END,
       CASE WHEN i % 100 = 0 THEN 1767312000000 END,
       CASE WHEN i % 100 = 0 OR i % 200 = 1 OR i % 500 = 2 THEN 1767312000000 ELSE 1767225600000 END,
       CASE WHEN i % 200 = 1 OR i % 100 = 50 THEN 1767312000000 ELSE 1767398400000 END,
       1
FROM (SELECT id, id - 1 AS i FROM profile WHERE id > 1);
)sql";

[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

/// Page k: the run of 5,000 followers from k * 5,000 (leaving out the lost candidates) and 50 new ids.
QList<qint64> page(qint64 k)
{
    QList<qint64> ids;
    const qint64 start = (k * PageSize) % Followers + 1;
    for (qint64 i = start; i < start + PageSize; ++i) {
        if (i % 100 != 50)
            ids.append(FirstId + i);
    }
    const qint64 fresh = 2 * Followers + k * NewPerPage;
    for (qint64 j = 0; j < NewPerPage; ++j)
        ids.append(FirstId + fresh + j);
    return ids;
}

/// What both sides wrote, without the row ids (which the two orders of insertion number differently).
QString contentsOf(sqlite3 *db)
{
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT (SELECT count(*) FROM profile),"
        " (SELECT printf('%d %d %d %d %d %d', count(*), sum(value), sum(checked_date - 1767225600000),"
        "  sum(value_changed_date - 1767225600000), sum(coalesce(start_date - 1767225600000, -1)),"
        "  sum(created_date - 1767225600000)) FROM relationship),"
        " (SELECT printf('%d %d %d', count(*), sum(date - 1767225600000), sum(value))"
        "  FROM relationship_history)",
        -1, &s, nullptr);
    QString text;
    if (sqlite3_step(s) == SQLITE_ROW) {
        text = QStringLiteral("profiles %1; edges %2; history %3")
                   .arg(sqlite3_column_int64(s, 0))
                   .arg(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1))),
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 2))));
    }
    sqlite3_finalize(s);
    return text;
}

QString contentsOf(platform::ObjectStore &store)
{
    QString text;
    store.read([&](StoreContext &context) { text = contentsOf(context.handle()); });
    return text;
}

std::shared_ptr<platform::ObjectStore> openStore(const QString &path)
{
    platform::Error error;
    auto store = platform::ObjectStore::open(path, ModelSchema::migrations(), &error);
    if (!store)
        fail("cannot open the store:", error.description);
    return store;
}

void check(const platform::OptionalError &error)
{
    if (error)
        fail("a save failed:", error->description);
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// The fixture, built once through the store and closed (so that the file holds everything), and two
/// copies of it: one for the store, one for bare SQLite.
struct Fixture
{
    QTemporaryDir folder {QDir::tempPath() + QStringLiteral("/velmorant-bench-XXXXXX")};
    QString original = folder.path() + QStringLiteral("/fixture.sqlite");
    std::shared_ptr<platform::ObjectStore> store;
    std::unique_ptr<BareStore> bare;

    Fixture()
    {
        QElapsedTimer timer;
        timer.start();
        {
            auto builder = openStore(original);
            check(builder->saveAndWait([](StoreContext &c) { c.executeScript(BuildFixture); }));
        }
        const QString ours = folder.path() + QStringLiteral("/ours.sqlite");
        const QString theirs = folder.path() + QStringLiteral("/bare.sqlite");
        if (!QFile::copy(original, ours) || !QFile::copy(original, theirs))
            fail("cannot copy the fixture");
        store = openStore(ours);
        bare = std::make_unique<BareStore>(theirs, Me);
        std::fprintf(stderr, "fixture of %lld followers built and copied in %lld ms\n",
                     static_cast<long long>(Followers), static_cast<long long>(timer.elapsed()));
    }

    void expectSameRows(benchmark::State &state)
    {
        const QString ours = contentsOf(*store);
        const QString theirs = contentsOf(bare->handle());
        if (ours != theirs)
            state.SkipWithError(
                qPrintable(QStringLiteral("the two sides wrote different rows: %1 | %2").arg(ours, theirs)));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void reportPair(benchmark::State &state, double ours, double bare, const char *unit)
{
    const double n = double(state.iterations());
    state.counters[std::string("store_") + unit] = ours / n;
    state.counters[std::string("bare_") + unit] = bare / n;
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}

void BM_FollowerPage(benchmark::State &state)
{
    Fixture &f = fixture();
    qint64 k = 0;
    double ours = 0, bare = 0;
    for (auto _ : state) {
        const QList<qint64> ids = page(k);
        const DateMs date = T3 + k;
        // Alternate which side goes first, so that neither always finds the other's pages in the cache.
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = std::chrono::steady_clock::now();
            if ((turn == 0) == (k % 2 == 0)) {
                check(f.store->saveAndWait([&](StoreContext &context) {
                    RelationshipPage::saveIds(context, Me, RelationshipDirection::followers, ids, date,
                                              false);
                }));
                ours += msSince(start);
                state.SetIterationTime(msSince(start) / 1000);
            } else {
                f.bare->saveIds(ids, date);
                bare += msSince(start);
            }
        }
        ++k;
    }
    reportPair(state, ours, bare, "ms_per_page");
    f.expectSameRows(state);
    state.SetItemsProcessed(state.iterations() * PageSize);
}

void BM_MarkLostFollowers(benchmark::State &state)
{
    Fixture &f = fixture();
    const auto restore = [](StoreContext &context, RowId historyBefore) {
        context.execute("DELETE FROM relationship_history WHERE id > ?", historyBefore);
        context.execute("UPDATE relationship SET value = 1, value_changed_date = ?3, checked_date = ?4"
                        " WHERE recipient = ?1 AND value = 0 AND value_changed_date = ?2",
                        Me, T2, T0, T1);
    };
    double ours = 0, bare = 0;
    qint64 round = 0;
    for (auto _ : state) {
        RowId before = 0;
        check(f.store->read([&](StoreContext &context) {
            before = context.scalar<RowId>("SELECT max(id) FROM relationship_history").value_or(0);
        }));
        for (int turn = 0; turn < 2; ++turn) {
            const bool storeTurn = (turn == 0) == (round % 2 == 0);
            const auto start = std::chrono::steady_clock::now();
            int marked = 0;
            if (storeTurn) {
                check(f.store->saveAndWait([&](StoreContext &context) {
                    marked = RelationshipPage::markLostFollowers(context, Me, T2);
                }));
                ours += msSince(start);
                state.SetIterationTime(msSince(start) / 1000);
            } else {
                marked = f.bare->markLostFollowers(T2);
                bare += msSince(start);
            }
            if (marked != Followers / 100)
                state.SkipWithError("not 10,000 followers marked lost");
        }
        // Both sides wrote the same rows; then each is put back as it was for the next round.
        if (round == 0)
            f.expectSameRows(state);
        check(f.store->saveAndWait([&](StoreContext &context) { restore(context, before); }));
        sqlite3_stmt *del = f.bare->statement("DELETE FROM relationship_history WHERE id > ?1");
        sqlite3_bind_int64(del, 1, before);
        f.bare->run(del);
        sqlite3_stmt *back = f.bare->statement(
            "UPDATE relationship SET value = 1, value_changed_date = ?3, checked_date = ?4"
            " WHERE recipient = ?1 AND value = 0 AND value_changed_date = ?2");
        sqlite3_bind_int64(back, 1, Me);
        sqlite3_bind_int64(back, 2, T2);
        sqlite3_bind_int64(back, 3, T0);
        sqlite3_bind_int64(back, 4, T1);
        f.bare->run(back);
        ++round;
    }
    reportPair(state, ours, bare, "ms");
    state.SetItemsProcessed(state.iterations() * Followers / 100);
}

// ---- The whole run in a process of its own, for its peak memory

const char *const WholeRunFlag = "--whole-run";

long peakResidentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

/// Child process: copies the fixture, stores every page of one run at one date, marks the followers
/// it missed lost, and prints its figures.
int wholeRun(const QString &side, const QString &original, const QString &copy)
{
    QFile::remove(copy);
    if (!QFile::copy(original, copy))
        fail("cannot copy the fixture");
    const DateMs date = T3;
    double pagesMs = 0, markMs = 0;
    int marked = 0;
    QString contents;
    if (side == QLatin1String("store")) {
        auto store = openStore(copy);
        auto start = std::chrono::steady_clock::now();
        for (qint64 k = 0; k < WholeRunPages; ++k) {
            const QList<qint64> ids = page(k);
            check(store->saveAndWait([&](StoreContext &context) {
                RelationshipPage::saveIds(context, Me, RelationshipDirection::followers, ids, date, false);
            }));
        }
        pagesMs = msSince(start);
        start = std::chrono::steady_clock::now();
        check(store->saveAndWait(
            [&](StoreContext &context) { marked = RelationshipPage::markLostFollowers(context, Me, date); }));
        markMs = msSince(start);
        contents = contentsOf(*store);
    } else {
        BareStore bare(copy, Me);
        auto start = std::chrono::steady_clock::now();
        for (qint64 k = 0; k < WholeRunPages; ++k)
            bare.saveIds(page(k), date);
        pagesMs = msSince(start);
        start = std::chrono::steady_clock::now();
        marked = bare.markLostFollowers(date);
        markMs = msSince(start);
        contents = contentsOf(bare.handle());
    }
    std::printf("%ld %.1f %.1f %d\n%s\n", peakResidentKib(), pagesMs, markMs, marked, qPrintable(contents));
    QFile::remove(copy);
    return 0;
}

struct WholeRunFigures
{
    double peakMib = 0, pagesMs = 0, markMs = 0;
    int marked = 0;
    QString contents;
};

WholeRunFigures runWholeRunProcess(const QString &side)
{
    Fixture &f = fixture();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(WholeRunFlag), side, f.original,
                 f.folder.path() + QStringLiteral("/whole-run.sqlite")});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        fail("the whole run failed for", side);
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    const QList<QByteArray> figures = lines.value(0).split(' ');
    return {figures.value(0).toDouble() / 1024, figures.value(1).toDouble(), figures.value(2).toDouble(),
            figures.value(3).toInt(), QString::fromUtf8(lines.value(1))};
}

void BM_WholeRunPeakMemory(benchmark::State &state)
{
    WholeRunFigures ours, bare;
    for (auto _ : state) {
        ours = runWholeRunProcess(QStringLiteral("store"));
        bare = runWholeRunProcess(QStringLiteral("bare"));
        state.SetIterationTime((ours.pagesMs + ours.markMs) / 1000);
    }
    if (ours.contents != bare.contents || ours.marked != bare.marked)
        state.SkipWithError(qPrintable(
            QStringLiteral("the two sides wrote different rows: %1 | %2").arg(ours.contents, bare.contents)));
    state.counters["pages"] = double(WholeRunPages);
    state.counters["store_peak_MiB"] = ours.peakMib;
    state.counters["bare_peak_MiB"] = bare.peakMib;
    state.counters["store_pages_s"] = ours.pagesMs / 1000;
    state.counters["bare_pages_s"] = bare.pagesMs / 1000;
    state.counters["store_mark_ms"] = ours.markMs;
    state.counters["bare_mark_ms"] = bare.markMs;
    state.counters["marked"] = ours.marked;
}

void BM_FollowerScreenReads(benchmark::State &state)
{
    Fixture &f = fixture();
    using Kind = RelationshipFilter::Kind;
    qint64 counts[4] = {};
    for (auto _ : state) {
        check(f.store->read([&](StoreContext &context) {
            int n = 0;
            for (Kind kind : {Kind::all, Kind::started, Kind::recovered, Kind::lost}) {
                counts[n++] = RelationshipQuery(Me, RelationshipDirection::followers,
                                                RelationshipFilter {kind, FrameStart})
                                  .count(context);
            }
            const auto rows = RelationshipQuery(Me, RelationshipDirection::followers,
                                                RelationshipFilter {Kind::all, FrameStart})
                                  .fetch(context, 100);
            benchmark::DoNotOptimize(rows.size());
        }));
    }
    state.counters["all"] = static_cast<double>(counts[0]);
    state.counters["new"] = static_cast<double>(counts[1]);
    state.counters["recovered"] = static_cast<double>(counts[2]);
    state.counters["lost"] = static_cast<double>(counts[3]);
}

} // namespace

BENCHMARK(BM_FollowerPage)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MarkLostFollowers)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_WholeRunPeakMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_FollowerScreenReads)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], WholeRunFlag) == 0)
        return wholeRun(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
