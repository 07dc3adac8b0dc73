#pragma once

#include "seeded_random.h"
#include "tweet_record.h"

namespace velmorant::sandbox {

class World;

/// Writes the seeded history of tweets: a user's timeline (originals with hashtags, mentions, places,
/// photos and videos, and retweets of others), the mentions of a user, and the retweets of a tweet.
/// The same seed gives the same tweets.
class TweetGenerator
{
public:
    /// The newest 3,200 tweets are all a timeline gives; a little more is made so the limit shows.
    static constexpr int TimelineCap = 3300;

    explicit TweetGenerator(World &world);

    void fillTimeline(qint64 user, int count);
    void fillMentions(qint64 user, int count);
    void fillRetweets(qint64 tweet);

private:
    TweetRecord original(qint64 author, qint64 msecs, SeededRandom &random);
    QString sentence(qint64 author, SeededRandom &random);
    qint64 someAudienceMember(qint64 user, SeededRandom &random, bool followers);
    bool isVisible(qint64 user) const;

    World &m_world;
};

} // namespace velmorant::sandbox
