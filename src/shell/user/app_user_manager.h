#pragma once

#include "app_user.h"
#include "core/app/app_receivers.h"
#include "core/utils/platform_kind.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/error.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>

namespace velmorant {

class RemoteConfiguration;

/// The app's own notion of its user: the anonymous backend user linked to the signed-in Twitter account in
/// the record "user/<uid>", and the user's consent to the terms of service in "userConsent". It signs in
/// (Twitter, then the backend), loads, creates or merges the user record, signs out, and reads and saves
/// the consent. Main thread only; every completion runs on the main thread, exactly once.
class AppUserManager
{
public:
    using UserCompletion = std::function<void(std::shared_ptr<AppUser> user, platform::OptionalError error)>;
    using ConsentCompletion = std::function<void(bool granted, platform::OptionalError error)>;
    using SaveCompletion = std::function<void(platform::OptionalError error)>;

    /// How long the read of the user record may take before the caller gets the time-out error.
    static constexpr platform::Duration userReadTimeout = std::chrono::seconds(20);
    /// The configuration key of the terms' version, and its text until a configuration gives one.
    static inline const QString tosVersionKey = QStringLiteral("TOSVersion");

    static AppUserManager &sharedInstance();

    /// The current user record. Asks the backend for its current user first: without one, the record is
    /// dropped and none is answered.
    std::shared_ptr<AppUser> loggedInUser();
    /// Whether `user` is the current record itself.
    bool isCurrentUserObject(const AppUser *user) const;

    /// Loads the record of the backend's current user, creating or merging it with the Twitter id known
    /// here. No backend user: none, at once. The read may take 20 s; a later answer still merges, writes
    /// and becomes the current record, but the caller has had the time-out error (-1001).
    void loadCurrentUserWithCompletionHandler(UserCompletion completion);
    /// Signs in: to Twitter first when `platform` is Twitter and no record was loaded in this run or no
    /// Twitter session exists; then to the backend. The permissions are not used.
    void ensureLoginWithAuthProvider(Platform platform, const QSet<QString> &permissions,
                                     UserCompletion completion);
    /// Signs in to the backend anonymously when nobody is signed in there, then loads the user record.
    void ensureLoginToBackendWithCompletionHandler(UserCompletion completion);
    /// Whether the Twitter client has a signed-in session.
    bool isUserLoggedInToCurrentPlatform() const;
    /// Signs out of Twitter and of the backend (its error is ignored) and drops the record.
    void logout();
    /// Nothing to deauthorize: runs the completion at once.
    void deauthorizeAppWithCompletionHandler(const std::function<void()> &completion);

    /// Whether a stored consent covers the required version of the terms. Needs a current record.
    void getTOSConsentWithCompletionHandler(ConsentCompletion completion);
    /// Stores a new consent to the current terms. Needs a current record.
    void saveTOSConsentWithCompletionHandler(SaveCompletion completion);
    /// The error event "login" with the error's code and description, or the action event "login".
    void logLoginEventWithError(const platform::OptionalError &error);

    /// The version a consent must reach: the configured one without its last part when it has more than
    /// two ("1.0.2" requires "1.0", "2.1" requires "2.1").
    static QString requiredTOSVersion(const QString &tosVersion);
    /// The configuration's "TOSVersion".
    QString tosVersion() const;

    /// The configuration read; the app's shared one when none is set (tests set their own).
    void setConfiguration(std::shared_ptr<RemoteConfiguration> configuration);
    /// Forgets the current record (tests).
    void resetForTesting();

    /// The manager as the app-life manager's user session: the reset signs out through it.
    static std::shared_ptr<AppUserSession> lifeSession();

private:
    AppUserManager() = default;

    std::shared_ptr<RemoteConfiguration> configuration() const;

    std::shared_ptr<AppUser> m_loggedInUser;
    std::shared_ptr<RemoteConfiguration> m_configuration;
};

} // namespace velmorant
