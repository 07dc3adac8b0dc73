#pragma once

#include <functional>

namespace velmorant {

namespace platform::uik {
class UIWindow;
}

/// The variable that asks the app to open every feature tab in turn, signed in, and to report once the
/// last one has settled: the memory benchmark reads the app's resident memory then.
inline constexpr char OpenEveryTabVariable[] = "VELMORANT_OPEN_EVERY_TAB";
/// The line written on stdout once every tab was opened and the last one's frame is painted.
inline constexpr char EveryTabLine[] = "every-tab\n";

/// When the variable is set: once the tab bar is the window's root and the Twitter sign-in is done,
/// selects each feature tab in turn, waits until its screen has loaded its data and stayed idle for a
/// second (a minute at most), and after the last writes the line and ends the process at once.
void openEveryTabWhenAsked();
/// The same walk, once the tab bar is the window's root: `done` runs when the last tab has settled.
void openEveryTab(platform::uik::UIWindow &window, std::function<void()> done);

} // namespace velmorant
