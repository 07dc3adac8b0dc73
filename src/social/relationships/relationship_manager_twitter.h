#pragma once

#include "relationship_manager_platform_protocol.h"
#include "social/engine/top_element_manager_twitter.h"

#include <QStringList>
#include <mutex>
#include <optional>

namespace velmorant {

/// The Twitter half of RelationshipManager: a download on the paged engine that asks for the user's own
/// profile (type 0), the ids of the followers (type 6) and of the followed accounts (type 7), stores
/// each page of ids as follow edges in one set of statements, marks as lost the followers a complete run
/// no longer saw, and records the download. It also brings stale profiles of a list page up to date.
///
/// Followers are marked lost only after a complete run: the follower query reached its last page
/// (cursor 0) with every page read and saved, nothing was rate limited and no time-out cut it short. Any
/// other run marks nobody, and its record carries 88 when it was rate limited (at the gate or by an answer
/// with code 88) and 1 otherwise.
class RelationshipManagerTwitter : public TopElementManagerTwitter, public RelationshipManagerPlatformProtocol
{
public:
    // The same types in both bases.
    using ProgressHandler = TopElementManagerTwitter::ProgressHandler;
    using CompletionHandler = TopElementManagerTwitter::CompletionHandler;

    /// Profiles converted longer ago than this are looked up again when a list shows them.
    static constexpr qint64 staleProfileAgeMs = 3600 * 1000;

    /// Ids asked for per page of followers or followed accounts; Twitter's largest page.
    int idsPageSize = 5000;

    void downloadDataWithProfile(const Profile &profile, ProgressHandler progressHandler,
                                 CompletionHandler completionHandler) override;
    void downloadUserDetails(const QList<Relationship> &relationships,
                             UserDetailsCompletion completion) override;

    /// The id of the profile last set.
    std::optional<QString> profileID() const;
    /// Whether the download last started had no complete run of the profile before it: its new edges get
    /// no start date.
    bool isFirstTime() const;

    /// The ids of a page of follower or followed ids, or none when the answer is not such a page: not an
    /// object, without its "ids" list or its "next_cursor_str", or with an id that is not a whole number
    /// from 1 to 2^63 - 1 (as a number, or as decimal text without leading zeros).
    static std::optional<QList<qint64>> idsOfPage(const QJsonDocument &answer);
    /// Whether the profile has had a complete relationship download (a record without error).
    static bool hasCompleteDownload(StoreContext &context, RowId profile);
    /// The ids of the profiles at the ends of the edges (all actors, then all recipients, as often as they
    /// occur) that have no user name or whose details are older than `staleProfileAgeMs` at `now`.
    static QStringList staleProfileIDs(StoreContext &context, const QList<Relationship> &relationships,
                                       DateMs now);

protected:
    std::optional<QString> getRequestPathWithRequest(const TwitterRequest &request) override;
    void saveResultWithRequest(const TwitterRequest &request, const QJsonDocument &result,
                               StoreContext &context) override;
    bool startNextRequestWithPreviousRequest(const std::optional<TwitterRequest> &request,
                                             const QJsonDocument &result) override;
    void parseData() override;

private:
    /// One download's own state, kept by the engine per download.
    struct RunState
    {
        /// The account whose lists this download fetches.
        std::optional<Profile> reference;
        DateMs requestDate = 0;
        bool isFirstTime = false;
        /// The follower query's last page was saved.
        bool followersReachedEnd = false;
        /// A stop dropped a further page of the follower query.
        bool followersCutShort = false;
    };

    /// Whether an unfinished query of the download ran into an exhausted rate-limit window.
    bool wasRateLimited() const;
    /// Writes the download record; `rateLimited` as StatisticsManager::recordRelationshipDownload takes it.
    void finish(const RunState &state, RowId reference, std::optional<bool> rateLimited, OptionalError error);

    mutable std::mutex m_mutex;
    std::optional<QString> m_profileID;
    bool m_isFirstTime = false;
};

} // namespace velmorant
