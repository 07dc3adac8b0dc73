#pragma once

#include "platform/qtuikit/ui_screen.h"

#include <QString>
#include <memory>

class QWidget;

namespace velmorant::platform::uik {
class UIViewController;
}

namespace velmorant::test {

/// The folder under the build tree where tests leave pictures of what they built, for a person to look at.
QString galleryFolder();

/// Ends every running animation, lays the widget out and writes what it shows as <name>.png into the
/// gallery folder. Returns the file's path, or an empty string when it could not be written.
QString writeGalleryShot(QWidget &widget, const QString &name);

/// Shows the screen in a window of the device's size (inside a navigation controller unless it is one, or
/// `inNavigation` is false), runs what is due on the test's virtual clock, ends the animations and writes
/// the window at the device's pixel scale as <name>.png. The device profile in force before is restored.
/// Call it on a test that owns a virtual clock.
QString writeScreenShot(const std::shared_ptr<platform::uik::UIViewController> &screen,
                        const platform::uik::DeviceProfile &device, const QString &name,
                        bool inNavigation = true);

} // namespace velmorant::test
