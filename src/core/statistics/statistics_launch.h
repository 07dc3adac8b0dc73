#pragma once

#include <QString>

namespace velmorant {

/// The folder of the local analytics files: "Analytics" in the app's data root; empty when the data
/// root is unknown.
QString defaultAnalyticsFolder();

/// Connects the statistics for this process, before anything logs: the local usage-analytics and
/// measurement services write their JSON-lines files into `analyticsFolder` (none are installed when it
/// is empty, and the events then go nowhere), and the remote configuration logs through the statistics.
/// What the statistics still hold when the application quits is sent as it quits.
void installStatistics(const QString &analyticsFolder = defaultAnalyticsFolder());

} // namespace velmorant
