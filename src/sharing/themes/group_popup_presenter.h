#pragma once

#include "platform/qtuikit/ui_control.h"
#include "shareable_content.h"

#include <functional>

namespace velmorant {

/// The display of a group's pop-up: the screen kit's alert with a large picture in the theme's look, and
/// the shade over its picture. Main thread only.
namespace group_popup {

/// Shows the pop-up of the group, replacing any pop-up on screen; `completion` runs when it goes. False,
/// with nothing shown and no completion ever, when the group has no pop-up.
bool showPopup(const ShareableContentGroupFields &group, std::function<void()> completion);
/// Lays the shade under every other layer of the picture view, over its bounds.
void addPopupImageShade(const RawPopup &popup, platform::uik::UIImageView &imageView);

} // namespace group_popup

} // namespace velmorant
