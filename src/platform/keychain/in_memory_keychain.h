#pragma once

#include "keychain.h"

#include <atomic>
#include <map>
#include <mutex>

namespace velmorant::platform {

/// A keychain held in memory, for tests. `setFailing(true)` makes every operation fail the way an
/// unavailable system keychain does: writes are refused and reads find nothing.
class InMemoryKeychain final : public Keychain
{
public:
    std::optional<QString> get(const QString &key) override;
    bool set(const QString &key, const QString &value) override;
    bool remove(const QString &key) override;
    void removeAll() override;

    void setFailing(bool failing) { m_failing = failing; }
    /// What is stored, whatever the failing switch says.
    std::map<QString, QString> contents() const;

private:
    mutable std::mutex m_mutex;
    std::map<QString, QString> m_items;
    std::atomic<bool> m_failing = false;
};

} // namespace velmorant::platform
