/*
 * Runs ObjectStore against a real SQLite file in the test home. The tests cover opening with a
 * migration list, step-by-step upgrades, refusal of unusable files, transactional save blocks, the
 * read connection, closing, checkpointing and statement journals. Stores come from openStore with
 * kMigrations. Writes go through saveAndWait, which returns an OptionalError, or through save,
 * whose completion is posted to the main queue; reads run a block through read. A
 * ScopedVirtualClock holds main-queue work until runPending, which lets a test see the completion
 * arrive there and not on the store's queue. Several tests also look at the -wal and -shm files
 * beside the database, and at SQLite's memory counters.
 */
#include "platform/store/object_store.h"
#include "platform/store/store_error.h"
#include "support/temp_home.h"
#include "support/unwritable_file.h"
#include "support/virtual_scheduler.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>

using namespace velmorant;
using namespace velmorant::platform;

namespace {

// Each migration ends by setting user_version to its own number; version 1 creates item with a
// unique key, and version 2 adds note. Passing kMigrations.mid(0, 1) opens a file as a build that
// knows only version 1 would.
const QList<Migration> kMigrations = {
    {1,
     "CREATE TABLE item(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, amount INTEGER, stamp INTEGER);"
     "PRAGMA user_version = 1;"},
    {2, "ALTER TABLE item ADD COLUMN note TEXT; PRAGMA user_version = 2;"},
};

// One fixed path, so every open in a test reaches the same file, including the two independent
// stores of the two-writer test.
QString storePath()
{
    return test::testHome() + QStringLiteral("/Velmorant.sqlite");
}

// On failure this returns null and records a non-fatal expectation that carries the error text, so
// callers still ASSERT on the pointer before using it.
std::shared_ptr<ObjectStore> openStore(const QString &path = storePath())
{
    Error error;
    auto store = ObjectStore::open(path, kMigrations, &error);
    EXPECT_TRUE(store) << error.description.toStdString();
    return store;
}

// A key conflict makes the insert do nothing, and the select then finds the row. The id comes back
// either way, whether the row was new or already there.
qint64 insertOrFindItem(Database &db, const QString &key)
{
    return db.insertOrFind("INSERT INTO item(key) VALUES (?) ON CONFLICT(key) DO NOTHING",
                           "SELECT id FROM item WHERE key = ?", key);
}

// The -1 stays if the block never runs; read's result is expected to hold no error.
qint64 countItems(ObjectStore &store)
{
    qint64 count = -1;
    EXPECT_FALSE(store.read([&](Database &db) { count = *db.scalar<qint64>("SELECT count(*) FROM item"); }));
    return count;
}

} // namespace

TEST(ObjectStore, CreatesTheFileInWalModeAndMigratesOnceToTheLatestVersion)
{
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        // A fresh file runs both migrations, so the version reads 2 after the first open.
        EXPECT_EQ(store->schemaVersion(), 2);
        ASSERT_FALSE(store->saveAndWait([](Database &db) {
            db.execute("INSERT INTO item(key, note) VALUES (?, ?)", QStringLiteral("a"),
                       QStringLiteral("kept"));
        }));
        EXPECT_FALSE(store->read([](Database &db) {
            EXPECT_EQ(db.scalar<QString>("PRAGMA journal_mode"), QStringLiteral("wal"));
        }));
    }
    // Reopening runs no migration again: the row written under version 2 is still there.
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->schemaVersion(), 2);
    EXPECT_EQ(countItems(*store), 1);
}

TEST(ObjectStore, UpgradesAnOlderFileStepByStep)
{
    {
        // With only migration 1, the file stops at version 1 and the row is written before the
        // note column exists.
        auto store = ObjectStore::open(storePath(), kMigrations.mid(0, 1));
        ASSERT_TRUE(store);
        ASSERT_FALSE(store->saveAndWait([](Database &db) { insertOrFindItem(db, QStringLiteral("old")); }));
    }
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->schemaVersion(), 2);
    EXPECT_FALSE(store->read([](Database &db) {
        // Migration 2 runs on reopening and leaves note NULL in the old row, so the row is found
        // through note IS NULL.
        EXPECT_EQ(db.scalar<QString>("SELECT key FROM item WHERE note IS NULL"), QStringLiteral("old"));
    }));
}

TEST(ObjectStore, RefusesFilesItCannotUseAndLeavesThemAsTheyWere)
{
    struct Case
    {
        const char *name;
        QByteArray content;
        QString expectedDomain;
        qint64 expectedCode;
    };
    // Forty-odd characters repeated 100 times give a file of a few kilobytes. The second case
    // prefixes that text with the SQLite header string and a zero byte, so the file starts like a
    // database but is not one.
    const QByteArray text = QByteArray("these are a user's notes, not a database\n").repeated(100);
    const Case cases[] = {
        {"text file", text, SqliteErrorDomain, SQLITE_NOTADB},
        {"damaged header", QByteArray("SQLite format 3").append('\0').append(text), SqliteErrorDomain,
         SQLITE_NOTADB},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(storePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();

        Error error;
        EXPECT_FALSE(ObjectStore::open(storePath(), kMigrations, &error));
        EXPECT_EQ(error.domain, c.expectedDomain);
        // Extended SQLite result codes keep the primary code in the low byte, so the mask compares
        // only the primary code.
        EXPECT_EQ(error.code & 0xff, c.expectedCode);

        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A refused open must leave the bytes exactly as they were written.
        EXPECT_EQ(file.readAll(), c.content);
        file.close();
    }

    // A file from a newer app version is not downgraded.
    QFile::remove(storePath());
    ASSERT_TRUE(openStore());
    Error error;
    EXPECT_FALSE(ObjectStore::open(storePath(), kMigrations.mid(0, 1), &error));
    // The expected error is built with the description that came back, so the comparison rests on
    // the domain and the code.
    EXPECT_EQ(error, storeError(StoreErrorCode::newerSchema, error.description));
}

TEST(ObjectStore, AFailingBlockLeavesNoRowsAndReportsItsError)
{
    // Completions posted to the main queue wait in this clock until runPending.
    test::ScopedVirtualClock clock;
    auto store = openStore();
    ASSERT_TRUE(store);

    // Waiting save: the block's first insert is rolled back with it, and the failure comes back.
    const OptionalError waited = store->saveAndWait([](Database &db) {
        insertOrFindItem(db, QStringLiteral("partial"));
        throw std::runtime_error("page could not be read");
    });
    // A C++ exception thrown from the block becomes the save's error, in StoreErrorDomain, with
    // the exception's text as its description.
    ASSERT_TRUE(waited);
    EXPECT_EQ(waited->domain, StoreErrorDomain);
    EXPECT_EQ(waited->description, QStringLiteral("page could not be read"));

    // Background save: a SQLite failure (a NOT NULL key) rolls back and reaches the completion on the
    // main queue.
    std::optional<std::pair<bool, OptionalError>> outcome;
    store->save(
        [](Database &db) {
            insertOrFindItem(db, QStringLiteral("partial too"));
            db.execute("INSERT INTO item(key) VALUES (NULL)");
        },
        [&](bool saved, OptionalError error) { outcome.emplace(saved, error); });
    // waitUntilIdle drains only the store's own queue, so the completion is still pending on the
    // main queue at this point.
    store->waitUntilIdle();
    EXPECT_FALSE(outcome) << "the completion runs on the main queue, not on the store's queue";
    clock->runPending();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->first);
    ASSERT_TRUE(outcome->second);
    EXPECT_EQ(outcome->second->domain, SqliteErrorDomain);
    // The full extended code is compared here, not just the low byte.
    EXPECT_EQ(outcome->second->code, SQLITE_CONSTRAINT_NOTNULL);

    // Both blocks rolled back everything they wrote, including the inserts that succeeded before
    // the failure.
    EXPECT_EQ(countItems(*store), 0);
}

TEST(ObjectStore, AWaitingSaveInsideASaveIsASavepointOfIt)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    OptionalError inner;
    ASSERT_FALSE(store->saveAndWait([&](Database &db) {
        insertOrFindItem(db, QStringLiteral("outer"));
        // A waiting save called from inside a block runs as a savepoint of the outer transaction.
        // Its throw rolls back only "inner" and comes back as its result, while the outer block
        // goes on and commits both of its keys.
        inner = store->saveAndWait([](Database &nested) {
            insertOrFindItem(nested, QStringLiteral("inner"));
            throw std::runtime_error("inner page failed");
        });
        insertOrFindItem(db, QStringLiteral("outer again"));
    }));
    EXPECT_TRUE(inner);
    EXPECT_FALSE(store->read([](Database &db) {
        const auto keys
            = db.fetch("SELECT key FROM item ORDER BY key", [](const Statement &s) { return s.text(0); });
        EXPECT_EQ(keys, (QList<QString> {QStringLiteral("outer"), QStringLiteral("outer again")}));
    }));
}

TEST(ObjectStore, ValuesRoundTripExactly)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const QString id = QStringLiteral("1234567890123456789");
    // The largest qint64 must be stored and read back without loss.
    const qint64 big = 9223372036854775807LL;
    const qint64 ms = 1767225600123LL; // 2026-01-01T00:00:00.123Z
    ASSERT_FALSE(store->saveAndWait([&](Database &db) {
        db.execute("INSERT INTO item(key, amount, stamp, note) VALUES (?, ?, ?, ?)", id, big, ms,
                   std::nullopt);
    }));
    EXPECT_FALSE(store->read([&](Database &db) {
        Statement s = db.statement("SELECT key, amount, stamp, note FROM item WHERE key = ?");
        s.bindAll(id);
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.column<QString>(0), id);
        EXPECT_EQ(s.column<qint64>(1), big);
        // Reading the column as an optional gives the value when the column is not NULL, and
        // nullopt when it is, as the next check shows.
        EXPECT_EQ(s.column<std::optional<qint64>>(2), ms);
        EXPECT_EQ(s.column<std::optional<QString>>(3), std::nullopt);
        // A second step returns false, so exactly one row matched.
        EXPECT_FALSE(s.step());
    }));
}

TEST(ObjectStore, TwoWritersOnOneFileNeverDuplicateAKey)
{
    // Two stores on the same file are two independent writers, the hardest case for a unique key.
    auto first = openStore();
    auto second = openStore();
    ASSERT_TRUE(first && second);
    const QString key = QStringLiteral("1234567890123456789");
    qint64 ids[2] = {0, 0};
    // Each thread saves through its own store. insertOrFindItem makes the writer that commits
    // second find the first writer's row instead of adding a duplicate, so both ids agree and one
    // row exists.
    std::thread a(
        [&] { EXPECT_FALSE(first->saveAndWait([&](Database &db) { ids[0] = insertOrFindItem(db, key); })); });
    std::thread b([&] {
        EXPECT_FALSE(second->saveAndWait([&](Database &db) { ids[1] = insertOrFindItem(db, key); }));
    });
    a.join();
    b.join();
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(countItems(*first), 1);
}

TEST(ObjectStore, TheReadConnectionSeesEachCommitAndCannotWrite)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(countItems(*store), 0);
    ASSERT_FALSE(store->saveAndWait([](Database &db) { insertOrFindItem(db, QStringLiteral("a")); }));
    EXPECT_EQ(countItems(*store), 1);
    // The read connection refuses writes, so the block's insert fails with primary code
    // SQLITE_READONLY.
    const OptionalError error = store->read([](Database &db) { insertOrFindItem(db, QStringLiteral("b")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code & 0xff, SQLITE_READONLY);

    store->close();
    // After close, each call returns this exact error instead of running its block.
    const Error closed = storeError(StoreErrorCode::closed, QStringLiteral("the store is not open"));
    EXPECT_EQ(store->saveAndWait([](Database &) {}), closed);

    // The read connection opens after the store, in the background unless a read comes first: a read at
    // once after a restart sees the rows of the earlier run, and one after closing opens nothing.
    auto reopened = openStore();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(countItems(*reopened), 1);
    // This store is closed before any read, so its read connection may still be unopened. The read
    // afterwards must report closed and must not open one, and once both stores are closed no log
    // file is left.
    auto unread = openStore();
    ASSERT_TRUE(unread);
    unread->close();
    reopened->close();
    EXPECT_EQ(unread->read([](Database &) {}), closed);
    EXPECT_FALSE(QFile::exists(storePath() + QStringLiteral("-wal")));
}

TEST(ObjectStore, ClosingLeavesEveryCommitInTheFileAloneAndNoLogBesideIt)
{
    const QString wal = storePath() + QStringLiteral("-wal");
    const QString shm = storePath() + QStringLiteral("-shm");
    const QString copy = test::testHome() + QStringLiteral("/backup.sqlite");
    // Copies only the main file, opens the copy and counts its rows, showing how many commits
    // reached the file itself rather than only the log. It returns -1 if the copy cannot be
    // opened.
    const auto rowsInCopy = [&] {
        // A backup of the database file alone, as a file copy would take it.
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(storePath(), copy));
        auto backup = ObjectStore::open(copy, kMigrations);
        const qint64 rows = backup ? countItems(*backup) : -1;
        backup.reset();
        QFile::remove(copy);
        return rows;
    };
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        ASSERT_FALSE(store->saveAndWait([](Database &db) { insertOrFindItem(db, QStringLiteral("a")); }));
        EXPECT_EQ(countItems(*store), 1);
        // Nobody else may read the store, its log or its shared memory.
        for (const QString &file : {storePath(), wal, shm}) {
            SCOPED_TRACE(file.toStdString());
            EXPECT_TRUE(QFile::exists(file));
            // The User flags depend on who runs the test, so they are masked out; what remains
            // must be owner read and write only, with no group or other bits.
            EXPECT_EQ(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser),
                      QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    // Closing the only store checkpoints the log and removes both side files.
    EXPECT_FALSE(QFile::exists(wal));
    EXPECT_FALSE(QFile::exists(shm));
    EXPECT_EQ(rowsInCopy(), 1);

    // Closed while another connection keeps the log in place, the store still writes it into the file.
    auto other = openStore();
    {
        auto store = openStore();
        ASSERT_TRUE(store && other);
        ASSERT_FALSE(store->saveAndWait([](Database &db) { insertOrFindItem(db, QStringLiteral("b")); }));
    }
    EXPECT_EQ(rowsInCopy(), 2);
    other->close();
    // Closing the last connection removes the log.
    EXPECT_FALSE(QFile::exists(wal));
}

TEST(ObjectStore, CheckpointsTheLogIntoTheFileWhileOpen)
{
    // Checkpoints run beside the saves once the log holds 16 MB; the file must receive the commits all
    // the same, while the store stays open.
    constexpr int Saves = 24;
    // Each save adds a 1 MiB random blob, and 24 saves pass the 16 MB log size named above.
    constexpr int SaveBytes = 1 << 20;
    auto store = openStore();
    ASSERT_TRUE(store);
    for (int i = 0; i < Saves; ++i) {
        ASSERT_FALSE(store->saveAndWait([&](Database &db) {
            db.execute("INSERT INTO item(key, note) VALUES (?, randomblob(?))", QString::number(i),
                       SaveBytes);
        }));
    }
    store->waitUntilIdle();
    // The main file itself must hold at least 16 × 1048576 = 16777216 bytes while the store is
    // still open, so checkpoints ran before any close.
    EXPECT_GE(QFileInfo(storePath()).size(), qint64(16) * SaveBytes);
    EXPECT_EQ(countItems(*store), Saves);
}

TEST(ObjectStore, AFileThatCannotBeWrittenIsRefusedAndLeftAsItIs)
{
    // The returned pointer is a temporary dropped at the end of this statement; it only leaves a
    // version-2 file behind.
    ASSERT_TRUE(openStore());
    QFile file(storePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // With readOnly in place, the open must fail with notWritable, and the file must match the
    // bytes read before it.
    test::UnwritableFile readOnly(storePath());
    Error error;
    EXPECT_FALSE(ObjectStore::open(storePath(), kMigrations, &error));
    EXPECT_EQ(error, storeError(StoreErrorCode::notWritable, error.description))
        << error.description.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST(ObjectStore, AnUpdateOfManyRowsKeepsItsUndoDataOutOfMemory)
{
    // The statement journal of an update holds the old content of every page it changes. Kept in memory
    // it grows with the update (about 100 MB for a lost marking among a million followers); kept in a
    // file it costs no more than the page cache.
    constexpr int Rows = 40000;
    auto store = openStore();
    ASSERT_TRUE(store);
    ASSERT_FALSE(store->saveAndWait([](Database &db) {
        Statement add = db.prepare("INSERT INTO item(key, note) VALUES (?, ?)");
        // 40000 rows with 200-character notes give the update many pages to change.
        const QString note(200, u'n');
        for (int i = 0; i < Rows; ++i) {
            add.bindAll(QString::number(i), note);
            add.run();
            add.reset();
        }
    }));
    sqlite3_int64 grown = 0;
    ASSERT_FALSE(store->saveAndWait([&](Database &db) {
        // A negative cache_size is in KiB, so the page cache is limited to 1024 KiB for this
        // connection.
        db.executeScript("PRAGMA cache_size = -1024");
        const sqlite3_int64 before = sqlite3_memory_used();
        // Passing 1 resets the high-water mark to current use, so the later read with 0 gives the
        // peak reached during the update alone.
        sqlite3_memory_highwater(1);
        // Changing a unique key may fail half-way, so the update keeps a statement journal.
        EXPECT_EQ(db.execute("UPDATE item SET key = key || 'x'"), Rows);
        grown = sqlite3_memory_highwater(0) - before;
    }));
    // The 4 << 20 limit is 4 MiB, above the 1 MiB page cache but well below the undo data that the
    // comment above estimates.
    EXPECT_LT(grown, 4 << 20) << "the update's undo data, about 10 MB, was kept in memory";
}
