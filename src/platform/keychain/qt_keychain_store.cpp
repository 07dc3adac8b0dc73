#include "qt_keychain_store.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <set>
#include <thread>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcKeychain, "velmorant.keychain")

// Jobs answer within tens of milliseconds or fail at once; this only keeps a wedged service from
// blocking the caller for good.
constexpr std::chrono::seconds JobGuard{10};

// QtKeychain queues its jobs in one process-wide object that is bound to the thread it was made on, so
// every job of the process runs on this one thread, which lives until the process ends. Callers hand
// work over and wait; they never spin an event loop of their own.
class KeychainThread
{
public:
    static KeychainThread &instance()
    {
        static auto *thread = new KeychainThread;
        return *thread;
    }

    void runAndWait(const std::function<void()> &work)
    {
        if (std::this_thread::get_id() == m_id) {
            work();
            return;
        }
        std::promise<void> done;
        std::future<void> finished = done.get_future();
        {
            std::lock_guard lock(m_mutex);
            m_work.push_back([&] {
                work();
                done.set_value();
            });
        }
        m_wake.notify_one();
        finished.wait();
    }

private:
    KeychainThread()
    {
        std::thread thread([this] { loop(); });
        m_id = thread.get_id();
        thread.detach();
    }

    void loop()
    {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_work.empty(); });
                work = std::move(m_work.front());
                m_work.pop_front();
            }
            work();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    std::thread::id m_id;
};

// What went wrong, in words a user can act on. The keychain's own words are often just "Unknown
// error" when the real cause is that no Secret Service runs at all.
QString failureText(QKeychain::Error error, const QString &detail)
{
    if (error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser)
        return QStringLiteral("The system keychain refused access (%1).").arg(detail);
    // What the app does without the keychain is for the keychain's users to say.
    const QString unavailable = QStringLiteral("The system keychain is unavailable: %1. A desktop session "
                                               "with GNOME Keyring or KWallet provides one.");
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return unavailable.arg(QStringLiteral("there is no D-Bus session bus to reach a Secret Service on"));
    const QDBusConnectionInterface *names = bus.interface();
    const QString secretService = QStringLiteral("org.freedesktop.secrets");
    bool present = false;
    if (names) {
        for (const QString &name :
             {secretService, QStringLiteral("org.kde.kwalletd5"), QStringLiteral("org.kde.kwalletd6")})
            present = present || names->isServiceRegistered(name).value();
        present = present || names->activatableServiceNames().value().contains(secretService);
    }
    if (!present)
        return unavailable.arg(QStringLiteral("no Secret Service runs on the D-Bus session bus"));
    return QStringLiteral("The system keychain failed: %1").arg(detail);
}

// Every job fails the same way while the keychain is missing; the reason is told once.
void reportFailure(QKeychain::Error error, const QString &detail)
{
    static std::mutex mutex;
    static std::set<QString> told;
    const QString text = failureText(error, detail);
    {
        std::lock_guard lock(mutex);
        if (!told.insert(text).second)
            return;
    }
    qCWarning(lcKeychain).noquote() << text;
}
} // namespace

QtKeychainStore::QtKeychainStore(QString service)
    : m_service(std::move(service))
{}

QtKeychainStore::Result QtKeychainStore::run(Operation operation, const QString &key,
                                             const QString &text) const
{
    Result result;
    auto runJob = [&] {
        QKeychain::Job *job = nullptr;
        switch (operation) {
        case Operation::Read:
            job = new QKeychain::ReadPasswordJob(m_service);
            break;
        case Operation::Write: {
            auto *write = new QKeychain::WritePasswordJob(m_service);
            write->setTextData(text);
            job = write;
            break;
        }
        case Operation::Delete:
            job = new QKeychain::DeletePasswordJob(m_service);
            break;
        }
        job->setKey(key);
        job->setAutoDelete(true); // also after a guard time-out, when nobody waits for it any more
        QEventLoop loop;
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *finished) {
            if (finished->error() == QKeychain::NoError) {
                result.status = Status::Ok;
                if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
                    result.text = read->textData();
            } else {
                result.status = finished->error() == QKeychain::EntryNotFound ? Status::NotFound
                                                                                : Status::Failed;
                if (result.status == Status::Failed)
                    reportFailure(finished->error(), finished->errorString());
            }
            loop.quit();
        });
        QTimer::singleShot(JobGuard, &loop, [&] {
            qCWarning(lcKeychain) << "keychain job did not finish in time";
            loop.quit();
        });
        job->start();
        loop.exec();
        // Finished jobs delete themselves later; the thread has no event loop between jobs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    KeychainThread::instance().runAndWait(runJob);
    return result;
}

std::optional<QString> QtKeychainStore::get(const QString &key)
{
    std::lock_guard lock(m_mutex);
    if (const auto it = m_cache.find(key); it != m_cache.end())
        return it->second;
    const Result result = run(Operation::Read, key);
    if (result.status == Status::Failed)
        return std::nullopt; // not cached: the keychain may be back on the next read
    std::optional<QString> value;
    if (result.status == Status::Ok)
        value = result.text;
    m_cache[key] = value;
    return value;
}

bool QtKeychainStore::set(const QString &key, const QString &value)
{
    if (key == IndexKey)
        return false;
    std::lock_guard lock(m_mutex);
    // The index is written first: a key in the index with no item is harmless, an item missing from
    // the index would survive removeAll().
    addToIndex(key);
    if (run(Operation::Write, key, value).status != Status::Ok) {
        m_cache.erase(key);
        return false;
    }
    m_cache[key] = value;
    return true;
}

bool QtKeychainStore::remove(const QString &key)
{
    if (key == IndexKey)
        return false;
    std::lock_guard lock(m_mutex);
    if (run(Operation::Delete, key).status == Status::Failed) {
        m_cache.erase(key);
        return false;
    }
    m_cache[key] = std::nullopt;
    removeFromIndex(key);
    return true;
}

void QtKeychainStore::removeAll()
{
    std::lock_guard lock(m_mutex);
    loadIndex();
    std::set<QString> left;
    for (const QString &key : m_index) {
        if (run(Operation::Delete, key).status == Status::Failed)
            left.insert(key);
    }
    m_index = left;
    m_cache.clear();
    if (m_indexLoaded && left.empty())
        run(Operation::Delete, IndexKey);
    else
        saveIndex();
}

// Keys written in this run before the index could be read are merged into it once it can be.
void QtKeychainStore::loadIndex()
{
    if (m_indexLoaded)
        return;
    const Result result = run(Operation::Read, IndexKey);
    if (result.status == Status::Failed)
        return;
    std::set<QString> stored;
    for (const QJsonValue &key : QJsonDocument::fromJson(result.text.toUtf8()).array())
        stored.insert(key.toString());
    const std::size_t storedCount = stored.size();
    stored.merge(m_index);
    m_index = std::move(stored);
    m_indexLoaded = true;
    if (m_index.size() != storedCount)
        saveIndex();
}

void QtKeychainStore::saveIndex()
{
    if (!m_indexLoaded)
        return; // writing now would drop the keys of earlier runs
    QJsonArray keys;
    for (const QString &key : m_index)
        keys.append(key);
    run(Operation::Write, IndexKey, QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact)));
}

void QtKeychainStore::addToIndex(const QString &key)
{
    loadIndex();
    if (m_index.insert(key).second)
        saveIndex();
}

void QtKeychainStore::removeFromIndex(const QString &key)
{
    loadIndex();
    if (m_index.erase(key) > 0)
        saveIndex();
}

} // namespace velmorant::platform
