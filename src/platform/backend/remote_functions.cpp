#include "remote_functions.h"

#include "backend.h"
#include "backend_service_slot.h"
#include "embedded_remote_functions.h"

namespace velmorant::platform {

namespace {
BackendServiceSlot<RemoteFunctions> &slot()
{
    static BackendServiceSlot<RemoteFunctions> instance(
        [] { return std::make_shared<EmbeddedRemoteFunctions>(Backend::defaultFolder()); });
    return instance;
}
} // namespace

RemoteFunctions &RemoteFunctions::shared()
{
    return *sharedPointer();
}

std::shared_ptr<RemoteFunctions> RemoteFunctions::sharedPointer()
{
    return slot().get();
}

std::shared_ptr<RemoteFunctions> RemoteFunctions::install(std::shared_ptr<RemoteFunctions> functions)
{
    return slot().install(std::move(functions));
}

} // namespace velmorant::platform
