/*
 * Parses Twitter ids from text or JSON into positive 64-bit values. It records whether a field was
 * absent, valid or malformed.
 */
#include "twitter_id.h"

#include <limits>

namespace velmorant::platform {

namespace {
std::optional<qint64> fromNumber(const QJsonValue &value)
{
    // Exactly as the parser read it, never through a double: a fraction or a value past 64 bits is none.
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    // A string or bool is not a double and gives none; toInteger returns the minimum for a
    // fraction, so the positive test rejects it, as it rejects 0 and negatives.
    const qint64 number = value.isDouble() ? value.toInteger(none) : none;
    return number > 0 ? std::optional(number) : std::nullopt;
}
} // namespace

std::optional<qint64> TwitterID::fromText(QStringView text)
{
    // At most 19 digits, no leading zero: then the value fits, unless it is past 2^63-1.
    if (text.isEmpty() || text.size() > 19 || text.front() == u'0')
        return std::nullopt;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<qint64> TwitterID::fromValue(const QJsonValue &value)
{
    if (value.isString())
        return fromText(value.toString());
    return fromNumber(value);
}

TwitterID TwitterID::read(const QJsonObject &object, QLatin1StringView key)
{
    const auto present = [](const QJsonValue &value) {
        return !value.isUndefined() && !value.isNull();
    };
    TwitterID id;
    std::optional<qint64> number;
    // A "_str" field that is present but not a string, a number say, is malformed; the plain key
    // is then not read.
    if (const QJsonValue text = object.value(QString(key) + QLatin1String("_str")); present(text)) {
        number = text.isString() ? fromText(text.toString()) : std::nullopt;
    } else if (const QJsonValue plain = object.value(key); present(plain)) {
        number = fromNumber(plain);
    } else {
        return id;
    }
    // Only a present field gets here, so a failed parse is malformed, never absent.
    id.m_state = number ? State::valid : State::malformed;
    id.m_value = number.value_or(0);
    return id;
}

std::optional<qint64> TwitterID::value() const
{
    return isValid() ? std::optional(m_value) : std::nullopt;
}

std::optional<QString> TwitterID::text() const
{
    return isValid() ? std::optional(QString::number(m_value)) : std::nullopt;
}

} // namespace velmorant::platform
