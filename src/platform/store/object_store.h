#pragma once

#include "database.h"
#include "platform/foundation/error.h"
#include "sql.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace velmorant::platform {

/// One step of the schema: the script brings the file from version - 1 to `version`, and it sets
/// `PRAGMA user_version` to `version` itself (a pragma takes no bound parameter).
struct Migration
{
    int version;
    Sql script;
};

/// The object store: one SQLite file in write-ahead-logging mode, with one writer connection on the
/// store's own serial queue, where every save block runs in a transaction, and one read connection for
/// the main thread, opened in the background once the store is open, which sees each save once it has
/// committed and never waits for a save.
class ObjectStore
{
public:
    /// A save or read block; it receives the connection to work with (its "context"). A block that throws
    /// has its changes rolled back and its failure reported as an Error.
    using Block = std::function<void(Database &context)>;
    using Completion = std::function<void(bool saved, OptionalError error)>;

    /// Opens the file, or creates it, and brings its schema up to date in one transaction per migration.
    /// Gives null and sets `error` when it cannot: the file is not a database, is damaged, cannot be
    /// created, or was written by a newer schema. An existing file is never deleted or replaced.
    static std::shared_ptr<ObjectStore> open(const QString &path, const QList<Migration> &migrations,
                                             Error *error = nullptr);
    ~ObjectStore();
    ObjectStore(const ObjectStore &) = delete;
    ObjectStore &operator=(const ObjectStore &) = delete;

    const QString &path() const;
    int schemaVersion() const;
    bool isOpen() const;

    /// Queues the block on the store's queue; the completion, when given, runs on the main queue after
    /// the commit or the rollback.
    void save(Block block, Completion completion = {});
    /// Runs the block on the store's queue and waits for its commit; gives the failure, or none. Called
    /// from inside a save block it runs at once, as a savepoint of the running save.
    OptionalError saveAndWait(const Block &block);
    /// Runs reads on the read connection, in one read transaction so that several counts agree with each
    /// other. Meant for the main thread; reads from other threads wait for their turn.
    OptionalError read(const Block &block);

    /// Blocks until every save queued so far has finished, with the checkpoint it may have started.
    void waitUntilIdle();
    /// Finishes the queued saves and closes both connections; later saves and reads fail.
    void close();

private:
    struct State;
    explicit ObjectStore(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

} // namespace velmorant::platform
