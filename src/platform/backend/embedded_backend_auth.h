#pragma once

#include "backend_auth.h"

#include <mutex>

namespace velmorant::platform {

inline const QString BackendAuthErrorDomain = QStringLiteral("velmorant.auth");
/// The signed-in user could not be recorded, so it would not survive a restart.
constexpr qint64 BackendAuthErrorStorageFailed = 1;

/// Anonymous users kept on this device: the signed-in user's id in "auth.json" of its folder, so that it
/// survives restarts. Without a folder the user lives in memory only.
class EmbeddedBackendAuth final : public BackendAuth
{
public:
    explicit EmbeddedBackendAuth(const QString &folder);

    static QString fileName() { return QStringLiteral("auth.json"); }

    std::optional<BackendUser> currentUser() const override;
    void signInAnonymously(SignInCompletion completion) override;
    OptionalError signOut() override;

private:
    mutable std::mutex m_mutex;
    QString m_file;
    std::optional<BackendUser> m_user;
};

} // namespace velmorant::platform
