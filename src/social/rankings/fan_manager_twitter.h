#pragma once

#include "social/engine/top_element_manager_twitter.h"

namespace velmorant {

/// The Twitter half of the top fans: the user's own profile, the user's retweeted tweets with (for a
/// limited number of them) their retweets, and the mentions of the user; then the scores; then, for the
/// strongest fans not checked within a day, whether they and the user follow each other.
class FanManagerTwitter : public TopElementManagerTwitter
{
public:
    /// Retweet requests one refresh starts at most.
    static constexpr qint32 maxRetweetRequests = 35;
    /// Fans looked up at most per refresh, and per request.
    static constexpr int maxLookedUpFans = 1000;
    static constexpr int fansPerLookUp = 100;

    void downloadDataWithProfile(const Profile &profile, ProgressHandler progressHandler,
                                 CompletionHandler completionHandler);

    /// The "Relationship" filter.
    TopElementFilterList filters() const override;
    /// The class-wide "Relationship" filter ("All"; "Followers", "Mutual", "FollowersNotFollowing",
    /// "FollowingNotFollowers", "None"), its conditions made for the reference account.
    static std::shared_ptr<TopElementFilter> relationshipFilter();
    static void updateFilterRelationship(RowId referenceProfile);

    std::optional<QString> getRequestPathWithRequest(const TwitterRequest &request) override;
    void saveResultWithRequest(const TwitterRequest &request, const QJsonDocument &result,
                               StoreContext &context) override;
    bool startNextRequestWithPreviousRequest(const std::optional<TwitterRequest> &request,
                                             const QJsonDocument &result) override;
    void parseData() override;

private:
    struct RunState
    {
        RowId reference = 0;
        QString profileID;
        qint32 newElementCount = 0;
        qint32 retweetCount = 0;
        std::optional<DateMs> lastUpdateDate;
        /// Retweet requests decided while a page was saved, started once it is.
        QList<TwitterRequest> pendingRetweets;
    };

    void saveTweets(const TwitterRequest &request, const QJsonArray &tweets, RunState &state,
                    StoreContext &context);
    void saveFriendships(const QJsonArray &friendships, const RunState &state, StoreContext &context);
};

} // namespace velmorant
