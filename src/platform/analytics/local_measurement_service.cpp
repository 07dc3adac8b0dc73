/*
 * Writes collection switches and accepted events as lines of a JsonLinesLog named fileName in the
 * given folder. Events are checked with isValidEventName and isValidParameterKey before anything
 * is written.
 */
#include "local_measurement_service.h"

#include <QtDebug>

namespace velmorant::platform {

LocalMeasurementService::LocalMeasurementService(const QString &folder, qint64 maxBytes)
    : m_log(folder + u'/' + fileName, maxBytes)
{
}

void LocalMeasurementService::setAnalyticsCollectionEnabled(bool enabled)
{
    // exchange makes the test and the set one atomic step, so a repeated setting, or one beaten by
    // another thread, writes no line.
    if (m_collectionEnabled.exchange(enabled) == enabled)
        return;
    m_log.append(
        {{QStringLiteral("type"), QStringLiteral("collection")}, {QStringLiteral("enabled"), enabled}});
}

void LocalMeasurementService::logEvent(const QString &name, const QVariantMap &parameters)
{
    if (!m_collectionEnabled)
        return;
    if (!isValidEventName(name)) {
        qWarning() << "Measurement: event name refused:" << name;
        return;
    }
    // A single bad key refuses the whole event, and nothing is written for it.
    for (auto it = parameters.keyBegin(); it != parameters.keyEnd(); ++it) {
        if (!isValidParameterKey(*it)) {
            qWarning() << "Measurement: event" << name << "refused for its parameter key" << *it;
            return;
        }
    }
    m_log.append({{QStringLiteral("type"), QStringLiteral("event")},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("parameters"), QJsonObject::fromVariantMap(parameters)}});
}

} // namespace velmorant::platform
