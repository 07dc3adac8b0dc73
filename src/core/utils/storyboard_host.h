#pragma once

#include <QString>

#include <memory>

namespace velmorant::platform::uik {
class UIStoryboard;
class UIViewController;
} // namespace velmorant::platform::uik

namespace velmorant {

namespace uik = platform::uik;

/// What the shared helpers need of the screen layer, which sits above the core: the storyboard of the
/// window's root screen and new screens of "MainStoryboard". The screen layer installs its host at start-up;
/// until then there is no storyboard and no screen.
class StoryboardHost
{
public:
    virtual ~StoryboardHost() = default;
    /// The storyboard of the root screen of the app delegate's window, else of its first child, else none.
    virtual std::shared_ptr<uik::UIStoryboard> storyboardOfRootScreen() const = 0;
    /// A new screen of the given identifier from "MainStoryboard", or none for an unknown identifier.
    virtual std::shared_ptr<uik::UIViewController> instantiateFromMainStoryboard(const QString &identifier) const = 0;

    static std::shared_ptr<StoryboardHost> installed();
    static std::shared_ptr<StoryboardHost> install(std::shared_ptr<StoryboardHost> host);
};

} // namespace velmorant
