/*
 * Holds the process-wide download-record store in a service slot. Until a store is installed, the
 * fallback warns once per added record and drops it, and every date query gets an empty list.
 * `shared` reads the store and `install` swaps it.
 */
#include "download_record_store.h"

#include "platform/analytics/service_slot.h"

#include <QtDebug>

namespace velmorant {

namespace {
class NoDownloadRecordStore final : public DownloadRecordStore
{
public:
    void addRecord(platform::Database &, const DownloadRecord &) override
    {
        // Logged once for each record, so every dropped record shows.
        qWarning("Download records: no store is installed, so the record is not kept.");
    }
    QList<std::optional<QDateTime>> recordDates(qint16, std::optional<qint64>) const override { return {}; }
};

platform::ServiceSlot<DownloadRecordStore, NoDownloadRecordStore> &recordStoreSlot()
{
    static platform::ServiceSlot<DownloadRecordStore, NoDownloadRecordStore> instance;
    return instance;
}
} // namespace

std::shared_ptr<DownloadRecordStore> DownloadRecordStore::shared()
{
    return recordStoreSlot().get();
}

std::shared_ptr<DownloadRecordStore> DownloadRecordStore::install(std::shared_ptr<DownloadRecordStore> store)
{
    // Hands back the store that was installed before; the caller can restore it.
    return recordStoreSlot().exchange(std::move(store));
}

} // namespace velmorant
