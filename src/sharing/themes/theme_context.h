#pragma once

#include "platform/dispatch/clock.h"

#include <QString>
#include <QTimeZone>
#include <optional>

namespace velmorant {

class AppConfigSwift;

/// What the choice of themes reads from outside: the clock, the time zone of the user's days, the user's
/// region and the remote configuration. The dates of themes are always Gregorian, whatever the device's
/// calendar; only the time zone is local.
struct ThemeContext
{
    const platform::Clock *clock = nullptr;
    QTimeZone timeZone = QTimeZone::systemTimeZone();
    /// The two-letter region code, compared exactly with the codes of the presets.
    std::optional<QString> region;
    const AppConfigSwift *config = nullptr;

    /// The app's own: the shared scheduler's clock, the calendar's time zone, the system locale's region and
    /// the shared configuration.
    static ThemeContext system();

    QDateTime now() const { return clock->now(); }
};

} // namespace velmorant
