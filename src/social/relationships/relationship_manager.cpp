/*
 * Serves the follower and following lists of one reference profile: each request either answers
 * from the store or first runs a download through the platform half and then answers. Filter
 * values arrive as predicates; queryFor turns them back into at most one tile filter and builds a
 * RelationshipQuery that counts and fetches edges. The current query type, which every request
 * sets first, picks the direction used by name, commonPredicate and queryFor. After a page is
 * read, the half refreshes stale profiles before the completion gets the rows.
 */
#include "relationship_manager.h"

#include "core/utils/platform_kind.h"
#include "platform/dispatch/dispatch_queue.h"
#include "relationship_filter_value.h"
#include "relationship_manager_platform_protocol.h"
#include "relationship_manager_twitter.h"
#include "social/model/database_helper.h"

#include <QDebug>

namespace velmorant {

RelationshipManager::RelationshipManager()
    : TopElementManager(QStringLiteral("Followers"))
{
}

RelationshipManager &RelationshipManager::shared()
{
    // Created on first use and never deleted, so the returned reference stays valid for the life
    // of the process.
    static RelationshipManager *manager = new RelationshipManager();
    return *manager;
}

QString RelationshipManager::name() const
{
    return currentQueryType() == QueryType::following ? QStringLiteral("Following")
                                                      : QStringLiteral("Followers");
}

void RelationshipManager::setName(const QString &)
{
}

void RelationshipManager::setPlatform(qint32 platform)
{
    // Only Twitter gets a new half here; any other platform leaves the current half as it is.
    if (platform == qint32(Platform::twitter))
        setManagerPlatform(std::make_shared<RelationshipManagerTwitter>());
    TopElementManager::setPlatform(platform);
}

TopElementPredicate RelationshipManager::commonPredicate() const
{
    const std::optional<Profile> reference = profile();
    // Without a reference profile, the predicate compares with row id 0.
    const QVariant row = QVariant::fromValue<qint64>(reference ? reference->rowId : 0);
    // Following covers edges from the profile (it is the actor); followers covers edges towards it
    // (it is the recipient).
    if (currentQueryType() == QueryType::following)
        return {QStringLiteral("actor == %@"), {row}};
    return {QStringLiteral("recipient == %@"), {row}};
}

TopElementPredicate
RelationshipManager::getPredicate(const TopElementFilterValueList &filters,
                                  const std::optional<TopElementPredicate> &additionalPredicate) const
{
    QList<TopElementPredicate> parts {commonPredicate()};
    for (const std::shared_ptr<TopElementFilterValue> &value : filters) {
        if (value && value->predicate)
            parts.append(*value->predicate);
    }
    if (additionalPredicate)
        parts.append(*additionalPredicate);
    // The list always holds the common predicate, so the combined predicate is dereferenced
    // without a check.
    return *TopElementPredicate::andPredicate(parts);
}

std::shared_ptr<RelationshipManagerPlatformProtocol> RelationshipManager::relationshipHalf() const
{
    // The half is held as a generic platform half; one that does not implement the relationship
    // protocol gives null, and requests are then answered from the store only.
    return std::dynamic_pointer_cast<RelationshipManagerPlatformProtocol>(managerPlatform());
}

std::optional<RelationshipQuery>
RelationshipManager::queryFor(const TopElementFilterValueList &filters,
                              const std::optional<TopElementPredicate> &additionalPredicate) const
{
    const std::optional<Profile> reference = profile();
    // With no profile there is no query; getRelationshipsWithoutRefresh then reads nothing and
    // counts 0.
    if (!reference)
        return std::nullopt;
    QList<TopElementPredicate> predicates;
    for (const std::shared_ptr<TopElementFilterValue> &value : filters) {
        if (value && value->predicate)
            predicates.append(*value->predicate);
    }
    if (additionalPredicate)
        predicates.append(*additionalPredicate);
    // The predicates are those of the tiles; the store answers one tile's filter at a time.
    std::optional<RelationshipFilter> filter;
    // Profile and direction go to RelationshipQuery directly, so only tile predicates may appear
    // here. Two "New" predicates since the same T pass, while "New" together with "Lost" gives a
    // warning and no query.
    for (const TopElementPredicate &predicate : std::as_const(predicates)) {
        const std::optional<RelationshipFilter> tile = relationshipFilterFromPredicate(predicate);
        if (!tile || (filter && *filter != *tile)) {
            qWarning().noquote() << "The relationship query has a condition it cannot answer:"
                                 << predicate.format;
            return std::nullopt;
        }
        filter = tile;
    }
    // A filter of none, when no tile predicate was given, lets the query cover every edge of the
    // direction.
    return RelationshipQuery(reference->rowId, currentQueryType(), filter);
}

void RelationshipManager::getRelationships(QueryType queryType, const Profile &profile, bool forceRefresh,
                                           const TopElementFilterValueList &filters,
                                           const std::optional<TopElementPredicate> &additionalPredicate,
                                           int limit, Completion completion)
{
    setCurrentQueryType(queryType);
    const std::optional<Profile> held = this->profile();
    const bool sameProfile = held && held->rowId == profile.rowId;
    const std::shared_ptr<RelationshipManagerPlatformProtocol> half = relationshipHalf();
    // Answers from the store when no half is set, or when platformForceRefresh is off, the same
    // profile is held, and either a download is running or no refresh is forced. Example: same
    // profile, forceRefresh set, nothing downloading: a download starts. A different profile
    // always downloads when a half exists.
    if ((!platformForceRefresh() && (isDownloadingData() || !forceRefresh) && sameProfile) || !half) {
        getRelationshipsWithoutRefresh(filters, additionalPredicate, limit, std::move(completion));
        return;
    }
    // Set before the download, so the queryFor in downloadFinished reads the new profile's edges.
    setProfile(profile);
    runDownload(
        [half, profile](ProgressHandler progress, DownloadCompletion done) {
            half->downloadDataWithProfile(profile, std::move(progress), std::move(done));
        },
        [this, filters, additionalPredicate, limit, completion = std::move(completion)](OptionalError error,
                                                                                        bool isFatal) {
            downloadFinished(std::move(error), isFatal, filters, additionalPredicate, limit, completion);
        });
}

void RelationshipManager::downloadFinished(OptionalError error, bool isFatal,
                                           const TopElementFilterValueList &filters,
                                           const std::optional<TopElementPredicate> &additionalPredicate,
                                           int limit, const Completion &completion)
{
    // A fatal error ends the request without any read of the store.
    if (isFatal) {
        if (completion)
            completion(std::nullopt, 0, std::move(error));
        return;
    }
    qint64 total = 0;
    OptionalError readError;
    // Counted without filters, so this is the number of all edges in the current direction; it is
    // then capped to the qint32 range for the total count.
    if (const std::optional<RelationshipQuery> all = queryFor({}, std::nullopt))
        readError
            = DatabaseHelper::readWithBlock([&](StoreContext &context) { total = all->count(context); });
    setTotalCount(qint32(std::min<qint64>(total, std::numeric_limits<qint32>::max())));
    if (readError) {
        if (completion)
            completion(std::nullopt, 0, std::move(readError));
        return;
    }
    // A non-fatal error is reported only when the store has no edge to show.
    if (error && total == 0) {
        if (completion)
            completion(std::nullopt, 0, std::move(error));
        return;
    }
    // A failure that left rows to show is not reported.
    setProgressPercentage(99);
    // With no page wanted, the completion gets this unfiltered total rather than the count of the
    // filtered query.
    if (limit < 1) {
        if (completion)
            completion(std::nullopt, total, std::nullopt);
        return;
    }
    // Reads again with the filters, so here the completion's count is that of the filtered query.
    getRelationshipsWithoutRefresh(filters, additionalPredicate, limit, completion);
}

qint64 RelationshipManager::getRelationshipsWithoutRefresh(
    const TopElementFilterValueList &filters, const std::optional<TopElementPredicate> &additionalPredicate,
    int limit, Completion completion)
{
    const std::optional<RelationshipQuery> query = queryFor(filters, additionalPredicate);
    qint64 count = 0;
    QList<Relationship> rows;
    const OptionalError readError = DatabaseHelper::readWithBlock([&](StoreContext &context) {
        // With no query, count stays 0 and rows stays empty, with no error.
        if (!query)
            return;
        count = query->count(context);
        rows = query->fetch(context, limit);
    });
    // Without a completion the call is only a count: the rows are dropped and no profiles are
    // looked up.
    if (!completion)
        return count;
    // A read error or a limit below 1 delivers no rows, just the count and the error, if any.
    if (readError || limit < 1) {
        completion(std::nullopt, count, readError);
        return count;
    }
    const std::shared_ptr<RelationshipManagerPlatformProtocol> half = relationshipHalf();
    // Without a half, the rows are delivered as read, with no profile refresh.
    if (!half) {
        completion(rows, count, std::nullopt);
        return count;
    }
    // The count comes from the store read above; the rows are those the half hands back.
    half->downloadUserDetails(rows,
                              [count, completion = std::move(completion)](QList<Relationship> page,
                                                                          OptionalError error, bool isFatal) {
                                  // A failed look-up still delivers the page; only a failed request is
                                  // reported.
                                  completion(std::move(page), count,
                                             isFatal ? std::move(error) : std::nullopt);
                              });
    // Returned at once, before the half's look-up has completed.
    return count;
}

} // namespace velmorant
