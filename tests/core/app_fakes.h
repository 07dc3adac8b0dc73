/*
 * Test doubles for the app's life-cycle code. Each fake either answers with values the test sets
 * or appends a named call to a shared CallLog, so a test can assert both outcomes and the order of
 * calls across several collaborators. CallLog, FakeRemoteConfigService and FakeStoreStack guard
 * their state with a mutex, because they may be called from a worker thread, while most other
 * fakes expose plain public fields. FakeStoreStack can hold setupStore on a gate until the test
 * opens it, which lets a test watch work in progress. ScopedInstall swaps a process-wide service
 * for a fresh fake and restores the previous one when it goes out of scope.
 */
#pragma once

#include "core/app/app_receivers.h"
#include "platform/app/application.h"
#include "platform/app/notification_center.h"
#include "platform/app/website_data_store.h"
#include "platform/backend/remote_config.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace velmorant::test {

/// Calls from several fakes in the order they came, from any thread.
class CallLog
{
public:
    void add(const QString &call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.append(call);
    }
    // Returns a copy taken under the lock, so the caller can read it while other threads keep
    // adding.
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

/// A remote-configuration service whose values and fetch outcome the test sets. Fetches complete at once.
class FakeRemoteConfigService final : public platform::RemoteConfigService
{
public:
    void setDefaults(const QHash<QString, QVariant> &defaults) override
    {
        std::lock_guard lock(m_mutex);
        m_defaults = defaults;
    }
    // Defaults are stored as variants but handed out as strings tagged with the default source. A
    // key with no default gives nullopt rather than an empty value.
    std::optional<platform::RemoteConfigValue> defaultValue(const QString &key) const override
    {
        std::lock_guard lock(m_mutex);
        if (!m_defaults.contains(key))
            return std::nullopt;
        return platform::RemoteConfigValue(m_defaults.value(key).toString(),
                                           platform::RemoteConfigSource::defaultValue);
    }
    // A value set by the test wins over a default. The inner scope releases the lock before the
    // fallback, because defaultValue takes the same non-recursive mutex and would otherwise
    // deadlock.
    platform::RemoteConfigValue configValue(const QString &key) const override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_values.contains(key))
                return platform::RemoteConfigValue(m_values.value(key), platform::RemoteConfigSource::remote);
        }
        return defaultValue(key).value_or(platform::RemoteConfigValue());
    }
    // Reports success even after failFetches; only fetchAndActivate reflects a set failure.
    platform::RemoteConfigFetchStatus lastFetchStatus() const override
    {
        return platform::RemoteConfigFetchStatus::success;
    }
    void setSettings(const platform::RemoteConfigSettings &) override { }
    platform::RemoteConfigSettings settings() const override { return {}; }
    // Counts the call and copies the failure under the lock, then runs the completion outside it.
    // The completion therefore runs synchronously on the calling thread and may call back into
    // this fake without deadlocking.
    void fetchAndActivate(FetchCompletion completion) override
    {
        platform::OptionalError failure;
        {
            std::lock_guard lock(m_mutex);
            ++m_fetchCount;
            failure = m_failure;
        }
        if (failure)
            completion(platform::RemoteConfigFetchAndActivateStatus::error, failure);
        else
            completion(platform::RemoteConfigFetchAndActivateStatus::successFetchedFromRemote, std::nullopt);
    }

    // Values set here are answered as remote at once, with or without a fetch.
    void setValue(const QString &key, const QString &value)
    {
        std::lock_guard lock(m_mutex);
        m_values.insert(key, value);
    }
    // Once set, each later fetch fails with this error; no member here clears it.
    void failFetches(platform::Error error)
    {
        std::lock_guard lock(m_mutex);
        m_failure = std::move(error);
    }
    int fetchCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_fetchCount;
    }

private:
    mutable std::mutex m_mutex;
    QHash<QString, QVariant> m_defaults;
    QHash<QString, QString> m_values;
    platform::OptionalError m_failure;
    int m_fetchCount = 0;
};

/// A store that records where it was set up and answers as the test says; it can hold the set-up until the
/// test opens the gate.
class FakeStoreStack final : public StoreStack
{
public:
    // The log is optional; without one, cleanUp records nothing.
    explicit FakeStoreStack(CallLog *log = nullptr)
        : m_log(log)
    {
    }

    // The thread, path and count are recorded before the wait. A test can therefore see that
    // set-up has begun while the gate is closed, and since the wait releases the mutex, the
    // getters keep working from the test thread.
    platform::OptionalError setupStore(const QString &path) override
    {
        std::unique_lock lock(m_mutex);
        m_setupThread = QThread::currentThread();
        m_path = path;
        ++m_setupCount;
        // The predicate returns at once if the gate is open and guards against spurious wake-ups.
        m_opened.wait(lock, [this] { return m_gateOpen; });
        return m_answer;
    }
    void cleanUp() override
    {
        if (m_log)
            m_log->add(QStringLiteral("store.cleanUp"));
    }

    void answer(platform::OptionalError error)
    {
        std::lock_guard lock(m_mutex);
        m_answer = std::move(error);
    }
    // The gate starts open, so set-up returns immediately unless a test closes it first.
    void closeGate()
    {
        std::lock_guard lock(m_mutex);
        m_gateOpen = false;
    }
    void openGate()
    {
        {
            std::lock_guard lock(m_mutex);
            m_gateOpen = true;
        }
        // Notifying after the lock is released lets the woken thread take the mutex at once.
        m_opened.notify_all();
    }
    int setupCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_setupCount;
    }
    QThread *setupThread() const
    {
        std::lock_guard lock(m_mutex);
        return m_setupThread;
    }
    QString path() const
    {
        std::lock_guard lock(m_mutex);
        return m_path;
    }

private:
    CallLog *m_log;
    mutable std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_gateOpen = true;
    platform::OptionalError m_answer;
    int m_setupCount = 0;
    QThread *m_setupThread = nullptr;
    QString m_path;
};

// Answers install queries from two sets. An id outside known gets no answer, and a known id counts
// as installed only if it is in installed.
class FakeCatalogueProbe final : public AppCatalogueProbe
{
public:
    QString currentAppId() override { return current; }
    std::optional<bool> isAppInstalled(const QString &appId) override
    {
        // askedOn is atomic because the query may come from a worker thread while the test reads
        // it on the main thread.
        askedOn = QThread::currentThread();
        if (!known.contains(appId))
            return std::nullopt;
        return installed.contains(appId);
    }

    QString current = QStringLiteral("1495826317");
    QSet<QString> known {QStringLiteral("1495826317"), QStringLiteral("5830416279"),
                         QStringLiteral("5830462714"), QStringLiteral("1562093847")};
    QSet<QString> installed;
    std::atomic<QThread *> askedOn = nullptr;
};

class RecordingDeepLinks final : public DeepLinkReceiver
{
public:
    explicit RecordingDeepLinks(CallLog &log)
        : m_log(log)
    {
    }
    // Logs the URL and returns answer, which a test can set to false to have the link refused.
    bool applicationOpenOptions(platform::Application &, const QUrl &url, const QVariantMap &) override
    {
        m_log.add(QStringLiteral("deepLinks.open ") + url.toString());
        return answer;
    }
    // Logs the payload's deepLink entry, which is empty when the payload has none.
    void applicationDidReceiveRemoteNotification(platform::Application &, const QVariantMap &payload) override
    {
        m_log.add(QStringLiteral("deepLinks.push ") + payload.value(QStringLiteral("deepLink")).toString());
    }
    // Always accepts. The logged line carries the full URL, so tests can compare exact strings.
    bool setPendingUrl(const QUrl &url) override
    {
        m_log.add(QStringLiteral("deepLinks.pending ") + url.toString());
        return true;
    }

    bool answer = true;

private:
    CallLog &m_log;
};

class RecordingAppUser final : public AppUserSession
{
public:
    explicit RecordingAppUser(CallLog &log)
        : m_log(log)
    {
    }
    void prepare() override { m_log.add(QStringLiteral("appUser.prepare")); }
    void logout() override { m_log.add(QStringLiteral("appUser.logout")); }

private:
    CallLog &m_log;
};

class RecordingCaches final : public CachedContent
{
public:
    explicit RecordingCaches(CallLog &log)
        : m_log(log)
    {
    }
    void removeAllCachedResponses() override { m_log.add(QStringLiteral("caches.urls")); }
    void clearImageMemory() override { m_log.add(QStringLiteral("caches.imageMemory")); }
    void clearImageDisk() override { m_log.add(QStringLiteral("caches.imageDisk")); }

private:
    CallLog &m_log;
};

/// A notification centre that answers at once with what the test sets, and records the requests.
class FakeNotificationCenter final : public platform::NotificationCenter
{
public:
    // Completions run synchronously inside the call, with whatever the test last set.
    void getNotificationSettings(SettingsCompletion completion) override { completion(settingsStatus); }
    void requestAuthorizationWithOptions(int options, AuthorizationCompletion completion) override
    {
        // The options of each request are kept in order, so a test can count requests and check
        // the flags.
        requestedOptions.append(options);
        completion(grant, grantError);
    }

    int settingsStatus = platform::NotificationAuthorizationStatus::notDetermined;
    bool grant = true;
    platform::OptionalError grantError;
    QList<int> requestedOptions;
};

/// An application that records what is asked of the system instead of doing it.
class RecordingApplication final : public platform::Application
{
public:
    // Counts the registration and still runs the base behaviour.
    void registerForRemoteNotifications() override
    {
        ++registrations;
        Application::registerForRemoteNotifications();
    }
    // Records the exit status instead of ending the process.
    void requestExit(int status) override { exitRequests.append(status); }

    int registrations = 0;
    QList<int> exitRequests;
};

/// A website data store that reports completion only when the test says so.
class HeldWebsiteDataStore final : public platform::WebsiteDataStore
{
public:
    // Holds the completion without running it, and a later call replaces it. The test calls
    // pending() to finish the removal when it chooses.
    void removeAllWebsiteData(platform::Task completion) override { pending = std::move(completion); }
    platform::Task pending;
};

/// Installs a process-wide service for the lifetime of the object and restores the previous one.
template<typename Service, typename Fake> class ScopedInstall
{
public:
    // m_fake is declared before m_previous, so it is built first and can be handed to install,
    // whose return value becomes the service to restore.
    ScopedInstall()
        : m_fake(std::make_shared<Fake>())
        , m_previous(Service::install(m_fake))
    {
    }
    ~ScopedInstall() { Service::install(m_previous); }
    // Copies are deleted so that the previous service is restored exactly once.
    ScopedInstall(const ScopedInstall &) = delete;
    ScopedInstall &operator=(const ScopedInstall &) = delete;

    Fake *operator->() { return m_fake.get(); }
    Fake &get() { return *m_fake; }
    const std::shared_ptr<Fake> &pointer() const { return m_fake; }

private:
    std::shared_ptr<Fake> m_fake;
    std::shared_ptr<Service> m_previous;
};

} // namespace velmorant::test
