#pragma once

namespace velmorant::sandbox {

class Router;

/// Follower and followed-account ids by cursor: followers/ids and friends/ids.
class GraphEndpoints
{
public:
    static void install(Router &router);
};

} // namespace velmorant::sandbox
