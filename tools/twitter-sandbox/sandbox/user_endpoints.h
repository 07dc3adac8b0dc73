#pragma once

namespace velmorant::sandbox {

class Router;

/// Account look-ups: users/lookup (GET and POST) and users/show.
class UserEndpoints
{
public:
    static void install(Router &router);
};

} // namespace velmorant::sandbox
