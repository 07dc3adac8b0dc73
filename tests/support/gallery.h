#pragma once

#include <QString>

class QWidget;

namespace velmorant::test {

/// The folder under the build tree where tests leave pictures of what they built, for a person to look at.
QString galleryFolder();

/// Ends every running animation, lays the widget out and writes what it shows as <name>.png into the
/// gallery folder. Returns the file's path, or an empty string when it could not be written.
QString writeGalleryShot(QWidget &widget, const QString &name);

} // namespace velmorant::test
