// The follower download of an account with 1,000,000 followers and 5,000 followed accounts.
//  - BM_DownloadEndToEnd: a first run, then a second run after 1 % churn (new, lost and returning
//    followers), each through RelationshipManager, its Twitter half on the download engine, the store and
//    the simulated service on 127.0.0.1, in a process of its own so that its peak memory is the run's.
//    Reports the seconds of each run, the milliseconds per page and the peak resident memory (the
//    simulated service, which lives in the same process, included).
//  - BM_PageWritesBesideBare: the same two runs' id pages without the network, each page stored in turn
//    through the store's page rules and through bare SQLite with one prepared statement per id (the
//    baseline of bench_store_relationships) into a copy of the same schema; the ids come in Twitter's
//    order, which is random with respect to their values. Reports milliseconds per page of each side,
//    the store's including the checkpoint that it runs beside the saves.

#include "bare_relationship_store.h"
#include "platform/keychain/in_memory_keychain.h"
#include "platform/keychain/keychain.h"
#include "platform/twitterkit/twitter_kit.h"
#include "sandbox/twitter_sandbox.h"
#include "social/model/database_helper.h"
#include "social/model/model_schema.h"
#include "social/relationships/relationship_manager.h"
#include "social/relationships/relationship_manager_twitter.h"
#include "social/relationships/relationship_page.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

using namespace velmorant;
using velmorant::bench::bareFail;
using velmorant::bench::BareStore;

namespace {

// Under a sanitizer the figures and the memory say nothing: only check that the work runs, on a small
// account.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr qint64 Followers = 20000;
constexpr qint64 Followed = 500;
#else
constexpr qint64 Followers = 1000000;
constexpr qint64 Followed = 5000;
#endif
constexpr qint64 PageSize = 5000;
// 1 % of the followers change between the runs: a third new, a third lost, a third lost before the first
// run and back for the second (new ones to the store, since it never saw them).
constexpr qint64 Churn = Followers / 100;
constexpr DateMs Day = 86400000;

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

// ---- End to end, in a child process

const char *const EndToEndFlag = "--end-to-end";

void spinUntil(const std::function<bool()> &done)
{
    while (!done()) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

/// Child: the service, the kit signed in, the store; two downloads with the churn between them. Prints
/// "<first ms> <first pages> <second ms> <second pages> <peak KiB> <followers stored> <lost marked>".
int endToEnd(const QString &folder)
{
    platform::Keychain::install(std::make_shared<platform::InMemoryKeychain>());
    sandbox::SandboxOptions options;
    options.consumerKey = QStringLiteral("bench-consumer-key");
    options.consumerSecret = QStringLiteral("bench-consumer-secret");
    options.world.demo.followers = Followers;
    options.world.demo.friends = Followed;
    sandbox::TwitterSandbox service(options);
    service.rateLimits().switches().enabled = false;
    service.log().setCapacity(16);
    if (!service.start())
        bareFail("the simulated service did not start");
    auto kit = std::make_shared<platform::TwitterKit>();
    platform::TwitterKit::install(kit);
    kit->startWithConsumerKey(service.consumerKey(), service.consumerSecret());
    platform::TwitterKitSettings settings;
    settings.restBaseUrl = service.baseUrl(sandbox::Host::Rest);
    settings.uploadBaseUrl = service.baseUrl(sandbox::Host::Upload);
    settings.callbackPort = 0;
    kit->setSettings(settings);
    const sandbox::AccessToken &token = service.issueAccessToken(service.demoUserId());
    kit->sessionStore().saveSession({QString::number(token.userId), token.token, token.secret});
    if (DatabaseHelper::setupStore(folder + QStringLiteral("/Velmorant.sqlite")))
        bareFail("the store did not open");
    Profile reference;
    DatabaseHelper::saveWithBlockAndWait([&](StoreContext &context) {
        reference = Profile::findOrCreateEntityInContext(context, QString::number(service.demoUserId()));
    });

    const qint64 me = service.demoUserId();
    service.world().churnFollowers(me, {0, Churn / 3, 0});

    RelationshipManager manager;
    manager.setPlatform(3);
    const auto run = [&]() {
        bool done = false;
        OptionalError failure;
        QElapsedTimer timer;
        timer.start();
        manager.getRelationships(RelationshipManager::QueryType::followers, reference, true, {}, std::nullopt,
                                 0, [&](std::optional<QList<Relationship>>, qint64, OptionalError error) {
                                     failure = std::move(error);
                                     done = true;
                                 });
        spinUntil([&] { return done; });
        if (failure)
            bareFail("a download failed:", failure->description);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    qint64 pages = 0;
    service.log().setObserver([&](const sandbox::LogEntry &entry) {
        pages += entry.path.endsWith(QLatin1String("/ids.json"))
            || entry.path.endsWith(QLatin1String("lookup.json"));
    });
    const double first = run();
    const qint64 firstPages = std::exchange(pages, 0);
    service.world().churnFollowers(me, {Churn / 3, Churn / 3, Churn / 3});
    const double second = run();

    qint64 stored = 0, lost = 0;
    DatabaseHelper::readWithBlock([&](StoreContext &context) {
        stored
            = context.scalar<qint64>("SELECT count(*) FROM relationship WHERE recipient = ?", reference.rowId)
                  .value_or(0);
        lost = context
                   .scalar<qint64>("SELECT count(*) FROM relationship WHERE recipient = ? AND value = 0",
                                   reference.rowId)
                   .value_or(0);
    });
    std::printf("%.1f %lld %.1f %lld %ld %lld %lld\n", first, static_cast<long long>(firstPages), second,
                static_cast<long long>(pages), peakResidentKib(), static_cast<long long>(stored),
                static_cast<long long>(lost));
    DatabaseHelper::cleanUp();
    return 0;
}

void BM_DownloadEndToEnd(benchmark::State &state)
{
    QList<QByteArray> figures;
    for (auto _ : state) {
        QTemporaryDir folder;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(EndToEndFlag), folder.path()});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            bareFail("the end-to-end run failed");
        figures = child.readAllStandardOutput().trimmed().split(' ');
        state.SetIterationTime((figures.value(0).toDouble() + figures.value(2).toDouble()) / 1000);
    }
    const double firstMs = figures.value(0).toDouble();
    const double firstPages = figures.value(1).toDouble();
    const double secondMs = figures.value(2).toDouble();
    const double secondPages = figures.value(3).toDouble();
    state.counters["first_run_s"] = firstMs / 1000;
    state.counters["first_ms_per_page"] = firstMs / firstPages;
    state.counters["second_run_s"] = secondMs / 1000;
    state.counters["second_ms_per_page"] = secondMs / secondPages;
    state.counters["pages"] = firstPages;
    state.counters["peak_MiB"] = figures.value(4).toDouble() / 1024;
    state.counters["followers_stored"] = figures.value(5).toDouble();
    state.counters["lost_marked"] = figures.value(6).toDouble();
}

// ---- Page writes beside bare SQLite

/// Two runs' pages of follower ids: the first in a random order of 19-digit ids, the second after the
/// churn, newest arrivals first, then the rest in the first run's order.
struct Runs
{
    std::vector<QList<qint64>> first;
    std::vector<QList<qint64>> second;
};

Runs makeRuns()
{
    std::mt19937_64 random(7);
    std::uniform_int_distribution<qint64> anyId(1000000000000000000LL, 1999999999999999999LL);
    QList<qint64> ids;
    ids.reserve(Followers);
    for (qint64 i = 0; i < Followers; ++i)
        ids.append(anyId(random));
    QList<qint64> later;
    for (qint64 i = 0; i < Churn * 2 / 3; ++i)
        later.append(anyId(random)); // new for the store (a third of them "returning" to the service)
    std::vector<bool> leaves(size_t(Followers), false);
    for (qint64 i = 0; i < Churn / 3; ++i)
        leaves[size_t(std::uniform_int_distribution<qint64>(0, Followers - 1)(random))] = true;
    for (qint64 i = 0; i < Followers; ++i) {
        if (!leaves[size_t(i)])
            later.append(ids[i]);
    }
    const auto cut = [](const QList<qint64> &all) {
        std::vector<QList<qint64>> pages;
        for (qsizetype from = 0; from < all.size(); from += PageSize)
            pages.push_back(all.mid(from, PageSize));
        return pages;
    };
    return {cut(ids), cut(later)};
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_PageWritesBesideBare(benchmark::State &state)
{
    const Runs runs = makeRuns();
    double ours[2] = {}, bare[2] = {};
    for (auto _ : state) {
        QTemporaryDir folder;
        const QString oursPath = folder.path() + QStringLiteral("/ours.sqlite");
        const QString barePath = folder.path() + QStringLiteral("/bare.sqlite");
        RowId me = 0;
        {
            // The schema and the reference profile, in both files.
            for (const QString &path : {oursPath, barePath}) {
                auto store = platform::ObjectStore::open(path, ModelSchema::migrations());
                if (!store)
                    bareFail("cannot open the store");
                store->saveAndWait([&](StoreContext &c) {
                    me = Profile::findOrCreateEntityInContext(c, QStringLiteral("me")).rowId;
                });
            }
        }
        auto store = platform::ObjectStore::open(oursPath, ModelSchema::migrations());
        BareStore bareStore(barePath, me);
        DateMs date = 1767225600000LL;
        int k = 0;
        for (const std::vector<QList<qint64>> *pages : {&runs.first, &runs.second}) {
            const int run = pages == &runs.first ? 0 : 1;
            for (const QList<qint64> &page : *pages) {
                // Alternate which side goes first, so that neither always finds the machine warmer.
                const bool oursFirst = k++ % 2 == 0;
                for (int turn = 0; turn < 2; ++turn) {
                    const auto start = std::chrono::steady_clock::now();
                    if ((turn == 0) == oursFirst) {
                        const OptionalError error = store->saveAndWait([&](StoreContext &context) {
                            RelationshipPage::saveIds(context, me, RelationshipDirection::followers, page,
                                                      date, run == 0);
                        });
                        if (error)
                            bareFail("a page save failed:", error->description);
                        // The store checkpoints beside its saves; bare SQLite checkpoints inside its
                        // commits. Ours waits for its checkpoint too, so that both sides pay for one.
                        store->waitUntilIdle();
                        ours[run] += msSince(start);
                    } else {
                        bareStore.saveIds(page, date);
                        bare[run] += msSince(start);
                    }
                }
            }
            const auto start = std::chrono::steady_clock::now();
            int marked = 0;
            store->saveAndWait([&](StoreContext &context) {
                marked = RelationshipPage::markLostFollowers(context, me, date);
            });
            ours[run] += msSince(start);
            const auto bareStart = std::chrono::steady_clock::now();
            if (bareStore.markLostFollowers(date) != marked)
                state.SkipWithError("the two sides marked different followers lost");
            bare[run] += msSince(bareStart);
            date += Day;
        }
        state.SetIterationTime((ours[0] + ours[1]) / 1000);
    }
    const double n = double(state.iterations());
    const double firstPages = double(runs.first.size()), secondPages = double(runs.second.size());
    state.counters["first_store_ms_per_page"] = ours[0] / n / firstPages;
    state.counters["first_bare_ms_per_page"] = bare[0] / n / firstPages;
    state.counters["first_ratio"] = bare[0] > 0 ? ours[0] / bare[0] : 0;
    state.counters["second_store_ms_per_page"] = ours[1] / n / secondPages;
    state.counters["second_bare_ms_per_page"] = bare[1] / n / secondPages;
    state.counters["second_ratio"] = bare[1] > 0 ? ours[1] / bare[1] : 0;
    state.counters["first_store_s"] = ours[0] / n / 1000;
    state.counters["first_bare_s"] = bare[0] / n / 1000;
}

} // namespace

BENCHMARK(BM_DownloadEndToEnd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PageWritesBesideBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], EndToEndFlag) == 0)
        return endToEnd(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
