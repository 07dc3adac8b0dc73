#pragma once

#include <QDateTime>
#include <QList>
#include <memory>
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

/// The save context of a running save block, as the statistics see it: the store side implements it over
/// its context, so that the record joins the block's changes and is saved (or dropped) with them.
class DownloadRecordWriter
{
public:
    virtual ~DownloadRecordWriter() = default;
    virtual void addDownloadRecord(const DownloadRecord &record) = 0;
};

/// The stored download records as the main thread reads them (the store's default context). The store
/// side installs its reader at start-up; until then there are no records.
class DownloadRecordReader
{
public:
    virtual ~DownloadRecordReader() = default;
    /// The dates of the records of this event type, of the profile or of every profile when none, in any
    /// order; a record without a date gives none.
    virtual QList<std::optional<QDateTime>>
    downloadRecordDates(qint16 eventType, std::optional<qint64> referenceProfileId) const = 0;

    static std::shared_ptr<DownloadRecordReader> shared();
    /// Installs the reader for the whole process and returns the previous one; null means no records.
    static std::shared_ptr<DownloadRecordReader> install(std::shared_ptr<DownloadRecordReader> reader);
};

} // namespace velmorant
