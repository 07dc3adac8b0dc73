/*
 * Hands out the default database's root reference, created under a mutex on the first call from
 * any thread and then reused.
 */
#include "server_helper.h"

#include "platform/backend/realtime_database.h"

namespace velmorant {

ServerHelper &ServerHelper::shared()
{
    static ServerHelper instance;
    return instance;
}

platform::DatabaseReference ServerHelper::database()
{
    std::lock_guard lock(m_mutex);
    if (!m_database)
        m_database = platform::RealtimeDatabase::sharedPointer()->reference();
    return *m_database;
}

} // namespace velmorant
