#pragma once

#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/file_helper.h"
#include "platform/qtuikit/animator.h"
#include "platform/qtuikit/appearance.h"
#include "platform/qtuikit/test_driver.h"
#include "platform/qtuikit/trace.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "platform/qtuikit/ui_window.h"
#include "platform/settings/user_defaults.h"
#include "social/twitter_client_fixture.h"
#include "support/recording_analytics.h"
#include "support/scoped_localization.h"
#include "ui_kit/dialogs/alert_view_controller.h"
#include "ui_kit/dialogs/dialog_scenes.h"
#include "ui_kit/dialogs/modal_view_controller.h"
#include "ui_kit/dialogs/modal_view_controller_swift.h"
#include "ui_kit/dialogs/popup_presenter.h"
#include "ui_kit/dialogs/revoked_login.h"
#include "ui_kit/tips/tip_manager.h"
#include "ui_kit/tracking/view_controller_manager.h"

#include <chrono>
#include <memory>

namespace velmorant::test {

/// A screen against the simulated Twitter service, signed in as its demo user (`me`): a phone, the English
/// texts, recorded analytics, a fresh main storyboard with the dialogs' scenes and an empty window. Each
/// test's screens go before the window: a subclass lets go of them, then calls this TearDown.
class SandboxScreenTest : public TwitterClientTest
{
protected:
    void SetUp() override
    {
        FileHelper::resetSharedForTesting();
        TwitterClientTest::SetUp();
        signInDemo();
        platform::uik::UIDevice::setProfile(platform::uik::DeviceProfile::phone());
        platform::uik::Appearance::reset();
        platform::uik::UIStoryboard::resetAll();
        platform::uik::Trace::shared().clear();
        StatisticsHelper::resetSharedInstanceForTesting();
        StatisticsHelperSwift::resetSharedInstanceForTesting();
        platform::UserDefaults::resetStandardForTesting();
        ViewControllerManager::shared().reset();
        cleanDialogs();
        storyboard = platform::uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
        registerDialogScenes(storyboard);
        me = QString::number(sandbox->demoUserId());
        window = std::make_unique<platform::uik::UIWindow>();
    }

    void TearDown() override
    {
        window.reset();
        platform::uik::Animator::shared().finishAll();
        TipManager::hideAllTips();
        clock->settle(std::chrono::seconds(30));
        platform::uik::drive::flushDeferredDeletes();
        cleanDialogs();
        platform::uik::UIStoryboard::resetAll();
        ViewControllerManager::shared().reset();
        platform::UserDefaults::resetStandardForTesting();
        platform::uik::UIDevice::setProfile(platform::uik::DeviceProfile::phone());
        TwitterClientTest::TearDown();
        FileHelper::resetSharedForTesting();
    }

    /// Runs the network, the store and the clock's due work until the condition holds. Downloads and
    /// look-ups run in real time; the guard only ends a test whose condition never comes true.
    bool waitFor(const std::function<bool()> &condition)
    {
        return spinUntil(clock.clock(), condition, std::chrono::minutes(2),
                         [] { DatabaseHelper::store()->waitUntilIdle(); });
    }

    static void cleanDialogs()
    {
        PopupPresenter::shared().reset();
        ModalViewControllerManager::sharedInstance().setControllers({});
        ModalViewControllerSwift::resetCurrentModalForTesting();
        error_alert::resetSignOutForTesting();
    }

    /// The older alert on top, if one is.
    std::shared_ptr<AlertViewController> alert() const
    {
        return std::dynamic_pointer_cast<AlertViewController>(
            ModalViewControllerManager::sharedInstance().top());
    }

    std::shared_ptr<platform::uik::UIStoryboard> storyboard;
    std::unique_ptr<platform::uik::UIWindow> window;
    QString me;
    ScopedRecordingAnalytics analytics;
    ScopedPreferredLanguages languages {QStringList {QStringLiteral("en")}};
};

} // namespace velmorant::test
