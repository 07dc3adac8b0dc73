#pragma once

#include "platform/dispatch/scheduler.h"
#include "platform/foundation/error.h"
#include "platform/qtuikit/ui_bar_button_item.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_view.h"
#include "social/engine/top_element_manager.h"
#include "social/model/profile.h"
#include "ui_kit/base/base_view_controller.h"
#include "ui_kit/feature/feature_screen_parts.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmorant {

class LoadingViewController;

/// The base of the older feature screens (dashboard, best time to post, top posts): a screen a tab shows
/// for one feature, fed by one ranking manager. It gives the screen its feature and title, its bar buttons,
/// floating overlay buttons, the automatic prompts after the data has been shown, and the refresh flow:
///
///   showLoadingScreen, then checkLoginAndGetData (the manager's sign-in check)
///     error:        overlay down, loadFailed, then the older error alert; the flow ends
///     login needed: overlay down, then the login pop-up; once signed in showLoadingScreen, resetFilters
///                   and checkLoginAndGetData again
///     signed in:    checkProfileAndGetData (the user's own profile, once), then getData; a store that
///                   cannot be read ends the flow as an error does
///
/// getData belongs to the subclass, which hides the overlay with hideLoadingScreenWithCompletionHandler
/// and shows its data or error in the completion. Upward calls go through ShellHooks. Main thread only.
class FeatureViewController : public BaseViewController
{
public:
    UIK_CLASS_NAME("FeatureViewController")

    FeatureViewController();
    ~FeatureViewController() override;

    // The feature (its id, as AppFeature's raw value; none for no feature).

    std::optional<QString> feature() const { return m_feature; }
    /// Keeps the feature, gives the manager the feature's platform and makes the feature's name the title.
    void setFeature(const std::optional<QString> &feature);

    std::shared_ptr<TopElementManager> topElementManager() const { return m_topElementManager; }
    void setTopElementManager(std::shared_ptr<TopElementManager> manager)
    {
        m_topElementManager = std::move(manager);
    }

    /// The view-event name and source of the error reports; each subclass sets its own.
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    /// The user's own profile, looked up once by the refresh flow.
    const std::optional<Profile> &profile() const { return m_profile; }
    void setProfile(std::optional<Profile> profile) { m_profile = std::move(profile); }
    bool isFirstTime() const { return m_isFirstTime; }
    void setIsFirstTime(bool firstTime) { m_isFirstTime = firstTime; }
    bool isLoadingScreenVisible() const { return m_isLoadingScreenVisible; }
    bool modalViewShouldBeOpened() const { return m_modalViewShouldBeOpened; }
    void setModalViewShouldBeOpened(bool shouldOpen) { m_modalViewShouldBeOpened = shouldOpen; }
    /// The overlay of the current showing.
    std::shared_ptr<LoadingViewController> loadingViewController() const { return m_loadingViewController; }

    std::shared_ptr<platform::uik::UIBarButtonItem> shareButton() const { return m_shareButton; }
    std::shared_ptr<platform::uik::UIBarButtonItem> rateAppButton() const { return m_rateAppButton; }
    std::vector<platform::uik::UIButton *> overlayButtons() const { return m_overlayButtons.buttons(); }
    std::shared_ptr<platform::uik::LayoutConstraint> overlayButtonBottomAnchorConstraint() const
    {
        return m_overlayButtons.bottomAnchorConstraint();
    }

    // What a subclass overrides: empty here.

    /// Asks the manager for the screen's data; the flow calls it once the sign-in and profile are settled.
    virtual void getData() { }
    /// Called before the flow starts again after the login pop-up.
    virtual void resetFilters() { }
    /// Runs when the flow ends with an error before getData (a failed sign-in check, a store that cannot
    /// be read), once the overlay has gone and before the error is alerted: the subclass stops what it
    /// started for the load (its spinners).
    virtual void loadFailed() { }

    // The refresh flow.

    /// Makes and shows a new overlay, with the manager as its source of progress, unless one is up. The
    /// overlay counts as up only when it really was shown.
    void showLoadingScreen();
    void checkLoginAndGetData();
    void checkProfileAndGetData();
    /// Takes the overlay down and runs the completion once it has gone; at once when none is up.
    void hideLoadingScreenWithCompletionHandler(std::function<void()> completion);

    // Permissions.

    bool arePermissionsGranted() const { return true; }
    /// Signs in to the feature's platform with the manager's permissions; an error is reported and alerted,
    /// and the completion runs when the alert is closed.
    void askForPermissionsWithCompletionHandler(std::function<void()> completion);

    // Automatic prompts.

    /// Rating, follow-our-page (forced), social page, then share the app, never over an older modal.
    /// Answers whether a prompt was shown.
    bool openModalView();
    /// Runs openModalView after the delay unless stopScheduledActions comes first.
    void openModalViewAfterDelay(double seconds);
    /// Cancels every pending delayed openModalView and the shared picture prefetches.
    void stopScheduledActions();

    // Overlay buttons.

    /// Floats the button 20 pt inside the safe area's bottom-right corner.
    void addOverlayButton(platform::uik::UIButton *button);
    /// Moves the last overlay button's bottom to offset - 20 and lays the view out at once.
    void setOverlayButtonBottomOffset(qreal offset);

    int supportedInterfaceOrientations() const override;
    std::optional<QString> getViewEventName() override;
    void viewDidDisappearExtendedWithStatus(qint64 status) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::weak_ptr<FeatureViewController> weakSelf();
    void loginCheckCompleted(bool needsLogin, platform::OptionalError error);
    void showLogin();

    struct PendingCall
    {
        std::shared_ptr<platform::Scheduler> scheduler;
        platform::TimerId id = 0;
    };

    std::optional<QString> m_feature;
    std::shared_ptr<TopElementManager> m_topElementManager;
    QString m_name;
    std::optional<Profile> m_profile;
    bool m_isFirstTime = false;
    bool m_isLoadingScreenVisible = false;
    bool m_modalViewShouldBeOpened = false;
    std::shared_ptr<LoadingViewController> m_loadingViewController;
    std::shared_ptr<platform::uik::UIBarButtonItem> m_settingsButton;
    std::shared_ptr<platform::uik::UIBarButtonItem> m_shareButton;
    std::shared_ptr<platform::uik::UIBarButtonItem> m_rateAppButton;
    feature_screen::OverlayButtons m_overlayButtons;
    std::vector<PendingCall> m_pendingOpenModalViews;
};

} // namespace velmorant
