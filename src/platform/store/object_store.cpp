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
    // Meant for the main thread; reads from elsewhere (a download checking its records) take turns with it.
    std::recursive_mutex readerMutex;
    std::unique_ptr<Database> reader;
    std::atomic<bool> open {false};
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
        if (!failure) {
            state->reader = Database::open(path, Database::Mode::ReadOnly);
            state->reader->executeScript("PRAGMA cache_size = -32768");
        }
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
    return runInTransaction(m_state->reader.get(), block);
}

void ObjectStore::waitUntilIdle()
{
    m_state->queue.sync([] {});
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
