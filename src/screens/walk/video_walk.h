#pragma once

#include "walk_steps.h"

namespace velmorant {

/// The line the walk writes once it has watched its videos, for the memory benchmark: the resident memory in
/// kilobytes of the app with the processes it started (the video player's) on the top videos before the
/// first one opens, at its highest while the first plays (a 720 x 1280 clip where there is one), back on the
/// list after it and back on the list after a dozen (the player process still waiting for a next video
/// both times), and a while after the last video went, once the player process is let go (two seconds
/// past its while): "video-memory-kb <before> <playing> <after> <after a dozen> <a while after>".
inline constexpr char VideoMemoryPrefix[] = "video-memory-kb ";
/// The same of the app's own process alone: "video-app-memory-kb <before> <playing> <after> <after a dozen>
/// <a while after>".
inline constexpr char VideoAppMemoryPrefix[] = "video-app-memory-kb ";
/// The line with the milliseconds from each tap on a video's row to its first picture on the screen, in the
/// order they were opened (the first started the player process, the next ones found it running):
/// "video-first-picture-ms <ms> <ms> ...".
inline constexpr char VideoFirstPicturePrefix[] = "video-first-picture-ms ";

namespace walk {

/// Steps on the top tweets: show the videos, then open a dozen in a row, each looked at while it plays and
/// left with the back button: a 720 x 1280 clip first, a 1280 x 720 one and an animated GIF next, then
/// the others in the list's order (again from the top when the list has fewer); then waits on the list
/// until the player process has been let go. Writes the lines above when done.
void addVideoSteps(Steps &steps);

} // namespace walk
} // namespace velmorant
