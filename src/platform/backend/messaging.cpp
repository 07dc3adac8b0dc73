/*
 * Reaches the process-wide Messaging through one slot, built with a maker of the embedded
 * messaging; install hands the slot another.
 */
#include "messaging.h"

#include "backend_service_slot.h"
#include "embedded_messaging.h"

namespace velmorant::platform {

namespace {
BackendServiceSlot<Messaging> &messagingSlot()
{
    // Function-local static: built once, on the first call.
    static BackendServiceSlot<Messaging> instance([] { return std::make_shared<EmbeddedMessaging>(); });
    return instance;
}
} // namespace

Messaging &Messaging::shared()
{
    return *sharedPointer();
}

std::shared_ptr<Messaging> Messaging::sharedPointer()
{
    return messagingSlot().get();
}

std::shared_ptr<Messaging> Messaging::install(std::shared_ptr<Messaging> messaging)
{
    return messagingSlot().install(std::move(messaging));
}

} // namespace velmorant::platform
