#pragma once

#include "entity.h"
#include "platform/foundation/error.h"
#include "platform/store/object_store.h"

#include <functional>
#include <memory>

namespace velmorant {

using platform::Error;
using platform::OptionalError;

/// The app's one store and the save operations through which every write goes. A block receives the
/// private context of its save; a block that throws has its changes rolled back. Every failure is
/// reported as the store error (domain "com.kelvor", code 134060).
class DatabaseHelper
{
public:
    using Block = std::function<void(StoreContext &context)>;
    using Completion = std::function<void(bool saved, OptionalError error)>;

    /// Opens the store file at `path`, creating it when missing, and brings its schema up to date. Gives
    /// the store error when that fails (a file that is not a database is reported, never replaced); the
    /// app then runs without a store, and every save reports the store error. On success the statistics'
    /// download records are kept in the store, and the store is closed when the application quits. The
    /// store already open at `path` is kept as it is.
    static OptionalError setupStore(const QString &path);
    /// Finishes the queued saves and closes the store.
    static void cleanUp();
    /// The open store, or null.
    static std::shared_ptr<platform::ObjectStore> store();

    /// Starts a background save of the block's changes.
    static void saveWithBlock(Block block);
    /// As above; the completion runs on the main queue once the save has finished.
    static void saveWithBlock(Block block, Completion completion);
    /// Runs the block and saves before returning; gives the failure, or none. Inside a save block it
    /// runs at once and its failure undoes only its own changes.
    static OptionalError saveWithBlockAndWait(const Block &block);
    /// Reads in the main thread's context (from another thread, one read at a time); gives the failure, or
    /// none.
    static OptionalError readWithBlock(const Block &block);
};

} // namespace velmorant
