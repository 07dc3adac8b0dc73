#pragma once

#include "core/config/remote_configuration.h"
#include "platform/twitterkit_sandbox_fixture.h"
#include "social/model/database_helper.h"
#include "social/twitter/twitter_manager.h"
#include "support/http_test_server.h"
#include "support/temp_home.h"

#include <QHash>
#include <mutex>

namespace velmorant::test {

/// A configuration service that answers what the test sets.
class FixedRemoteConfig final : public platform::RemoteConfigService
{
public:
    void set(const QString &key, const QString &value)
    {
        std::lock_guard lock(m_mutex);
        m_values.insert(key, value);
    }

    void setDefaults(const QHash<QString, QVariant> &defaults) override
    {
        std::lock_guard lock(m_mutex);
        m_defaults = defaults;
    }
    std::optional<platform::RemoteConfigValue> defaultValue(const QString &key) const override
    {
        std::lock_guard lock(m_mutex);
        if (!m_defaults.contains(key))
            return std::nullopt;
        return platform::RemoteConfigValue(m_defaults.value(key).toString(),
                                           platform::RemoteConfigSource::defaultValue);
    }
    platform::RemoteConfigValue configValue(const QString &key) const override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_values.contains(key))
                return platform::RemoteConfigValue(m_values.value(key), platform::RemoteConfigSource::remote);
        }
        return defaultValue(key).value_or(platform::RemoteConfigValue());
    }
    platform::RemoteConfigFetchStatus lastFetchStatus() const override
    {
        return platform::RemoteConfigFetchStatus::success;
    }
    void setSettings(const platform::RemoteConfigSettings &) override { }
    platform::RemoteConfigSettings settings() const override { return {}; }
    void fetchAndActivate(FetchCompletion completion) override
    {
        completion(platform::RemoteConfigFetchAndActivateStatus::successUsingPreFetchedData, std::nullopt);
    }

private:
    mutable std::mutex m_mutex;
    QHash<QString, QVariant> m_defaults;
    QHash<QString, QString> m_values;
};

/// The Twitter client against the simulated service, with a store of its own, fresh rate-limit slots, no
/// pending sign-in and a configuration whose switch the test sets.
class TwitterClientTest : public TwitterKitSandboxTest
{
protected:
    void SetUp() override
    {
        TwitterKitSandboxTest::SetUp();
        ASSERT_FALSE(DatabaseHelper::setupStore(testHome() + QStringLiteral("/Velmorant.sqlite")));
        m_previousConfiguration = TwitterManager::installConfiguration(
            std::make_shared<RemoteConfiguration>(config, QStringLiteral("1.0.0")));
        TwitterManager &manager = TwitterManager::sharedInstance();
        manager.setRateLimitRemaining(
            QList<qint64>(TwitterRateLimits::SlotCount, TwitterRateLimits::Unlimited));
        manager.setRateLimitNextResetDate(
            QList<QDateTime>(TwitterRateLimits::SlotCount, TwitterRateLimits::distantPast()));
        manager.setLoginCompletionHandler({});
    }

    void TearDown() override
    {
        DatabaseHelper::cleanUp();
        TwitterManager::installConfiguration(m_previousConfiguration);
        TwitterKitSandboxTest::TearDown();
    }

    /// Points the REST host at a server of the test's own, for answers the simulated service never gives;
    /// the demo account is signed in again, as a session belongs to the settings it was made with.
    void answerRestRequestsFrom(const HttpTestServer &server)
    {
        ASSERT_TRUE(server.isListening());
        platform::TwitterKitSettings settings = kit->settings();
        settings.restBaseUrl = server.url();
        kit->setSettings(settings);
        signInDemo();
    }

    void setTwitterSwitchedOff(bool off)
    {
        config->set(QStringLiteral("isTwitterAPINotAvailable"), off ? "true" : "false");
    }

    /// Runs a waiting save that must succeed.
    static void write(const DatabaseHelper::Block &block)
    {
        const OptionalError error = DatabaseHelper::saveWithBlockAndWait(block);
        ASSERT_FALSE(error) << error->description.toStdString();
    }

    /// Reads in the main thread's context.
    static void read(const DatabaseHelper::Block &block)
    {
        EXPECT_FALSE(DatabaseHelper::readWithBlock(block));
    }

    std::shared_ptr<FixedRemoteConfig> config = std::make_shared<FixedRemoteConfig>();

private:
    std::shared_ptr<RemoteConfiguration> m_previousConfiguration;
};

} // namespace velmorant::test
