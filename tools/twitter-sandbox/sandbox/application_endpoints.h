#pragma once

namespace velmorant::sandbox {

class Router;

/// What the service tells a client about its own use: application/rate_limit_status.
class ApplicationEndpoints
{
public:
    static void install(Router &router);
};

} // namespace velmorant::sandbox
