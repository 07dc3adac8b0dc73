/*
 * Twitter half of the relationship manager: downloads the reference profile and both id lists,
 * saves each page of ids as it arrives, and decides at the end whether the run covered every
 * follower. Whether this is the profile's first download is read from the store before the run and
 * kept, with the profile and the request date, in the run's own state. The save and parse steps
 * read this state back rather than the members. A complete run marks lost followers and records
 * the download in one save; any other ending records it with its rate-limit flag. It also looks up
 * stale profiles at the ends of a page of edges.
 */
#include "relationship_manager_twitter.h"

#include "core/statistics/download_record.h"
#include "core/statistics/statistics_manager.h"
#include "platform/dispatch/scheduler.h"
#include "platform/twitterkit/twitter_id.h"
#include "platform/twitterkit/twitter_kit_errors.h"
#include "relationship_page.h"
#include "social/model/database_helper.h"
#include "social/twitter/twitter_manager.h"
#include "social/twitter/twitter_user_lookup.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace velmorant {

namespace {

// Any type other than followers counts as following; it is only called for the two list requests.
RelationshipDirection directionOf(qint32 type)
{
    return type == TwitterRequest::followers ? RelationshipDirection::followers
                                             : RelationshipDirection::following;
}

} // namespace

void RelationshipManagerTwitter::downloadDataWithProfile(const Profile &profile,
                                                         ProgressHandler progressHandler,
                                                         CompletionHandler completionHandler)
{
    setProfile(profile);
    // A profile counts as first time until an error-free relationship download has been recorded
    // for it.
    bool firstTime = true;
    DatabaseHelper::readWithBlock(
        [&](StoreContext &context) { firstTime = !hasCompleteDownload(context, profile.rowId); });
    {
        // profileID and isFirstTime read these members under the same mutex.
        std::lock_guard lock(m_mutex);
        m_profileID = profile.profileID;
        m_isFirstTime = firstTime;
    }
    downloadDataWithProgressHandler(std::move(progressHandler), std::move(completionHandler),
                                    [this, firstTime, profile] {
                                        // Copied into this run's state, which the save and parse
                                        // steps of the run read even if a newer download changes
                                        // the members.
                                        RunState &state = downloadState<RunState>();
                                        state.reference = profile;
                                        state.requestDate = downloadDate().toMSecsSinceEpoch();
                                        state.isFirstTime = firstTime;
                                        // The requests report progress from 0 towards 70; each
                                        // saved id page adds 5 towards 92, and parsing moves from
                                        // 92 to 95.
                                        reportProgress(0, 0, 70);
                                        // Three requests are queued: the reference profile first,
                                        // then the two id lists.
                                        startRequest(TwitterRequest(TwitterRequest::referenceProfile));
                                        startRequest(TwitterRequest(TwitterRequest::followers));
                                        startRequest(TwitterRequest(TwitterRequest::following));
                                    });
}

std::optional<QList<qint64>> RelationshipManagerTwitter::idsOfPage(const QJsonDocument &answer)
{
    const QJsonObject page = answer.object();
    const QJsonValue ids = page.value(QLatin1String("ids"));
    const QJsonValue next = page.value(QLatin1String("next_cursor_str"));
    // Without its cursor a page cannot tell whether the list goes on.
    if (!answer.isObject() || !ids.isArray() || !next.isString() || next.toString().isEmpty())
        return std::nullopt;
    QList<qint64> numbers;
    numbers.reserve(ids.toArray().size());
    for (const QJsonValue &value : ids.toArray()) {
        const std::optional<qint64> id = platform::TwitterID::fromValue(value);
        // One unreadable id refuses the whole page instead of saving part of it.
        if (!id)
            return std::nullopt;
        numbers.append(*id);
    }
    return numbers;
}

std::optional<QString> RelationshipManagerTwitter::profileID() const
{
    std::lock_guard lock(m_mutex);
    return m_profileID;
}

bool RelationshipManagerTwitter::isFirstTime() const
{
    std::lock_guard lock(m_mutex);
    return m_isFirstTime;
}

bool RelationshipManagerTwitter::hasCompleteDownload(StoreContext &context, RowId profile)
{
    // A single matching row is enough; LIMIT 1 stops the search at it.
    return context
        .scalar<qint64>(
            "SELECT 1 FROM analytics WHERE event_type = ? AND reference_profile = ? AND error IS NULL"
            " LIMIT 1",
            DownloadRecord::relationshipDownloadEventType, profile)
        .has_value();
}

std::optional<QString> RelationshipManagerTwitter::getRequestPathWithRequest(const TwitterRequest &request)
{
    std::optional<QString> address = TopElementManagerTwitter::getRequestPathWithRequest(request);
    // Only the two id lists get the page size idsPageSize appended; other paths stay as the base
    // class builds them.
    if (address && (request.type == TwitterRequest::followers || request.type == TwitterRequest::following))
        *address += QStringLiteral("&count=%1").arg(idsPageSize);
    return address;
}

void RelationshipManagerTwitter::saveResultWithRequest(const TwitterRequest &request,
                                                       const QJsonDocument &result, StoreContext &context)
{
    // Other request types, such as the reference profile, are saved by the base class.
    if (request.type != TwitterRequest::followers && request.type != TwitterRequest::following) {
        TopElementManagerTwitter::saveResultWithRequest(request, result, context);
        return;
    }
    reportProgress(0, 5, 92);
    const std::optional<QList<qint64>> ids = idsOfPage(result);
    if (!ids) {
        // Saved, such a page would pass a list cut short, or wrong ids, off as the account's own.
        refusePage(platform::Error {platform::TwitterKitJSONErrorDomain,
                                    -1,
                                    QStringLiteral("The page of ids is not one Twitter sends."),
                                    {}});
        return;
    }
    // Under the account of the download that asked for the page: a newer download may be for another.
    const RunState &state = downloadState<RunState>();
    // With no reference in the run state, the page is dropped.
    if (!state.reference)
        return;
    // Every page of one run passes the same request date and first-time flag, taken from the run
    // state.
    RelationshipPage::saveIds(context, state.reference->rowId, directionOf(request.type), *ids,
                              state.requestDate, state.isFirstTime);
}

bool RelationshipManagerTwitter::startNextRequestWithPreviousRequest(
    const std::optional<TwitterRequest> &request, const QJsonDocument &result)
{
    // The stop flags are read once, so both uses below see the same answer.
    const bool stopped = isStopDownload() || isStopDownloadImmediately();
    // Only the followers list is tracked, because a run's completeness in parseData rests on the
    // followers alone. Example: a stop after page 2 of 5 sets followersCutShort, so the run counts
    // as incomplete.
    if (request && request->type == TwitterRequest::followers) {
        RunState &state = downloadState<RunState>();
        if (!getNextPageParametersForRequest(*request, result))
            state.followersReachedEnd = true;
        else if (stopped)
            state.followersCutShort = true;
    }
    // After a time-out no further page is asked for; the next queued request, if any, starts instead.
    return TopElementManagerTwitter::startNextRequestWithPreviousRequest(request,
                                                                         stopped ? QJsonDocument() : result);
}

bool RelationshipManagerTwitter::wasRateLimited() const
{
    if (isAPIRateLimitReached())
        return true;
    // An answer with code 88 empties its slot: a query it left unfinished was rate limited too.
    const TwitterManager &manager = TwitterManager::sharedInstance();
    const QList<qint64> remaining = manager.rateLimitRemaining();
    const QList<QDateTime> resets = manager.rateLimitNextResetDate();
    const QDateTime now = platform::Scheduler::shared().now();
    for (const qint32 type :
         {TwitterRequest::referenceProfile, TwitterRequest::followers, TwitterRequest::following}) {
        // A type missing from the remaining list reads as 1, so a slot without an entry never
        // counts as exhausted; the reset must still lie in the future.
        if (isQueryIncomplete(type) && remaining.value(type, 1) <= 0 && resets.value(type) > now)
            return true;
    }
    return false;
}

void RelationshipManagerTwitter::parseData()
{
    reportProgress(92, 0, 95);
    // Copied, so the values stay fixed through the saves below.
    const RunState state = downloadState<RunState>();
    const std::optional<Profile> &reference = state.reference;
    if (!reference) {
        // Without a reference the run completes with no error and no download record.
        downloadCompletedWithFatalError(std::nullopt);
        return;
    }
    if (wasRateLimited()) {
        // A rate-limited run is recorded with the flag set, and no followers are marked lost.
        finish(state, reference->rowId, true, std::nullopt);
        return;
    }
    // The completeness of the following list plays no part; only the followers decide whether lost
    // followers can be marked.
    const bool complete = state.followersReachedEnd && !state.followersCutShort
        && !isQueryIncomplete(TwitterRequest::followers) && !isStopDownloadImmediately();
    if (!complete) {
        // An incomplete run is recorded as not rate limited, no followers are marked lost, and the
        // completion gets no error.
        finish(state, reference->rowId, false, std::nullopt);
        return;
    }
    // The marking and the record of a complete run are one save: a record without error stands for a
    // run whose lost followers are marked.
    const OptionalError error = DatabaseHelper::saveWithBlockAndWait([&](StoreContext &context) {
        RelationshipPage::markLostFollowers(context, reference->rowId, state.requestDate);
        StatisticsManager::recordRelationshipDownload(context, reference->rowId,
                                                      fromStoreDate(state.requestDate), std::nullopt);
    });
    if (error) {
        // When the combined save fails, the run is recorded again through finish, as not rate
        // limited, and the save error is reported.
        finish(state, reference->rowId, false, error);
        return;
    }
    // The record was written inside the save above, so finish is not used here.
    downloadCompletedWithFatalError(std::nullopt);
}

void RelationshipManagerTwitter::finish(const RunState &state, RowId reference,
                                        std::optional<bool> rateLimited, OptionalError error)
{
    // The record is stored before the completion, so that the screen finds it when it builds its frames.
    const OptionalError recordError = DatabaseHelper::saveWithBlockAndWait([&](StoreContext &context) {
        StatisticsManager::recordRelationshipDownload(context, reference, fromStoreDate(state.requestDate),
                                                      rateLimited);
    });
    // A failed record is only logged; the completion still runs with the run's own error.
    if (recordError)
        qWarning().noquote() << "The relationship download could not be recorded:"
                             << recordError->description;
    downloadCompletedWithFatalError(std::move(error));
}

QStringList RelationshipManagerTwitter::staleProfileIDs(StoreContext &context,
                                                        const QList<Relationship> &relationships, DateMs now)
{
    // Actors first, then recipients, so the ids come out in that order; ends with row id 0 are
    // skipped.
    QList<RowId> ends;
    ends.reserve(relationships.size() * 2);
    for (const Relationship &edge : relationships) {
        if (edge.actor != 0)
            ends.append(edge.actor);
    }
    for (const Relationship &edge : relationships) {
        if (edge.recipient != 0)
            ends.append(edge.recipient);
    }
    // Each profile is fetched from the store once, but its id is appended once for every end it
    // stands at.
    QHash<RowId, std::optional<QString>> staleIdOf;
    QStringList ids;
    for (const RowId end : std::as_const(ends)) {
        auto known = staleIdOf.constFind(end);
        if (known == staleIdOf.cend()) {
            std::optional<QString> id;
            if (const std::optional<Profile> p = Profile::fetch(context, end)) {
                // Stale when it has no username, has no last update date, or was updated longer
                // ago than staleProfileAgeMs. With now at 5000 and an age of 1000, an update at
                // 3999 is stale and one at 4000 is not.
                const bool stale
                    = !p->username || !p->lastUpdateDate || *p->lastUpdateDate < now - staleProfileAgeMs;
                if (stale)
                    id = p->profileID;
            }
            known = staleIdOf.insert(end, id);
        }
        if (*known)
            ids.append(**known);
    }
    return ids;
}

void RelationshipManagerTwitter::downloadUserDetails(const QList<Relationship> &relationships,
                                                     UserDetailsCompletion completion)
{
    QStringList ids;
    DatabaseHelper::readWithBlock(
        [&](StoreContext &context) { ids = staleProfileIDs(context, relationships, storeNow()); });
    // The look-up runs even when no id is stale, and the completion receives the edges as they
    // were passed in, whatever the look-up's result.
    TwitterUserLookup::lookUpProfileIDs(
        ids, [relationships, completion = std::move(completion)](OptionalError error, bool isFatal) {
            if (completion)
                completion(relationships, std::move(error), isFatal);
        });
}

} // namespace velmorant
