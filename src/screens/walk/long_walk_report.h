#pragma once

namespace velmorant {

/// The variable that asks the app for a long walk through its screens, signed in, and to report once it
/// has ended: the memory benchmark reads the app's resident memory then.
inline constexpr char LongWalkVariable[] = "VELMORANT_LONG_WALK";
/// The line written on stdout once the walk has ended and its last frame is painted.
inline constexpr char LongWalkLine[] = "long-walk\n";

/// When the variable is set: once every feature tab was opened (as the every-tab report does), walks as a
/// user who looks around at length: the top tweets, the photo browser through the photos (46 at most),
/// the collage, a dozen videos (video_walk.h, which writes its own lines on the way), each theme of the
/// word cloud, and the details of five followers, each screen left as a user leaves it; then writes the
/// line and ends the process at once.
void walkTheAppWhenAsked();

} // namespace velmorant
