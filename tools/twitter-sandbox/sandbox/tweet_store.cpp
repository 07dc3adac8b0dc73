/*
 * Keeps tweets by id and records which tweet carries each media id, so tweetWithMedia can find the
 * tweet behind a medium.
 */
#include "tweet_store.h"

namespace velmorant::sandbox {

const TweetRecord *TweetStore::find(qint64 id) const
{
    const auto it = m_tweets.find(id);
    return it == m_tweets.end() ? nullptr : &it->second;
}

void TweetStore::insert(TweetRecord tweet)
{
    // Read before the move below empties tweet; a repeated tweet or media id goes to the latest
    // insert.
    for (const MediaRecord &media : tweet.media)
        m_mediaOwners[media.id] = tweet.id;
    const qint64 id = tweet.id;
    m_tweets[id] = std::move(tweet);
}

const TweetRecord *TweetStore::tweetWithMedia(qint64 mediaId) const
{
    const auto it = m_mediaOwners.find(mediaId);
    return it == m_mediaOwners.end() ? nullptr : find(it->second);
}

} // namespace velmorant::sandbox
