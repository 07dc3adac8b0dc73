/*
 * Answers each token request with neither token nor error, passed through MainQueue::async rather
 * than called directly.
 */
#include "embedded_messaging.h"

#include "platform/dispatch/scheduler.h"

namespace velmorant::platform {

void EmbeddedMessaging::token(TokenCompletion completion)
{
    MainQueue::async([completion = std::move(completion)] {
        if (completion)
            completion(std::nullopt, std::nullopt);
    });
}

} // namespace velmorant::platform
