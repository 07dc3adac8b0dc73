#include "current_app_store_id.h"

#include "utils.h"

#include <mutex>

namespace velmorant {

namespace {
std::mutex g_mutex;
CurrentAppStoreId::Provider g_provider;
} // namespace

QString CurrentAppStoreId::value()
{
    Provider provider;
    {
        std::lock_guard lock(g_mutex);
        provider = g_provider;
    }
    return provider ? provider() : Utils::appId();
}

void CurrentAppStoreId::install(Provider provider)
{
    std::lock_guard lock(g_mutex);
    g_provider = std::move(provider);
}

} // namespace velmorant
