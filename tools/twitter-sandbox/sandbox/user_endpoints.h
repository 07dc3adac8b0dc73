#pragma once

namespace velmorant::sandbox {

class Router;

/// Account look-ups by id or screen name: users/lookup (GET and POST) and users/show; and the signed-in
/// account itself: account/verify_credentials.
class UserEndpoints
{
public:
    static void install(Router &router);
};

} // namespace velmorant::sandbox
