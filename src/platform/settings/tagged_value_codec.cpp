/*
 * Turns supported QVariant values into JSON objects that hold a type tag and a value, and reads
 * them back. encode switches on the variant's type id and recurses into lists and maps. If any
 * element fails, the whole value is refused. decode reads the tag, checks that the JSON value has
 * the shape the tag needs, and recurses the same way. NaN and infinities travel as text, and
 * integers are checked against the tag's range, so a value is read back as the type it was written
 * with.
 */
#include "tagged_value_codec.h"

#include <QDateTime>
#include <QJsonArray>

#include <cmath>
#include <limits>

namespace velmorant::platform {

namespace {
const QString TypeKey = QStringLiteral("type");
const QString ValueKey = QStringLiteral("value");

// Builds the {"type": tag, "value": ...} object that decode looks for.
QJsonObject tagged(const char *type, QJsonValue value)
{
    return QJsonObject{{TypeKey, QLatin1String(type)}, {ValueKey, std::move(value)}};
}

// JSON has no NaN or infinity: those travel as text so that they are not read back as null.
QJsonValue encodeReal(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return value;
}

// Takes a JSON number or one of the three texts encodeReal writes. Anything else, including null,
// gives no value.
std::optional<double> decodeReal(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    const QString text = value.toString();
    if (text == u"nan")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == u"inf")
        return std::numeric_limits<double>::infinity();
    if (text == u"-inf")
        return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

// A whole number held in the JSON becomes a LongLong variant. A fractional one such as 2.5 becomes
// a Double and is refused here.
std::optional<qint64> decodeInteger(const QJsonValue &value)
{
    const QVariant number = value.toVariant();
    if (number.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return number.toLongLong();
}
} // namespace

std::optional<QJsonObject> TaggedValueCodec::encode(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return tagged("bool", value.toBool());
    case QMetaType::Int:
        return tagged("int", value.toInt());
    case QMetaType::LongLong:
        return tagged("int64", value.toLongLong());
    // The float is widened to double for the JSON, and decode narrows it back to float.
    case QMetaType::Float:
        return tagged("float", encodeReal(value.toFloat()));
    case QMetaType::Double:
        return tagged("double", encodeReal(value.toDouble()));
    case QMetaType::QString:
        return tagged("string", value.toString());
    case QMetaType::QByteArray:
        // Bytes are written as base64 text, since a JSON string cannot hold arbitrary bytes.
        return tagged("data", QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        // An invalid date has no text that could be read back, so it is refused rather than
        // written.
        if (!date.isValid())
            return std::nullopt;
        // Written in UTC with milliseconds, so the same instant is read back whatever time zone it
        // was made in.
        return tagged("date", date.toUTC().toString(Qt::ISODateWithMs));
    }
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &element : value.toList()) {
            // A single unsupported element refuses the whole list, so no list is written with
            // elements missing.
            auto encoded = encode(element);
            if (!encoded)
                return std::nullopt;
            array.append(*encoded);
        }
        return tagged("array", array);
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            auto encoded = encode(it.value());
            if (!encoded)
                return std::nullopt;
            object.insert(it.key(), *encoded);
        }
        return tagged("dictionary", object);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QVariant> TaggedValueCodec::decode(const QJsonValue &json)
{
    // A value that is not an object reads as an empty object. Its empty tag matches no branch, so
    // it falls through to the final refusal.
    const QJsonObject object = json.toObject();
    const QString type = object.value(TypeKey).toString();
    const QJsonValue value = object.value(ValueKey);

    if (type == u"bool" && value.isBool())
        return QVariant(value.toBool());
    if (type == u"int") {
        const auto number = decodeInteger(value);
        // An "int" of 3000000000 fits in qint64 but not in qint32, so it is refused rather than
        // wrapped.
        if (number && *number >= std::numeric_limits<qint32>::min()
            && *number <= std::numeric_limits<qint32>::max())
            return QVariant(qint32(*number));
        return std::nullopt;
    }
    if (type == u"int64") {
        if (const auto number = decodeInteger(value))
            return QVariant(qlonglong(*number));
        return std::nullopt;
    }
    if (type == u"float" || type == u"double") {
        const auto number = decodeReal(value);
        if (!number)
            return std::nullopt;
        return type == u"float" ? QVariant(float(*number)) : QVariant(*number);
    }
    if (type == u"string" && value.isString())
        return QVariant(value.toString());
    if (type == u"data" && value.isString()) {
        // Decoding aborts on bad input, so malformed base64 gives no value instead of partly
        // decoded bytes.
        auto bytes = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            return std::nullopt;
        return QVariant(*bytes);
    }
    if (type == u"date" && value.isString()) {
        // Text that is not an ISO date gives an invalid QDateTime, which is refused below.
        const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (!date.isValid())
            return std::nullopt;
        return QVariant(date);
    }
    if (type == u"array" && value.isArray()) {
        QVariantList list;
        for (const QJsonValue &element : value.toArray()) {
            // As in encode, one element that cannot be read refuses the whole list.
            auto decoded = decode(element);
            if (!decoded)
                return std::nullopt;
            list.append(std::move(*decoded));
        }
        return QVariant(list);
    }
    if (type == u"dictionary" && value.isObject()) {
        QVariantMap map;
        const QJsonObject elements = value.toObject();
        for (auto it = elements.begin(); it != elements.end(); ++it) {
            auto decoded = decode(it.value());
            if (!decoded)
                return std::nullopt;
            map.insert(it.key(), std::move(*decoded));
        }
        return QVariant(map);
    }
    return std::nullopt;
}

} // namespace velmorant::platform
