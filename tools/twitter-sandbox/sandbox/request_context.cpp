/*
 * Reads typed parameters out of a request for endpoints. Ids, id lists, counts and flags all go
 * through text(), which takes the first value found in the query, the form or the multipart parts.
 * User names resolve through the world's screen-name lookup. A value that fails to parse gives
 * none or a fallback, not an error, so each endpoint decides how to answer a missing or bad
 * parameter.
 */
#include "request_context.h"

#include "world.h"

namespace velmorant::sandbox {

TwitterJson RequestContext::json() const
{
    return TwitterJson(services.world, services.imageBaseUrl, services.clips);
}

std::optional<qint64> RequestContext::parseId(const QString &text)
{
    // Only digits are allowed after trimming, at most 19 of them, so signs, inner spaces and hex
    // are refused. A 19-digit value above the qint64 maximum still fails in toLongLong, and 0 is
    // refused as not positive.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 19
        || !std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

std::optional<qint64> RequestContext::id(const QString &name) const
{
    const std::optional<QString> value = text(name);
    return value ? parseId(*value) : std::nullopt;
}

QList<qint64> RequestContext::idList(const QString &name, qsizetype *terms) const
{
    // Empty entries from ",," or a trailing comma are dropped before counting. So for "1,,x",
    // terms is 2 while only one id comes back.
    const QStringList entries = text(name).value_or(QString()).split(u',', Qt::SkipEmptyParts);
    if (terms)
        *terms = entries.size();
    QList<qint64> ids;
    for (const QString &entry : entries) {
        if (const std::optional<qint64> id = parseId(entry))
            ids.append(*id);
    }
    return ids;
}

int RequestContext::count(const QString &name, int fallback, int maximum) const
{
    const std::optional<QString> value = text(name);
    bool ok = false;
    // An absent or unreadable value takes the fallback, and the result is clamped either way.
    // count=0 gives 1, and count=500 with maximum 200 gives 200.
    const int parsed = value ? value->toInt(&ok) : 0;
    return std::clamp(ok ? parsed : fallback, 1, maximum);
}

bool RequestContext::flag(const QString &name, bool fallback) const
{
    const std::optional<QString> value = text(name);
    if (!value)
        return fallback;
    // Matching ignores case, so "TRUE" and "F" count; any other text returns the fallback.
    const QString lower = value->toLower();
    if (lower == "true" || lower == "1" || lower == "t")
        return true;
    if (lower == "false" || lower == "0" || lower == "f")
        return false;
    return fallback;
}

bool RequestContext::namesUser(const QString &idName, const QString &screenNameName) const
{
    return fields.has(idName) || fields.has(screenNameName);
}

std::optional<qint64> RequestContext::namedUser(const QString &idName, const QString &screenNameName) const
{
    // An id field wins even when it cannot be read: the screen name is not tried then, and none
    // comes back.
    if (fields.has(idName))
        return id(idName);
    if (const std::optional<QString> name = text(screenNameName))
        return services.world.userIdForScreenName(name->trimmed());
    return std::nullopt;
}

QList<qint64> RequestContext::namedUsers(qsizetype *terms) const
{
    qsizetype idTerms = 0;
    // terms is written without a null check, so callers must pass a pointer. Screen names that
    // match nobody still count in terms.
    QList<qint64> ids = idList(QStringLiteral("user_id"), &idTerms);
    const QStringList names
        = text(QStringLiteral("screen_name")).value_or(QString()).split(u',', Qt::SkipEmptyParts);
    for (const QString &name : names) {
        if (const std::optional<qint64> id = services.world.userIdForScreenName(name.trimmed()))
            ids.append(*id);
    }
    *terms = idTerms + names.size();
    return ids;
}

} // namespace velmorant::sandbox
