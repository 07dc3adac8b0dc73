/*
 * Chooses the folder for the local analytics files, then installs the local services, the config
 * event logger and a quit hook that sends the statistics events still held.
 */
#include "statistics_launch.h"

#include "platform/analytics/local_measurement_service.h"
#include "platform/analytics/local_usage_analytics_service.h"
#include "platform/files/app_folders.h"
#include "statistics_config_event_logger.h"
#include "statistics_helper.h"

#include <QCoreApplication>
#include <QtDebug>
#include <mutex>

namespace velmorant {

QString defaultAnalyticsFolder()
{
    const QString root = platform::AppFolders::dataRoot();
    return root.isEmpty() ? QString() : root + QStringLiteral("/Analytics");
}

void installStatistics(const QString &analyticsFolder)
{
    // With no folder no services are installed, but the config logger below still is.
    if (analyticsFolder.isEmpty()) {
        qWarning("Statistics: the app's data folder is unknown, so analytics events are not kept.");
    } else {
        platform::UsageAnalyticsService::install(
            std::make_shared<platform::LocalUsageAnalyticsService>(analyticsFolder));
        platform::MeasurementService::install(
            std::make_shared<platform::LocalMeasurementService>(analyticsFolder));
    }
    ConfigEventLogger::install(std::make_shared<StatisticsConfigEventLogger>());
    // Events held behind a session start still waiting for its probe go out before the process ends.
    static std::once_flag quitHook;
    // The hook is connected only when an application object already exists, and call_once keeps
    // repeated installs from connecting it twice; the application is also the connection's
    // context, so the connection ends with it.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        std::call_once(quitHook, [application] {
            QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                             [] { StatisticsHelper::sendHeldEvents(); });
        });
    }
}

} // namespace velmorant
