#pragma once

#include <QHash>
#include <QList>

namespace velmorant::sandbox {

/// The limits on writing: status updates per 3 hours and follows per day, per account, as rolling
/// windows on the server clock.
class PostingLimits
{
public:
    static constexpr qint64 UpdateWindowMsecs = 3 * 3600 * 1000LL;
    static constexpr qint64 FollowWindowMsecs = 24 * 3600 * 1000LL;

    /// Counts a status update; false when the account is over its limit.
    bool takeUpdate(qint64 userId, qint64 nowMsecs, int limit)
    {
        return take(m_updates, userId, nowMsecs, UpdateWindowMsecs, limit);
    }
    bool takeFollow(qint64 userId, qint64 nowMsecs, int limit)
    {
        return take(m_follows, userId, nowMsecs, FollowWindowMsecs, limit);
    }

private:
    static bool take(QHash<qint64, QList<qint64>> &times, qint64 userId, qint64 nowMsecs, qint64 window,
                     int limit)
    {
        QList<qint64> &list = times[userId];
        list.removeIf([&](qint64 t) { return t <= nowMsecs - window; });
        if (list.size() >= limit)
            return false;
        list.append(nowMsecs);
        return true;
    }

    QHash<qint64, QList<qint64>> m_updates;
    QHash<qint64, QList<qint64>> m_follows;
};

} // namespace velmorant::sandbox
