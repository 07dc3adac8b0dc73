// The cost of one counted event in the user defaults: the statistics read a count and write it back
// increased by one. Measured on the calling thread, with 10 and with 10,000 keys stored, next to the
// same read and write done by bare SQLite on the calling thread (one prepared look-up and one
// prepared upsert per event, each committed: the cheapest durable write per event), interleaved event
// by event in the same run. The defaults' own queue commits in the background; the time until every
// event of a round is in the file is reported as well.

#include "platform/settings/user_defaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>

using velmorant::platform::UserDefaults;

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

class BareDefaults
{
public:
    explicit BareDefaults(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK)
            fail("cannot open the bare file");
        sqlite3_exec(
            m_db,
            "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
            "CREATE TABLE defaults(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID",
            nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m_db, "SELECT value FROM defaults WHERE key = ?1", -1, &m_read, nullptr);
        sqlite3_prepare_v2(m_db,
                           "INSERT INTO defaults(key, value) VALUES (?1, ?2)"
                           " ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &m_write, nullptr);
    }
    ~BareDefaults()
    {
        sqlite3_finalize(m_read);
        sqlite3_finalize(m_write);
        sqlite3_close_v2(m_db);
    }

    void execute(const char *sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

    void count(const QByteArray &key)
    {
        sqlite3_bind_text(m_read, 1, key.constData(), int(key.size()), SQLITE_STATIC);
        int value = 0;
        if (sqlite3_step(m_read) == SQLITE_ROW) {
            const QByteArray text(reinterpret_cast<const char *>(sqlite3_column_text(m_read, 0)));
            value = text.mid(text.lastIndexOf(':') + 1).chopped(1).toInt();
        }
        sqlite3_reset(m_read);
        const QByteArray tagged = "{\"type\":\"int\",\"value\":" + QByteArray::number(value + 1) + "}";
        sqlite3_bind_text(m_write, 1, key.constData(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_write, 2, tagged.constData(), int(tagged.size()), SQLITE_STATIC);
        if (sqlite3_step(m_write) != SQLITE_DONE)
            fail("a bare write failed");
        sqlite3_reset(m_write);
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_read = nullptr;
    sqlite3_stmt *m_write = nullptr;
};

double usSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

QString keyName(qint64 i)
{
    return QStringLiteral("statistics.statistics.events.a_event%1.times_number").arg(i);
}

void BM_CountedEvent(benchmark::State &state)
{
    const qint64 keys = state.range(0);
    QTemporaryDir folder;
    UserDefaults defaults(folder.path() + QStringLiteral("/defaults.sqlite"));
    BareDefaults bare(folder.path() + QStringLiteral("/bare.sqlite"));
    QList<QString> names;
    // The keys are stored before the timing starts, the bare side's in one commit: Google Benchmark calls
    // this function once per round of iterations, and a commit per key made the set-up outweigh the run.
    bare.execute("BEGIN");
    for (qint64 i = 0; i < keys; ++i) {
        names.append(keyName(i));
        defaults.set(names.last(), 0);
        bare.count(names.last().toUtf8());
    }
    bare.execute("COMMIT");
    defaults.synchronize();

    double ours = 0, theirs = 0;
    qint64 n = 0;
    const auto roundStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const QString &key = names[n % keys];
        const QByteArray utf8 = key.toUtf8();
        // Alternate which side goes first.
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = std::chrono::steady_clock::now();
            if ((turn == 0) == (n % 2 == 0)) {
                defaults.set(key, defaults.value(key).toInt() + 1);
                const double us = usSince(start);
                ours += us;
                state.SetIterationTime(us / 1e6);
            } else {
                bare.count(utf8);
                theirs += usSince(start);
            }
        }
        ++n;
    }
    const auto syncStart = std::chrono::steady_clock::now();
    if (!defaults.synchronize())
        state.SkipWithError("the defaults could not be written");
    const double syncUs = usSince(syncStart);
    const double roundUs = usSince(roundStart);
    state.counters["keys"] = double(keys);
    state.counters["store_us_per_event"] = ours / double(n);
    state.counters["bare_us_per_event"] = theirs / double(n);
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    // Both sides' events, and the wait for the last commit, over the events: the pace the file keeps up with.
    state.counters["round_us_per_event_both"] = roundUs / double(n);
    state.counters["final_sync_ms"] = syncUs / 1000;
}

} // namespace

BENCHMARK(BM_CountedEvent)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseManualTime();

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
