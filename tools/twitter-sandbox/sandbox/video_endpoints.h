#pragma once

namespace velmorant::sandbox {

class Router;

/// The videos of tweets on the picture host, as Twitter's video host serves them: MP4 files at the
/// addresses of their JSON variants, whole or by byte range.
class VideoEndpoints
{
public:
    static void install(Router &router);
};

} // namespace velmorant::sandbox
