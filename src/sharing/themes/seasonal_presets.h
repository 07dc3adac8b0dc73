#pragma once

#include "group_presets.h"
#include "theme_context.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <optional>

namespace velmorant {

/// The automatic choice: off, or the seasonal preset and the end-of-the-month preset that apply now.
struct SeasonalPresetChoice
{
    bool isAutomatic = false;
    std::optional<GroupPreset> seasonal;
    std::optional<GroupPreset> endOfTheMonth;
};

namespace seasonal_presets {

/// The largest shift of a preset's window, either way: one leap year. Remote hours beyond it are clamped.
constexpr qint64 kMaximumShiftHours = 8784;

/// "dd/MM/yyyy", or "dd/MM" in the given Gregorian year, as the local midnight of that day in the zone.
/// None for any other text or a day that does not exist.
std::optional<QDateTime> parsePresetDate(const QString &text, int year, const QTimeZone &zone);

/// The first preset of the list that applies at `date` in the context's region and time zone, or none.
std::optional<GroupPreset> findActivePreset(const QList<GroupPreset> &presets, const QDateTime &date,
                                            const ThemeContext &context);

/// Reads "isShareableContentAutomatic", then asks for the seasonal and end-of-the-month presets of now.
SeasonalPresetChoice selectSeasonalPresets(const ThemeContext &context);

} // namespace seasonal_presets

} // namespace velmorant
