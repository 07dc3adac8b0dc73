#pragma once

#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "platform/settings/user_defaults.h"
#include "support/recording_analytics.h"
#include "support/scoped_localization.h"
#include "support/uikit_fixture.h"
#include "ui_kit/dialogs/dialog_scenes.h"
#include "ui_kit/dialogs/modal_view_controller.h"
#include "ui_kit/dialogs/modal_view_controller_swift.h"
#include "ui_kit/dialogs/popup_presenter.h"
#include "ui_kit/dialogs/revoked_login.h"
#include "ui_kit/hooks/shell_hooks.h"
#include "ui_kit/tracking/view_controller_manager.h"

namespace velmorant::test {

/// Counts the sign-outs the error alert asks for.
class CountingSignOut : public AuthSignOut
{
public:
    void signOut() override { ++count; }
    int count = 0;
};

/// A pop-up that goes by the class name it is given; the name must map to a pop-up kind.
class NamedPopup : public ModalViewControllerSwift
{
public:
    explicit NamedPopup(QString name)
        : m_name(std::move(name))
    {
        setPreferredContentSize(QSizeF(280, 200));
    }
    QString className() const override { return m_name; }

private:
    QString m_name;
};

inline std::shared_ptr<NamedPopup> popup(const QString &className)
{
    return std::make_shared<NamedPopup>(className);
}

/// Lets the pop-up on display finish moving in: until then it is not where a user could tap it.
inline void waitForPopUpEntrance(VirtualScheduler &clock)
{
    if (const auto attributes = PopupPresenter::shared().displayedAttributes())
        clock.advance(platform::seconds(attributes->entranceSeconds));
}

/// The dialogs' test set-up on the screen layer's: the dialog scenes in "MainStoryboard", fakes of the
/// shell's hooks that count their calls, recorded analytics, English texts, and nothing left over from
/// another test (registry, current pop-up, presenter, pending sign-out).
class DialogsTest : public UIKitTest
{
protected:
    DialogsTest()
    {
        StatisticsHelper::resetSharedInstanceForTesting();
        StatisticsHelperSwift::resetSharedInstanceForTesting();
        platform::UserDefaults::resetStandardForTesting();
        registerDialogScenes(platform::uik::UIStoryboard::named(QStringLiteral("MainStoryboard")));
        ShellHooks hooks;
        hooks.authSignOut = m_signOut;
        // Like the shell's: the tap runs the caller's handler before the settings open.
        hooks.settingsBarAction = [this](std::function<void()> handler, const QString &eventName,
                                         std::function<void()> dismissionHandler) {
            return platform::uik::UIBarButtonItem::withTitle(
                QStringLiteral("Settings"), platform::uik::UIBarButtonItem::Style::plain,
                [this, handler, eventName, dismissionHandler](platform::uik::UIBarButtonItem &) {
                    if (handler)
                        handler();
                    settingsEvents.append(eventName);
                    settingsDismissionHandler = dismissionHandler;
                });
        };
        m_previousHooks = ShellHooks::install(std::move(hooks));
        ViewControllerManager::shared().reset();
        clean();
    }
    ~DialogsTest() override
    {
        clean();
        ShellHooks::install(m_previousHooks);
        ViewControllerManager::shared().reset();
        platform::UserDefaults::resetStandardForTesting();
    }

    void clean()
    {
        PopupPresenter::shared().reset();
        ModalViewControllerManager::sharedInstance().setControllers({});
        ModalViewControllerSwift::resetCurrentModalForTesting();
        error_alert::resetSignOutForTesting();
    }

    /// Shows a plain root screen in the main window.
    std::shared_ptr<NamedScreen> showRoot(const QString &name = QStringLiteral("Root"))
    {
        auto root = screen(name);
        show(root);
        return root;
    }

    std::shared_ptr<platform::uik::UIViewController> displayed() const
    {
        return PopupPresenter::shared().displayedContent();
    }

    void waitForPopUpEntrance() { test::waitForPopUpEntrance(clock.clock()); }

    int signOuts() const { return m_signOut->count; }
    QStringList settingsEvents;
    std::function<void()> settingsDismissionHandler;
    ScopedRecordingAnalytics analytics;
    ScopedPreferredLanguages languages {QStringList {QStringLiteral("en")}};

private:
    std::shared_ptr<CountingSignOut> m_signOut = std::make_shared<CountingSignOut>();
    ShellHooks m_previousHooks;
};

} // namespace velmorant::test
