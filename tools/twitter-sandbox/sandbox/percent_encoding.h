#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmorant::sandbox {

/// One name-value pair of a query or form body, decoded. Values stay bytes so that a large form field
/// (a media segment) is not copied through text.
struct FormField
{
    QString name;
    QByteArray value;

    QString text() const { return QString::fromUtf8(value); }
};

/// Percent-encoding as OAuth 1.0a requires it (RFC 3986: only ALPHA, DIGIT, "-", ".", "_", "~" stay).
class PercentEncoding
{
public:
    static QByteArray encode(const QByteArray &utf8);
    static QByteArray encode(const QString &text) { return encode(text.toUtf8()); }
    /// Decodes %XX escapes; with `plusIsSpace`, also "+" as a space (query and form bodies).
    static QByteArray decode(const QByteArray &encoded, bool plusIsSpace = true);
    /// Splits "a=1&b=2" into decoded pairs, keeping their order and duplicates.
    static QList<FormField> parseForm(const QByteArray &encoded);
};

} // namespace velmorant::sandbox
