#pragma once

#include "platform/qtuikit/ui_font.h"
#include "platform/qtuikit/ui_image.h"

#include <QColor>
#include <QString>

namespace velmorant::dialog_look {

namespace uik = platform::uik;

/// A palette colour of the asset catalogue by its asset name ("Primary", "ButtonClose"); the dialogs' own
/// stand-in while the catalogue lacks it.
QColor paletteColor(const QString &assetName);

/// The app's fonts by name ("HelveticaNeue", "HelveticaNeue-Bold", ...); the system font if the registry
/// lacks the name.
uik::UIFont font(const QString &name, qreal size);

/// The image "CloseButton" as a template, or a drawn cross of the same size while the catalogue lacks it.
uik::UIImage closeButtonImage();

} // namespace velmorant::dialog_look
