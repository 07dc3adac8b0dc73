#pragma once

#include "user_record.h"

#include <QList>
#include <optional>

namespace velmorant::sandbox {

/// Every user the server can name, by index: a user's record is derived from the seed and its index, so
/// millions of followers cost nothing until they are looked at. Index 0 is the demo account; indices
/// 1..legacyCount() carry small pre-2010 ids (below 2^32) so that text and numeric order differ; every
/// other id is a 19-digit snowflake whose low bits are the index.
class Population
{
public:
    static constexpr qint64 Capacity = qint64(1) << 22;

    Population(quint64 seed, qint64 anchorMsecs);

    static const QList<qint64> &legacyIds();
    static qint64 legacyCount() { return legacyIds().size(); }

    qint64 size() const { return m_size; }
    /// Reserves `count` new indices and answers the first, or -1 when the population is full.
    qint64 allocate(qint64 count);

    qint64 idOf(qint64 index) const;
    /// The index of a known id, or none.
    std::optional<qint64> indexOf(qint64 id) const;
    /// The index behind a generated screen name ("name_3k7": base 36 after the last "_"), or none.
    std::optional<qint64> indexOfScreenName(const QString &screenName) const;
    /// About 0.5 % of generated users are suspended and 0.3 % deleted; cheap to ask for a whole page.
    bool isSuspended(qint64 index) const;
    bool isDeleted(qint64 index) const;
    /// The record of a generated user (counts included; the graph may override them).
    UserRecord synthesize(qint64 index) const;

private:
    qint64 createdMsecs(qint64 index) const;

    quint64 m_seed;
    qint64 m_anchorMsecs;
    qint64 m_size;
};

} // namespace velmorant::sandbox
