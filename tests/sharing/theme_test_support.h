#pragma once

#include "core/config/app_config_swift.h"
#include "core/config/remote_configuration.h"
#include "sharing/themes/theme_context.h"
#include "support/virtual_scheduler.h"

#include <QHash>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace velmorant::test {

/// A configuration service that answers what the test sets; fetches complete at once.
class ThemeRemoteConfig final : public platform::RemoteConfigService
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
        completion(platform::RemoteConfigFetchAndActivateStatus::successFetchedFromRemote, std::nullopt);
    }

private:
    mutable std::mutex m_mutex;
    QHash<QString, QVariant> m_defaults;
    QHash<QString, QString> m_values;
};

/// The configuration, clock, time zone and region the themes read, all under the test's control. The
/// configuration starts on its in-code defaults; fetched() lets the values set on `service` stand.
class ThemeTest : public ::testing::Test
{
protected:
    ThemeTest()
        : configuration(std::make_shared<RemoteConfiguration>(service, QStringLiteral("1.0.0")))
        , config(configuration)
    {
    }

    /// A fetch that says the remote values are meant for this version of the app.
    void fetched()
    {
        service->set(QStringLiteral("remoteConfigAppVersion"), QStringLiteral("99"));
        configuration->fetchAndActivate([](platform::OptionalError) {});
        ASSERT_FALSE(config.useDefaultConfig());
    }

    ThemeContext context(const QString &zone = QStringLiteral("UTC"),
                         std::optional<QString> region = std::nullopt) const
    {
        ThemeContext c;
        c.clock = &clock;
        c.timeZone = QTimeZone(zone.toUtf8());
        c.region = std::move(region);
        c.config = &config;
        return c;
    }

    /// A local time in a zone.
    static QDateTime at(int year, int month, int day, int hour, int minute, const QString &zone)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(zone.toUtf8()));
    }

    std::shared_ptr<ThemeRemoteConfig> service = std::make_shared<ThemeRemoteConfig>();
    std::shared_ptr<RemoteConfiguration> configuration;
    AppConfigSwift config;
    VirtualScheduler clock;
};

} // namespace velmorant::test
