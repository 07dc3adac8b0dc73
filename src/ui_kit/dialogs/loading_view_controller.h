#pragma once

#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_switch.h"
#include "platform/qtuikit/ui_view_controller.h"
#include "social/engine/loading_view_controller_protocol.h"
#include "ui_kit/base/base_view_controller_swift.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmorant {

namespace uik = platform::uik;

/// A full-screen overlay over the app while a feature screen loads: a spinner, or, with a source of progress,
/// a progress bar and a percentage that follow the source smoothly. It keeps the device awake while shown and
/// reports a download stuck on one value when the user leaves the app. Main thread only.
class LoadingViewController : public BaseViewControllerSwift
{
public:
    UIK_CLASS_NAME("LoadingViewController")

    static constexpr double pollSeconds = 0.5;
    static constexpr double hideDelaySeconds = 0.25;
    static constexpr float creepStep = 0.33f;

    /// A new overlay from "MainStoryboard"; none when it has no such scene.
    static std::shared_ptr<LoadingViewController> instantiate();

    LoadingViewController();
    ~LoadingViewController() override;

    /// The source of progress (a ranking manager), set before showing; none shows a spinner.
    std::shared_ptr<LoadingViewControllerProtocol> currentManager() const { return m_currentManager; }
    void setCurrentManager(std::shared_ptr<LoadingViewControllerProtocol> manager)
    {
        m_currentManager = std::move(manager);
    }

    /// Presented over the main window's root screen. Nothing when there is no root or it already presents
    /// this overlay; when the root presents an overlay that is on its way out, this one follows once it is
    /// gone. False when nothing was or will be shown.
    bool show(bool animated);
    bool showWithAnimated(bool animated) { return show(animated); }
    /// With a source and some progress: shows 100 %, then goes 0.25 s later; otherwise goes at once. The
    /// completion runs when the overlay has gone; a hide asked for while one is under way joins it, and
    /// every completion runs once.
    void hide(bool animated, std::function<void()> completion = {});
    void hideWithAnimated(bool animated, std::function<void()> completion = {})
    {
        hide(animated, std::move(completion));
    }
    /// Whether a hide has been asked for and the overlay has not gone yet.
    bool isBeingHidden() const { return m_hiding; }

    /// The shown value, in percent.
    float percentage() const { return m_percentage; }
    /// When the label was last written, on the monotonic clock; none before the first write and after a
    /// quit report.
    std::optional<platform::Duration> progressPercentageLastUpdate() const { return m_lastUpdate; }
    /// One tick of the poll.
    void pollProgress();

    /// The screen tracker's disappearance report. Status 1 (the app left with the overlay on top) may send
    /// the quit report; the closures registered for this event do not run for the overlay.
    void viewDidDisappearExtendedWithStatus(qint64 status) override;

    uik::UIActivityIndicatorView *activityIndicatorView() { return loaded().m_activityIndicator; }
    uik::UILabel *progressPercentageLabel() { return loaded().m_label; }
    /// The bar under the percentage; its fraction follows the shown value.
    uik::UIView *progressBar() { return loaded().m_bar; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    LoadingViewController &loaded()
    {
        loadViewIfNeeded();
        return *this;
    }
    void writeLabel();
    void dismissNow(bool animated);

    uik::UIActivityIndicatorView *m_activityIndicator = nullptr;
    uik::UILabel *m_label = nullptr;
    uik::UIView *m_bar = nullptr;
    std::shared_ptr<LoadingViewControllerProtocol> m_currentManager;
    float m_percentage = 0;
    std::optional<platform::Duration> m_lastUpdate;
    platform::Timer m_timer;
    platform::Timer m_hideTimer;
    bool m_hiding = false;
    /// The completions of the hides asked for since the overlay last went, in order.
    std::vector<std::function<void()>> m_hideCompletions;
    /// Shown while the previous overlay was leaving, and not hidden since: it comes up once that has gone.
    bool m_waitingToShow = false;
    /// Overlays waiting for this one to go before they show.
    std::vector<std::function<void()>> m_afterHide;
};

} // namespace velmorant
