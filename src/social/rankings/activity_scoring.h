#pragma once

#include "social/model/entity.h"

#include <QDateTime>

namespace velmorant {

/// The scoring steps of the top-fans and top-tweets refreshes. Each runs inside the caller's save, so the
/// previous ranking stays whole until the new scores are written in that one transaction: a refresh that
/// fails before it leaves every score as it was.
class ActivityScoring
{
public:
    /// Scores every account that retweeted one of the reference account's tweets (1.2 for the retweet's
    /// author) or mentioned it (1.2 for the tweet's author and 1.0 for each tag's author), each weighted by
    /// the age of the tweet. Every fan of the account first moves its score to the previous score; fans
    /// scored now get the new score and `runDate`, new fans start with no previous score. The account
    /// itself is never its own fan. Answers the number of fans scored.
    static qint32 scoreFans(StoreContext &context, RowId referenceProfile, DateMs runDate,
                            const QDateTime &now);

    /// Scores every ranked tweet of the account: likes + reactions + 1.1 × comments + 1.1 × shares,
    /// weighted by the tweet's age. Rows up to `lastRowBeforeRun` move their score to the previous score
    /// first; rows made by this refresh (later ids) stay without one.
    static void scoreContentItems(StoreContext &context, RowId referenceProfile, RowId lastRowBeforeRun,
                                  const QDateTime &now);

    /// The number of ranked rows of a group of the account, and the maximum and the sum of their scores.
    struct Totals
    {
        qint32 count = 0;
        float maximum = 0;
        float sum = 0;
    };
    static Totals totals(StoreContext &context, RowId referenceProfile, qint16 groupType);

    /// The highest row id of the ranked rows when a refresh starts.
    static RowId lastTopElementRow(StoreContext &context);
};

} // namespace velmorant
