#pragma once

#include "twitter_session.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace velmorant::platform {

/// Where the signed-in session lives: the keychain, and nowhere else on disk. A session belongs to the
/// service that issued it, so each REST host has its own item: a local run against a simulated service
/// never sends the real account's token there, nor the other way round. The store reads the keychain once
/// and then answers from memory; it is safe from any thread.
class TwitterSessionStore
{
public:
    /// The keychain item of the sessions of this REST host.
    static QString keychainKey(const QUrl &restBaseUrl);

    /// Switches to the sessions of this REST host (the default host's until then).
    void setServiceAddress(const QUrl &restBaseUrl);

    /// The signed-in session, or none.
    std::optional<TwitterSession> session();
    bool hasLoggedInUsers() { return session().has_value(); }
    /// Keeps the session as the signed-in one. When the keychain refuses it, the session still holds for
    /// this run, and the user signs in again after a restart; false tells the caller so.
    bool saveSession(const TwitterSession &session);
    /// Signs the user out: forgets the session and removes it from the keychain, when it is this user's.
    void logOutUserID(const QString &userID);
    /// Forgets what was read, so that the next question reads the keychain again (a restart, in tests).
    void reload();

    /// Runs the observer on the main queue after each saved session (a sign-in by whatever path), until it
    /// is removed; answers its id. A removed observer no longer runs, also for a save before its removal.
    quint64 addSessionObserver(std::function<void()> observer);
    void removeSessionObserver(quint64 id);

private:
    struct Observers;

    void loadLocked();
    void notifySaved();

    std::mutex m_mutex;
    QString m_key = keychainKey(QUrl());
    bool m_loaded = false;
    std::optional<TwitterSession> m_session;
    std::shared_ptr<Observers> m_observers;
};

} // namespace velmorant::platform
