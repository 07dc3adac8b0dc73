#pragma once

namespace velmorant::platform {

/// From the call on, every FFmpeg video decoder that GStreamer makes in this process (avdec_*) decodes on one
/// thread. By default it takes one per processor core for frame threading, each thread holding frames of
/// its own: with eight cores a 720 x 1280 clip cost some 50 MB more than on one thread (10 MB more on two).
/// One thread decodes a tweet's video (at most 1920 x 1080) several times faster than it plays. Does nothing before GStreamer is initialised (Qt's player does it);
/// safe to call again, from any thread.
void limitVideoDecoderThreads();

} // namespace velmorant::platform
