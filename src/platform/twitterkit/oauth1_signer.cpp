#include "oauth1_signer.h"

#include "platform/dispatch/scheduler.h"

#include <QMultiMap>
#include <QOAuth1Signature>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QVariant>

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

QByteArray OAuth1Signer::authorizationHeader(QByteArrayView method, const QUrl &url,
                                             const FormFields &formFields, const FormFields &extraOAuth) const
{
    QMultiMap<QString, QVariant> oauth {
        {QStringLiteral("oauth_consumer_key"), m_credentials.consumerKey},
        {QStringLiteral("oauth_nonce"), newNonce()},
        {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")},
        {QStringLiteral("oauth_timestamp"), QString::number(Scheduler::shared().nowMsecsSinceEpoch() / 1000)},
        {QStringLiteral("oauth_version"), QStringLiteral("1.0")},
    };
    if (!m_credentials.token.isEmpty())
        oauth.insert(QStringLiteral("oauth_token"), m_credentials.token);
    for (const auto &[name, value] : extraOAuth)
        oauth.insert(name, value);

    // QOAuth1Signature would read the query itself but takes "+" for a space there; the fields go in
    // decoded, and the address without them.
    QMultiMap<QString, QVariant> signedFields = oauth;
    for (const auto &[name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        signedFields.insert(name, value);
    for (const auto &[name, value] : formFields)
        signedFields.insert(name, value);
    QOAuth1Signature signature(url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment),
                               m_credentials.consumerSecret, m_credentials.tokenSecret,
                               QOAuth1Signature::HttpRequestMethod::Custom);
    signature.setCustomMethodString(method.toByteArray());
    signature.setParameters(signedFields);
    oauth.insert(QStringLiteral("oauth_signature"), QString::fromLatin1(signature.hmacSha1().toBase64()));

    QByteArray header = "OAuth ";
    bool first = true;
    for (auto it = oauth.cbegin(); it != oauth.cend(); ++it) {
        if (!first)
            header += ", ";
        header += QUrl::toPercentEncoding(it.key()) + "=\"" + QUrl::toPercentEncoding(it.value().toString())
            + '"';
        first = false;
    }
    return header;
}

} // namespace velmorant::platform
