#pragma once

#include "messaging.h"

namespace velmorant::platform {

/// Push messaging on a platform without a push service: there is no token.
class EmbeddedMessaging final : public Messaging
{
public:
    void token(TokenCompletion completion) override;
};

} // namespace velmorant::platform
