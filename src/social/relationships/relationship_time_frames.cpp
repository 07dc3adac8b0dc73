/*
 * Each candidate length is scored against the nearest past download on each side of its ideal
 * start. The best distinct frames are kept, and a weak third one is dropped. The final list is
 * reordered by length.
 */
#include "relationship_time_frames.h"

#include <algorithm>

namespace velmorant {

namespace {
constexpr qint64 DayMs = 86400000;
} // namespace

QList<RelationshipTimeFrame> RelationshipTimeFrames::build(const QList<QDateTime> &downloadDatesNewestFirst,
                                                           const QDateTime &now)
{
    // With one date there is no past download to start from, since the newest is excluded.
    if (downloadDatesNewestFirst.size() < 2)
        return {{7, now, 0.0}, {30, now, 0.0}};

    // Milliseconds throughout, so that a start exactly at a download date scores exactly 0.
    const QList<QDateTime> starts = downloadDatesNewestFirst.mid(1);
    const qint64 nowMs = now.toMSecsSinceEpoch();
    QList<RelationshipTimeFrame> candidates;
    for (const int days : candidateDays) {
        const qint64 length = days * DayMs;
        const qint64 ideal = nowMs - length;
        const QDateTime *after = nullptr;
        const QDateTime *before = nullptr;
        for (const QDateTime &date : starts) {
            const qint64 ms = date.toMSecsSinceEpoch();
            // For example, for 7 days the ideal start is now minus 604800000 ms. A download 6 days
            // ago becomes "after" with score 1/7 ≈ 0.14, and one 9 days ago becomes "before" with
            // score 2/7 ≈ 0.29.
            if (ms >= ideal && (!after || ms < after->toMSecsSinceEpoch()))
                after = &date;
            if (ms < ideal && (!before || ms > before->toMSecsSinceEpoch()))
                before = &date;
        }
        if (after)
            candidates.append({days, *after, double(after->toMSecsSinceEpoch() - ideal) / double(length)});
        if (before)
            candidates.append({days, *before, double(ideal - before->toMSecsSinceEpoch()) / double(length)});
    }
    // The stable sort keeps tied scores in candidate-day order.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const RelationshipTimeFrame &a, const RelationshipTimeFrame &b) { return a.score < b.score; });

    QList<RelationshipTimeFrame> frames = uniqueTimeFrames(candidates).mid(0, maximumFrames);
    // This is still score order, so the dropped frame is the worst of the three.
    if (frames.size() == maximumFrames && frames.constLast().score > thirdFrameMaximumScore)
        frames.removeLast();
    std::stable_sort(
        frames.begin(), frames.end(),
        [](const RelationshipTimeFrame &a, const RelationshipTimeFrame &b) { return a.days < b.days; });
    return frames;
}

QList<RelationshipTimeFrame>
RelationshipTimeFrames::uniqueTimeFrames(const QList<RelationshipTimeFrame> &frames)
{
    QList<RelationshipTimeFrame> kept;
    for (const RelationshipTimeFrame &frame : frames) {
        const bool seen = std::any_of(kept.cbegin(), kept.cend(), [&](const RelationshipTimeFrame &k) {
            // Two lengths landing on the same download collapse into the better-scored one.
            return k.days == frame.days || k.date == frame.date;
        });
        if (!seen)
            kept.append(frame);
    }
    return kept;
}

} // namespace velmorant
