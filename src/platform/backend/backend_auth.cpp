/*
 * Routes BackendAuth's shared instance through a backend slot. Its default, made on first use, is
 * the embedded authentication in the default backend folder. install() returns the previous
 * instance, and installing none brings the default back on next use.
 */
#include "backend_auth.h"

#include "backend.h"
#include "backend_service_slot.h"
#include "embedded_backend_auth.h"

namespace velmorant::platform {

namespace {
BackendServiceSlot<BackendAuth> &authSlot()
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
    return authSlot().get();
}

std::shared_ptr<BackendAuth> BackendAuth::install(std::shared_ptr<BackendAuth> auth)
{
    return authSlot().install(std::move(auth));
}

} // namespace velmorant::platform
