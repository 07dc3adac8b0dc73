#pragma once

#include "core/utils/platform_kind.h"
#include "platform/foundation/error.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "platform/qtuikit/ui_text_field.h"
#include "platform/qtuikit/ui_text_view.h"
#include "platform/twitterkit/pin_prompt.h"
#include "platform/twitterkit/twitter_kit.h"
#include "ui_kit/dialogs/loading_view_controller.h"
#include "ui_kit/dialogs/modal_view_controller_swift.h"
#include "ui_kit/hooks/shell_hooks.h"

#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant {

namespace uik = platform::uik;

/// The pop-up that asks a signed-out user to sign in before a feature screen loads its data. Its button
/// confirms, then signs in (Twitter, then the backend and the user record) under the loading overlay. A
/// first attempt that fails with an authentication error is retried once by itself; any other failure
/// brings the pop-up back for the user to try again. It closes itself, and runs its completion once it has
/// gone, as soon as a session exists, whichever sign-in brought it. Until then it keeps asking: another
/// pop-up that takes its place (an alert, the settings from its bar) is followed by it again once the screen
/// is free. While the sign-in waits for the browser, the pop-up shows the wait in place of the overlay,
/// with a cancel: it says that the browser is being opened, then what to do in the browser, or, when no
/// browser opened the page, gives the address to open by hand. When the browser
/// cannot come back to the app, the sign-in kit asks for the PIN that the authorization page shows: the
/// pop-up shows a field for it in place of its tagline. Main thread only.
class LoginViewController : public ModalViewControllerSwift
{
public:
    UIK_CLASS_NAME("LoginViewController")

    using Completion = std::function<void()>;

    /// What the pop-up shows: its button, the PIN field, or the wait for the browser (being opened with the
    /// page, that opened it, or that did not: then the page's address is shown whole, to be selected and
    /// copied).
    enum class Stage { button, pin, openingBrowser, browser, noBrowser };

    LoginViewController();
    ~LoginViewController() override;

    /// Makes the pop-up from "MainStoryboard" and presents it in place of any other, over the screen
    /// darkened to 0.8; none when the storyboard has no such scene.
    static std::shared_ptr<LoginViewController>
    showWithPlatform(Platform platform, const std::optional<QSet<QString>> &requiredPermissions,
                     Completion completion);
    static std::shared_ptr<LoginViewController>
    show(Platform platform, const std::optional<QSet<QString>> &requiredPermissions, Completion completion)
    {
        return showWithPlatform(platform, requiredPermissions, std::move(completion));
    }
    /// The screen kit's login hook: the pop-up for the platform; the hook's completion, without an error,
    /// once the user is signed in. A raw value outside the platforms shows nothing.
    static std::function<void(int, const QSet<QString> &, ShellHooks::LoginCompletion)> shellHook();

    /// The login button's action; while the PIN is asked for, it hands the typed PIN to the sign-in.
    void login();
    /// Shows the PIN field in the pop-up; `answer` gets the typed PIN, or none when the user cancels.
    void requestPin(const QUrl &authorizeUrl, platform::PinPrompt::Answer answer);
    /// Shows the wait for the browser that is handed `address`, at one of its stages (openingBrowser,
    /// browser, noBrowser: then the address is shown for the user to open by hand).
    void showBrowserWait(const QUrl &address, Stage stage);
    /// Takes the PIN field or the wait away without answering: the sign-in ended another way.
    void endPinEntry();
    bool isAskingForPin() const { return bool(m_pinAnswer); }
    Stage stage() const { return m_stage; }
    /// The cancel button's action: ends the PIN entry, or the sign-in that waits for the browser (then the
    /// pop-up is back with its button, and nothing is retried).
    void cancelPinEntry();

    std::optional<QString> getViewEventName() override { return QStringLiteral("loginRequest"); }

    /// Refused once the pop-up closes for a session: whatever would bring it back (the settings from its
    /// bar, an alert's close) finds the user signed in.
    bool present(bool replace, std::optional<bool> isDark = std::nullopt,
                 std::optional<qreal> dimAlpha = std::nullopt,
                 std::function<void()> dismissionHandler = {}) override;
    using ModalViewControllerSwift::present;

    std::optional<Platform> platform() const { return m_platform; }
    void setPlatform(std::optional<Platform> platform) { m_platform = platform; }
    const std::optional<QSet<QString>> &requiredPermissions() const { return m_requiredPermissions; }
    void setRequiredPermissions(std::optional<QSet<QString>> permissions)
    {
        m_requiredPermissions = std::move(permissions);
    }
    const Completion &completion() const { return m_completion; }
    void setCompletion(Completion completion) { m_completion = std::move(completion); }
    std::shared_ptr<LoadingViewController> loadingViewController() const { return m_loadingViewController; }

    uik::UILabel *appNameLabel() { return loaded().m_appNameLabel; }
    uik::UILabel *taglineLabel() { return loaded().m_taglineLabel; }
    uik::UIButton *loginButton() { return loaded().m_loginButton; }
    uik::UITextField *pinField() { return loaded().m_pinField; }
    uik::UIButton *pinCancelButton() { return loaded().m_pinCancelButton; }
    /// The address of the page no browser opened: wrapped over as many lines as it takes, selectable.
    uik::UITextView *addressView() { return loaded().m_addressView; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    LoginViewController &loaded()
    {
        loadViewIfNeeded();
        return *this;
    }
    /// One sign-in attempt: the first after a confirmed tap, or the automatic retry.
    void attempt(bool first);
    /// Closes the pop-up as `dismiss` does, for good; the completion runs once it has left the screen (at
    /// once when another pop-up took its place and it has gone already).
    void close();
    void setStage(Stage stage, const QUrl &address = {});
    /// Closes the pop-up when a session arrives while none of its own attempts runs.
    void observeSessions();
    /// Its dismission handler: it left the screen. Unless it closed, it comes back once no pop-up is left.
    void leftScreen();

    uik::UILabel *m_appNameLabel = nullptr;
    uik::UILabel *m_taglineLabel = nullptr;
    uik::UIButton *m_loginButton = nullptr;
    uik::UITextField *m_pinField = nullptr;
    uik::UIButton *m_pinCancelButton = nullptr;
    uik::UITextView *m_addressView = nullptr;
    platform::PinPrompt::Answer m_pinAnswer;
    std::optional<Platform> m_platform;
    std::optional<QSet<QString>> m_requiredPermissions;
    std::shared_ptr<LoadingViewController> m_loadingViewController;
    Completion m_completion;
    Stage m_stage = Stage::button;
    bool m_closing = false;
    bool m_attempting = false;
    bool m_cancelledByUser = false;
    bool m_returnPending = false;
    std::shared_ptr<platform::TwitterKit> m_observedKit;
    quint64 m_sessionObserver = 0;
};

/// Registers "LoginViewController" in the storyboard.
void registerLoginScene(const std::shared_ptr<uik::UIStoryboard> &storyboard);

} // namespace velmorant
