#pragma once

#include "platform/backend/backend_auth.h"
#include "platform/backend/database_reference.h"

#include <QDateTime>

#include <mutex>
#include <optional>

namespace velmorant {

/// The older gateway to the hosted backend: the database's root reference, the signed-in backend user
/// and the millisecond timestamps that database records carry.
class RemoteDatabaseHelper
{
public:
    RemoteDatabaseHelper() = default;

    static RemoteDatabaseHelper &sharedInstance();

    /// The root reference of the default database, made on first read (from any thread) and kept.
    platform::DatabaseReference ref();
    void setRef(const platform::DatabaseReference &ref);
    /// The backend's current user, read afresh on every call, or none when nobody is signed in.
    std::optional<platform::BackendUser> loggedInUser() const;

    /// Whole milliseconds since 1970, truncated toward zero (also before 1970).
    static qint64 convertDateToTimestamp(double secondsSince1970);
    static qint64 convertDateToTimestamp(const QDateTime &date);

private:
    std::mutex m_mutex;
    std::optional<platform::DatabaseReference> m_ref;
};

} // namespace velmorant
