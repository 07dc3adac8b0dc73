#include "twitter_json_reader.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace velmorant::platform {

namespace {
bool isDigits(const QString &text)
{
    if (text.isEmpty() || text.size() > 19)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}
} // namespace

std::optional<QString> TwitterJSONReader::id(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue text = object.value(QString(key) + QLatin1String("_str"));
    if (text.isString() && isDigits(text.toString()))
        return text.toString();
    if (const std::optional<qint64> number = integer(object, key); number && *number >= 0)
        return QString::number(*number);
    return std::nullopt;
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
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

QJsonObject TwitterJSONReader::object(const QJsonObject &object, QLatin1StringView key)
{
    return object.value(key).toObject();
}

std::optional<QDateTime> TwitterJSONReader::date(const QString &text)
{
    // Qt's pattern letters for "EEE MMM dd HH:mm:ss Z yyyy".
    const QDateTime parsed = QLocale::c().toDateTime(text, QStringLiteral("ddd MMM dd HH:mm:ss t yyyy"));
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

} // namespace velmorant::platform
