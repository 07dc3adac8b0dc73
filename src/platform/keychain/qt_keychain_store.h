#pragma once

#include "keychain.h"

#include <map>
#include <mutex>
#include <set>

namespace velmorant::platform {

/// The system keychain through QtKeychain (the Secret Service on Linux), under one service name.
///
/// QtKeychain cannot list a service's items, so the keys written are kept in an index stored in the
/// keychain itself under IndexKey; removeAll() removes what the index names. What was read or written
/// is cached for the life of the object. The plain-text fallback of QtKeychain is never enabled: with
/// no keychain available, writes fail and nothing is stored.
class QtKeychainStore final : public Keychain
{
public:
    /// Reserved for the index; set() refuses it.
    static inline const QString IndexKey = QStringLiteral("velmorant.keychain.index");

    explicit QtKeychainStore(QString service);

    std::optional<QString> get(const QString &key) override;
    bool set(const QString &key, const QString &value) override;
    bool remove(const QString &key) override;
    void removeAll() override;

    const QString &service() const { return m_service; }

private:
    enum class Status { Ok, NotFound, Failed };
    struct Result
    {
        Status status = Status::Failed;
        QString text;
    };
    enum class Operation { Read, Write, Delete };

    Result run(Operation operation, const QString &key, const QString &text = {}) const;
    void loadIndex();
    void saveIndex();
    void addToIndex(const QString &key);
    void removeFromIndex(const QString &key);

    const QString m_service;
    std::mutex m_mutex;
    std::map<QString, std::optional<QString>> m_cache; // a known value, or known to be absent
    std::set<QString> m_index;
    bool m_indexLoaded = false;
};

} // namespace velmorant::platform
