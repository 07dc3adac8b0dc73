#pragma once

#include "platform/qtuikit/ui_bar_button_item.h"
#include "ui_kit/dialogs/modal_view_controller_swift.h"

#include <functional>
#include <memory>

namespace velmorant {

/// The platform's request for a review of the app in place.
class ReviewRequester
{
public:
    virtual ~ReviewRequester() = default;
    virtual void requestReview() = 0;
};

/// The desktop has no review in place: the request opens the app's store page at its reviews.
class DesktopReviewRequester final : public ReviewRequester
{
public:
    void requestReview() override;
};

/// The rating prompt: asks a user who has used the app successfully to rate it, at most once a week,
/// every "rateAppIntervalDays" days of use or at once after an update. The first rating goes to the
/// platform's review request, later ones to the App Store page. Main thread only.
class RateAppViewController : public ModalViewControllerSwift
{
public:
    UIK_CLASS_NAME("RateAppViewController")

    /// The days between two prompts when the remote value gives no number.
    static constexpr qint64 defaultIntervalDays = 30;

    RateAppViewController();

    /// The pop-up from "MainStoryboard"; none when the storyboard lacks it.
    static std::shared_ptr<RateAppViewController> instantiate();

    /// Rating switched on, this version not rated, the user marked eligible, and no request in the
    /// last 7 days.
    static bool isRateAppEligible();
    /// Shows the prompt when it is due; true when it was presented. The request is recorded first.
    static bool showRateAppIfNeeded();
    static bool showAutomatically() { return showRateAppIfNeeded(); }
    /// A navigation-bar button that shows the prompt without a new decision; none while not eligible.
    static std::shared_ptr<uik::UIBarButtonItem> getBarButtonItemWithHandler(std::function<void()> handler,
                                                                             const QString &eventName);

    void rateApp();
    void cancel();

    std::optional<QString> getViewEventName() override { return QStringLiteral("rateAppRequest"); }

    uik::UILabel *textLabel() { return loaded().m_textLabel; }
    uik::UIButton *rateAppButton() { return loaded().m_rateAppButton; }
    uik::UIButton *cancelButton() { return loaded().m_cancelButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    RateAppViewController &loaded()
    {
        loadViewIfNeeded();
        return *this;
    }
    /// Presents a new prompt, not over another pop-up; true when shown.
    static bool presentNew();

    uik::UILabel *m_textLabel = nullptr;
    uik::UIButton *m_rateAppButton = nullptr;
    uik::UIButton *m_cancelButton = nullptr;
};

} // namespace velmorant
