/*
 * Keeps the installed provider under a mutex and falls back to Utils::appId() when none is set.
 */
#include "current_app_store_id.h"

#include "utils.h"

#include <mutex>

namespace velmorant {

namespace {
std::mutex g_providerMutex;
CurrentAppStoreId::Provider g_provider;
} // namespace

QString CurrentAppStoreId::value()
{
    Provider provider;
    {
        std::lock_guard lock(g_providerMutex);
        provider = g_provider;
    }
    // The provider runs outside the lock, so it may call install itself without deadlocking.
    return provider ? provider() : Utils::appId();
}

void CurrentAppStoreId::install(Provider provider)
{
    std::lock_guard lock(g_providerMutex);
    g_provider = std::move(provider);
}

} // namespace velmorant
