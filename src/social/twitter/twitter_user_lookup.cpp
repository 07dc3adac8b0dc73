/*
 * Looks up Twitter users by id in batches and stores every user that can be read. A shared
 * LookupState counts the batches still out and keeps the first error along with whether any error
 * was fatal. Each batch either ends at once or after its users are saved through DatabaseHelper.
 * When the count reaches zero, the completion is queued on the main queue with the kept outcome.
 */
#include "twitter_user_lookup.h"

#include "platform/dispatch/dispatch_queue.h"
#include "platform/twitterkit/twitter_kit.h"
#include "platform/twitterkit/twitter_kit_errors.h"
#include "platform/twitterkit/twitter_user.h"
#include "social/model/database_helper.h"
#include "twitter_manager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <memory>

namespace velmorant {

namespace {

/// Twitter's answer when none of the ids of a look-up exists (any more).
constexpr qint64 NoUserMatchesCode = 17;

bool isNoUserMatches(const platform::Error &error)
{
    // Twitter reports "no user matches" as code 17 with status 404; such a batch is treated as
    // empty, not as a failure.
    return error.domain == platform::TwitterKitAPIErrorDomain && error.code == NoUserMatchesCode
        && error.userInfo.value(platform::TwitterKitStatusCodeKey).toInt() == 404;
}

/// One call's outcome, on the main thread only: the batches still out, and the first error.
struct LookupState
{
    TwitterUserLookup::Completion completion;
    int pending = 0;
    platform::OptionalError error;
    bool isFatal = false;

    void keep(const platform::Error &failure, bool fatal)
    {
        // Only the first error is kept, but any fatal one marks the whole call as fatal.
        if (!error)
            error = failure;
        isFatal = isFatal || fatal;
    }

    void batchDone()
    {
        // The completion is moved out at zero, so it is queued only once.
        if (--pending > 0)
            return;
        platform::MainQueue::async([completion = std::move(completion), error = error, isFatal = isFatal] {
            completion(error, isFatal);
        });
    }
};

void saveUsers(const QJsonArray &users, const std::shared_ptr<LookupState> &state)
{
    DatabaseHelper::saveWithBlock(
        [users](StoreContext &context) {
            for (const QJsonValue &value : users) {
                const QJsonObject object = value.toObject();
                if (const std::optional<platform::TwitterUser> user = platform::TwitterUser::fromJSON(object))
                    TwitterManager::convertTwitterUser(*user, object, false, context);
            }
        },
        [state](bool, platform::OptionalError error) {
            if (error)
                state->keep(*error, false);
            state->batchDone();
        });
}

} // namespace

QStringList TwitterUserLookup::distinctProfileIDs(const QStringList &profileIDs)
{
    QStringList distinct;
    QSet<QString> seen;
    for (const QString &id : profileIDs) {
        // Stops at maximumProfiles distinct ids; empty ids and repeats are skipped without
        // counting.
        if (distinct.size() == maximumProfiles)
            break;
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        distinct.append(id);
    }
    return distinct;
}

void TwitterUserLookup::lookUpProfileIDs(const QStringList &profileIDs, Completion completion)
{
    const QStringList ids = distinctProfileIDs(profileIDs);
    auto state = std::make_shared<LookupState>();
    state->completion = std::move(completion);
    // Counted before the first request goes out: an answer given at once must not end the call early.
    state->pending = int((ids.size() + batchSize - 1) / batchSize) + 1;
    const QString address = platform::TwitterKit::shared().restAddress(Path);
    for (qsizetype first = 0; first < ids.size(); first += batchSize) {
        // Each batch sends its ids as one comma-separated user_id field.
        const QString batch = ids.mid(first, batchSize).join(u',');
        TwitterManager::sendTwitterRequestWithMethod(
            QStringLiteral("POST"), address, {{QStringLiteral("user_id"), batch}},
            [state](const std::optional<platform::HttpUrlResponse> &, const QByteArray &data,
                    platform::OptionalError error) {
                if (error) {
                    // Any other request error is fatal, but the other batches still run to the
                    // end.
                    if (!isNoUserMatches(*error))
                        state->keep(*error, true);
                    state->batchDone();
                    return;
                }
                const QJsonDocument document = QJsonDocument::fromJson(data);
                const QJsonArray users = document.array();
                const bool readable = document.isArray()
                    && std::all_of(users.begin(), users.end(),
                                   [](const QJsonValue &v) { return v.isObject(); });
                // An answer that is no array of objects, or an empty array, ends the batch without
                // an error.
                if (!readable || users.isEmpty()) {
                    state->batchDone();
                    return;
                }
                // One malformed id rejects the whole batch, with a non-fatal error.
                if (std::any_of(users.begin(), users.end(), [](const QJsonValue &v) {
                        return platform::TwitterUser::hasMalformedID(v.toObject());
                    })) {
                    state->keep(platform::malformedAnswerError(QStringLiteral(
                                    "The user answer holds an id that is no Twitter id; it is not stored.")),
                                false);
                    state->batchDone();
                    return;
                }
                // batchDone for this batch runs from the save's callback, once the store has
                // finished.
                saveUsers(users, state);
            });
    }
    // Removes the guard count; with no ids at all, this ends the call right away.
    state->batchDone();
}

} // namespace velmorant
