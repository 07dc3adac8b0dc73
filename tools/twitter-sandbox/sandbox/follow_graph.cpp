/*
 * Keeps each user's follower and friend id lists, keyed by user and direction, and generates a
 * list from the Source only on its first use. A change never edits an array: it builds a new one
 * and swaps the entry's shared pointer, so a Snapshot handed out earlier still shows the old
 * contents. contains keeps a sorted copy for each entry and sorts again only when the entry's
 * pointer has changed since the last sort. remember and remembered give snapshots numbers that
 * cursors can use later, and each number is tied to the list it was taken of.
 */
#include "follow_graph.h"

#include <algorithm>

namespace velmorant::sandbox {

FollowGraph::FollowGraph(Source source)
    : m_source(std::move(source))
{
}

FollowGraph::Entry &FollowGraph::entry(qint64 user, Direction direction)
{
    const Key key {user, int(direction)};
    auto it = m_lists.find(key);
    // Only the first touch calls generate, so each user and direction is generated at most once.
    // Later calls reuse the stored entry.
    if (it == m_lists.end()) {
        Entry fresh;
        fresh.ids = std::make_shared<const Ids>(m_source.generate(user, direction));
        // std::map keeps references to its elements valid across later insertions, so callers can
        // hold the returned Entry& while other entries are created.
        it = m_lists.emplace(key, std::move(fresh)).first;
    }
    return it->second;
}

void FollowGraph::replace(Entry &entry, Ids ids)
{
    // The array is swapped, not edited, so holders of the old pointer keep the old ids. sortedFor
    // still points at the old array, so contains sees the change.
    entry.ids = std::make_shared<const Ids>(std::move(ids));
}

FollowGraph::Snapshot FollowGraph::list(qint64 user, Direction direction)
{
    return entry(user, direction).ids;
}

qint64 FollowGraph::size(qint64 user, Direction direction) const
{
    const auto it = m_lists.find(Key {user, int(direction)});
    // This never generates a list. An untouched list reports plannedSize, and a list that has been
    // touched reports its real length, which follow and unfollow may have changed.
    return it == m_lists.end() ? m_source.plannedSize(user, direction) : qint64(it->second.ids->size());
}

bool FollowGraph::contains(qint64 user, Direction direction, qint64 other)
{
    Entry &e = entry(user, direction);
    // Pointers are compared, not contents: after any replace, the first contains sorts the whole
    // list again. Until then, sortedFor keeps the old array alive.
    if (e.sortedFor != e.ids) {
        e.sorted.assign(e.ids->begin(), e.ids->end());
        std::sort(e.sorted.begin(), e.sorted.end());
        e.sortedFor = e.ids;
    }
    return std::binary_search(e.sorted.begin(), e.sorted.end(), other);
}

void FollowGraph::follow(qint64 follower, qint64 followed)
{
    // Each end is checked on its own, so calling follow twice adds no duplicate id.
    if (!contains(follower, Direction::Friends, followed))
        prepend(follower, Direction::Friends, {followed});
    if (!contains(followed, Direction::Followers, follower))
        prepend(followed, Direction::Followers, {follower});
}

void FollowGraph::unfollow(qint64 follower, qint64 followed)
{
    // An edge that is absent is a no-op here, but both lists are still generated if they were
    // untouched.
    remove(follower, Direction::Friends, {followed});
    remove(followed, Direction::Followers, {follower});
}

void FollowGraph::prepend(qint64 user, Direction direction, const Ids &ids)
{
    Entry &e = entry(user, direction);
    Ids next;
    // New ids go first. For example, prepending {7} to [3,5] gives [7,3,5].
    next.reserve(ids.size() + e.ids->size());
    next.insert(next.end(), ids.begin(), ids.end());
    next.insert(next.end(), e.ids->begin(), e.ids->end());
    replace(e, std::move(next));
}

void FollowGraph::remove(qint64 user, Direction direction, const QSet<qint64> &ids)
{
    Entry &e = entry(user, direction);
    Ids next;
    next.reserve(e.ids->size());
    std::copy_if(e.ids->begin(), e.ids->end(), std::back_inserter(next),
                 [&](qint64 id) { return !ids.contains(id); });
    // When nothing was removed the pointer stays the same, so the sorted copy and any remembered
    // number stay valid.
    if (next.size() != e.ids->size())
        replace(e, std::move(next));
}

quint64 FollowGraph::remember(const Snapshot &snapshot, qint64 user, Direction direction)
{
    // Keyed by raw pointer, so the same snapshot always gets the same number. The shared_ptr
    // stored in m_snapshots keeps that array, and so that address, alive.
    const auto known = m_snapshotNumbers.constFind(snapshot.get());
    if (known != m_snapshotNumbers.constEnd())
        return *known;
    // Numbers start at 1, so 0 is never issued.
    const quint64 number = m_nextSnapshot++;
    m_snapshots.insert(number, {snapshot, {user, int(direction)}});
    m_snapshotNumbers.insert(snapshot.get(), number);
    return number;
}

FollowGraph::Snapshot FollowGraph::remembered(quint64 number, qint64 user, Direction direction) const
{
    const auto found = m_snapshots.constFind(number);
    // A number taken of another user's or direction's list gives an empty Snapshot instead of that
    // list's ids.
    if (found == m_snapshots.constEnd() || found->owner != Key {user, int(direction)})
        return {};
    return found->ids;
}

} // namespace velmorant::sandbox
