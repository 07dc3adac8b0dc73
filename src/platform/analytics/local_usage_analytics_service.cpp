/*
 * Turns usage-analytics calls into typed lines of a JsonLinesLog in the given folder. startSession
 * is the gate: until it is called with a non-blank key, write drops every event and every
 * timed-event start and end. Location reporting only sets the preciseLocation flag on the session
 * line.
 */
#include "local_usage_analytics_service.h"

#include <QtDebug>

namespace velmorant::platform {

LocalUsageAnalyticsService::LocalUsageAnalyticsService(const QString &folder, qint64 maxBytes)
    : m_log(folder + u'/' + fileName, maxBytes)
{
}

void LocalUsageAnalyticsService::setLocationReportingEnabled(bool enabled)
{
    // Read only by startSession, so a change after the session line is written shows in no line.
    m_locationReporting = enabled;
}

void LocalUsageAnalyticsService::startSession(const QString &apiKey, const QVariantMap &launchOptions)
{
    // A key of only whitespace counts as none; a later call with a real key can still start the
    // session.
    if (apiKey.trimmed().isEmpty()) {
        qWarning("Usage analytics: no API key is configured, so usage analytics stays off.");
        return;
    }
    // Set before the session line is written, so calls from other threads may log events just
    // ahead of it.
    m_sessionStarted = true;
    QJsonObject record {{QStringLiteral("type"), QStringLiteral("sessionStart")},
                        {QStringLiteral("preciseLocation"), bool(m_locationReporting)},
                        {QStringLiteral("launchOptions"), QJsonObject::fromVariantMap(launchOptions)}};
    m_log.append(std::move(record));
}

void LocalUsageAnalyticsService::logEvent(const QString &name, const QVariantMap &parameters)
{
    // Events carry their parameters; timed-event lines carry only the name.
    write(QStringLiteral("event"), name, &parameters);
}

void LocalUsageAnalyticsService::logTimedEventStart(const QString &name)
{
    write(QStringLiteral("timedEventStart"), name);
}

void LocalUsageAnalyticsService::endTimedEvent(const QString &name)
{
    write(QStringLiteral("timedEventEnd"), name);
}

void LocalUsageAnalyticsService::write(const QString &type, const QString &name,
                                       const QVariantMap *parameters)
{
    if (!m_sessionStarted)
        return;
    QJsonObject record {{QStringLiteral("type"), type}, {QStringLiteral("name"), name}};
    if (parameters)
        record.insert(QStringLiteral("parameters"), QJsonObject::fromVariantMap(*parameters));
    m_log.append(std::move(record));
}

} // namespace velmorant::platform
