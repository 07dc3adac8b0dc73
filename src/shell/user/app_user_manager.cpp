/*
 * Keeps the app's current user and drives sign-in. `ensureLoginWithAuthProvider` optionally logs
 * in to Twitter, then `ensureLoginToBackendWithCompletionHandler` signs in anonymously when
 * needed, then `loadCurrentUserWithCompletionHandler` reads "user/<uid>", creates or merges it,
 * writes it back when it differs and stores it as `m_loggedInUser`. `loggedInUser` drops that
 * cached record whenever the backend has no signed-in user, so every caller that goes through it
 * sees the backend's state. The consent calls query "userConsent" by uid and compare versions, or
 * write a new consent under a generated key.
 */
#include "app_user_manager.h"

#include "core/backend/remote_database_helper.h"
#include "core/config/remote_configuration.h"
#include "core/statistics/statistics_helper.h"
#include "core/utils/numeric_compare.h"
#include "core/utils/utils.h"
#include "platform/backend/once_completion.h"
#include "platform/foundation/localization.h"
#include "shell/catalogue/app_manager.h"
#include "social/twitter/twitter_manager.h"

namespace velmorant {

namespace {
const QString LoginEventName = QStringLiteral("login");
const QString DocumentsVersionKey = QStringLiteral("documentsVersion");
// Used whenever the configuration has no text value for the terms' version.
const QString DefaultTOSVersion = QStringLiteral("1.0.2");

using UserOnce = platform::OnceCompletion<std::shared_ptr<AppUser>, platform::OptionalError>;

// None when the device lists no preferred language.
std::optional<QString> firstPreferredLanguage()
{
    const QStringList languages = platform::Localization::preferredLanguages();
    return languages.isEmpty() ? std::nullopt : std::optional(languages.first());
}

// `prepare` only forces the singleton into existence; `logout` forwards to the manager.
class ManagerSession final : public AppUserSession
{
public:
    void prepare() override { AppUserManager::sharedInstance(); }
    void logout() override { AppUserManager::sharedInstance().logout(); }
};
} // namespace

AppUserManager &AppUserManager::sharedInstance()
{
    // A function-local static, built on first use and shared by every caller.
    static AppUserManager instance;
    return instance;
}

std::shared_ptr<AppUserSession> AppUserManager::lifeSession()
{
    return std::make_shared<ManagerSession>();
}

std::shared_ptr<AppUser> AppUserManager::loggedInUser()
{
    // The backend is checked on each call, so a sign-out elsewhere also clears the cached record
    // here.
    if (!RemoteDatabaseHelper::sharedInstance().loggedInUser())
        m_loggedInUser.reset();
    return m_loggedInUser;
}

bool AppUserManager::isCurrentUserObject(const AppUser *user) const
{
    // A null pointer never matches, even when no record is held.
    return user && user == m_loggedInUser.get();
}

void AppUserManager::loadCurrentUserWithCompletionHandler(UserCompletion completion)
{
    const std::optional<platform::BackendUser> backendUser
        = RemoteDatabaseHelper::sharedInstance().loggedInUser();
    // No backend user: the caller gets neither a user nor an error, at once.
    if (!backendUser) {
        completion(nullptr, std::nullopt);
        return;
    }
    // The record starts from the backend uid and the locally known Twitter id, so the merge below
    // keeps that id over a stored one.
    auto user = std::make_shared<AppUser>(backendUser->uid);
    if (const std::optional<QString> twitterId = TwitterManager::sharedInstance().loggedInUserID())
        user->setTwitterId(*twitterId);

    // Wraps the completion so that only the first of the time-out and the read's answer reaches
    // the caller.
    auto once = UserOnce::make(std::move(completion));
    // After 20 s the caller gets no user and the connection time-out error.
    once->armTimeout(userReadTimeout, nullptr, Utils::errorInternetConnectionTimeout());
    const platform::DatabaseReference node = RemoteDatabaseHelper::sharedInstance()
                                                 .ref()
                                                 .child(AppUser::remoteObjectClassName())
                                                 .child(user->uid());
    // The node is captured to write back from the callback; `this` is the process-wide singleton.
    node.observeSingleEvent(
        [this, once, user, node](platform::DataSnapshot snapshot, platform::OptionalError error) {
            if (error) {
                // A failed read after the time-out changes nothing: the caller has had its answer.
                once->complete(nullptr, std::move(error));
                return;
            }
            // An answer after the time-out still brings the record up to date and makes it current.
            if (snapshot.hasChildren()) {
                // For an existing record, the merge decides whether this copy must be written
                // back.
                if (user->updateWithRemoteDatabaseObject(snapshot.value().toMap(), user->uid()))
                    node.setValue(user->toRemoteDatabaseObject());
            } else {
                // No stored record: this one is created.
                node.setValue(user->toRemoteDatabaseObject());
            }
            // The loaded record becomes current whether or not the time-out already answered.
            m_loggedInUser = user;
            once->complete(user, std::nullopt);
        });
}

void AppUserManager::ensureLoginWithAuthProvider(Platform platform, const QSet<QString> &,
                                                 UserCompletion completion)
{
    // Other platforms go straight to the backend. The `loggedInUser` call also clears a record the
    // backend no longer backs.
    if (platform == Platform::twitter && (!loggedInUser() || !isUserLoggedInToCurrentPlatform())) {
        // The view event is logged before the login; the action or error event follows it in the
        // callback.
        StatisticsHelper::logViewEvent(LoginEventName);
        TwitterManager::loginWithCompletionHandler(
            [this, completion = std::move(completion)](platform::OptionalError error) mutable {
                logLoginEventWithError(error);
                if (error) {
                    completion(nullptr, std::move(error));
                    return;
                }
                // A Twitter login success still needs the backend user and the record.
                ensureLoginToBackendWithCompletionHandler(std::move(completion));
            });
        return;
    }
    ensureLoginToBackendWithCompletionHandler(std::move(completion));
}

void AppUserManager::ensureLoginToBackendWithCompletionHandler(UserCompletion completion)
{
    // Already signed in to the backend: the cached record when there is one, otherwise a fresh
    // load.
    if (RemoteDatabaseHelper::sharedInstance().loggedInUser()) {
        if (std::shared_ptr<AppUser> user = loggedInUser())
            completion(std::move(user), std::nullopt);
        else
            loadCurrentUserWithCompletionHandler(std::move(completion));
        return;
    }
    platform::BackendAuth::shared().signInAnonymously(
        [this, completion = std::move(completion)](std::optional<platform::BackendUser> user,
                                                   platform::OptionalError error) mutable {
            if (error) {
                completion(nullptr, std::move(error));
                return;
            }
            // A reported success without a user is turned into an error, so callers never get
            // neither a user nor an error here.
            if (!user) {
                completion(nullptr, Utils::errorWithMessage(QStringLiteral("Remote authentication failed.")));
                return;
            }
            loadCurrentUserWithCompletionHandler(std::move(completion));
        });
}

bool AppUserManager::isUserLoggedInToCurrentPlatform() const
{
    return TwitterManager::isUserLoggedIn();
}

void AppUserManager::logout()
{
    // The cached record is dropped last, after both sign-outs.
    TwitterManager::logout();
    platform::BackendAuth::shared().signOut();
    m_loggedInUser.reset();
}

void AppUserManager::deauthorizeAppWithCompletionHandler(const std::function<void()> &completion)
{
    if (completion)
        completion();
}

QString AppUserManager::requiredTOSVersion(const QString &tosVersion)
{
    QStringList parts = tosVersion.split(u'.');
    if (parts.size() > 2)
        parts.removeLast();
    return parts.join(u'.');
}

QString AppUserManager::tosVersion() const
{
    const std::optional<platform::RemoteConfigValue> value
        = configuration()->value(RemoteConfiguration::Facade::older, tosVersionKey);
    // Falls back to the default when the value is absent or has no text.
    return value && value->text() ? *value->text() : DefaultTOSVersion;
}

void AppUserManager::getTOSConsentWithCompletionHandler(ConsentCompletion completion)
{
    const std::shared_ptr<AppUser> user = loggedInUser();
    if (!user) {
        completion(false, Utils::errorAuthentication());
        return;
    }
    // Computed once before the query and captured by the callback.
    const QString required = requiredTOSVersion(tosVersion());
    // Reads every consent whose "uid" equals this user's key.
    RemoteDatabaseHelper::sharedInstance()
        .ref()
        .child(AppUserConsent::remoteObjectClassName())
        .queryOrderedByChild(QStringLiteral("uid"))
        .queryEqualToValue(user->uid())
        .observeSingleEvent([required, completion = std::move(completion)](platform::DataSnapshot snapshot,
                                                                           platform::OptionalError error) {
            if (error) {
                completion(false, std::move(error));
                return;
            }
            // Any one stored consent whose "documentsVersion" ranks at or above the trimmed
            // requirement is enough. Stored consents carry the full configured version, which is
            // saved from `tosVersion`.
            for (const platform::DataSnapshot &consent : snapshot.children()) {
                const QString version = consent.value().toMap().value(DocumentsVersionKey).toString();
                if (compareNumerically(version, required) >= 0) {
                    completion(true, std::nullopt);
                    return;
                }
            }
            // No consents, or none high enough: not granted, and no error.
            completion(false, std::nullopt);
        });
}

void AppUserManager::saveTOSConsentWithCompletionHandler(SaveCompletion completion)
{
    const std::shared_ptr<AppUser> user = loggedInUser();
    if (!user) {
        completion(Utils::errorAuthentication());
        return;
    }
    const std::shared_ptr<App> app = AppManager::shared().currentApp();
    // Uses the current app's id, or the manager's current id when no app object is loaded.
    const AppUserConsent consent(user->uid(), app ? app->appId() : AppManager::shared().currentAppId(),
                                 Utils::appVersion(), firstPreferredLanguage(), tosVersion());
    QVariantMap record = consent.toRemoteDatabaseObject();
    // The server's write time is stored alongside the client-side "date".
    record.insert(QStringLiteral("timestamp"), platform::ServerValue::timestamp());
    RemoteDatabaseHelper::sharedInstance()
        .ref()
        .child(AppUserConsent::remoteObjectClassName())
        .childByAutoId()
        .setValue(record, [completion = std::move(completion)](platform::OptionalError error) {
            completion(std::move(error));
        });
}

void AppUserManager::logLoginEventWithError(const platform::OptionalError &error)
{
    if (error)
        StatisticsHelper::logErrorEvent(LoginEventName, error->code, error->localizedDescription());
    else
        StatisticsHelper::logActionEvent(LoginEventName);
}

void AppUserManager::setConfiguration(std::shared_ptr<RemoteConfiguration> configuration)
{
    m_configuration = std::move(configuration);
}

std::shared_ptr<RemoteConfiguration> AppUserManager::configuration() const
{
    // The injected configuration wins; otherwise the app's shared one is used.
    return m_configuration ? m_configuration : RemoteConfiguration::shared();
}

void AppUserManager::resetForTesting()
{
    // Clears both the record and the injected configuration.
    m_loggedInUser.reset();
    m_configuration.reset();
}

} // namespace velmorant
