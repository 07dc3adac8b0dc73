#pragma once

#include <QString>

#include <optional>

namespace velmorant {

/// Texts kept in the platform keychain under the app's service. Keychain failures never reach the caller:
/// a failed write is lost (never kept anywhere else), a failed read reads as nothing.
class KeychainHelper
{
public:
    /// Stores the value under the key; no value removes the key.
    static void set(const std::optional<QString> &value, const QString &key);
    static std::optional<QString> get(const QString &key);
    /// Removes every item the app has stored.
    static void removeAllKeys();
};

} // namespace velmorant
