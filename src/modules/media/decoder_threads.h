#pragma once

namespace velmorant::platform {

/// From the call on, every FFmpeg video decoder that GStreamer makes in this process (avdec_*) decodes on at
/// most two threads. By default it takes one per processor core for frame threading, each thread holding
/// frames of its own: with eight cores a 720 x 1280 clip cost some 50 MB more than with two, and the
/// picture came later by as many frames. Two threads decode a tweet's video many times faster than it plays.
/// Does nothing before GStreamer is initialised (Qt's player does it); safe to call again, from any thread.
void limitVideoDecoderThreads();

} // namespace velmorant::platform
