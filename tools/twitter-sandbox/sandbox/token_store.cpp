/*
 * Holds the consumers the server accepts, the request and access tokens it hands out and the
 * nonces seen recently, all in hashes keyed by text. Every token, secret and verifier text is
 * drawn from one SeededRandom stream, so the same seed and the same order of calls give the same
 * texts, and any extra draw shifts all later ones. Callers change a request token's state through
 * the reference or pointer they get back; access tokens are only marked revoked, never removed.
 */
#include "token_store.h"

namespace velmorant::sandbox {

// Mixing the seed with fixed inputs gives the tokens a sequence of their own instead of the plain
// seed's.
TokenStore::TokenStore(quint64 seed)
    : m_random(SeededRandom::hash(seed, 0x70CE, 1))
{
}

QString TokenStore::randomText(int length)
{
    // sizeof counts the closing NUL, hence the minus one: below(62) picks among the 62 characters.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[m_random.below(sizeof(alphabet) - 1)]);
    return text;
}

void TokenStore::addConsumer(const QString &key, const QString &secret)
{
    m_consumers.insert(key, secret);
}

std::optional<QString> TokenStore::consumerSecret(const QString &key) const
{
    const auto it = m_consumers.constFind(key);
    if (it == m_consumers.constEnd())
        return std::nullopt;
    return *it;
}

RequestToken &TokenStore::issueRequestToken(const QString &consumerKey, const QString &callback,
                                            qint64 nowMsecs)
{
    RequestToken token;
    token.token = randomText(27);
    token.secret = randomText(32);
    token.consumerKey = consumerKey;
    token.callback = callback;
    token.createdMsecs = nowMsecs;
    // An equal token text would replace the earlier entry. The returned reference points into the
    // hash, and a later insert may move entries.
    return *m_requestTokens.insert(token.token, token);
}

RequestToken *TokenStore::requestToken(const QString &token)
{
    const auto it = m_requestTokens.find(token);
    return it == m_requestTokens.end() ? nullptr : &*it;
}

QString TokenStore::newVerifier(bool pin)
{
    // between is inclusive at both ends, so the PIN always has exactly 7 digits.
    if (pin)
        return QString::number(m_random.between(1000000, 9999999));
    return randomText(32);
}

QString TokenStore::foreignToken()
{
    // Draws from the same stream, so it shifts later token texts, but it is never stored and so
    // finds no entry on lookup.
    return randomText(27);
}

AccessToken &TokenStore::issueAccessToken(qint64 userId, const QString &consumerKey, qint64 nowMsecs)
{
    AccessToken token;
    // The user id leads the token text, e.g. user 42 gives "42-" followed by 40 characters.
    token.token = QString::number(userId) + u'-' + randomText(40);
    token.secret = randomText(45);
    token.consumerKey = consumerKey;
    token.userId = userId;
    token.createdMsecs = nowMsecs;
    return *m_accessTokens.insert(token.token, token);
}

const AccessToken *TokenStore::accessToken(const QString &token) const
{
    const auto it = m_accessTokens.constFind(token);
    return it == m_accessTokens.constEnd() ? nullptr : &*it;
}

void TokenStore::revoke(const QString &token)
{
    // Unknown tokens are ignored; a revoked token stays stored, so accessToken still finds it.
    const auto it = m_accessTokens.find(token);
    if (it != m_accessTokens.end())
        it->revoked = true;
}

void TokenStore::revokeAll(qint64 userId)
{
    for (AccessToken &token : m_accessTokens) {
        if (token.userId == userId)
            token.revoked = true;
    }
}

bool TokenStore::rememberNonce(const QString &consumerKey, const QString &token, const QString &nonce,
                               qint64 nowMsecs, qint64 windowMsecs)
{
    // Prunes at most once per window: with a 300000 ms window and the last prune at 0, the first
    // call after 300000 drops every entry older than the window.
    if (nowMsecs - m_noncesPrunedMsecs > windowMsecs) {
        m_nonces.removeIf([&](const auto &entry) { return nowMsecs - entry.value() > windowMsecs; });
        m_noncesPrunedMsecs = nowMsecs;
    }
    const QString key = consumerKey + u'&' + token + u'&' + nonce;
    const auto seen = m_nonces.constFind(key);
    // An entry older than the window but not yet pruned does not block reuse; its time is
    // overwritten below.
    if (seen != m_nonces.constEnd() && nowMsecs - *seen <= windowMsecs)
        return false;
    m_nonces.insert(key, nowMsecs);
    return true;
}

} // namespace velmorant::sandbox
