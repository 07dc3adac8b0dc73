#pragma once

#include "platform/dispatch/scheduler.h"

class QWidget;

namespace velmorant::platform {

/// The first frame of the main window's first screen (the one after its launch screen) and the work that
/// waits for it. What that frame does not need (the check of the installed fonts, the window icon, waking
/// the keychain with its thread and libraries) waits until the window has painted it, so that the screen
/// shows sooner. Main thread only.
namespace FirstFrame {

/// From now on, work waits for the first frame of the window that watch() is handed.
void expect();
/// Watches the window: its first paint, or its end unpainted, releases the waiting work on a later turn
/// of the event loop, in the order it was handed over. No window releases it at once.
void watch(QWidget *window);
/// Runs the work once the watched window's first frame is painted; on a later turn when it already was,
/// and at once when no frame is expected (a tool or a test without the app's window).
void whenPainted(Task work);
/// Runs the work at once, unless the first frame is still awaited: then it waits for that frame with the
/// rest, in order. For work whose callers expect it done on return once the app has shown its window.
void whenPaintedOrNow(Task work);

/// Back to no frame expected, dropping waiting work: each test starts from there.
void resetForTesting();

} // namespace FirstFrame

} // namespace velmorant::platform
