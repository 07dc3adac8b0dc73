/*
 * Converts between the app's clock, Qt dates and stored millisecond dates, and derives an entity's
 * key attribute name.
 */
#include "entity.h"

#include "core/utils/utils.h"
#include "platform/dispatch/scheduler.h"

namespace velmorant {

DateMs storeNow()
{
    return platform::Scheduler::shared().nowMsecsSinceEpoch();
}

DateMs toStoreDate(const QDateTime &date)
{
    return date.toMSecsSinceEpoch();
}

QDateTime fromStoreDate(DateMs date)
{
    // The result is in UTC, so every stored date reads back as one instant, whatever the local
    // time zone.
    return QDateTime::fromMSecsSinceEpoch(date, Qt::UTC);
}

QString primaryKeyOfEntity(const QString &entityName)
{
    return Utils::uncapitalizeString(entityName) + QStringLiteral("ID");
}

} // namespace velmorant
