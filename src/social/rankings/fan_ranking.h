#pragma once

#include "social/engine/top_element_filter.h"
#include "social/model/profile.h"
#include "social/model/top_element.h"

#include <QList>

namespace velmorant {

/// Which fans of an account a ranking keeps, from the filter values a screen selected.
struct FanCriteria
{
    enum class Movement { none, climbing, falling };

    /// Whether the fan follows the account; none: either.
    std::optional<bool> fanFollows;
    /// Whether the account follows the fan; none: either.
    std::optional<bool> followsFan;
    /// Only fans new in the last ranking.
    bool newOnly = false;
    /// Values that cannot hold together ("Mutual" and "None").
    bool matchesNothing = false;
    Movement movement = Movement::none;

    /// The values of the "Relationship" and "Ranking" filters, known by their names; values without a
    /// condition ("All") add none.
    static FanCriteria fromFilterValues(const TopElementFilterValueList &values);
    FanCriteria &add(const QString &valueName);
};

/// One ranked fan as a query answers it: the stored row, with its rank and rank gap set for this answer
/// only, and its account.
struct RankedFan
{
    Fan fan;
    Profile profile;
};

/// The ranking of an account's fans with a positive score: by score, then by account id as text (so "9"
/// comes before "10"), numbered from 1, with rank gaps against the previous ranking.
class FanRanking
{
public:
    struct Answer
    {
        QList<RankedFan> rows;
        qint32 count = 0;
    };

    FanRanking(RowId referenceProfile, FanCriteria criteria);

    /// At most `visibleCount` fans (0: all). A fan whose previous score is at least the lowest positive
    /// previous score of the ranked fans gets its position in the previous ranking (the first 1000 by
    /// previous score) minus its rank as gap. "Climbing" and "Falling" keep the fans among the first 1000
    /// whose gap is positive or negative, ordered by the gap, renumbered, and count them.
    Answer fetch(StoreContext &context, int visibleCount) const;
    qint32 count(StoreContext &context) const;

private:
    RowId m_referenceProfile;
    FanCriteria m_criteria;
};

} // namespace velmorant
