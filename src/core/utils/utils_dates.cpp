#include "calendar.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/localization.h"
#include "platform/foundation/string_format.h"
#include "utils.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace velmorant {

qint64 Utils::unixTimeNow()
{
    return platform::Scheduler::shared().now().toSecsSinceEpoch();
}

std::optional<QDateTime> Utils::dateFromString(const QString &text, const QString &format,
                                               const QString &localeIdentifier)
{
    // Without a locale the fixed C locale is used, so that month and day names of the wire formats parse on
    // every device. The format uses Qt's pattern letters.
    const QLocale locale = localeIdentifier.isEmpty() ? QLocale::c() : QLocale(localeIdentifier);
    QDateTime parsed = locale.toDateTime(text, format);
    if (!parsed.isValid())
        return std::nullopt;
    // A text without a zone is a wall-clock time of the calendar's zone.
    if (parsed.timeSpec() == Qt::LocalTime)
        parsed = QDateTime(parsed.date(), parsed.time(), Calendar::timeZone());
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

std::optional<QDateTime> Utils::dateFromString(const QString &text, const QString &format)
{
    return dateFromString(text, format, QString());
}

QDateTime Utils::dateByAddingDays(int days, const QDateTime &date)
{
    return Calendar::startOfDay(date, days);
}

QDateTime Utils::dateToday()
{
    return dateByAddingDays(0, platform::Scheduler::shared().now());
}

int Utils::daysBetweenDate(const QDateTime &first, const QDateTime &second)
{
    return int(Calendar::daysBetween(first, second));
}

QString Utils::countdownStringFromTimeInterval(double seconds)
{
    // A non-finite interval has no whole number of seconds; it shows as zero rather than as garbage.
    constexpr double limit = 1e15;
    const qint64 total = std::isfinite(seconds) ? qint64(std::ceil(std::clamp(seconds, -limit, limit))) : 0;
    if (total < 3600) {
        return platform::formatLocalized(getLocalizedString(QStringLiteral("UTILS_TIMER_MS")),
                                         {total / 60, total % 60});
    }
    return platform::formatLocalized(getLocalizedString(QStringLiteral("UTILS_TIMER_HMS")),
                                     {total / 3600, total % 3600 / 60, total % 60});
}

QLocale Utils::userLocale()
{
    const QLocale system;
    if (system.language() != QLocale::C)
        return system;
    return QLocale(platform::Localization::currentLanguage());
}

QString Utils::shortDateTimeString(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    const QDateTime local = date.toTimeZone(Calendar::timeZone());
    const QLocale locale = userLocale();
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace velmorant
