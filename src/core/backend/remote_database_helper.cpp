#include "remote_database_helper.h"

#include "platform/backend/realtime_database.h"

namespace velmorant {

RemoteDatabaseHelper &RemoteDatabaseHelper::sharedInstance()
{
    static RemoteDatabaseHelper instance;
    return instance;
}

platform::DatabaseReference RemoteDatabaseHelper::ref()
{
    // First reads come from the main thread and from download queues at once: one creation, then reads.
    std::lock_guard lock(m_mutex);
    if (!m_ref)
        m_ref = platform::RealtimeDatabase::sharedPointer()->reference();
    return *m_ref;
}

void RemoteDatabaseHelper::setRef(const platform::DatabaseReference &ref)
{
    std::lock_guard lock(m_mutex);
    m_ref = ref;
}

std::optional<platform::BackendUser> RemoteDatabaseHelper::loggedInUser() const
{
    return platform::BackendAuth::sharedPointer()->currentUser();
}

qint64 RemoteDatabaseHelper::convertDateToTimestamp(double secondsSince1970)
{
    // The conversion to an integer truncates toward zero, on both sides of 1970.
    return static_cast<qint64>(secondsSince1970 * 1000.0);
}

qint64 RemoteDatabaseHelper::convertDateToTimestamp(const QDateTime &date)
{
    return date.toMSecsSinceEpoch();
}

} // namespace velmorant
