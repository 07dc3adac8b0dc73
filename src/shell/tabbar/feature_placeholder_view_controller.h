#pragma once

#include "platform/qtuikit/ui_control.h"
#include "shell/catalogue/app_feature.h"
#include "ui_kit/base/base_view_controller_swift.h"

#include <optional>

namespace velmorant {

/// The screen of a feature's tab until the feature's own screen exists: the feature's name in the middle.
/// It logs no view event of its own.
class FeaturePlaceholderViewController : public BaseViewControllerSwift
{
public:
    UIK_CLASS_NAME("FeaturePlaceholderViewController")

    const std::optional<AppFeature> &feature() const { return m_feature; }
    /// Keeps the feature and titles the screen with its name.
    void setFeature(AppFeature feature);

    std::optional<QString> getViewEventName() override { return std::nullopt; }

protected:
    void loadView() override;

private:
    std::optional<AppFeature> m_feature;
    platform::uik::UILabel *m_nameLabel = nullptr;
};

/// What the tab bar does with the screen on top of a tab, whichever base it has.
namespace feature_screens {
/// Hands the screen its feature; false when the screen takes none.
bool setFeature(platform::uik::UIViewController &screen, AppFeature feature);
/// Asks a feature screen to preload its content; false when the screen does not preload.
bool preload(platform::uik::UIViewController &screen);
/// Lifts the screen's floating buttons by the offset (0 puts them back).
void setOverlayButtonBottomOffset(platform::uik::UIViewController &screen, qreal offset);
} // namespace feature_screens

} // namespace velmorant
