#pragma once

namespace velmorant::sandbox {

class Router;

/// The three-legged sign-in: request token, the authorization page, access token.
class OAuthEndpoints
{
public:
    static void install(Router &router);
};

} // namespace velmorant::sandbox
