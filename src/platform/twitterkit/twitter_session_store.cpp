/*
 * Keeps one signed-in session per REST host in the keychain and caches it in memory behind a
 * mutex. The keychain is read lazily on first use, after a host switch or after reload. Saving
 * updates the cache and the keychain, then queues each registered observer on the main queue.
 * Observers live in a separate shared block with its own mutex, so queued calls find them without
 * touching the store, and skip them once removed or once the store is gone.
 */
#include "twitter_session_store.h"

#include "platform/dispatch/scheduler.h"
#include "platform/keychain/keychain.h"
#include "twitter_kit_settings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <map>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcSession, "velmorant.twitterkit.session")

std::optional<TwitterSession> decode(const QString &text)
{
    // Text that is not a JSON object gives an empty object; every field then reads as empty and
    // the session is invalid.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    TwitterSession session {object.value(QLatin1String("user_id")).toString(),
                            object.value(QLatin1String("token")).toString(),
                            object.value(QLatin1String("token_secret")).toString(),
                            object.value(QLatin1String("user_name")).toString()};
    // An item without a user id, token or secret counts as no session; the user name may be empty.
    if (!session.isValid())
        return std::nullopt;
    return session;
}

QString encode(const TwitterSession &session)
{
    const QJsonObject object {{QStringLiteral("user_id"), session.userID},
                              {QStringLiteral("token"), session.authToken},
                              {QStringLiteral("token_secret"), session.authTokenSecret},
                              {QStringLiteral("user_name"), session.userName}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
} // namespace

struct TwitterSessionStore::Observers
{
    std::mutex mutex;
    quint64 lastId = 0;
    std::map<quint64, std::function<void()>> byId;
};

QString TwitterSessionStore::keychainKey(const QUrl &restBaseUrl)
{
    const QString base = QStringLiteral("twitterkit.session");
    const QUrl service = restBaseUrl.adjusted(QUrl::StripTrailingSlash);
    if (service.isEmpty() || service == TwitterKitSettings().restBaseUrl)
        return base;
    return base + QLatin1Char(':') + service.toString();
}

void TwitterSessionStore::setServiceAddress(const QUrl &restBaseUrl)
{
    const QString key = keychainKey(restBaseUrl);
    std::lock_guard lock(m_mutex);
    // With the same key the cache stays; otherwise it is dropped, so the next read loads the new
    // host's item.
    if (key == m_key)
        return;
    m_key = key;
    m_loaded = false;
    m_session.reset();
}

std::optional<TwitterSession> TwitterSessionStore::session()
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    return m_session;
}

bool TwitterSessionStore::saveSession(const TwitterSession &session)
{
    bool kept = true;
    {
        std::lock_guard lock(m_mutex);
        m_session = session;
        m_loaded = true;
        kept = Keychain::shared().set(m_key, encode(session));
    }
    if (!kept)
        qCWarning(lcSession, "The keychain refused the Twitter session; it holds until the app quits.");
    // Observers are notified outside the store's mutex, and also when the keychain refused the
    // session.
    notifySaved();
    return kept;
}

quint64 TwitterSessionStore::addSessionObserver(std::function<void()> observer)
{
    std::shared_ptr<Observers> observers;
    {
        std::lock_guard lock(m_mutex);
        if (!m_observers)
            m_observers = std::make_shared<Observers>();
        observers = m_observers;
    }
    std::lock_guard lock(observers->mutex);
    // Ids start at 1 and only grow, so a removed id is never handed out again.
    observers->byId.emplace(++observers->lastId, std::move(observer));
    return observers->lastId;
}

void TwitterSessionStore::removeSessionObserver(quint64 id)
{
    std::shared_ptr<Observers> observers;
    {
        std::lock_guard lock(m_mutex);
        observers = m_observers;
    }
    if (!observers)
        return;
    std::lock_guard lock(observers->mutex);
    observers->byId.erase(id);
}

void TwitterSessionStore::notifySaved()
{
    std::shared_ptr<Observers> observers;
    {
        std::lock_guard lock(m_mutex);
        observers = m_observers;
    }
    if (!observers)
        return;
    QList<quint64> ids;
    {
        std::lock_guard lock(observers->mutex);
        for (const auto &entry : observers->byId)
            ids.append(entry.first);
    }
    // Each observer is looked up again when it runs: one removed meanwhile is skipped.
    for (const quint64 id : ids) {
        // Each queued call holds the block weakly and copies the observer out before calling it.
        // The observer therefore runs without the block's mutex and may add or remove observers.
        MainQueue::async([weak = std::weak_ptr<Observers>(observers), id] {
            const std::shared_ptr<Observers> alive = weak.lock();
            if (!alive)
                return;
            std::function<void()> observer;
            {
                std::lock_guard lock(alive->mutex);
                const auto found = alive->byId.find(id);
                if (found == alive->byId.end())
                    return;
                observer = found->second;
            }
            observer();
        });
    }
}

void TwitterSessionStore::logOutUserID(const QString &userID)
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    // Only the matching user is signed out; another id, or no session, leaves the cache and
    // keychain untouched.
    if (!m_session || m_session->userID != userID)
        return;
    m_session.reset();
    if (!Keychain::shared().remove(m_key))
        qCWarning(lcSession, "The keychain could not remove the Twitter session.");
}

void TwitterSessionStore::loadLocked()
{
    if (m_loaded)
        return;
    const std::optional<QString> stored = Keychain::shared().get(m_key);
    // A missing item and an unreadable one both give no session. m_loaded is set either way, so
    // the keychain is not read again until reload or a host switch.
    m_session = stored ? decode(*stored) : std::nullopt;
    m_loaded = true;
}

void TwitterSessionStore::reload()
{
    std::lock_guard lock(m_mutex);
    m_loaded = false;
    m_session.reset();
}

} // namespace velmorant::platform
