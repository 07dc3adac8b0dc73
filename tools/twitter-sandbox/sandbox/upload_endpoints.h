#pragma once

namespace velmorant::sandbox {

class Router;

/// The upload host: simple uploads and the chunked INIT, APPEND, FINALIZE and STATUS.
class UploadEndpoints
{
public:
    static void install(Router &router);
};

} // namespace velmorant::sandbox
