#pragma once

namespace velmorant::sandbox {

class Router;

/// Posting a tweet: statuses/update.
class StatusEndpoints
{
public:
    static void install(Router &router);
};

} // namespace velmorant::sandbox
