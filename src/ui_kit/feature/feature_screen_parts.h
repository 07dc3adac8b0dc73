#pragma once

#include "core/utils/platform_kind.h"
#include "platform/qtuikit/ui_bar_button_item.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_view.h"
#include "platform/qtuikit/ui_view_controller.h"
#include "social/engine/top_element_manager.h"
#include "social/model/profile.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmorant {

namespace platform {
class ImagePrefetcher;
}

/// What both bases of the feature screens do alike: the feature's platform and title, the bar buttons, the
/// bars on appearance, the allowed orientations, the user's own profile and the shared picture prefetcher.
namespace feature_screen {

/// The platform of a feature: the current app's, none without a feature.
Platform platformOfFeature(const std::optional<QString> &feature);
/// The feature's catalogue name, empty when it has none.
QString titleOfFeature(const std::optional<QString> &feature, Platform platform);

struct BarButtons
{
    std::shared_ptr<platform::uik::UIBarButtonItem> settings;
    std::shared_ptr<platform::uik::UIBarButtonItem> share;
    /// None unless the rating prompt offers a button.
    std::shared_ptr<platform::uik::UIBarButtonItem> rateApp;
};
/// Makes the settings, share and rate buttons (each running `handler` when used) and makes them the
/// screen's right-hand bar items in that order, the first outermost.
BarButtons installBarButtons(platform::uik::UIViewController &screen, const QString &eventName,
                             const std::function<void()> &handler);

/// Whether the screen is in the app's tab bar.
bool isInAppTabBar(const platform::uik::UIViewController &screen);
/// The navigation bar shown and the toolbar hidden; in the app's tab bar the tabs enabled and a single
/// tab's bar hidden.
void prepareBarsForAppearance(platform::uik::UIViewController &screen, bool animated);
/// Every orientation on a pad, portrait elsewhere.
int supportedInterfaceOrientations();

/// The stored profile of the manager's signed-in user; none without one. A store that cannot be read gives
/// its error in `readError`, and none.
std::optional<Profile> findOwnProfile(const TopElementManager &manager, platform::OptionalError &readError);

/// The prefetcher of pictures the feature screens share (made on first use).
platform::ImagePrefetcher &imagePrefetcher();
/// Cancels the shared prefetcher's pending prefetches, if it was ever made.
void cancelImagePrefetching();

/// Floating buttons in the bottom-right corner of a view, 20 pt inside its safe area, that let the wheel
/// through to what lies beneath them. Every button keeps its own constraints; only the last one added moves
/// with setBottomOffset.
class OverlayButtons
{
public:
    static constexpr qreal margin = 20;

    /// Adds the button to the view and lays the buttons out.
    void add(platform::uik::UIView &root, platform::uik::UIButton *button);
    /// The last button's bottom constant becomes offset - 20; the buttons are laid out at once.
    void setBottomOffset(const platform::uik::UIView &root, qreal offset);
    /// Places the buttons by their constraints against the view's safe area.
    void layout(const platform::uik::UIView &root) const;

    /// The buttons the view still holds, in order of adding.
    std::vector<platform::uik::UIButton *> buttons() const;
    /// The bottom constraint of the last button added.
    std::shared_ptr<platform::uik::LayoutConstraint> bottomAnchorConstraint() const { return m_lastBottom; }

private:
    struct Entry
    {
        QPointer<platform::uik::UIButton> button;
        std::shared_ptr<platform::uik::LayoutConstraint> trailing;
        std::shared_ptr<platform::uik::LayoutConstraint> bottom;
    };
    std::vector<Entry> m_entries;
    std::shared_ptr<platform::uik::LayoutConstraint> m_lastBottom;
};

} // namespace feature_screen
} // namespace velmorant
