#pragma once

#include "percent_encoding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace velmorant::sandbox {

/// OAuth 1.0a HMAC-SHA1 signatures: the signature base string, the signing key, and the Authorization
/// header's parameters.
class OAuthSignature
{
public:
    /// "scheme://host[:port]/path" with scheme and host lower-cased and a default port left out.
    static QByteArray baseUrl(const QByteArray &scheme, const QByteArray &hostHeader, const QByteArray &path);
    /// METHOD&url&params, the parameters encoded, sorted by name then value and joined.
    static QByteArray baseString(const QByteArray &method, const QByteArray &baseUrl,
                                 const QList<FormField> &parameters);
    /// Base64 of HMAC-SHA1 keyed with the encoded consumer secret and token secret.
    static QByteArray sign(const QByteArray &baseString, const QString &consumerSecret,
                           const QString &tokenSecret);
    /// The parameters of an "OAuth k="v", ..." header, decoded; none when it is not an OAuth header.
    static std::optional<QList<FormField>> parseAuthorization(const QByteArray &header);
    /// Compares in time independent of where the two first differ.
    static bool equalSignatures(const QByteArray &a, const QByteArray &b);
};

} // namespace velmorant::sandbox
