/*
 * Keeps statistics download records as Analytics rows. A record is written in the caller's
 * context, while dates are read through DatabaseHelper, for one event type and optionally for one
 * reference profile.
 */
#include "analytics_download_record_store.h"

#include "analytics.h"
#include "database_helper.h"

namespace velmorant {

void AnalyticsDownloadRecordStore::addRecord(platform::Database &context, const DownloadRecord &record)
{
    Analytics row;
    row.referenceProfile = record.referenceProfileId;
    row.eventType = record.eventType;
    // An invalid date is left unset, so the row's date column stays null and reads back as none.
    if (record.date.isValid())
        row.date = toStoreDate(record.date);
    row.error = record.error;
    row.insert(context);
}

QList<std::optional<QDateTime>>
AnalyticsDownloadRecordStore::recordDates(qint16 eventType, std::optional<qint64> referenceProfileId) const
{
    QList<OptionalDate> stored;
    const auto readDate = [](const platform::Statement &s) {
        return s.column<OptionalDate>(0);
    };
    const OptionalError error = DatabaseHelper::readWithBlock([&](StoreContext &context) {
        if (referenceProfileId) {
            stored
                = context.fetch("SELECT date FROM analytics WHERE event_type = ? AND reference_profile = ?",
                                readDate, eventType, *referenceProfileId);
        } else {
            stored = context.fetch("SELECT date FROM analytics WHERE event_type = ?", readDate, eventType);
        }
    });
    QList<std::optional<QDateTime>> dates;
    // A failed read gives an empty list, the same as no matching rows.
    if (error)
        return dates;
    for (const OptionalDate &date : std::as_const(stored))
        dates.append(date ? std::optional(fromStoreDate(*date)) : std::nullopt);
    return dates;
}

} // namespace velmorant
