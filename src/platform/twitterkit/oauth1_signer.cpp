/*
 * Builds OAuth 1.0a Authorization headers: authorizationHeader gathers the oauth_* fields with a
 * fresh nonce and timestamp, signatureBaseString merges them with the address's query and any form
 * fields into one normalized text, and hmacSha1 signs that text with both secrets. The signer
 * keeps only its credentials, so each call stands alone.
 */
#include "oauth1_signer.h"

#include "platform/dispatch/scheduler.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <algorithm>

namespace velmorant::platform {

namespace {
QString newNonce()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString nonce;
    nonce.reserve(32);
    for (int i = 0; i < 32; ++i)
        nonce += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return nonce;
}
} // namespace

OAuth1Signer::OAuth1Signer(OAuthCredentials credentials)
    : m_credentials(std::move(credentials))
{
}

QByteArray OAuth1Signer::encodeFields(const FormFields &fields)
{
    QByteArray out;
    for (const auto &[name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

QByteArray OAuth1Signer::signatureBaseString(QByteArrayView method, const QUrl &url,
                                             const FormFields &parameters)
{
    QUrl base = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    const QString scheme = url.scheme().toLower();
    base.setScheme(scheme);
    if ((scheme == QLatin1String("http") && base.port() == 80)
        || (scheme == QLatin1String("https") && base.port() == 443))
        base.setPort(-1);
    if (base.path().isEmpty())
        base.setPath(QStringLiteral("/"));

    QList<std::pair<QByteArray, QByteArray>> encoded;
    // The query is read as a form: "+" is a space there.
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray &field : query.split('&')) {
        if (field.isEmpty())
            continue;
        // A field without "=", such as "flag", gives the name "flag" and an empty value.
        const qsizetype equals = field.indexOf('=');
        auto decoded = [](QByteArray text) {
            return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' ')));
        };
        // Each side is decoded and encoded again, so "a%7e" and "a~" end up as the same bytes,
        // encoded the same way as the parameters below.
        encoded.append({QUrl::toPercentEncoding(decoded(field.left(equals < 0 ? field.size() : equals))),
                        QUrl::toPercentEncoding(equals < 0 ? QString() : decoded(field.mid(equals + 1)))});
    }
    for (const auto &[name, value] : parameters)
        encoded.append({QUrl::toPercentEncoding(name), QUrl::toPercentEncoding(value)});
    // Pairs of encoded bytes sort by name, then by value, so repeated names keep a fixed order.
    std::sort(encoded.begin(), encoded.end());

    QByteArray normalized;
    for (const auto &[name, value] : encoded) {
        if (!normalized.isEmpty())
            normalized += '&';
        normalized += name + '=' + value;
    }
    // The address and the joined parameters are each encoded once more as whole parts, so their
    // "&" and "=" become %26 and %3D and only the two joining "&" stay bare.
    return method.toByteArray().toUpper() + '&'
        + QUrl::toPercentEncoding(QString::fromLatin1(base.toEncoded())) + '&'
        + QUrl::toPercentEncoding(QString::fromLatin1(normalized));
}

QByteArray OAuth1Signer::hmacSha1(const QByteArray &baseString, const QString &consumerSecret,
                                  const QString &tokenSecret)
{
    // With an empty token secret the key is the encoded consumer secret followed by "&".
    const QByteArray key
        = QUrl::toPercentEncoding(consumerSecret) + '&' + QUrl::toPercentEncoding(tokenSecret);
    return QMessageAuthenticationCode::hash(baseString, key, QCryptographicHash::Sha1).toBase64();
}

QByteArray OAuth1Signer::authorizationHeader(QByteArrayView method, const QUrl &url,
                                             const FormFields &formFields, const FormFields &extraOAuth) const
{
    FormFields oauth {
        {QStringLiteral("oauth_consumer_key"), m_credentials.consumerKey},
        {QStringLiteral("oauth_nonce"), newNonce()},
        {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")},
        {QStringLiteral("oauth_timestamp"), QString::number(Scheduler::shared().nowMsecsSinceEpoch() / 1000)},
        {QStringLiteral("oauth_version"), QStringLiteral("1.0")},
    };
    // While the token is empty it is left out entirely, not sent as an empty value.
    if (!m_credentials.token.isEmpty())
        oauth.append({QStringLiteral("oauth_token"), m_credentials.token});
    oauth += extraOAuth;

    // Form fields are signed but never written into the header; only the oauth_* fields, signature
    // included, appear there.
    const QByteArray base = signatureBaseString(method, url, oauth + formFields);
    oauth.append(
        {QStringLiteral("oauth_signature"),
         QString::fromLatin1(hmacSha1(base, m_credentials.consumerSecret, m_credentials.tokenSecret))});
    std::sort(oauth.begin(), oauth.end());

    QByteArray header = "OAuth ";
    bool first = true;
    for (const auto &[name, value] : std::as_const(oauth)) {
        if (!first)
            header += ", ";
        header += QUrl::toPercentEncoding(name) + "=\"" + QUrl::toPercentEncoding(value) + '"';
        first = false;
    }
    return header;
}

} // namespace velmorant::platform
