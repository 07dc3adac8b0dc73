/*
 * Assembles the context the theme choice reads from the process-wide scheduler, calendar, system
 * locale and configuration singletons.
 */
#include "theme_context.h"

#include "core/config/app_config_swift.h"
#include "core/utils/calendar.h"
#include "platform/dispatch/scheduler.h"

#include <QLocale>

namespace velmorant {

ThemeContext ThemeContext::system()
{
    ThemeContext context;
    context.clock = &platform::Scheduler::shared();
    context.timeZone = Calendar::timeZone();
    const QLocale::Territory territory = QLocale::system().territory();
    // AnyTerritory has no code, so the region then stays absent.
    if (territory != QLocale::AnyTerritory)
        context.region = QLocale::territoryToCode(territory);
    context.config = &AppConfigSwift::shared();
    return context;
}

} // namespace velmorant
