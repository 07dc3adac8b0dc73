#pragma once

#include <chrono>
#include <functional>

class QWidget;

namespace velmorant::platform {

/// Runs `launch` once, on the turn after the window's first paint (its launch screen on view), so that
/// the window shows before the app's own work; or once `patience` has passed without a paint (a window the
/// desktop keeps hidden or minimized). Main thread only.
void whenLaunchScreenShown(QWidget &window, std::function<void()> launch,
                           std::chrono::milliseconds patience = std::chrono::milliseconds(250));

} // namespace velmorant::platform
