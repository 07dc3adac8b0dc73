#pragma once

#include "core/statistics/download_record_store.h"

namespace velmorant {

/// The statistics' download records kept as Analytics rows of the app's store. Installed by the store's
/// set-up; reads go through the main thread's context.
class AnalyticsDownloadRecordStore final : public DownloadRecordStore
{
public:
    void addRecord(platform::Database &context, const DownloadRecord &record) override;
    QList<std::optional<QDateTime>> recordDates(qint16 eventType,
                                                std::optional<qint64> referenceProfileId) const override;
};

} // namespace velmorant
