#pragma once

#include "seeded_random.h"

#include <QHash>
#include <QString>
#include <optional>

namespace velmorant::sandbox {

struct RequestToken
{
    enum class State { Issued, Authorized, Denied, Used };

    QString token;
    QString secret;
    QString consumerKey;
    QString callback; // a loopback address or "oob"
    State state = State::Issued;
    QString verifier;
    qint64 userId = 0; // who authorized it
    qint64 createdMsecs = 0;
};

struct AccessToken
{
    QString token;
    QString secret;
    QString consumerKey;
    qint64 userId = 0;
    qint64 createdMsecs = 0;
    bool revoked = false;
};

/// The consumers the server knows and the tokens it has handed out. Token texts come from the seed, so
/// a run is repeatable.
class TokenStore
{
public:
    explicit TokenStore(quint64 seed);

    void addConsumer(const QString &key, const QString &secret);
    std::optional<QString> consumerSecret(const QString &key) const;

    RequestToken &issueRequestToken(const QString &consumerKey, const QString &callback, qint64 nowMsecs);
    RequestToken *requestToken(const QString &token);
    /// A verifier for an authorized request token: 7 digits when the user reads it off the page (PIN).
    QString newVerifier(bool pin);
    /// A token text that looks real but was never issued.
    QString foreignToken();

    AccessToken &issueAccessToken(qint64 userId, const QString &consumerKey, qint64 nowMsecs);
    /// A known access token, revoked ones included.
    const AccessToken *accessToken(const QString &token) const;
    void revoke(const QString &token);
    void revokeAll(qint64 userId);

    /// Remembers a nonce; false when the same consumer and token used it within the last `windowMsecs`.
    /// Older nonces are forgotten, so a long run does not grow without bound: a replay that old fails
    /// the time-stamp check instead.
    bool rememberNonce(const QString &consumerKey, const QString &token, const QString &nonce,
                       qint64 nowMsecs, qint64 windowMsecs);

private:
    QString randomText(int length);

    SeededRandom m_random;
    QHash<QString, QString> m_consumers;
    QHash<QString, RequestToken> m_requestTokens;
    QHash<QString, AccessToken> m_accessTokens;
    QHash<QString, qint64> m_nonces; // -> when it was first seen
    qint64 m_noncesPrunedMsecs = 0;
};

} // namespace velmorant::sandbox
