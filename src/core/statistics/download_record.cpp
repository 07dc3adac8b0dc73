/*
 * Holds the process-wide download-record reader in a service slot. The slot's fallback answers
 * every date query with an empty list. `shared` reads the reader and `install` swaps it.
 */
#include "download_record.h"

#include "platform/analytics/service_slot.h"

namespace velmorant {

namespace {
class NoDownloadRecords final : public DownloadRecordReader
{
public:
    QList<std::optional<QDateTime>> downloadRecordDates(qint16, std::optional<qint64>) const override
    {
        return {};
    }
};

platform::ServiceSlot<DownloadRecordReader, NoDownloadRecords> &slot()
{
    static platform::ServiceSlot<DownloadRecordReader, NoDownloadRecords> instance;
    return instance;
}
} // namespace

std::shared_ptr<DownloadRecordReader> DownloadRecordReader::shared()
{
    return slot().get();
}

std::shared_ptr<DownloadRecordReader>
DownloadRecordReader::install(std::shared_ptr<DownloadRecordReader> reader)
{
    // Hands back the reader that was installed before.
    return slot().exchange(std::move(reader));
}

} // namespace velmorant
