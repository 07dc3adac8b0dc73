#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace velmorant::platform {

/// The secure store for small secrets (user tokens), texts keyed by texts. Calls are synchronous and
/// safe from any thread. Failures come back as nothing / false; no implementation ever falls back to
/// keeping a secret in a plain file.
class Keychain
{
public:
    virtual ~Keychain() = default;

    /// The stored text, or nothing when the key is missing or the keychain fails.
    virtual std::optional<QString> get(const QString &key) = 0;
    /// Stores the text; false when the keychain refused it (the value is then not stored anywhere).
    virtual bool set(const QString &key, const QString &value) = 0;
    /// Removes the key; true also when it was not there.
    virtual bool remove(const QString &key) = 0;
    /// Removes every item the app has stored.
    virtual void removeAll() = 0;

    /// The keychain the app uses: the system one (QtKeychainStore) unless another was installed.
    static Keychain &shared();
    static std::shared_ptr<Keychain> sharedPointer();
    /// Installs a keychain for the whole process (tests install an in-memory one); returns the previous.
    static std::shared_ptr<Keychain> install(std::shared_ptr<Keychain> keychain);
};

} // namespace velmorant::platform
