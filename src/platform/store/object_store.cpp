#include "object_store.h"

#include "platform/dispatch/dispatch_queue.h"
#include "platform/dispatch/scheduler.h"
#include "sqlite_exception.h"
#include "store_error.h"
#include "transaction.h"

#include <QDebug>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <sqlite3.h>

namespace velmorant::platform {

namespace {

OptionalError configureWriter(Database &db)
{
    // SQLite opens a file it may not write read-only without a word; every save would then fail.
    if (sqlite3_db_readonly(db.handle(), "main") != 0)
        return storeError(StoreErrorCode::notWritable, QStringLiteral("the store file cannot be written"));
    // The first statement reads the file header: this is where a file that is not a database fails.
    const std::optional<QString> mode = db.scalar<QString>("PRAGMA journal_mode = WAL");
    if (mode.value_or(QString()).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        return storeError(StoreErrorCode::notWritable,
                          QStringLiteral("the store file cannot use write-ahead logging"));
    }
    // Temporary storage stays in files: kept in memory, the statement journal of one update over many of
    // a million followers takes about 100 MB. A statement journal spills to a file only past 64 KB.
    // The log is cut back to 16 MB whenever a checkpoint has emptied it, so that one big save does not
    // leave its size on disk for the rest of the run.
    db.executeScript("PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON; PRAGMA cache_size = -32768;"
                     "PRAGMA temp_store = FILE; PRAGMA journal_size_limit = 16777216");
    return std::nullopt;
}

// Checkpoints copy the log into the file and wait for the disk twice; run after every commit on the
// writer, as SQLite does by default, they took most of a large download's time. So the log grows to
// CheckpointFrames pages (16 MB) before a checkpoint runs, and it runs on a connection of its own, beside
// the saves. Should the checkpoints fall behind, a commit that finds the log past WriterCheckpointFrames
// waits for the running one and checkpoints itself, so that the log stays bounded.
constexpr int CheckpointFrames = 4096;
constexpr int WriterCheckpointFrames = 4 * CheckpointFrames;

// Each connection parses the whole schema on its first statement: opening the store waits for the writer
// alone. The read connection opens in the background, the checkpoint connection with the first checkpoint.
std::unique_ptr<Database> openReader(const QString &path)
{
    // The main thread reads list pages and counts from indexes: a few megabytes of cache do.
    std::unique_ptr<Database> reader = Database::open(path, Database::Mode::ReadOnly);
    reader->executeScript("PRAGMA cache_size = -8192");
    return reader;
}

std::unique_ptr<Database> openCheckpointer(const QString &path)
{
    // Checkpoints read the log and write the file without the page cache.
    std::unique_ptr<Database> checkpointer = Database::open(path, Database::Mode::ReadWrite);
    checkpointer->executeScript("PRAGMA synchronous = NORMAL; PRAGMA cache_size = 16");
    return checkpointer;
}

void checkpoint(Database *db)
{
    if (!db)
        return;
    // Passive: it never waits for the writer nor for readers, and copies what they leave it.
    const int result
        = sqlite3_wal_checkpoint_v2(db->handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (result != SQLITE_OK && result != SQLITE_BUSY)
        qWarning().noquote() << "The store's log could not be written into its file:"
                             << SqliteException::fromConnection(db->handle(), result).message();
}

/// Applies the migrations above the file's version; gives the version reached, or an error.
OptionalError migrate(Database &db, QList<Migration> migrations, int &version)
{
    std::sort(migrations.begin(), migrations.end(),
              [](const Migration &a, const Migration &b) { return a.version < b.version; });
    version = db.scalar<int>("PRAGMA user_version").value_or(0);
    const int latest = migrations.isEmpty() ? 0 : migrations.constLast().version;
    if (version > latest) {
        return storeError(
            StoreErrorCode::newerSchema,
            QStringLiteral("the store has schema version %1, newer than %2").arg(version).arg(latest));
    }
    for (const Migration &migration : std::as_const(migrations)) {
        if (migration.version <= version)
            continue;
        Transaction transaction(db);
        db.executeScript(migration.script);
        const int reached = db.scalar<int>("PRAGMA user_version").value_or(0);
        if (reached != migration.version) {
            return storeError(StoreErrorCode::blockFailed,
                              QStringLiteral("migration %1 left the schema at version %2")
                                  .arg(migration.version)
                                  .arg(reached));
        }
        transaction.commit();
        version = reached;
    }
    return std::nullopt;
}

OptionalError runInTransaction(Database *db, const ObjectStore::Block &block)
{
    if (!db)
        return storeError(StoreErrorCode::closed, QStringLiteral("the store is not open"));
    try {
        Transaction transaction(*db);
        block(*db);
        transaction.commit();
        return std::nullopt;
    } catch (...) {
        return storeErrorFromCurrentException();
    }
}

} // namespace

struct ObjectStore::State
{
    explicit State(const QString &path)
        : path(path)
        , queue(QStringLiteral("velmorant.store.writer"))
    {
    }

    QString path;
    int version = 0;
    DispatchQueue queue;
    std::unique_ptr<Database> writer; // used on `queue` only
    DispatchQueue checkpointQueue {QStringLiteral("velmorant.store.checkpoint")};
    std::unique_ptr<Database> checkpointer; // used on `checkpointQueue` only, opened there when first needed
    std::atomic<bool> checkpointQueued {false};
    // Meant for the main thread; reads from elsewhere (a download checking its records) take turns with it.
    std::recursive_mutex readerMutex;
    std::unique_ptr<Database> reader; // opened in the background after open(), or by a read before that
    std::atomic<bool> open {false};

    /// On `checkpointQueue`.
    void checkpointOnOwnConnection()
    {
        if (!checkpointer) {
            try {
                checkpointer = openCheckpointer(path);
            } catch (const SqliteException &e) {
                qWarning().noquote() << "The store's log could not be written into its file:" << e.message();
                return;
            }
        }
        checkpoint(checkpointer.get());
    }

    /// With `readerMutex` held. Null once the store is closed.
    Database *openedReader()
    {
        if (!reader && open)
            reader = openReader(path);
        return reader.get();
    }

    /// Called by SQLite on the writer's queue after each commit, with the pages now in the log.
    static int onCommit(void *context, sqlite3 *, const char *, int frames)
    {
        auto *state = static_cast<State *>(context);
        if (frames >= WriterCheckpointFrames) {
            state->checkpointQueue.sync([] {});
            checkpoint(state->writer.get());
        } else if (frames >= CheckpointFrames && !state->checkpointQueued.exchange(true)) {
            // The connections close only after this queue has run dry (see close()).
            state->checkpointQueue.async([state] {
                state->checkpointQueued = false;
                state->checkpointOnOwnConnection();
            });
        }
        return SQLITE_OK;
    }
};

ObjectStore::ObjectStore(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

std::shared_ptr<ObjectStore> ObjectStore::open(const QString &path, const QList<Migration> &migrations,
                                               Error *error)
{
    auto state = std::make_shared<State>(path);
    OptionalError failure;
    try {
        state->writer = Database::open(path, Database::Mode::ReadWrite);
        failure = configureWriter(*state->writer);
        if (!failure)
            failure = migrate(*state->writer, migrations, state->version);
        if (!failure)
            sqlite3_wal_hook(state->writer->handle(), &State::onCommit, state.get());
    } catch (...) {
        failure = storeErrorFromCurrentException();
    }
    if (failure) {
        qWarning().noquote() << "The store" << path << "cannot be opened:" << failure->description;
        if (error)
            *error = *failure;
        return nullptr;
    }
    state->open = true;
    // The read connection opens beside whatever comes next, so that neither the opener nor the main
    // thread's first read waits for it; a read that comes first opens it itself.
    DispatchQueue::runInBackground([weak = std::weak_ptr<State>(state)] {
        if (const std::shared_ptr<State> current = weak.lock()) {
            std::lock_guard lock(current->readerMutex);
            try {
                current->openedReader();
            } catch (const SqliteException &) {
                // The first read tries again and reports what fails.
            }
        }
    });
    return std::shared_ptr<ObjectStore>(new ObjectStore(std::move(state)));
}

ObjectStore::~ObjectStore()
{
    close();
}

const QString &ObjectStore::path() const
{
    return m_state->path;
}

int ObjectStore::schemaVersion() const
{
    return m_state->version;
}

bool ObjectStore::isOpen() const
{
    return m_state->open;
}

void ObjectStore::save(Block block, Completion completion)
{
    m_state->queue.async([state = m_state, block = std::move(block), completion = std::move(completion)] {
        OptionalError error = runInTransaction(state->writer.get(), block);
        if (completion) {
            MainQueue::async([completion, error] { completion(!error, error); });
        } else if (error) {
            qWarning().noquote() << "A background save failed:" << error->description;
        }
    });
}

OptionalError ObjectStore::saveAndWait(const Block &block)
{
    OptionalError error;
    m_state->queue.sync([&] { error = runInTransaction(m_state->writer.get(), block); });
    return error;
}

OptionalError ObjectStore::read(const Block &block)
{
    std::lock_guard lock(m_state->readerMutex);
    Database *reader = nullptr;
    try {
        reader = m_state->openedReader();
    } catch (...) {
        return storeErrorFromCurrentException();
    }
    return runInTransaction(reader, block);
}

void ObjectStore::waitUntilIdle()
{
    m_state->queue.sync([] {});
    m_state->checkpointQueue.sync([] {});
}

void ObjectStore::close()
{
    if (!m_state->open.exchange(false))
        return;
    // The reader goes first: the last connection to close checkpoints the log into the file and removes
    // it, and a read-only connection cannot do that. The writer checkpoints even when another connection
    // to the file stays open, so that the file alone holds every commit.
    {
        std::lock_guard lock(m_state->readerMutex);
        m_state->reader.reset();
    }
    const auto closeWriter = [state = m_state] {
        // No commit queues a checkpoint any more; the queued one finishes first.
        state->checkpointQueue.sync([&state] { state->checkpointer.reset(); });
        if (state->writer) {
            try {
                state->writer->executeScript("PRAGMA wal_checkpoint(TRUNCATE)");
            } catch (const SqliteException &e) {
                qWarning().noquote() << "The store's log could not be written into its file:" << e.message();
            }
        }
        state->writer.reset();
    };
    // A save block that drops the last reference must not close the connection it is still using.
    if (m_state->queue.isCurrent())
        m_state->queue.async(closeWriter);
    else
        m_state->queue.sync(closeWriter);
}

} // namespace velmorant::platform
