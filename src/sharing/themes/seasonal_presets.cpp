#include "seasonal_presets.h"

#include "core/config/app_config_swift.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace velmorant::seasonal_presets {

namespace {

constexpr qint64 kDefaultShiftHours = 6;

qint64 remoteHours(const ThemeContext &context, const QString &key)
{
    if (!context.config)
        return kDefaultShiftHours;
    const platform::RemoteConfigValue value = context.config->remoteParameterValue(key);
    if (!value.text())
        return kDefaultShiftHours;
    const double hours = value.numberValue();
    if (std::isnan(hours))
        return kDefaultShiftHours;
    // A window shifted by more than a year says nothing more, and the date arithmetic must not overflow.
    return qint64(std::clamp(std::trunc(hours), double(-kMaximumShiftHours), double(kMaximumShiftHours)));
}

} // namespace

std::optional<QDateTime> parsePresetDate(const QString &text, int year, const QTimeZone &zone)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{2})/(\d{2})(?:/(\d{4}))?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int day = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    const int fullYear = match.hasCaptured(3) ? match.captured(3).toInt() : year;
    // QDate is always the Gregorian calendar, whatever calendar the device shows.
    const QDate date(fullYear, month, day);
    if (!date.isValid())
        return std::nullopt;
    // The start of the day: where midnight falls into a daylight-saving gap, the first instant that exists.
    return date.startOfDay(zone);
}

std::optional<GroupPreset> findActivePreset(const QList<GroupPreset> &presets, const QDateTime &date,
                                            const ThemeContext &context)
{
    const int year = date.toTimeZone(context.timeZone).date().year();
    const qint64 remoteBefore = remoteHours(context, QStringLiteral("shareableContentHoursBefore"));
    const qint64 remoteAfter = remoteHours(context, QStringLiteral("shareableContentHoursAfter"));

    for (GroupPreset preset : presets) {
        const GroupPresetInfo &row = group_presets::info(preset);
        if (row.countries && !(context.region && row.countries->contains(*context.region)))
            continue;
        if (!row.dates)
            continue;
        const qint64 hoursBefore = row.daysBefore ? qint64(*row.daysBefore) * 24 : remoteBefore;
        const qint64 hoursAfter = row.daysAfter ? qint64(*row.daysAfter) * 24 : remoteAfter;
        for (const QString &text : *row.dates) {
            std::optional<QDateTime> day = parsePresetDate(text, year, context.timeZone);
            if (!day)
                continue;
            // Elapsed hours, not wall-clock ones: across a change of daylight-saving time the window keeps
            // its length, and the whole day still belongs to it.
            const QDateTime start = day->addSecs(-hoursBefore * 3600);
            const QDateTime end = day->addSecs((hoursAfter + 24) * 3600);
            const auto [earlier, later] = std::minmax(start, end);
            if (earlier <= date && date <= later)
                return preset;
        }
    }
    return std::nullopt;
}

SeasonalPresetChoice selectSeasonalPresets(const ThemeContext &context)
{
    SeasonalPresetChoice choice;
    if (!context.config
        || !context.config->remoteParameterValue(QStringLiteral("isShareableContentAutomatic")).boolValue())
        return choice;
    choice.isAutomatic = true;
    const QDateTime now = context.now();
    choice.seasonal = findActivePreset(group_presets::seasonalPresetCandidates(), now, context);
    choice.endOfTheMonth = findActivePreset({GroupPreset::endOfTheMonth}, now, context);
    return choice;
}

} // namespace velmorant::seasonal_presets
