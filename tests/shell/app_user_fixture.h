#pragma once

// The app user against the embedded backend in the test's HOME, on the virtual clock, with the keychain in
// memory, recorded analytics and a configuration the test sets. Shared by the app-user, consent, login and
// support-mail tests.

#include "core/app_fakes.h"
#include "core/backend/remote_database_helper.h"
#include "core/config/remote_configuration.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "platform/backend/backend.h"
#include "platform/backend/backend_auth.h"
#include "platform/backend/embedded_realtime_database.h"
#include "platform/keychain/in_memory_keychain.h"
#include "platform/keychain/keychain.h"
#include "platform/settings/user_defaults.h"
#include "platform/twitterkit/twitter_kit.h"
#include "platform/twitterkit/twitter_kit_errors.h"
#include "shell/user/app_user_manager.h"
#include "support/recording_analytics.h"
#include "support/temp_home.h"
#include "support/virtual_scheduler.h"

#include <QDir>
#include <functional>
#include <memory>

namespace velmorant::test {

/// The sign-in kit with the browser step scripted: each sign-in is recorded and answered by the test, with
/// a session (kept as a real sign-in keeps it) or an error.
class ScriptedTwitterKit final : public platform::TwitterKit
{
public:
    void logInWithCompletion(LoginCompletion completion) override
    {
        ++logIns;
        m_pending = std::move(completion);
    }
    void cancelLogIn() override
    {
        finish(platform::twitterKitLoginError(platform::TwitterKitLoginError::cancelled,
                                              QStringLiteral("Cancelled.")));
    }

    bool isPending() const { return bool(m_pending); }
    void approve(const QString &userID)
    {
        const platform::TwitterSession session {userID, QStringLiteral("token"), QStringLiteral("secret")};
        sessionStore().saveSession(session);
        if (LoginCompletion pending = std::exchange(m_pending, nullptr))
            pending(session, std::nullopt);
    }
    void finish(platform::Error error)
    {
        if (LoginCompletion pending = std::exchange(m_pending, nullptr))
            pending(std::nullopt, std::move(error));
    }
    void signIn(const QString &userID)
    {
        sessionStore().saveSession({userID, QStringLiteral("token"), QStringLiteral("secret")});
    }

    int logIns = 0;

private:
    LoginCompletion m_pending;
};

/// Holds a backend service installed for the lifetime of the object, then puts the previous one back.
template<class Service> class ScopedService
{
public:
    explicit ScopedService(std::shared_ptr<Service> service)
        : m_previous(Service::install(std::move(service)))
    {
    }
    ~ScopedService() { Service::install(m_previous); }
    ScopedService(const ScopedService &) = delete;
    ScopedService &operator=(const ScopedService &) = delete;

private:
    std::shared_ptr<Service> m_previous;
};

class AppUserFixture
{
public:
    AppUserFixture()
    {
        StatisticsHelper::resetSharedInstanceForTesting();
        StatisticsHelperSwift::resetSharedInstanceForTesting();
        platform::UserDefaults::resetStandardForTesting();
        m_previousKeychain = platform::Keychain::install(keychain);
        m_previousAuth = platform::BackendAuth::install(nullptr);
        m_previousDatabase = platform::RealtimeDatabase::install(nullptr);
        platform::Backend::configure(backendFolder());
        RemoteDatabaseHelper::sharedInstance().setRef(platform::RealtimeDatabase::shared().reference());
        configurationService->setValue(QStringLiteral("remoteConfigAppVersion"), QStringLiteral("99"));
        configuration->fetchAndActivate([](platform::OptionalError) {});
        AppUserManager::sharedInstance().resetForTesting();
        AppUserManager::sharedInstance().setConfiguration(configuration);
    }
    virtual ~AppUserFixture()
    {
        AppUserManager::sharedInstance().resetForTesting();
        platform::BackendAuth::install(m_previousAuth);
        platform::RealtimeDatabase::install(m_previousDatabase);
        RemoteDatabaseHelper::sharedInstance().setRef(platform::RealtimeDatabase::shared().reference());
        platform::Keychain::install(m_previousKeychain);
        platform::UserDefaults::resetStandardForTesting();
    }

    /// The backend's own folder in the app's data, as the app configures it.
    static QString backendFolder() { return platform::Backend::defaultFolder(); }

    /// The app's database as it is: the embedded one, whose reachability a test can switch.
    std::shared_ptr<platform::EmbeddedRealtimeDatabase> database() const
    {
        return std::dynamic_pointer_cast<platform::EmbeddedRealtimeDatabase>(
            platform::RealtimeDatabase::sharedPointer());
    }
    /// The same database without the access rules, to seed and read back any node.
    std::shared_ptr<platform::EmbeddedRealtimeDatabase> administrator()
    {
        if (!m_administrator)
            m_administrator = std::make_shared<platform::EmbeddedRealtimeDatabase>(backendFolder());
        return m_administrator;
    }

    void setTOSVersion(const QString &version)
    {
        configurationService->setValue(QStringLiteral("TOSVersion"), version);
    }

    std::shared_ptr<FakeRemoteConfigService> configurationService
        = std::make_shared<FakeRemoteConfigService>();
    std::shared_ptr<RemoteConfiguration> configuration
        = std::make_shared<RemoteConfiguration>(configurationService, QStringLiteral("1.0.0"));
    std::shared_ptr<platform::InMemoryKeychain> keychain = std::make_shared<platform::InMemoryKeychain>();
    ScopedRecordingAnalytics analytics;

private:
    std::shared_ptr<platform::Keychain> m_previousKeychain;
    std::shared_ptr<platform::BackendAuth> m_previousAuth;
    std::shared_ptr<platform::RealtimeDatabase> m_previousDatabase;
    std::shared_ptr<platform::EmbeddedRealtimeDatabase> m_administrator;
};

} // namespace velmorant::test
