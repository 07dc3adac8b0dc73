#pragma once

#include "relationship.h"
#include "relationship_direction.h"
#include "relationship_query.h"
#include "social/engine/top_element_manager.h"

#include <QList>
#include <atomic>
#include <functional>
#include <optional>

namespace velmorant {

class RelationshipManagerPlatformProtocol;

/// The shared manager of the follower and following lists: it decides whether a download is due, runs it
/// through its Twitter half, and serves pages of edges from the store, newest change first, with the
/// profiles in the page brought up to date. Main thread.
class RelationshipManager : public TopElementManager
{
public:
    /// The list the manager works on; the raw values are Part of the screens' interface.
    using QueryType = RelationshipDirection;
    /// (the rows, or none; the number of all matching rows; the error, or none). Main queue.
    using Completion = std::function<void(std::optional<QList<Relationship>> relationships, qint64 totalCount,
                                          OptionalError error)>;

    RelationshipManager();
    static RelationshipManager &shared();

    QueryType currentQueryType() const { return m_currentQueryType; }
    void setCurrentQueryType(QueryType type) { m_currentQueryType = type; }

    /// "Following" for the following list, else "Followers". Setting it has no effect.
    QString name() const override;
    void setName(const QString &name) override;

    /// For Twitter a new half first; for every platform the next request downloads.
    void setPlatform(qint32 platform) override;

    /// "recipient == %@" (followers) or "actor == %@" (following) with the profile.
    TopElementPredicate commonPredicate() const override;
    /// The common predicate AND each filter value's predicate (values without one add nothing) AND the
    /// additional predicate.
    TopElementPredicate getPredicate(const TopElementFilterValueList &filters,
                                     const std::optional<TopElementPredicate> &additionalPredicate) const;

    /// Sets the query type; answers at once from the store when no refresh is due (no platform change,
    /// and a download runs or none is forced, for the profile already held); otherwise downloads both
    /// lists and answers after. With a limit below 1 the answer has no rows and the number of edges of the
    /// common predicate; otherwise up to `limit` rows of the query, newest change first, and the number of
    /// all its rows. The completion runs on the main queue (during the call when answered from the store).
    void getRelationships(QueryType queryType, const Profile &profile, bool forceRefresh,
                          const TopElementFilterValueList &filters,
                          const std::optional<TopElementPredicate> &additionalPredicate, int limit,
                          Completion completion);
    /// The number of edges of the query; with a completion, also delivers the page (up to `limit` rows,
    /// their stale profiles looked up first). Main thread.
    qint64 getRelationshipsWithoutRefresh(const TopElementFilterValueList &filters,
                                          const std::optional<TopElementPredicate> &additionalPredicate,
                                          int limit, Completion completion = {});

private:
    std::shared_ptr<RelationshipManagerPlatformProtocol> relationshipHalf() const;
    /// The query the predicates stand for; none when they can match nothing.
    std::optional<RelationshipQuery>
    queryFor(const TopElementFilterValueList &filters,
             const std::optional<TopElementPredicate> &additionalPredicate) const;
    void downloadFinished(OptionalError error, bool isFatal, const TopElementFilterValueList &filters,
                          const std::optional<TopElementPredicate> &additionalPredicate, int limit,
                          const Completion &completion);

    std::atomic<QueryType> m_currentQueryType {QueryType::followers};
};

} // namespace velmorant
