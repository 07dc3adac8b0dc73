#pragma once

#include <QString>
#include <functional>

namespace velmorant {

/// The App Store id of the app currently shown. The app catalogue knows it and installs its provider at
/// start-up; until then, and in layers below the catalogue, it is this app's own id.
class CurrentAppStoreId
{
public:
    using Provider = std::function<QString()>;

    static QString value();
    /// Installs the provider; an empty one goes back to this app's own id. Safe from any thread.
    static void install(Provider provider);
};

} // namespace velmorant
