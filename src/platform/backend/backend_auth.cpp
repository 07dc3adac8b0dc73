#include "backend_auth.h"

#include "backend.h"
#include "backend_service_slot.h"
#include "embedded_backend_auth.h"

namespace velmorant::platform {

namespace {
BackendServiceSlot<BackendAuth> &slot()
{
    static BackendServiceSlot<BackendAuth> instance(
        [] { return std::make_shared<EmbeddedBackendAuth>(Backend::defaultFolder()); });
    return instance;
}
} // namespace

BackendAuth &BackendAuth::shared()
{
    return *sharedPointer();
}

std::shared_ptr<BackendAuth> BackendAuth::sharedPointer()
{
    return slot().get();
}

std::shared_ptr<BackendAuth> BackendAuth::install(std::shared_ptr<BackendAuth> auth)
{
    return slot().install(std::move(auth));
}

} // namespace velmorant::platform
