#pragma once

#include <QtGlobal>

namespace velmorant::platform {

/// The main screen as drawing code sees it.
class Screen
{
public:
    /// Bitmap pixels per point: the primary screen's device pixel ratio, 1 without a screen.
    static qreal mainScale();
    /// Replaces the main screen's scale (tests, a tablet-sized window); 0 goes back to the real screen's.
    static void setMainScale(qreal scale);
};

} // namespace velmorant::platform
