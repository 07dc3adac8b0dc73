#pragma once

namespace velmorant::sandbox {

class Router;

/// Reading tweets: a user's timeline, the own tweets others retweeted, the retweets of a tweet, mentions.
class TimelineEndpoints
{
public:
    static void install(Router &router);
};

} // namespace velmorant::sandbox
