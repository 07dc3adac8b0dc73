#pragma once

#include <QDateTime>
#include <QList>

namespace velmorant {

/// One choice of the followers screen's "since" control: a nominal length in days and the start date the
/// tiles count from, which is always the date of a past download (changes are only known at downloads),
/// or the moment of building for the fallback frames.
struct RelationshipTimeFrame
{
    int days = 0;
    QDateTime date;
    /// How far `date` lies from the ideal start (now minus `days`), as a fraction of the frame's length.
    double score = 0;

    friend bool operator==(const RelationshipTimeFrame &, const RelationshipTimeFrame &) = default;
};

class RelationshipTimeFrames
{
public:
    /// The candidate lengths, in the order they are tried.
    static constexpr int candidateDays[] = {3, 7, 30, 60, 180};
    static constexpr int maximumFrames = 3;
    /// A third frame stays only when its start lies this close to its ideal start.
    static constexpr double thirdFrameMaximumScore = 0.35;

    /// The frames for the dates of the recorded relationship downloads (newest first; the newest, normally
    /// the download just made, is not a start) at `now`: at most three, shortest first, no two with the
    /// same length or start. With fewer than two dates: 7 and 30 days, both starting at `now`.
    static QList<RelationshipTimeFrame> build(const QList<QDateTime> &downloadDatesNewestFirst,
                                              const QDateTime &now);

    /// The frames in order, leaving out each whose length or start a frame kept before has.
    static QList<RelationshipTimeFrame> uniqueTimeFrames(const QList<RelationshipTimeFrame> &frames);
};

} // namespace velmorant
