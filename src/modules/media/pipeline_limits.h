#pragma once

namespace velmorant::platform {

/// Starts GStreamer and, from the call on, keeps what its pipelines hold small, for the elements made after
/// it (call it before Qt's first player):
/// - every FFmpeg video decoder (avdec_*) decodes on one thread. By default it takes one per processor core
///   for frame threading, each thread holding frames of its own: with eight cores a 720 x 1280 clip cost
///   some 50 MB more than on one thread (10 MB more on two). One thread decodes a tweet's video (at most
///   1920 x 1080) several times faster than it plays;
/// - Qt's player keeps a few decoded frames ahead of the picture, not a second of them.
/// Safe to call again, from any thread.
void limitPipelineMemory();

} // namespace velmorant::platform
