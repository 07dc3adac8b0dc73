/*
 * RFC 3986 percent-encoding as OAuth signing needs it, a lenient decoder, and a splitter for
 * a=1&b=2 bodies built on that decoder.
 */
#include "percent_encoding.h"

namespace velmorant::sandbox {

namespace {
bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

QByteArray PercentEncoding::encode(const QByteArray &utf8)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    // At most three output bytes are needed per input byte. Every byte outside the unreserved set,
    // including each UTF-8 byte of a non-ASCII character, becomes uppercase %XX: "é" gives
    // "%C3%A9" and a space gives "%20".
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isUnreserved(c)) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

QByteArray PercentEncoding::decode(const QByteArray &encoded, bool plusIsSpace)
{
    QByteArray out;
    out.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+' && plusIsSpace) {
            out += ' ';
        } else if (c == '%' && i + 2 < encoded.size() && hexValue(encoded[i + 1]) >= 0
                   && hexValue(encoded[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

QList<FormField> PercentEncoding::parseForm(const QByteArray &encoded)
{
    QList<FormField> fields;
    for (const QByteArray &pair : encoded.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        // A pair without "=" gets an empty value. Names become text while values stay bytes, and
        // "+" decodes to a space in both.
        fields.append({QString::fromUtf8(decode(name)), decode(value)});
    }
    return fields;
}

} // namespace velmorant::sandbox
