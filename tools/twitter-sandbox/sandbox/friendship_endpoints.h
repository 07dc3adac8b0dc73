#pragma once

namespace velmorant::sandbox {

class Router;

/// Relationships: friendships/lookup, friendships/show, and following or unfollowing.
class FriendshipEndpoints
{
public:
    static void install(Router &router);
};

} // namespace velmorant::sandbox
