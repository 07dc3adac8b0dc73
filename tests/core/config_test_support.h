/*
 * Test fixtures for the remote configuration. RecordingConfigLogger keeps each logged event, error
 * and common parameter behind one mutex, and hands out copies so tests can read them while fetches
 * are still logging. ConfigServerTest installs that logger in SetUp and puts the previous one back
 * in TearDown. It also routes GET /config.json on a local HttpTestServer to whatever serve() last
 * set. launch() builds an EmbeddedRemoteConfig stored under the test's home folder and a
 * RemoteConfiguration over it, and runToEnd() drives a callback-based fetch by processing events
 * until its completion has run.
 */
#pragma once

#include "core/config/config_event_logger.h"
#include "core/config/remote_configuration.h"
#include "platform/backend/embedded_remote_config.h"
#include "support/http_test_server.h"
#include "support/temp_home.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace velmorant::test {

/// Records what the configuration logs.
class RecordingConfigLogger final : public ConfigEventLogger
{
public:
    // One logError call, kept field for field in the order it arrived.
    struct LoggedError
    {
        platform::Error error;
        std::optional<QString> source;
        std::optional<QString> notes;
        bool isManaged = false;
    };

    void log(const QString &eventName, const QVariantMap &parameters) override
    {
        std::lock_guard lock(m_mutex);
        m_events.append({eventName, parameters});
    }
    void logError(const platform::Error &error, const std::optional<QString> &source,
                  const std::optional<QString> &notes, bool isManaged) override
    {
        std::lock_guard lock(m_mutex);
        m_errors.append({error, source, notes, isManaged});
    }
    // A valid object sets the key and an invalid QVariant removes it, so a test can observe both
    // setting and clearing a common parameter.
    void setEventCommonParameterObject(const QVariant &object, const QString &key) override
    {
        std::lock_guard lock(m_mutex);
        if (object.isValid())
            m_common.insert(key, object);
        else
            m_common.remove(key);
    }

    // Returns a copy taken under the lock, so the caller can iterate over it while other threads
    // keep logging.
    QList<QPair<QString, QVariantMap>> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    QList<LoggedError> errors() const
    {
        std::lock_guard lock(m_mutex);
        return m_errors;
    }
    QVariantMap commonParameters() const
    {
        std::lock_guard lock(m_mutex);
        return m_common;
    }

private:
    // Mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    QList<QPair<QString, QVariantMap>> m_events;
    QList<LoggedError> m_errors;
    QVariantMap m_common;
};

/// A local configuration server and the embedded configuration service fetching from it, with the
/// configuration's logger recorded. Each test has its own HOME, so its own stored values.
class ConfigServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // install returns the logger it replaces; keeping it lets TearDown restore it, so later
        // tests don't record into this fixture's logger.
        m_previousLogger = ConfigEventLogger::install(logger);
        // The handler may run on the server's thread while the test calls serve(), so it reads the
        // answer under the same mutex; each request gets the values, status and delay current at
        // that moment.
        server.route("GET", "/config.json", [this](const HttpTestRequest &) {
            std::lock_guard lock(m_mutex);
            HttpTestResponse response = HttpTestResponse::json(QJsonDocument(m_values).toJson(), m_status);
            response.delay = m_delay;
            return response;
        });
    }
    void TearDown() override { ConfigEventLogger::install(m_previousLogger); }

    /// What the server answers from now on.
    void serve(const QJsonObject &values, int status = 200, std::chrono::milliseconds delay = {})
    {
        std::lock_guard lock(m_mutex);
        m_values = values;
        m_status = status;
        m_delay = delay;
    }
    int fetchRequests() const { return server.requestCount(QStringLiteral("/config.json")); }

    /// A new launch: the service reading what earlier launches stored, and the configuration over it.
    std::shared_ptr<RemoteConfiguration> launch(const QString &appVersion)
    {
        // Each call replaces service with a new instance over the same backend folder, so a second
        // launch reads what the first one stored, as a restart of the app would.
        service = std::make_shared<platform::EmbeddedRemoteConfig>(
            testHome() + QStringLiteral("/backend"), server.url(QStringLiteral("/config.json")).toString());
        return std::make_shared<RemoteConfiguration>(service, appVersion);
    }

    /// Runs one fetch to its end and gives its outcome.
    template<typename Fetch> platform::OptionalError runToEnd(Fetch &&fetch)
    {
        // The flag and outcome live in shared pointers that the completion holds, so they stay
        // alive if the completion runs after a timed-out wait has returned; the flag is atomic
        // because the completion may set it from another thread.
        auto finished = std::make_shared<std::atomic<bool>>(false);
        auto outcome = std::make_shared<platform::OptionalError>();
        fetch([finished, outcome](platform::OptionalError error) {
            *outcome = std::move(error);
            *finished = true;
        });
        // A timeout fails the test but still returns whatever outcome is stored, which is the
        // empty default if the completion never ran.
        EXPECT_TRUE(processEventsUntil([&] { return finished->load(); }));
        return *outcome;
    }

    HttpTestServer server;
    std::shared_ptr<RecordingConfigLogger> logger = std::make_shared<RecordingConfigLogger>();
    std::shared_ptr<platform::EmbeddedRemoteConfig> service;

private:
    std::shared_ptr<ConfigEventLogger> m_previousLogger;
    std::mutex m_mutex;
    QJsonObject m_values;
    int m_status = 200;
    // Zero means the server answers at once.
    std::chrono::milliseconds m_delay {0};
};

} // namespace velmorant::test
