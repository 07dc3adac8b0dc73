#pragma once

#include "tweet_record.h"

#include <unordered_map>
#include <vector>

namespace velmorant::sandbox {

/// Tweets by id, and the ordered lists that timelines read: a user's own tweets and the tweets that
/// mention a user, newest first, and the retweets of a tweet.
class TweetStore
{
public:
    using Ids = std::vector<qint64>;

    const TweetRecord *find(qint64 id) const;
    void insert(TweetRecord tweet);

    bool hasTimeline(qint64 user) const { return m_timelines.count(user) > 0; }
    Ids &timeline(qint64 user) { return m_timelines[user]; }
    bool hasMentions(qint64 user) const { return m_mentions.count(user) > 0; }
    Ids &mentions(qint64 user) { return m_mentions[user]; }
    bool hasRetweets(qint64 tweet) const { return m_retweets.count(tweet) > 0; }
    Ids &retweets(qint64 tweet) { return m_retweets[tweet]; }
    /// The tweet that carries a media id, for serving its picture.
    const TweetRecord *tweetWithMedia(qint64 mediaId) const;

private:
    std::unordered_map<qint64, TweetRecord> m_tweets;
    std::unordered_map<qint64, qint64> m_mediaOwners;
    std::unordered_map<qint64, Ids> m_timelines;
    std::unordered_map<qint64, Ids> m_mentions;
    std::unordered_map<qint64, Ids> m_retweets;
};

} // namespace velmorant::sandbox
