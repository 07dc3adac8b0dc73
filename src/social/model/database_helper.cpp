#include "database_helper.h"

#include "analytics_download_record_store.h"
#include "content_item.h"
#include "core/utils/utils.h"
#include "model_schema.h"
#include "platform/dispatch/scheduler.h"
#include "platform/store/store_error.h"

#include <QCoreApplication>
#include <QDebug>
#include <mutex>

namespace velmorant {

namespace {

std::mutex g_mutex;
std::shared_ptr<platform::ObjectStore> g_store;

/// The store error for a failure, with the failure written to the log: the app's error carries no detail.
Error reported(const Error &failure)
{
    qWarning().noquote() << "Store failure:" << failure.domain << failure.code << failure.description;
    return Utils::errorDatabase();
}

Error noStore()
{
    return reported(
        platform::storeError(platform::StoreErrorCode::closed, QStringLiteral("no store is set up")));
}

OptionalError reported(const OptionalError &failure)
{
    return failure ? OptionalError(reported(*failure)) : std::nullopt;
}

} // namespace

OptionalError DatabaseHelper::setupStore(const QString &path)
{
    // A launch that is tried again runs the set-up again: the store it opened stays as it is.
    if (const std::shared_ptr<platform::ObjectStore> current = store();
        current && current->isOpen() && current->path() == path)
        return std::nullopt;
    cleanUp();
    Error failure;
    std::shared_ptr<platform::ObjectStore> store
        = platform::ObjectStore::open(path, ModelSchema::migrations(), &failure);
    if (!store)
        return reported(failure);
    if (const OptionalError folding = store->saveAndWait(ContentItem::foldMissingTexts)) {
        store->close();
        return reported(*folding);
    }
    {
        std::lock_guard lock(g_mutex);
        g_store = std::move(store);
    }
    // The statistics keep their download records in this store from now on.
    DownloadRecordStore::install(std::make_shared<AnalyticsDownloadRecordStore>());
    // Closed when the app quits, the store writes its log into the file and removes it.
    static std::once_flag quitHook;
    if (QCoreApplication *application = QCoreApplication::instance()) {
        std::call_once(quitHook, [application] {
            QObject::connect(application, &QCoreApplication::aboutToQuit, application, [] { cleanUp(); });
        });
    }
    return std::nullopt;
}

void DatabaseHelper::cleanUp()
{
    std::shared_ptr<platform::ObjectStore> store;
    {
        std::lock_guard lock(g_mutex);
        store.swap(g_store);
    }
    if (store)
        store->close();
}

std::shared_ptr<platform::ObjectStore> DatabaseHelper::store()
{
    std::lock_guard lock(g_mutex);
    return g_store;
}

void DatabaseHelper::saveWithBlock(Block block)
{
    saveWithBlock(std::move(block), {});
}

void DatabaseHelper::saveWithBlock(Block block, Completion completion)
{
    const std::shared_ptr<platform::ObjectStore> current = store();
    if (!current) {
        const Error error = noStore();
        if (completion)
            platform::MainQueue::async([completion, error] { completion(false, error); });
        return;
    }
    if (!completion) {
        current->save(std::move(block));
        return;
    }
    current->save(std::move(block), [completion = std::move(completion)](bool saved, OptionalError error) {
        completion(saved, reported(error));
    });
}

OptionalError DatabaseHelper::saveWithBlockAndWait(const Block &block)
{
    const std::shared_ptr<platform::ObjectStore> current = store();
    if (!current)
        return noStore();
    return reported(current->saveAndWait(block));
}

OptionalError DatabaseHelper::readWithBlock(const Block &block)
{
    const std::shared_ptr<platform::ObjectStore> current = store();
    if (!current)
        return noStore();
    return reported(current->read(block));
}

} // namespace velmorant
