/*
 * Gives the website data store its process-wide instance through a slot whose default is the empty
 * store. It also implements the empty store's removal as an immediate completion.
 */
#include "website_data_store.h"

#include "platform/analytics/service_slot.h"

namespace velmorant::platform {

namespace {
ServiceSlot<WebsiteDataStore, EmptyWebsiteDataStore> &dataStoreSlot()
{
    static ServiceSlot<WebsiteDataStore, EmptyWebsiteDataStore> instance;
    return instance;
}
} // namespace

WebsiteDataStore &WebsiteDataStore::shared()
{
    return *sharedPointer();
}

std::shared_ptr<WebsiteDataStore> WebsiteDataStore::sharedPointer()
{
    return dataStoreSlot().get();
}

std::shared_ptr<WebsiteDataStore> WebsiteDataStore::install(std::shared_ptr<WebsiteDataStore> store)
{
    return dataStoreSlot().exchange(std::move(store));
}

void EmptyWebsiteDataStore::removeAllWebsiteData(Task completion)
{
    // The completion runs synchronously on the caller's thread, before removeAllWebsiteData
    // returns; an empty one is skipped.
    if (completion)
        completion();
}

} // namespace velmorant::platform
