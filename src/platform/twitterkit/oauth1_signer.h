#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <utility>

namespace velmorant::platform {

using FormFields = QList<std::pair<QString, QString>>;

/// The four secrets of an OAuth 1.0a signature. The token pair is empty for the first sign-in step.
struct OAuthCredentials
{
    QString consumerKey;
    QString consumerSecret;
    QString token;
    QString tokenSecret;
};

/// Signs requests with OAuth 1.0a HMAC-SHA1: the signature covers the method, the address without its
/// query, the query's fields, the oauth_* parameters and, for form bodies only, the form's fields.
class OAuth1Signer
{
public:
    explicit OAuth1Signer(OAuthCredentials credentials);

    /// The value of the Authorization header. The query is taken from the address itself, so what is
    /// signed is what is sent; `formFields` are those of an application/x-www-form-urlencoded body (none
    /// for other bodies); `extraOAuth` adds protocol parameters such as oauth_callback or oauth_verifier.
    QByteArray authorizationHeader(QByteArrayView method, const QUrl &url, const FormFields &formFields = {},
                                   const FormFields &extraOAuth = {}) const;

    /// Fields percent-encoded as RFC 3986 wants (everything but letters, digits and "-._~"), joined
    /// with "&": a query or a form body that signs and sends alike.
    static QByteArray encodeFields(const FormFields &fields);

    /// The text that is signed: the method in capitals, the address without query, fragment or a default
    /// port (":80" with http, ":443" with https), and every parameter (the address's query fields, read
    /// as a form would be, plus `parameters`) encoded and sorted by name, then by value.
    static QByteArray signatureBaseString(QByteArrayView method, const QUrl &url,
                                          const FormFields &parameters);
    /// The Base64 HMAC-SHA1 of the base string, keyed by both secrets.
    static QByteArray hmacSha1(const QByteArray &baseString, const QString &consumerSecret,
                               const QString &tokenSecret);

private:
    OAuthCredentials m_credentials;
};

} // namespace velmorant::platform
