#pragma once

#include "platform/dispatch/scheduler.h"
#include "platform/foundation/error.h"
#include "platform/qtuikit/ui_bar_button_item.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_view.h"
#include "social/engine/top_element_manager.h"
#include "social/model/profile.h"
#include "ui_kit/base/base_view_controller_swift.h"
#include "ui_kit/feature/feature_screen_parts.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace velmorant {

class LoadingViewController;

/// The base of the newer feature screens, the screens a tab shows for one feature. It gives a screen its
/// feature and title, its bar buttons (settings, share the app, rate the app), floating overlay buttons in
/// the bottom-right corner, the chain of automatic prompts, and the refresh flow every feature screen runs
/// before it shows data:
///
///   loadData: overlay up, then the manager's sign-in check
///     -> loginCheckCompleted: error: overlay down, then the error alert; flow ends
///                             login needed: overlay down, then checkLogin (login pop-up), then loadData
///                             signed in: loadProfile -> loadContent (the subclass asks for its data)
///
/// The overlay stays up after loadContent: the subclass takes it down through hideLoadingScreenThen when
/// its data is shown or has failed. Upward calls (login, bar items, prompts, tab bar) go through
/// ShellHooks. Main thread only.
class FeatureViewControllerSwift : public BaseViewControllerSwift
{
public:
    UIK_CLASS_NAME("FeatureViewControllerSwift")

    /// Distance of an overlay button from the right and bottom edges of the safe area.
    static constexpr qreal overlayButtonMargin = feature_screen::OverlayButtons::margin;

    FeatureViewControllerSwift();
    ~FeatureViewControllerSwift() override;

    // The feature (its id, as AppFeature's raw value; none for no feature).

    std::optional<QString> feature() const { return m_feature; }
    /// Keeps the feature, gives the manager the feature's platform (the current app's; none without a
    /// feature) and makes the feature's catalogue name the title.
    virtual void setFeature(const std::optional<QString> &feature);

    std::shared_ptr<TopElementManager> topElementManager() const { return m_topElementManager; }
    void setTopElementManager(std::shared_ptr<TopElementManager> manager)
    {
        m_topElementManager = std::move(manager);
    }

    /// The view-event name; each subclass sets its own.
    virtual QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    /// The user's own profile, found once by loadProfile.
    const std::optional<Profile> &profile() const { return m_profile; }
    void setProfile(std::optional<Profile> profile) { m_profile = std::move(profile); }
    bool isFirstTime() const { return m_isFirstTime; }
    void setIsFirstTime(bool firstTime) { m_isFirstTime = firstTime; }
    /// Whether this screen's loading overlay is up.
    bool isLoadingScreenVisible() const { return m_isLoadingScreenVisible; }
    void setIsLoadingScreenVisible(bool visible) { m_isLoadingScreenVisible = visible; }
    bool modalViewShouldBeOpened() const { return m_modalViewShouldBeOpened; }
    void setModalViewShouldBeOpened(bool shouldOpen) { m_modalViewShouldBeOpened = shouldOpen; }
    /// The overlay of the current loading phase.
    std::shared_ptr<LoadingViewController> loadingViewController() const { return m_loadingViewController; }

    std::shared_ptr<platform::uik::UIBarButtonItem> rateAppButton() const { return m_rateAppButton; }
    std::shared_ptr<platform::uik::UIBarButtonItem> shareButton() const { return m_shareButton; }
    /// The floating buttons added so far (those the view still holds).
    std::vector<platform::uik::UIButton *> overlayButtons() const { return m_overlayButtons.buttons(); }
    /// The bottom constraint of the last overlay button added.
    std::shared_ptr<platform::uik::LayoutConstraint> overlayButtonBottomAnchorConstraint() const
    {
        return m_overlayButtons.bottomAnchorConstraint();
    }

    // The refresh flow.

    /// Makes and shows a new overlay (with the manager as its source of progress when asked and there is
    /// one) unless this screen's overlay is up. The overlay counts as up only when it really was shown.
    virtual void showLoadingScreen(bool withManager);
    /// Overlay up, loadingScreenShown, then the manager's sign-in check (without a manager the flow stops
    /// with the overlay up).
    void loadData();
    /// The answer of a sign-in check, from loadData or from a subclass that asked itself.
    void loginCheckCompleted(bool needsLogin, platform::OptionalError error);
    /// Opens the login pop-up; once signed in, the flow starts again from loadData.
    void checkLogin();
    void showLoginCheckError(const platform::Error &error);
    /// Finds the user's own stored profile (once), then loadContent, then lets the tab bar preload. A store
    /// that cannot be read ends the flow with its error, alerted once the overlay has gone.
    virtual void loadProfile();
    /// Runs when the flow ends with an error, before it is alerted: a subclass stops what it started for
    /// the load (a refresh control's spinner).
    virtual void loadFailed() { }

    /// Hooks for the subclasses; empty here. The tab bar calls preloadContent on the screen on top of
    /// every tab once, after the first profile load; loadContent runs once the profile is known.
    virtual void preloadContent() { }
    virtual void loadContent() { }
    virtual void loadingScreenShown() { }
    /// The first two hooks under their other names, as the tab bar and the refresh flow call them.
    void preload() { preloadContent(); }
    void profileLoaded() { loadContent(); }

    // Prompts.

    /// The chain of automatic prompts (rating, then follow-our-page), never over another dialog. Answers
    /// whether a prompt was shown.
    virtual bool openModalView();
    /// Runs openModalView after the delay unless cancelPendingPrompts comes first or the screen goes.
    void openModalViewAfterDelay(double seconds);
    bool isOpenModalViewPending() const { return m_openModalViewTimer.isActive(); }
    /// Cancels a pending delayed openModalView and the shared image prefetcher's prefetching.
    void cancelPendingPrompts();

    // Overlay buttons.

    /// Adds the button to the view, 20 pt inside the safe area's right and bottom edges; its bottom
    /// constraint becomes overlayButtonBottomAnchorConstraint.
    virtual void addOverlayButton(platform::uik::UIButton *button);
    /// The last overlay button's bottom moves to offset - 20 (negative offsets move it up).
    void setOverlayButtonBottomOffset(qreal offset);

    /// The prefetcher of pictures the feature screens share (made on first use).
    static platform::ImagePrefetcher &imagePrefetcher();

    int supportedInterfaceOrientations() const override;
    std::optional<QString> getViewEventName() override;
    void viewDidAppearExtendedWithStatus(qint64 status) override;
    void viewDidDisappearExtendedWithStatus(qint64 status) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

protected:
    /// Hides this screen's overlay, marked hidden first, and runs `then` once it has gone (at once when it
    /// is not up). The one way a screen takes its overlay down, so that the next load can show it again.
    void hideLoadingScreenThen(std::function<void()> then);

private:
    std::weak_ptr<FeatureViewControllerSwift> weakSelf();

    std::optional<QString> m_feature;
    std::shared_ptr<TopElementManager> m_topElementManager;
    QString m_name;
    std::optional<Profile> m_profile;
    bool m_isFirstTime = false;
    bool m_isLoadingScreenVisible = false;
    bool m_modalViewShouldBeOpened = false;
    std::shared_ptr<LoadingViewController> m_loadingViewController;
    std::shared_ptr<platform::uik::UIBarButtonItem> m_rateAppButton;
    std::shared_ptr<platform::uik::UIBarButtonItem> m_shareButton;
    std::shared_ptr<platform::uik::UIBarButtonItem> m_settingsButton;
    feature_screen::OverlayButtons m_overlayButtons;
    platform::Timer m_openModalViewTimer;
};

} // namespace velmorant
