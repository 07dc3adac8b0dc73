#pragma once

#include <QHash>
#include <QSet>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace velmorant::sandbox {

/// Who follows whom: per user, the followers and the followed accounts ("friends"), newest first, as
/// plain int64 arrays (8 MB per million) that are generated only when first asked for. A list is never
/// changed in place: a change makes a new array, so a page reader holding the old one (a cursor over a
/// snapshot) keeps a stable view.
class FollowGraph
{
public:
    enum class Direction { Followers, Friends };
    using Ids = std::vector<qint64>;
    using Snapshot = std::shared_ptr<const Ids>;

    struct Source
    {
        /// The length a list will have when generated.
        std::function<qint64(qint64 user, Direction)> plannedSize;
        std::function<Ids(qint64 user, Direction)> generate;
    };

    explicit FollowGraph(Source source);

    Snapshot list(qint64 user, Direction direction);
    qint64 size(qint64 user, Direction direction) const;
    bool contains(qint64 user, Direction direction, qint64 other);

    /// Adds or removes the edge follower -> followed at both ends.
    void follow(qint64 follower, qint64 followed);
    void unfollow(qint64 follower, qint64 followed);
    /// Puts ids at the front (newest), or takes them out, of one list.
    void prepend(qint64 user, Direction direction, const Ids &ids);
    void remove(qint64 user, Direction direction, const QSet<qint64> &ids);

    /// Keeps a snapshot of one user's list alive under a number, for cursors that must stay stable while
    /// the list changes.
    quint64 remember(const Snapshot &snapshot, qint64 user, Direction direction);
    /// The snapshot under that number, or none when it was taken of another list.
    Snapshot remembered(quint64 number, qint64 user, Direction direction) const;

private:
    struct Entry
    {
        Snapshot ids;
        Snapshot sortedFor; // the list the sorted copy was made from
        std::vector<qint64> sorted;
    };
    using Key = std::pair<qint64, int>;
    struct Remembered
    {
        Snapshot ids;
        Key owner;
    };

    Entry &entry(qint64 user, Direction direction);
    void replace(Entry &entry, Ids ids);

    Source m_source;
    std::map<Key, Entry> m_lists;
    QHash<quint64, Remembered> m_snapshots;
    QHash<const Ids *, quint64> m_snapshotNumbers;
    quint64 m_nextSnapshot = 1;
};

} // namespace velmorant::sandbox
