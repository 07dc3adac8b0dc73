/*
 * Holds the process-wide keychain behind one mutex: the system store is made on first use, and
 * install swaps in another, returning the previous one.
 */
#include "keychain.h"

#include "platform/foundation/bundle_info.h"
#include "qt_keychain_store.h"

#include <mutex>

namespace velmorant::platform {

namespace {
std::mutex g_keychainMutex;
std::shared_ptr<Keychain> g_keychain;
} // namespace

std::shared_ptr<Keychain> Keychain::sharedPointer()
{
    std::lock_guard lock(g_keychainMutex);
    if (!g_keychain)
        g_keychain = std::make_shared<QtKeychainStore>(BundleInfo::bundleIdentifier());
    return g_keychain;
}

Keychain &Keychain::shared()
{
    // Only the installed pointer keeps this keychain alive, so callers that span an install()
    // should hold sharedPointer() instead.
    return *sharedPointer();
}

std::shared_ptr<Keychain> Keychain::install(std::shared_ptr<Keychain> keychain)
{
    std::lock_guard lock(g_keychainMutex);
    std::swap(g_keychain, keychain);
    return keychain;
}

} // namespace velmorant::platform
