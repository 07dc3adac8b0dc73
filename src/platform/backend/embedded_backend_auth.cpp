/*
 * Keeps the anonymous user on this device. The constructor loads the uid from the folder's
 * auth.json, and all later access goes through one mutex. Sign-in returns the existing user, or
 * makes a random 28-character uid, stores it, then adopts it. Sign-out deletes the file before
 * forgetting the user, so memory and disk agree after a failure. With an empty folder the path is
 * empty, and writes succeed without storing anything.
 */
#include "embedded_backend_auth.h"

#include "once_completion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

namespace velmorant::platform {

namespace {
const QString UidKey = QStringLiteral("uid");

QString newUid()
{
    static constexpr char Characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString uid;
    for (int i = 0; i < 28; ++i)
        uid += QLatin1Char(Characters[QRandomGenerator::system()->bounded(int(sizeof(Characters) - 1))]);
    return uid;
}

std::optional<BackendUser> readUser(const QString &file)
{
    QFile input(file);
    // An empty path, or a missing or unreadable file, means nobody is signed in.
    if (file.isEmpty() || !input.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Malformed JSON or a missing "uid" yields an empty string, which also counts as no user.
    const QString uid = QJsonDocument::fromJson(input.readAll()).object().value(UidKey).toString();
    if (uid.isEmpty())
        return std::nullopt;
    return BackendUser {uid};
}

bool writeUser(const QString &file, const BackendUser &user)
{
    if (file.isEmpty())
        return true;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile output(file);
    // A new file would be readable by everyone; the mode goes on the temporary file before any byte.
    if (!output.open(QIODevice::WriteOnly)
        || !output.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    output.write(QJsonDocument(QJsonObject {{UidKey, user.uid}}).toJson());
    // commit replaces the target only when every step succeeded; otherwise the previous file
    // stays.
    return output.commit();
}
} // namespace

EmbeddedBackendAuth::EmbeddedBackendAuth(const QString &folder)
    : m_file(folder.isEmpty() ? QString() : folder + u'/' + fileName())
    , m_user(readUser(m_file))
{
}

std::optional<BackendUser> EmbeddedBackendAuth::currentUser() const
{
    std::lock_guard lock(m_mutex);
    return m_user;
}

void EmbeddedBackendAuth::signInAnonymously(SignInCompletion completion)
{
    auto once = OnceCompletion<std::optional<BackendUser>, OptionalError>::make(std::move(completion));
    // The lock covers the whole sign-in, including the file write, so two concurrent calls can't
    // create two users.
    std::lock_guard lock(m_mutex);
    if (m_user) {
        once->completeOnMainQueue(m_user, std::nullopt);
        return;
    }
    const BackendUser user {newUid()};
    // The user is adopted only after it is stored, so a failed write leaves nobody signed in.
    if (!writeUser(m_file, user)) {
        once->completeOnMainQueue(std::nullopt,
                                  Error {BackendAuthErrorDomain,
                                         BackendAuthErrorStorageFailed,
                                         QStringLiteral("The signed-in user could not be stored."),
                                         {}});
        return;
    }
    m_user = user;
    once->completeOnMainQueue(user, std::nullopt);
}

OptionalError EmbeddedBackendAuth::signOut()
{
    std::lock_guard lock(m_mutex);
    // A missing file is no error. If removal fails the user stays signed in, in memory and on
    // disk.
    if (!m_file.isEmpty() && QFile::exists(m_file) && !QFile::remove(m_file))
        return Error {BackendAuthErrorDomain,
                      BackendAuthErrorStorageFailed,
                      QStringLiteral("The sign-out could not be stored."),
                      {}};
    m_user.reset();
    return std::nullopt;
}

} // namespace velmorant::platform
