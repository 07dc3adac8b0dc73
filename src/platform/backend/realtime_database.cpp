/*
 * Holds the process-wide realtime database in one slot, whose maker builds the embedded database
 * over the backend's default folder and the shared authentication.
 */
#include "realtime_database.h"

#include "backend.h"
#include "backend_auth.h"
#include "backend_service_slot.h"
#include "embedded_realtime_database.h"

namespace velmorant::platform {

namespace {
BackendServiceSlot<RealtimeDatabase> &databaseSlot()
{
    static BackendServiceSlot<RealtimeDatabase> instance([] {
        return std::make_shared<EmbeddedRealtimeDatabase>(Backend::defaultFolder(),
                                                          BackendAuth::sharedPointer());
    });
    return instance;
}
} // namespace

// The empty path is the root; shared_from_this needs an owning shared_ptr to exist already.
DatabaseReference RealtimeDatabase::reference()
{
    return DatabaseReference(shared_from_this(), {});
}

DatabaseReference RealtimeDatabase::reference(const QString &path)
{
    // Goes through the root's child, so `path` is handled exactly as child handles it.
    return reference().child(path);
}

RealtimeDatabase &RealtimeDatabase::shared()
{
    return *sharedPointer();
}

std::shared_ptr<RealtimeDatabase> RealtimeDatabase::sharedPointer()
{
    return databaseSlot().get();
}

std::shared_ptr<RealtimeDatabase> RealtimeDatabase::install(std::shared_ptr<RealtimeDatabase> database)
{
    return databaseSlot().install(std::move(database));
}

} // namespace velmorant::platform
