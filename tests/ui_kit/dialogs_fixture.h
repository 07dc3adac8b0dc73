#pragma once

#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "platform/settings/user_defaults.h"
#include "support/recording_analytics.h"
#include "support/scoped_localization.h"
#include "support/uikit_fixture.h"
#include "ui_kit/dialogs/dialog_scenes.h"
#include "ui_kit/dialogs/dialog_shell_hooks.h"
#include "ui_kit/dialogs/modal_view_controller.h"
#include "ui_kit/dialogs/modal_view_controller_swift.h"
#include "ui_kit/dialogs/popup_presenter.h"
#include "ui_kit/dialogs/revoked_login.h"

namespace velmorant::test {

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
        DialogShellHooks hooks;
        hooks.signOut = [this] {
            ++signOuts;
        };
        hooks.openSettings = [this](const QString &eventName, std::function<void()> dismissionHandler) {
            settingsEvents.append(eventName);
            settingsDismissionHandler = std::move(dismissionHandler);
        };
        m_previousHooks = DialogShellHooks::install(std::move(hooks));
        clean();
    }
    ~DialogsTest() override
    {
        clean();
        DialogShellHooks::install(m_previousHooks);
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

    int signOuts = 0;
    QStringList settingsEvents;
    std::function<void()> settingsDismissionHandler;
    ScopedRecordingAnalytics analytics;
    ScopedPreferredLanguages languages {QStringList {QStringLiteral("en")}};

private:
    DialogShellHooks m_previousHooks;
};

} // namespace velmorant::test
