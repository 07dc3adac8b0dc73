/*
 * Shows a feature's name, centred in a large condensed bold label on a white full-screen view, and
 * routes feature, preload and overlay-offset calls to whichever screen class a tab holds.
 * setFeature may run before or after loadView: the title is set either way, and loadView seeds the
 * label from that title, so the name appears in both orders. The free functions try the screen
 * classes by dynamic_cast in turn, and the first match takes the call.
 */
#include "feature_placeholder_view_controller.h"

#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_screen.h"
#include "ui_kit/feature/feature_view_controller.h"
#include "ui_kit/feature/feature_view_controller_swift.h"
#include "ui_kit/style/app_ui.h"

namespace velmorant {

namespace uik = platform::uik;

void FeaturePlaceholderViewController::setFeature(AppFeature feature)
{
    m_feature = feature;
    // Falls back to the raw value when the feature has no localized name.
    const QString name = feature.localizedName().value_or(feature.rawValue());
    setTitle(name);
    // The label exists only after loadView; until then the title set above is what carries the
    // name into it.
    if (m_nameLabel)
        m_nameLabel->setText(name);
}

void FeaturePlaceholderViewController::loadView()
{
    auto *root = new uik::LayoutView(uik::UIScreen::bounds());
    root->setBackgroundColor(Qt::white);
    m_nameLabel = new uik::UILabel();
    m_nameLabel->setFont(AppUI::font(AppUI::fontNameCondensedBold(), 24));
    m_nameLabel->setTextColor(AppUI::color(AppUI::PaletteColor::primaryVariant));
    m_nameLabel->setTextAlignment(Qt::AlignCenter);
    m_nameLabel->setText(title());
    root->addSubview(m_nameLabel);
    // The label is resized to the root's full bounds on each layout pass, so the centred text
    // stays centred after any resize.
    root->onLayout = [root, label = m_nameLabel] {
        label->setFrame(root->bounds());
    };
    setView(root);
}

namespace feature_screens {

// Tries the newer feature screen first, then the older one, then the placeholder; the two feature
// screens take the raw value, the placeholder takes the feature itself.
bool setFeature(uik::UIViewController &screen, AppFeature feature)
{
    if (auto *featureScreen = dynamic_cast<FeatureViewControllerSwift *>(&screen)) {
        featureScreen->setFeature(feature.rawValue());
        return true;
    }
    if (auto *olderScreen = dynamic_cast<FeatureViewController *>(&screen)) {
        olderScreen->setFeature(feature.rawValue());
        return true;
    }
    if (auto *placeholder = dynamic_cast<FeaturePlaceholderViewController *>(&screen)) {
        placeholder->setFeature(feature);
        return true;
    }
    return false;
}

// Only the newer feature screen preloads; every other screen returns false without any call.
bool preload(uik::UIViewController &screen)
{
    auto *featureScreen = dynamic_cast<FeatureViewControllerSwift *>(&screen);
    if (!featureScreen)
        return false;
    featureScreen->preload();
    return true;
}

// Screens of neither feature class, the placeholder included, ignore the offset.
void setOverlayButtonBottomOffset(uik::UIViewController &screen, qreal offset)
{
    if (auto *featureScreen = dynamic_cast<FeatureViewControllerSwift *>(&screen))
        featureScreen->setOverlayButtonBottomOffset(offset);
    else if (auto *olderScreen = dynamic_cast<FeatureViewController *>(&screen))
        olderScreen->setOverlayButtonBottomOffset(offset);
}

} // namespace feature_screens

} // namespace velmorant
