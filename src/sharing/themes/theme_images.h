#pragma once

#include "platform/images/image.h"

#include <QString>
#include <functional>
#include <optional>

namespace velmorant {

/// The pictures that themes name (backgrounds, button icons, template shapes), looked up by name in the
/// app's resources. A name with no picture gives none, and the theme then goes without it.
class ThemeImages
{
public:
    using Lookup = std::function<std::optional<platform::Image>(const QString &name)>;

    /// The picture "<name>.png", else "<name>.svg", of the resource folder ":/themes/images", or none.
    static std::optional<platform::Image> imageNamed(const QString &name);
    /// Replaces the lookup (tests); an empty function goes back to the resources.
    static void setLookupForTesting(Lookup lookup);
};

} // namespace velmorant
