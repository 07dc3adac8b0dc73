#pragma once

#include <QDateTime>
#include <optional>

namespace velmorant {

/// One stored download record of a profile, as the statistics hand it to the store (its `Analytics` rows).
struct DownloadRecord
{
    /// Event type of a relationship download.
    static constexpr qint16 relationshipDownloadEventType = 21;
    /// Error of a download that reached Twitter's rate limit, and of one whose save failed.
    static constexpr qint16 rateLimitedError = 88;
    static constexpr qint16 saveFailedError = 1;

    std::optional<qint64> referenceProfileId; // row id of the profile; none stores the row without one
    qint16 eventType = 0;
    QDateTime date;
    std::optional<qint16> error;

    friend bool operator==(const DownloadRecord &, const DownloadRecord &) = default;
};

} // namespace velmorant
