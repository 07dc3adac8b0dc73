#pragma once

namespace velmorant::sandbox {

class Router;

/// The picture host: profile pictures in their size variants and the pictures of tweets.
class ImageEndpoints
{
public:
    static void install(Router &router);
};

} // namespace velmorant::sandbox
