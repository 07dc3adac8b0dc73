#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmorant::platform {

/// Reads fields of Twitter's JSON without trusting their types: a field that is missing or of another type
/// reads as absent, never as a wrong value.
class TwitterJSONReader
{
public:
    /// A valid id as its key text (TwitterID); none when it is missing or malformed.
    static std::optional<QString> id(const QJsonObject &object,
                                     QLatin1StringView key = QLatin1StringView("id"));
    static std::optional<QString> string(const QJsonObject &object, QLatin1StringView key);
    static std::optional<bool> boolean(const QJsonObject &object, QLatin1StringView key);
    /// A whole number; fractions and numbers outside 64 bits read as absent.
    static std::optional<qint64> integer(const QJsonObject &object, QLatin1StringView key);
    static std::optional<double> number(const QJsonObject &object, QLatin1StringView key);
    static QJsonObject object(const QJsonObject &object, QLatin1StringView key);

    /// Twitter's "created_at" ("Wed Oct 10 20:19:24 +0000 2018"), read in the C locale, in UTC.
    static std::optional<QDateTime> date(const QString &text);
};

} // namespace velmorant::platform
