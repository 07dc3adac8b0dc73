#pragma once

#include "application_delegate.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace velmorant::platform {

struct ApplicationMainOptions
{
    /// Makes the app's delegate, once the QApplication exists.
    std::function<std::shared_ptr<ApplicationDelegate>()> makeDelegate;
    /// Makes the main window with its first screen; a plain phone-sized window when not given.
    std::function<std::shared_ptr<QWidget>()> makeWindow;
    /// Where the running instance listens for later starts; the default path when empty.
    QString instanceSocketPath;
};

/// The process entry: hands the launch request to an instance of the app that is already running on the
/// same data folder, before any display is opened (and returns 0 when it took it, saying so on stderr);
/// otherwise makes the QApplication and launches this one: the delegate finishes launching with the window
/// set, the window shows, the launch request's URL or quick action follows, and the event loop runs until
/// the app ends. Returns the exit status.
int applicationMain(int argc, char **argv, const ApplicationMainOptions &options);

} // namespace velmorant::platform
