#pragma once

#include "entity.h"

#include <QByteArray>

namespace velmorant {

/// A stored record about a download of a reference account: the statistics' download records (event type
/// 21 for a relationship download, written and read through AnalyticsDownloadRecordStore). The analytics
/// services are another thing.
struct Analytics
{
    RowId rowId = 0;
    OptionalDate date;
    qint16 eventType = 0;
    std::optional<qint16> error;
    std::optional<QByteArray> value; // an archived object; unused by the download records
    std::optional<RowId> referenceProfile;

    void insert(StoreContext &context);

    friend bool operator==(const Analytics &, const Analytics &) = default;
};

} // namespace velmorant
