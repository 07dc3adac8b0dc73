/*
 * Reads typed fields from Twitter's JSON, each returning none instead of a coerced value when the
 * field is missing or has another type. Ids go through TwitterID, whole numbers through the JSON
 * value's exact integer conversion, and dates are parsed in the C locale and then converted to
 * UTC.
 */
#include "twitter_json_reader.h"

#include "twitter_id.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace velmorant::platform {

std::optional<QString> TwitterJSONReader::id(const QJsonObject &object, QLatin1StringView key)
{
    // A malformed id reads as none, the same as a missing one.
    return TwitterID::read(object, key).text();
}

std::optional<QString> TwitterJSONReader::string(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<bool> TwitterJSONReader::boolean(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

std::optional<qint64> TwitterJSONReader::integer(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() keeps integers that the parser read exactly; a value with a fraction gives the default.
    constexpr qint64 missing = std::numeric_limits<qint64>::min();
    const qint64 whole = value.toInteger(missing);
    if (whole == missing)
        return std::nullopt;
    return whole;
}

std::optional<double> TwitterJSONReader::number(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    // A non-finite value reads as absent.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

QJsonObject TwitterJSONReader::object(const QJsonObject &object, QLatin1StringView key)
{
    // A missing field or one that is not an object gives an empty object, not none.
    return object.value(key).toObject();
}

std::optional<QDateTime> TwitterJSONReader::date(const QString &text)
{
    // Qt's pattern letters for "EEE MMM dd HH:mm:ss Z yyyy".
    const QDateTime parsed = QLocale::c().toDateTime(text, QStringLiteral("ddd MMM dd HH:mm:ss t yyyy"));
    if (!parsed.isValid())
        return std::nullopt;
    // Converting to UTC lets times sent with different offsets compare directly.
    return parsed.toUTC();
}

} // namespace velmorant::platform
