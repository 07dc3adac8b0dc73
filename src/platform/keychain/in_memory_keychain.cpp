/*
 * Keeps items in a mutex-guarded map. Each operation checks the failing switch first, so a failing
 * keychain reads nothing, refuses writes and leaves the map untouched; contents ignores the
 * switch.
 */
#include "in_memory_keychain.h"

namespace velmorant::platform {

std::optional<QString> InMemoryKeychain::get(const QString &key)
{
    if (m_failing)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    const auto it = m_items.find(key);
    if (it == m_items.end())
        return std::nullopt;
    return it->second;
}

bool InMemoryKeychain::set(const QString &key, const QString &value)
{
    if (m_failing)
        return false;
    std::lock_guard lock(m_mutex);
    m_items[key] = value;
    return true;
}

bool InMemoryKeychain::remove(const QString &key)
{
    if (m_failing)
        return false;
    std::lock_guard lock(m_mutex);
    // Erasing a key that is not there still reports success.
    m_items.erase(key);
    return true;
}

void InMemoryKeychain::removeAll()
{
    if (m_failing)
        return;
    std::lock_guard lock(m_mutex);
    m_items.clear();
}

std::map<QString, QString> InMemoryKeychain::contents() const
{
    std::lock_guard lock(m_mutex);
    return m_items;
}

} // namespace velmorant::platform
