#pragma once

#include <QtGlobal>

namespace velmorant::sandbox {

class Router;

/// The upload host: simple uploads and the chunked INIT, APPEND, FINALIZE and STATUS.
class UploadEndpoints
{
public:
    static void install(Router &router);

    /// The largest segment or picture: 5 MB raw.
    static constexpr qint64 MaxSegmentBytes = 5 * 1024 * 1024;
    /// The largest request the upload host reads: a largest segment sent as Base64 in "media_data",
    /// with room for the other fields and the multipart framing.
    static constexpr qint64 MaxRequestBytes = MaxSegmentBytes / 3 * 4 + 8 + 64 * 1024;
};

} // namespace velmorant::sandbox
