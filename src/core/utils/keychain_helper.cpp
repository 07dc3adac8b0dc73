/*
 * Forwards text storage to the shared platform keychain, mapping an absent value to removal.
 */
#include "keychain_helper.h"

#include "platform/keychain/keychain.h"

namespace velmorant {

void KeychainHelper::set(const std::optional<QString> &value, const QString &key)
{
    // One shared pointer is held for the whole call, so set and remove act on the same keychain.
    const auto keychain = platform::Keychain::sharedPointer();
    if (value)
        keychain->set(key, *value);
    else
        keychain->remove(key);
}

std::optional<QString> KeychainHelper::get(const QString &key)
{
    return platform::Keychain::sharedPointer()->get(key);
}

void KeychainHelper::removeAllKeys()
{
    platform::Keychain::sharedPointer()->removeAll();
}

} // namespace velmorant
