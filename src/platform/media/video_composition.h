#pragma once

#include <QSizeF>

namespace velmorant::platform {

/// How a video's frames are put together when it is drawn: the size of a frame in pixels and the time
/// each frame stays, in seconds.
struct VideoComposition
{
    QSizeF renderSize;
    double frameDuration = 0;
};

} // namespace velmorant::platform
