// The store under the load of an account with 1,000,000 followers: storing one page of follower ids
// (next to the same rows written by bare prepared statements), marking followers lost, and what the
// followers screen reads (the four tile counts and one list page).

#include "social/model/model_schema.h"
#include "social/relationships/relationship_page.h"
#include "social/relationships/relationship_query.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velmorant;

namespace {

constexpr qint64 Followers = 1000000;
constexpr qint64 PageSize = 5000;
constexpr qint64 NewPerPage = 50; // ids a page brings that the store does not know yet
constexpr qint64 FirstId = 1000000000000000000LL; // 19-digit ids, as Twitter's are
constexpr DateMs Day = 86400000LL;
constexpr DateMs T0 = 1767225600000LL; // the first download
constexpr DateMs T1 = T0 + Day; // a download with changes
constexpr DateMs T2 = T1 + Day; // the last download, which missed the lost candidates
constexpr DateMs T3 = T2 + Day; // the pages stored by the benchmarks
constexpr DateMs FrameStart = T0 + Day / 2;

// Follower i's state: i % 100 == 0 started at T1; i % 200 == 1 was lost at T1; i % 500 == 2 came back
// at T1; i % 100 == 50 was not seen by the last download (the 10,000 to mark lost); the rest were there
// from the start. Every edge has the history point of its creation.
constexpr platform::Sql BuildFixture = R"sql(
INSERT INTO profile(profile_id) VALUES ('me');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
INSERT INTO profile(profile_id) SELECT CAST(1000000000000000000 + i AS TEXT) FROM n;
INSERT INTO relationship(actor, recipient, value, created_date, start_date, value_changed_date, checked_date)
SELECT id, 1,
       CASE WHEN i % 200 = 1 THEN 0 ELSE 1 END,
       CASE WHEN i % 100 = 0 THEN 1767312000000 ELSE 1767225600000 END,
       CASE WHEN i % 100 = 0 THEN 1767312000000 END,
       CASE WHEN i % 100 = 0 OR i % 200 = 1 OR i % 500 = 2 THEN 1767312000000 ELSE 1767225600000 END,
       CASE WHEN i % 200 = 1 OR i % 100 = 50 THEN 1767312000000 ELSE 1767398400000 END
FROM (SELECT id, id - 1 AS i FROM profile WHERE id > 1);
INSERT INTO relationship_history(relationship, date, value) SELECT id, created_date, 1 FROM relationship;
)sql";

struct Fixture
{
    QTemporaryDir folder {QDir::tempPath() + QStringLiteral("/velmorant-bench-XXXXXX")};
    std::shared_ptr<platform::ObjectStore> store;
    const RowId me = 1;

    Fixture()
    {
        QElapsedTimer timer;
        timer.start();
        platform::Error error;
        store = platform::ObjectStore::open(folder.path() + QStringLiteral("/Velmorant.sqlite"),
                                            ModelSchema::migrations(), &error);
        if (!store) {
            std::fprintf(stderr, "cannot open the store: %s\n", qPrintable(error.description));
            std::abort();
        }
        if (const auto failure = store->saveAndWait([](StoreContext &c) { c.executeScript(BuildFixture); })) {
            std::fprintf(stderr, "cannot build the fixture: %s\n", qPrintable(failure->description));
            std::abort();
        }
        // Built in one transaction, the rows sit in a write-ahead log the size of the file, which every read
        // would search; stored by real downloads they would have been checkpointed page by page.
        platform::Database::open(store->path(), platform::Database::Mode::ReadWrite)
            ->executeScript("PRAGMA wal_checkpoint(TRUNCATE)");
        std::fprintf(stderr, "fixture of %lld followers built in %lld ms\n",
                     static_cast<long long>(Followers), static_cast<long long>(timer.elapsed()));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

/// Page k of a series: 4,950 known followers from a run of 5,000 (leaving out the lost candidates)
/// and 50 new ids. Two series use apart windows and new ids, so that neither finds the other's work.
QStringList page(qint64 k, qint64 series)
{
    QStringList ids;
    const qint64 start = series * (Followers / 2) + (k * PageSize) % (Followers / 2) + 1;
    for (qint64 i = start; i < start + PageSize; ++i) {
        if (i % 100 != 50)
            ids.append(QString::number(FirstId + i));
    }
    const qint64 fresh = (series + 2) * Followers + k * NewPerPage;
    for (qint64 j = 0; j < NewPerPage; ++j)
        ids.append(QString::number(FirstId + fresh + j));
    return ids;
}

void check(benchmark::State &state, const platform::OptionalError &error)
{
    if (error)
        state.SkipWithError(qPrintable(error->description));
}

void BM_FollowerPage(benchmark::State &state)
{
    Fixture &f = fixture();
    qint64 k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList ids = page(k, 0);
        const DateMs date = T3 + k++;
        state.ResumeTiming();
        check(state, f.store->saveAndWait([&](StoreContext &context) {
            RelationshipPage::saveIds(context, f.me, RelationshipDirection::followers, ids, date, false);
        }));
    }
    state.SetItemsProcessed(state.iterations() * PageSize);
}

void BM_FollowerPageBaseline(benchmark::State &state)
{
    Fixture &f = fixture();
    qint64 k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList ids = page(k, 1);
        const DateMs date = T3 + k++;
        state.ResumeTiming();
        check(state, f.store->saveAndWait([&](StoreContext &context) {
            platform::Statement profile = context.prepare(
                "INSERT INTO profile(profile_id) VALUES (?1) ON CONFLICT(profile_id) DO NOTHING");
            platform::Statement edge = context.prepare(
                "INSERT INTO relationship(actor, recipient, value, created_date, value_changed_date, "
                "checked_date)"
                " VALUES ((SELECT id FROM profile WHERE profile_id = ?1), ?2, 1, ?3, ?3, ?3)"
                " ON CONFLICT(actor, recipient) DO UPDATE SET checked_date = excluded.checked_date");
            for (const QString &id : ids) {
                profile.bindAll(id);
                profile.run();
                profile.reset();
                edge.bindAll(id, f.me, date);
                edge.run();
                edge.reset();
            }
        }));
    }
    state.SetItemsProcessed(state.iterations() * PageSize);
}

void BM_MarkLostFollowers(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        RowId historyBefore = 0;
        check(state, f.store->read([&](StoreContext &context) {
            historyBefore = context.scalar<RowId>("SELECT max(id) FROM relationship_history").value_or(0);
        }));
        state.ResumeTiming();

        int marked = 0;
        check(state, f.store->saveAndWait([&](StoreContext &context) {
            marked = RelationshipPage::markLostFollowers(context, f.me, T2);
        }));

        // Put the 10,000 back as they were for the next round.
        state.PauseTiming();
        if (marked != Followers / 100)
            state.SkipWithError("not 10,000 followers marked lost");
        check(state, f.store->saveAndWait([&](StoreContext &context) {
            context.execute("DELETE FROM relationship_history WHERE id > ?", historyBefore);
            context.execute("UPDATE relationship SET value = 1, value_changed_date = ?3, checked_date = ?4"
                            " WHERE recipient = ?1 AND value = 0 AND value_changed_date = ?2",
                            f.me, T2, T0, T1);
        }));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Followers / 100);
}

void BM_FollowerScreenReads(benchmark::State &state)
{
    Fixture &f = fixture();
    using Kind = RelationshipFilter::Kind;
    qint64 counts[4] = {};
    for (auto _ : state) {
        check(state, f.store->read([&](StoreContext &context) {
            int n = 0;
            for (Kind kind : {Kind::all, Kind::started, Kind::recovered, Kind::lost}) {
                counts[n++] = RelationshipQuery(f.me, RelationshipDirection::followers,
                                                RelationshipFilter {kind, FrameStart})
                                  .count(context);
            }
            const auto rows = RelationshipQuery(f.me, RelationshipDirection::followers,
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

BENCHMARK(BM_FollowerPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FollowerPageBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MarkLostFollowers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FollowerScreenReads)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
