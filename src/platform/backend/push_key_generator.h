#pragma once

#include <QString>
#include <array>
#include <mutex>

namespace velmorant::platform {

/// Makes the keys of new database children: 8 characters of the time in milliseconds and 12 random ones,
/// from an alphabet in ASCII order, so that keys sort in the order they were made. Two keys made in the
/// same millisecond differ by an increment of the random part, which keeps that order.
class PushKeyGenerator
{
public:
    static PushKeyGenerator &shared();

    /// A key for the time of the shared scheduler.
    QString nextKey();
    QString nextKey(qint64 msecsSinceEpoch);

private:
    std::mutex m_mutex;
    qint64 m_lastTime = -1;
    std::array<int, 12> m_random {};
};

} // namespace velmorant::platform
