#pragma once

#include "download_record.h"

#include <QList>
#include <memory>
#include <optional>

namespace velmorant {

namespace platform {
class Database;
}

/// Where the download records are kept: the data model implements it over its store and installs it at
/// start-up. Until then records are not kept and none are read.
class DownloadRecordStore
{
public:
    virtual ~DownloadRecordStore() = default;

    /// Adds the record through the save context of the running save block, whose save writes it.
    virtual void addRecord(platform::Database &context, const DownloadRecord &record) = 0;
    /// The dates of the records of the event type, of the profile or of every profile when none, in any
    /// order; a record without a date gives none. Main thread, the store's default context.
    virtual QList<std::optional<QDateTime>> recordDates(qint16 eventType,
                                                        std::optional<qint64> referenceProfileId) const = 0;

    static std::shared_ptr<DownloadRecordStore> shared();
    /// Installs the store for the whole process and returns the previous one; null means none.
    static std::shared_ptr<DownloadRecordStore> install(std::shared_ptr<DownloadRecordStore> store);
};

} // namespace velmorant
