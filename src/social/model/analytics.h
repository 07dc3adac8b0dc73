#pragma once

#include "entity.h"

#include <QByteArray>
#include <QList>

namespace velmorant {

struct Profile;

/// How a relationship download ended, as its record keeps it.
enum class RelationshipDownloadOutcome {
    complete, // no error stored
    rateLimited, // error 88
    saveFailed, // error 1
};

/// A stored record about a download of a reference account. (The analytics services are another thing.)
struct Analytics
{
    /// The event type of a relationship download's record.
    static constexpr qint16 relationshipDownloadEventType = 21;
    static constexpr qint16 rateLimitedError = 88;
    static constexpr qint16 saveFailedError = 1;

    RowId rowId = 0;
    OptionalDate date;
    qint16 eventType = 0;
    std::optional<qint16> error;
    std::optional<QByteArray> value; // an archived object; unused by the relationship records
    std::optional<RowId> referenceProfile;

    void insert(StoreContext &context);

    /// Adds the record of one relationship download of the profile (or of none), dated `date` or now.
    /// Runs inside the caller's save block, which saves it.
    static void recordRelationshipDownload(StoreContext &context, const Profile *profile, OptionalDate date,
                                           RelationshipDownloadOutcome outcome);
    /// The dates of the relationship-download records of the profile (of every profile when none), newest
    /// first; records without a date are left out.
    static QList<DateMs> relationshipDownloadDates(StoreContext &context, const Profile *profile);

    friend bool operator==(const Analytics &, const Analytics &) = default;
};

} // namespace velmorant
