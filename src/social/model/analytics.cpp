#include "analytics.h"

#include "profile.h"

namespace velmorant {

void Analytics::insert(StoreContext &context)
{
    context.execute(
        "INSERT INTO analytics(reference_profile, event_type, date, error, value) VALUES (?, ?, ?, ?, ?)",
        referenceProfile, eventType, date, error, value);
    rowId = context.lastInsertRowId();
}

void Analytics::recordRelationshipDownload(StoreContext &context, const Profile *profile, OptionalDate date,
                                           RelationshipDownloadOutcome outcome)
{
    Analytics record;
    if (profile && profile->rowId != 0)
        record.referenceProfile = profile->rowId;
    record.eventType = relationshipDownloadEventType;
    record.date = date.value_or(storeNow());
    switch (outcome) {
    case RelationshipDownloadOutcome::complete:
        break;
    case RelationshipDownloadOutcome::rateLimited:
        record.error = rateLimitedError;
        break;
    case RelationshipDownloadOutcome::saveFailed:
        record.error = saveFailedError;
        break;
    }
    record.insert(context);
}

QList<DateMs> Analytics::relationshipDownloadDates(StoreContext &context, const Profile *profile)
{
    const auto readDate = [](const platform::Statement &s) {
        return s.column<DateMs>(0);
    };
    if (!profile) {
        return context.fetch("SELECT date FROM analytics WHERE event_type = ? AND date IS NOT NULL"
                             " ORDER BY date DESC",
                             readDate, relationshipDownloadEventType);
    }
    return context.fetch("SELECT date FROM analytics WHERE event_type = ? AND reference_profile = ?"
                         " AND date IS NOT NULL ORDER BY date DESC",
                         readDate, relationshipDownloadEventType, profile->rowId);
}

} // namespace velmorant
