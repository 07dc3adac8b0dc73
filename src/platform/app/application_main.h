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
    /// Makes the main window showing the launch screen, which needs no fonts and no pictures: the window
    /// shows it before launching has finished. A plain phone-sized window when not given.
    std::function<std::shared_ptr<QWidget>()> makeWindow;
    /// Shows the app's first screen in the window in place of the launch screen, once launching has
    /// finished.
    std::function<void(QWidget &window)> showFirstScreen;
    /// Where the running instance listens for later starts; the default path when empty.
    QString instanceSocketPath;
};

/// The process entry: hands the launch request to an instance of the app that is already running on the
/// same data folder, before any display is opened (and returns 0 when it took it, saying so on stderr);
/// otherwise makes the QApplication and launches this one, as a phone does: the window shows its launch
/// screen; once that is painted, the delegate is made and finishes launching with the window set, the first
/// screen replaces the launch screen and the launch request's URL or quick action follows; the event loop
/// runs until the app ends. Returns the exit status.
int applicationMain(int argc, char **argv, const ApplicationMainOptions &options);

} // namespace velmorant::platform
