#pragma once

#include "platform/foundation/error.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant::platform {

/// The hosted backend's push messaging, as far as the app uses it: the device's registration token.
class Messaging
{
public:
    using TokenCompletion = std::function<void(std::optional<QString> token, OptionalError error)>;

    virtual ~Messaging() = default;

    /// Asks for the device's token; completes on the main queue, exactly once.
    virtual void token(TokenCompletion completion) = 0;

    static Messaging &shared();
    static std::shared_ptr<Messaging> sharedPointer();
    static std::shared_ptr<Messaging> install(std::shared_ptr<Messaging> messaging);
};

} // namespace velmorant::platform
