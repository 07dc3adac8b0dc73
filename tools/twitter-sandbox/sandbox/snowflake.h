#pragma once

#include <QtGlobal>

namespace velmorant::sandbox {

/// Twitter-style ids: milliseconds since Twitter's epoch in the high bits, 22 low bits free. Ids made
/// after mid-2018 have 19 digits, far above 2^53, and grow with time.
class Snowflake
{
public:
    static constexpr qint64 EpochMsecs = 1288834974657LL;
    static constexpr quint32 LowMask = (1u << 22) - 1;

    static qint64 make(qint64 msecsSinceEpoch, quint32 low)
    {
        return ((msecsSinceEpoch - EpochMsecs) << 22) | (low & LowMask);
    }
    static qint64 msecs(qint64 id) { return (id >> 22) + EpochMsecs; }
    static quint32 low(qint64 id) { return quint32(id) & LowMask; }
};

} // namespace velmorant::sandbox
