/*
 * Static, stateless pieces of an OAuth 1.0a HMAC-SHA1 check that OAuthVerifier chains together.
 * baseUrl normalizes the address, baseString folds the method, URL and parameters into one string,
 * and sign keys HMAC-SHA1 with the two secrets. parseAuthorization reads the header's parameters,
 * and equalSignatures compares the expected and the given signature.
 */
#include "oauth_signature.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <algorithm>

namespace velmorant::sandbox {

QByteArray OAuthSignature::baseUrl(const QByteArray &scheme, const QByteArray &hostHeader,
                                   const QByteArray &path)
{
    const QByteArray lowerScheme = scheme.toLower();
    QByteArray host = hostHeader.toLower();
    if ((lowerScheme == "http" && host.endsWith(":80")) || (lowerScheme == "https" && host.endsWith(":443")))
        host.truncate(host.lastIndexOf(':'));
    return lowerScheme + "://" + host + (path.isEmpty() ? QByteArray("/") : path);
}

QByteArray OAuthSignature::baseString(const QByteArray &method, const QByteArray &baseUrl,
                                      const QList<FormField> &parameters)
{
    QList<std::pair<QByteArray, QByteArray>> encoded;
    encoded.reserve(parameters.size());
    for (const FormField &p : parameters)
        encoded.append({PercentEncoding::encode(p.name), PercentEncoding::encode(p.value)});
    // Pairs are sorted after encoding, by encoded name and then by encoded value for duplicate
    // names, because escapes change the byte order.
    std::sort(encoded.begin(), encoded.end());
    QByteArray joined;
    for (const auto &[name, value] : encoded) {
        if (!joined.isEmpty())
            joined += '&';
        joined += name + '=' + value;
    }
    return method.toUpper() + '&' + PercentEncoding::encode(baseUrl) + '&' + PercentEncoding::encode(joined);
}

QByteArray OAuthSignature::sign(const QByteArray &baseString, const QString &consumerSecret,
                                const QString &tokenSecret)
{
    // The "&" is always present, so a consumer-only request with an empty token secret is signed
    // with "consumersecret&".
    const QByteArray key
        = PercentEncoding::encode(consumerSecret) + '&' + PercentEncoding::encode(tokenSecret);
    return QMessageAuthenticationCode::hash(baseString, key, QCryptographicHash::Sha1).toBase64();
}

std::optional<QList<FormField>> OAuthSignature::parseAuthorization(const QByteArray &header)
{
    // The scheme's name is case-insensitive (RFC 7235) and is followed by at least one space or tab.
    const QByteArray trimmed = header.trimmed();
    const QByteArray scheme = "OAuth";
    // At least one byte must follow the scheme, and it must be a space or a tab, so a bare "OAuth"
    // or "OAuthx" is rejected.
    if (trimmed.size() <= scheme.size()
        || trimmed.left(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0
        || (trimmed[scheme.size()] != ' ' && trimmed[scheme.size()] != '\t'))
        return std::nullopt;
    QList<FormField> parameters;
    // Empty items from stray commas are skipped. An item without "=" or starting with "=" rejects
    // the whole header.
    for (const QByteArray &item : trimmed.mid(scheme.size() + 1).split(',')) {
        const QByteArray pair = item.trimmed();
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        if (equals <= 0)
            return std::nullopt;
        QByteArray value = pair.mid(equals + 1).trimmed();
        // Quotes are stripped only when both ends have one. Values are decoded without treating
        // plus as a space.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        parameters.append({QString::fromUtf8(PercentEncoding::decode(pair.left(equals).trimmed(), false)),
                           PercentEncoding::decode(value, false)});
    }
    return parameters;
}

bool OAuthSignature::equalSignatures(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // Every byte is always visited and the XORs are OR-ed together, so the time depends only on
    // the length. Only a length mismatch returns early.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace velmorant::sandbox
