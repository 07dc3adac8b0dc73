/*
 * Shared helpers for both feature-screen bases. The feature's platform and title, the bar buttons,
 * rate eligibility and the tab bar all come through ShellHooks, and each helper falls back to
 * none, empty or nothing when its hook is unset. findOwnProfile reads the signed-in user's profile
 * inside one store read block and hands back the read error through an out-parameter. The picture
 * prefetcher is made on first use, and cancelling does nothing until then. OverlayButtons pins
 * each button with a trailing and a bottom constraint, remembers the last bottom constraint for
 * setBottomOffset, and sets frames itself in layout from those constants and the safe area.
 */
#include "feature_screen_parts.h"

#include "platform/images/image_manager.h"
#include "platform/images/image_prefetcher.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_tab_bar_controller.h"
#include "platform/qtuikit/wheel_turn.h"
#include "social/model/database_helper.h"
#include "ui_kit/hooks/shell_hooks.h"

namespace velmorant::feature_screen {

namespace uik = platform::uik;

namespace {
/// The size a floating button takes: what its required width and height constraints fix, and for the rest
/// its frame's, grown to what its title and image take, so that an image given after the button was sized
/// still lies inside it.
QSizeF fittedSize(const uik::UIButton &button)
{
    // Unset means no fixed size on that axis; if several constraints match, the loop keeps the
    // last one of each kind.
    std::optional<qreal> width;
    std::optional<qreal> height;
    for (const auto &constraint : button.constraints()) {
        // Skips inactive constraints, optional ones (below 1000), those of other views and any
        // relation to a second view, so only a fixed size of this button alone counts.
        if (!constraint->active || constraint->priority < 1000 || constraint->firstItem != &button
            || constraint->secondItem)
            continue;
        if (constraint->firstAttribute == uik::LayoutConstraint::Attribute::width)
            width = constraint->constant;
        else if (constraint->firstAttribute == uik::LayoutConstraint::Attribute::height)
            height = constraint->constant;
    }
    // expandedTo takes the larger value on each axis: content 40x30 in a 50x20 frame gives 50x30.
    const QSizeF content = button.intrinsicContentSize().expandedTo(button.frame().size());
    // A fixed constraint wins over content: a width of 44 with content 50x30 gives 44x30.
    return {width.value_or(content.width()), height.value_or(content.height())};
}

// Kept for the life of the process: it must not outlive the shared image manager at exit.
platform::ImagePrefetcher *&sharedPrefetcher()
{
    // Null until imagePrefetcher first runs; cancelImagePrefetching reads it without creating it.
    static platform::ImagePrefetcher *prefetcher = nullptr;
    return prefetcher;
}
} // namespace

Platform platformOfFeature(const std::optional<QString> &feature)
{
    const ShellHooks &hooks = ShellHooks::shared();
    // Any present feature, whatever its id, gives the app's current platform; a missing hook
    // answers none, as no feature does.
    if (!feature || !hooks.currentAppPlatform)
        return Platform::none;
    return hooks.currentAppPlatform();
}

QString titleOfFeature(const std::optional<QString> &feature, Platform platform)
{
    const ShellHooks &hooks = ShellHooks::shared();
    // No feature or no hook gives an empty title, and a catalogue miss also ends empty through
    // value_or.
    if (!feature || !hooks.localizedAppString)
        return {};
    return hooks.localizedAppString(QStringLiteral("AppFeature"), *feature, platform, QStringLiteral("Name"))
        .value_or(QString());
}

BarButtons installBarButtons(uik::UIViewController &screen, const QString &eventName,
                             const std::function<void()> &handler)
{
    const ShellHooks &hooks = ShellHooks::shared();
    BarButtons buttons;
    // Each button is made only when its hook is set; the settings hook gets an empty third
    // argument.
    buttons.settings = hooks.settingsBarAction ? hooks.settingsBarAction(handler, eventName, {}) : nullptr;
    buttons.share = hooks.shareAppBarAction ? hooks.shareAppBarAction(handler, eventName) : nullptr;
    // A missing eligibility hook counts as not eligible, so no rate button is made.
    const bool rateEligible = hooks.isRateAppEligible && hooks.isRateAppEligible();
    buttons.rateApp
        = rateEligible && hooks.rateAppBarAction ? hooks.rateAppBarAction(handler, eventName) : nullptr;
    uik::BarButtonItems items;
    // Null items are left out, so the bar holds only the buttons made, in settings, share, rate
    // order, while the returned struct keeps the nulls for callers to test.
    for (const auto &item : {buttons.settings, buttons.share, buttons.rateApp}) {
        if (item)
            items.push_back(item);
    }
    // Replaces whatever right-hand items the screen had before.
    screen.navigationItem().setRightBarButtonItems(std::move(items));
    return buttons;
}

bool isInAppTabBar(const uik::UIViewController &screen)
{
    const auto &tabBar = ShellHooks::shared().tabBar;
    // No tab bar hook object means the screen is not in the app's tab bar.
    return tabBar && tabBar->isInAppTabBar(screen);
}

void prepareBarsForAppearance(uik::UIViewController &screen, bool animated)
{
    if (auto navigation = screen.navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
        navigation->setToolbarHidden(true, animated);
    }
    if (!isInAppTabBar(screen))
        return;
    const auto &tabBar = ShellHooks::shared().tabBar;
    tabBar->enableTabBar(true);
    // Only a bar with a single tab is hidden; with two or more tabs its hidden state is left as it
    // is.
    if (tabBar->tabCount() == 1) {
        if (auto tabs = screen.tabBarController())
            tabs->setTabBarHidden(true);
    }
}

int supportedInterfaceOrientations()
{
    using VC = uik::UIViewController;
    if (uik::UIDevice::userInterfaceIdiom() == uik::UserInterfaceIdiom::pad)
        return VC::portrait | VC::landscapeLeft | VC::landscapeRight | VC::portraitUpsideDown;
    return VC::portrait;
}

std::optional<Profile> findOwnProfile(const TopElementManager &manager, platform::OptionalError &readError)
{
    // Cleared first, so a none with no error means no signed-in user or no stored profile, and
    // never an error left over from an earlier call.
    readError.reset();
    const std::optional<QString> userID = manager.loggedInUserID();
    if (!userID)
        return std::nullopt;
    std::optional<Profile> found;
    // The lookup runs inside the helper's read block and writes into found by reference; the
    // block's outcome becomes readError.
    readError = DatabaseHelper::readWithBlock(
        [&](StoreContext &context) { found = Profile::find(context, *userID); });
    // A failed read gives none even if found was set before the failure.
    return readError ? std::nullopt : found;
}

platform::ImagePrefetcher &imagePrefetcher()
{
    auto &prefetcher = sharedPrefetcher();
    // Bound to the shared image manager at creation.
    if (!prefetcher)
        prefetcher = new platform::ImagePrefetcher(platform::ImageManager::shared());
    return *prefetcher;
}

void cancelImagePrefetching()
{
    if (platform::ImagePrefetcher *prefetcher = sharedPrefetcher())
        prefetcher->cancelPrefetching();
}

void OverlayButtons::add(uik::UIView &root, uik::UIButton *button)
{
    // A null button is ignored and adds no entry.
    if (!button)
        return;
    root.addSubview(button);
    // A click on it is its own, but the wheel over it scrolls the list it floats over.
    uik::setFloatsOverContent(*button);
    // The layer lays constraints out only when asked; the mask keeps the corner when the view is resized.
    button->setAutoresizingMask(uik::UIView::flexibleLeftMargin | uik::UIView::flexibleTopMargin);
    // Each constraint ties one edge of the button to the same edge of root with constant -20,
    // which puts the button 20 pt in from that edge.
    auto pin = [&](uik::LayoutConstraint::Attribute attribute) {
        auto constraint = std::make_shared<uik::LayoutConstraint>();
        constraint->firstItem = button;
        constraint->firstAttribute = attribute;
        constraint->secondItem = &root;
        constraint->secondAttribute = attribute;
        constraint->constant = -margin;
        root.addConstraint(constraint);
        return constraint;
    };
    auto trailing = pin(uik::LayoutConstraint::Attribute::trailing);
    auto bottom = pin(uik::LayoutConstraint::Attribute::bottom);
    // The button is kept as a QPointer, so a button destroyed elsewhere reads as null and is
    // skipped later.
    m_entries.push_back({button, trailing, bottom});
    // Only the newest bottom constraint is remembered, so earlier buttons keep their own bottoms
    // when the offset changes.
    m_lastBottom = bottom;
    layout(root);
}

void OverlayButtons::setBottomOffset(const uik::UIView &root, qreal offset)
{
    // Nothing has been added yet, so there is nothing to move.
    if (!m_lastBottom)
        return;
    // An offset of 60 gives -80: 60 above the resting place, plus the margin.
    m_lastBottom->constant = offset - margin;
    layout(root);
}

void OverlayButtons::layout(const uik::UIView &root) const
{
    // The constraints hold against the safe area: right and bottom edges inset by it, then the constants.
    const uik::EdgeInsets safe = root.safeAreaInsets();
    const QRectF bounds = root.bounds();
    for (const Entry &entry : m_entries) {
        if (!entry.button)
            continue;
        const QSizeF size = fittedSize(*entry.button);
        // Bounds 400 wide, safe right inset 0, constant -20: the right edge is at 380, so a
        // 50-wide button starts at x 330.
        const qreal right = bounds.right() - safe.right + entry.trailing->constant;
        // Bounds bottom 800, safe bottom inset 34, constant -20: the bottom edge is at 746.
        const qreal bottom = bounds.bottom() - safe.bottom + entry.bottom->constant;
        entry.button->setFrame(
            QRectF(right - size.width(), bottom - size.height(), size.width(), size.height()));
    }
}

std::vector<uik::UIButton *> OverlayButtons::buttons() const
{
    std::vector<uik::UIButton *> buttons;
    for (const Entry &entry : m_entries) {
        // Buttons already destroyed are left out.
        if (entry.button)
            buttons.push_back(entry.button);
    }
    return buttons;
}

} // namespace velmorant::feature_screen
