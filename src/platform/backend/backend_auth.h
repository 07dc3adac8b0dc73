#pragma once

#include "platform/foundation/error.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant::platform {

/// A user of the hosted backend. The app signs in anonymously only, so the user id is all there is.
struct BackendUser
{
    QString uid;

    friend bool operator==(const BackendUser &, const BackendUser &) = default;
};

/// The hosted backend's authentication: the current user, anonymous sign-in and sign-out.
/// Safe from any thread; completions run on the main queue, exactly once.
class BackendAuth
{
public:
    using SignInCompletion = std::function<void(std::optional<BackendUser>, OptionalError)>;

    virtual ~BackendAuth() = default;

    /// The signed-in user, read afresh on every call, or none.
    virtual std::optional<BackendUser> currentUser() const = 0;
    /// Signs in as an anonymous user; when one is signed in already, answers that user.
    virtual void signInAnonymously(SignInCompletion completion) = 0;
    /// Signs the current user out; an error when that could not be recorded.
    virtual OptionalError signOut() = 0;

    static BackendAuth &shared();
    static std::shared_ptr<BackendAuth> sharedPointer();
    static std::shared_ptr<BackendAuth> install(std::shared_ptr<BackendAuth> auth);
};

} // namespace velmorant::platform
