#pragma once

#include <QJsonObject>
#include <QVariant>

#include <optional>

namespace velmorant::platform {

/// Writes user-defaults values as JSON objects {"type": tag, "value": ...} and reads them back, so that
/// every value returns with the exact type it was stored with: an int stays an int, a float a float, a
/// date keeps its milliseconds, and lists and maps keep the types of their elements.
///
/// Supported: bool, int (32 bits), qlonglong, float, double, QString, QByteArray, QDateTime (valid),
/// QVariantList and QVariantMap of supported values. Anything else (an invalid QVariant included) is
/// refused, so that no value silently changes type on its way through the file.
class TaggedValueCodec
{
public:
    static std::optional<QJsonObject> encode(const QVariant &value);
    static std::optional<QVariant> decode(const QJsonValue &tagged);
};

} // namespace velmorant::platform
