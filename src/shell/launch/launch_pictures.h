#pragma once

#include <QStringList>

namespace velmorant {

/// The pictures a launch draws on its way to the tab bar, in the order it draws them, at the screen's scale.
QStringList launchPictureNames();

/// Starts decoding the launch's pictures on a background thread, so that the main thread finds them
/// decoded when the bars' look, the splash screen and the tab bar ask for them.
void prefetchLaunchPictures();

} // namespace velmorant
