/*
 * Holds the process-wide remote functions in one slot whose maker builds the embedded functions
 * over the backend's default folder; install hands the slot another.
 */
#include "remote_functions.h"

#include "backend.h"
#include "backend_service_slot.h"
#include "embedded_remote_functions.h"

namespace velmorant::platform {

namespace {
BackendServiceSlot<RemoteFunctions> &functionsSlot()
{
    // Function-local static: built once, on the first call.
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
    return functionsSlot().get();
}

std::shared_ptr<RemoteFunctions> RemoteFunctions::install(std::shared_ptr<RemoteFunctions> functions)
{
    return functionsSlot().install(std::move(functions));
}

} // namespace velmorant::platform
