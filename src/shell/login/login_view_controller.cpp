/*
 * Implements the sign-in pop-up. loadView builds its panel in code, and setStage decides which
 * parts are visible; the panel's layout callback then reads those hidden flags to place them.
 * attempt runs one sign-in through AppUserManager. For that sign-in's length it swaps in a
 * LoginPinPrompt, so the kit's PIN and browser callbacks reach this pop-up through requestPin,
 * showBrowserWait and endPinEntry. A session-store observer, the dismission handler (leftScreen)
 * and PopupPresenter::whenIdle share the flags m_closing, m_attempting, m_cancelledByUser and
 * m_returnPending. Together they decide whether the pop-up comes back, closes, or runs its
 * completion. close must set m_closing before anything else, since present, leftScreen and the
 * observer all stop on it.
 */
#include "login_view_controller.h"

#include "core/errors/app_error.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/localized_string.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/localization.h"
#include "platform/twitterkit/twitter_kit.h"
#include "shell/catalogue/app_manager.h"
#include "shell/user/app_user_manager.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs/dialog_look.h"
#include "ui_kit/dialogs/dialog_parts.h"
#include "ui_kit/dialogs/popup_presenter.h"

#include <algorithm>

namespace velmorant {

namespace {
const QString LoginSceneIdentifier = QStringLiteral("LoginViewController");
const QString LoginSource = QStringLiteral("login");
// Handed with the "Velmorant" table to every platform-dependent string lookup in this file.
const QList<Platform> EveryPlatform {Platform::facebook, Platform::instagram, Platform::twitter};

// Also the preferred content size and the panel's first frame; kLoginSide is the margin on each
// side, so content is 300 - 2 * 24 = 252 wide.
constexpr qreal kWidth = 300;
constexpr qreal kHeight = 300;
constexpr qreal kLoginSide = 24;
// Half of this is the button's corner radius, which rounds both ends fully.
constexpr qreal kLoginButtonHeight = 48;

/// Languages whose taglines read better aligned to the left than centred.
bool prefersLeftAlignedTagline()
{
    // Only the first preferred language counts, by its two-letter prefix: "zh-Hans" gives "zh" and
    // left alignment; an empty list keeps the centred text.
    const QStringList languages = platform::Localization::preferredLanguages();
    if (languages.isEmpty())
        return false;
    const QString prefix = languages.first().left(2);
    return prefix == QLatin1String("ja") || prefix == QLatin1String("zh") || prefix == QLatin1String("ko");
}

/// The sign-in kit's PIN prompt while a sign-in of the pop-up runs: the pop-up itself asks.
class LoginPinPrompt final : public platform::PinPrompt
{
public:
    // Held weakly, so the kit keeping this prompt never keeps a closed pop-up alive.
    explicit LoginPinPrompt(std::weak_ptr<LoginViewController> screen)
        : m_screen(std::move(screen))
    {
    }
    void requestPin(const QUrl &authorizeUrl, Answer answer) override
    {
        // With the pop-up gone, a non-null answer still gets no PIN, so the sign-in waiting on it
        // is not left pending.
        if (auto screen = m_screen.lock())
            screen->requestPin(authorizeUrl, std::move(answer));
        else if (answer)
            answer(std::nullopt);
    }
    void awaitBrowser(const QUrl &address) override
    {
        // Browser callbacks that arrive after the pop-up has gone change nothing.
        if (auto screen = m_screen.lock())
            screen->showBrowserWait(address, LoginViewController::Stage::openingBrowser);
    }
    void browserOpened(const QUrl &address) override
    {
        if (auto screen = m_screen.lock())
            screen->showBrowserWait(address, LoginViewController::Stage::browser);
    }
    void browserDidNotOpen(const QUrl &address) override
    {
        if (auto screen = m_screen.lock())
            screen->showBrowserWait(address, LoginViewController::Stage::noBrowser);
    }
    void dismiss() override
    {
        if (auto screen = m_screen.lock())
            screen->endPinEntry();
    }

private:
    std::weak_ptr<LoginViewController> m_screen;
};

/// The pop-up's panel lays its content out itself.
class LoginPanel final : public uik::UIView
{
public:
    using uik::UIView::UIView;
    // Set by loadView; it gets the panel's bounds after the base class has laid out.
    std::function<void(const QRectF &)> layout;

protected:
    void layoutSubviews() override
    {
        uik::UIView::layoutSubviews();
        if (layout)
            layout(bounds());
    }
};
} // namespace

LoginViewController::LoginViewController()
{
    setPreferredContentSize(QSizeF(kWidth, kHeight));
}

LoginViewController::~LoginViewController()
{
    // Removes the observer only when observeSessions registered one, against the same kit
    // instance.
    if (m_observedKit)
        m_observedKit->sessionStore().removeSessionObserver(m_sessionObserver);
}

void LoginViewController::observeSessions()
{
    // Repeat calls add no second observer; shared_from_this requires the pop-up to be owned by a
    // shared_ptr.
    if (m_observedKit)
        return;
    m_observedKit = platform::TwitterKit::sharedPointer();
    std::weak_ptr<LoginViewController> weak
        = std::static_pointer_cast<LoginViewController>(shared_from_this());
    // Captures the pop-up weakly, so the store does not keep it alive; a session from any other
    // sign-in closes it.
    m_sessionObserver = m_observedKit->sessionStore().addSessionObserver([weak] {
        auto screen = weak.lock();
        // An attempt of the pop-up's own goes on to the backend and closes the pop-up when it is done.
        if (screen && !screen->m_attempting && !screen->m_closing
            && AppUserManager::sharedInstance().isUserLoggedInToCurrentPlatform())
            screen->close();
    });
}

// Platform, permissions, completion, dismission handler and observer are all set before present,
// since the pop-up can close itself from viewWillAppear. Returns null when the scene is not a
// LoginViewController.
std::shared_ptr<LoginViewController> LoginViewController::showWithPlatform(
    Platform platform, const std::optional<QSet<QString>> &requiredPermissions, Completion completion)
{
    auto screen = std::dynamic_pointer_cast<LoginViewController>(
        uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))->instantiate(LoginSceneIdentifier));
    if (!screen)
        return nullptr;
    screen->m_platform = platform;
    screen->m_requiredPermissions = requiredPermissions;
    screen->m_completion = std::move(completion);
    std::weak_ptr<LoginViewController> weak = screen;
    screen->setDismissionHandler([weak] {
        if (auto left = weak.lock())
            left->leftScreen();
    });
    screen->addNavigationBar();
    screen->observeSessions();
    screen->present(true, std::nullopt, 0.8);
    return screen;
}

std::function<void(int, const QSet<QString> &, ShellHooks::LoginCompletion)> LoginViewController::shellHook()
{
    return [](int raw, const QSet<QString> &permissions, ShellHooks::LoginCompletion completion) {
        const std::optional<Platform> platform = platformFromRawValue(raw);
        // An unknown raw value shows nothing, and the hook's completion is never called.
        if (!platform)
            return;
        showWithPlatform(*platform, permissions, [completion = std::move(completion)] {
            if (completion)
                completion(std::nullopt);
        });
    };
}

void LoginViewController::loadView()
{
    // The panel and its subviews live as long as the view; the layout lambda's raw `this` depends
    // on that.
    auto *panel = new LoginPanel(QRectF(0, 0, kWidth, kHeight));
    m_appNameLabel = new uik::UILabel();
    m_appNameLabel->setFont(dialog_look::font(QStringLiteral("HelveticaNeue-Bold"), 24));
    m_appNameLabel->setTextAlignment(Qt::AlignCenter);
    m_taglineLabel = new uik::UILabel();
    m_taglineLabel->setFont(dialog_look::font(QStringLiteral("HelveticaNeue"), 17));
    m_taglineLabel->setTextAlignment(Qt::AlignCenter);
    m_taglineLabel->setNumberOfLines(0);
    m_loginButton = new uik::UIButton(uik::UIButton::ButtonType::custom);
    m_loginButton->setTitleFont(dialog_look::font(QStringLiteral("HelveticaNeue-Bold"), 17));
    m_loginButton->setTitleColor(dialog_look::paletteColor(QStringLiteral("OnPrimary")));
    m_loginButton->setBackgroundColor(dialog_look::paletteColor(QStringLiteral("Primary")));
    m_loginButton->layer().cornerRadius = kLoginButtonHeight / 2;
    m_loginButton->setNeedsDisplay();
    panel->addSubview(m_appNameLabel);
    panel->addSubview(m_taglineLabel);
    panel->addSubview(m_loginButton);
    m_pinField = new uik::UITextField();
    m_pinField->setFont(dialog_look::font(QStringLiteral("HelveticaNeue"), 20));
    m_pinField->setTextAlignment(Qt::AlignCenter);
    m_pinField->setBorderStyle(uik::UITextField::BorderStyle::roundedRect);
    m_pinField->setHidden(true);
    m_pinCancelButton = new uik::UIButton(uik::UIButton::ButtonType::system);
    m_pinCancelButton->setKeyEquivalents(uik::UIButton::escapeKey);
    m_pinCancelButton->setHidden(true);
    m_addressView = dialog_parts::addressView();
    m_addressView->setHidden(true);
    panel->addSubview(m_pinField);
    panel->addSubview(m_addressView);
    panel->addSubview(m_pinCancelButton);
    panel->layout = [this](const QRectF &bounds) {
        const qreal inner = bounds.width() - 2 * kLoginSide;
        const qreal buttonY = bounds.height() - kLoginButtonHeight - 28;
        m_appNameLabel->setFrame(QRectF(kLoginSide, 60, inner, 32));
        // setStage hides the login button only in the three browser-wait stages, so this picks the
        // wait layout.
        if (m_loginButton->isHidden()) {
            // The wait for the browser: its text, the whole address when there is one, and the cancel at the
            // foot.
            const qreal cancelY = bounds.height() - kLoginButtonHeight - 16;
            const qreal addressHeight = m_addressView->isHidden()
                ? 0
                : m_addressView->sizeThatFits(QSizeF(inner, bounds.height())).height();
            const qreal addressY = cancelY - 4 - addressHeight;
            m_addressView->setFrame(QRectF(kLoginSide, addressY, inner, addressHeight));
            // A long address takes the room above the name rather than lines of the text.
            const qreal taglineHeight = m_taglineLabel->sizeThatFits(QSizeF(inner, bounds.height())).height();
            // Example at 300 by 300 with a 40-high tagline: cancelY is 236. With no address,
            // addressY is 232 and nameY is clamp(152, 16, 60) = 60. With a 150-high address,
            // addressY is 82 and nameY is clamp(2, 16, 60) = 16, leaving the tagline 82 - 4 - 16 -
            // 36 = 26 high.
            const qreal nameY = std::clamp(addressY - 4 - taglineHeight - 36, 16.0, 60.0);
            m_appNameLabel->setFrame(QRectF(kLoginSide, nameY, inner, 32));
            m_taglineLabel->setFrame(QRectF(kLoginSide, nameY + 36, inner, addressY - 4 - nameY - 36));
            m_pinCancelButton->setFrame(QRectF(kLoginSide, cancelY, inner, kLoginButtonHeight));
            return;
        }
        // At 300 high the button sits at 224. Without a PIN field the tagline runs from 104 to
        // 204. With the field, the tagline is 44 high from 100, and the field runs from 158 to
        // 202.
        if (m_pinField->isHidden()) {
            m_taglineLabel->setFrame(QRectF(kLoginSide, 104, inner, buttonY - 20 - 104));
        } else {
            m_taglineLabel->setFrame(QRectF(kLoginSide, 100, inner, buttonY - 100 - 80));
            m_pinField->setFrame(QRectF(kLoginSide, buttonY - 66, inner, 44));
        }
        m_loginButton->setFrame(QRectF(kLoginSide, buttonY, inner, kLoginButtonHeight));
        // The cancel lies under the button at 272, 26 high, ending inside the 300-high panel.
        m_pinCancelButton->setFrame(QRectF(kLoginSide, buttonY + kLoginButtonHeight, inner, 26));
    };
    setView(panel);
}

void LoginViewController::viewDidLoad()
{
    ModalViewControllerSwift::viewDidLoad();
    if (const std::shared_ptr<App> app = AppManager::shared().currentApp())
        m_appNameLabel->setText(app->localizedName());
    m_taglineLabel->setText(
        getLocalizedString(QStringLiteral("Login.Tagline"), QStringLiteral("Velmorant"), EveryPlatform));
    // Overrides the centring set in loadView; setStage never resets it.
    if (prefersLeftAlignedTagline())
        m_taglineLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_loginButton->setTitle(
        getLocalizedString(QStringLiteral("Login.Button"), QStringLiteral("Velmorant"), EveryPlatform));
    // The action captures raw `this`; the button belongs to this pop-up's view.
    m_loginButton->addAction(
        uik::UIControl::touchUpInside, [this](uik::UIControl &) { login(); }, m_loginButton);
    m_pinField->setPlaceholder(getLocalizedString(QStringLiteral("Login.Pin.Placeholder")));
    m_pinCancelButton->setTitle(getLocalizedString(QStringLiteral("Login.Pin.Cancel")));
    m_pinCancelButton->addAction(
        uik::UIControl::touchUpInside, [this](uik::UIControl &) { cancelPinEntry(); }, m_pinCancelButton);
}

void LoginViewController::viewWillAppear(bool animated)
{
    ModalViewControllerSwift::viewWillAppear(animated);
    // Only a user already signed in closes the pop-up here.
    if (!AppUserManager::sharedInstance().isUserLoggedInToCurrentPlatform())
        return;
    // Closed on the next turn: the presenter is still putting the pop-up on the screen.
    std::weak_ptr<LoginViewController> weak
        = std::static_pointer_cast<LoginViewController>(shared_from_this());
    // If the pop-up is released before the next turn, the weak pointer makes this a no-op.
    platform::MainQueue::async([weak] {
        if (auto screen = weak.lock())
            screen->close();
    });
}

void LoginViewController::login()
{
    // While a PIN is asked for, a blank or all-space entry is ignored and the field stays up. The
    // answer is taken out before it is called, so it cannot be sent twice. The overlay that
    // requestPin hid comes back for the rest of the sign-in.
    if (m_pinAnswer) {
        const QString pin = m_pinField->text().trimmed();
        if (pin.isEmpty())
            return;
        platform::PinPrompt::Answer answer = std::exchange(m_pinAnswer, nullptr);
        setStage(Stage::button);
        if (m_loadingViewController)
            m_loadingViewController->show(true);
        answer(pin);
        return;
    }
    std::shared_ptr<App> app = AppManager::shared().currentApp();
    // "%appName@" becomes the app's short name, or an empty string when there is no current app.
    const QString text
        = getLocalizedString(QStringLiteral("Login.Popup.Text"), QStringLiteral("Velmorant"), EveryPlatform,
                             {}, {QStringLiteral("%appName@"), app ? app->shortName() : QString()});
    auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
    // The alert's action holds the pop-up strongly until it runs; each confirmation makes a fresh
    // loading overlay.
    AlertViewControllerSwift::show(text, getLocalizedString(QStringLiteral("Login.Popup.Title")),
                                   std::nullopt, std::nullopt, std::nullopt, {}, [self] {
                                       self->m_loadingViewController = LoadingViewController::instantiate();
                                       if (self->m_loadingViewController)
                                           self->m_loadingViewController->show(true);
                                       self->attempt(true);
                                   });
}

void LoginViewController::attempt(bool first)
{
    // Without a platform no sign-in starts.
    if (!m_platform)
        return;
    auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
    // While this sign-in runs, the kit asks this pop-up for a PIN; the kit's own prompt comes back after.
    const std::shared_ptr<platform::TwitterKit> kit = platform::TwitterKit::sharedPointer();
    // The prompt in place now is kept, so it can be restored when this attempt ends.
    const std::shared_ptr<platform::PinPrompt> previousPrompt = kit->pinPrompt();
    const auto prompt = std::make_shared<LoginPinPrompt>(self);
    kit->setPinPrompt(prompt);
    // m_attempting keeps the session observer and leftScreen from acting during this pop-up's own
    // sign-in. m_cancelledByUser starts false for every attempt.
    m_attempting = true;
    m_cancelledByUser = false;
    AppUserManager::sharedInstance().ensureLoginWithAuthProvider(
        *m_platform, m_requiredPermissions.value_or(QSet<QString>()),
        [self, first, kit, previousPrompt, prompt](std::shared_ptr<AppUser>, platform::OptionalError error) {
            // Restores the earlier prompt only if this attempt's prompt is still installed, so one
            // set meanwhile by others is kept.
            if (kit->pinPrompt() == prompt)
                kit->setPinPrompt(previousPrompt);
            self->m_attempting = false;
            // Drops any PIN request still open and puts the button back before the result is
            // handled.
            self->endPinEntry();
            if (self->m_loadingViewController)
                self->m_loadingViewController->hide(true);
            // The flag is read and cleared only when there is an error, and only that error counts
            // as the user's stop.
            if (error && std::exchange(self->m_cancelledByUser, false)) {
                // The user stopped the wait: the pop-up is back with its button, nothing to alert or retry.
                StatisticsHelperSwift::logError(error, LoginSource, QStringLiteral("Cancelled in the app"),
                                                false);
                // Shown again unless it is already the pop-up on display.
                if (PopupPresenter::shared().displayedContent().get() != self.get())
                    self->present(false);
                return;
            }
            if (error) {
                StatisticsHelperSwift::logError(
                    error, LoginSource, first ? std::optional(QStringLiteral("First time")) : std::nullopt,
                    false);
                // Only a first attempt failing with an authentication error retries, so one
                // confirmed tap makes at most two attempts. If the second also fails, retry is
                // false and the pop-up comes back.
                const bool retry = first && errorKind(*error) == AppErrorKind::authentication;
                AlertViewControllerSwift::showError(*error, LoginSource, std::nullopt, std::nullopt,
                                                    [self, retry] {
                                                        if (retry) {
                                                            if (self->m_loadingViewController)
                                                                self->m_loadingViewController->show(true);
                                                            self->attempt(false);
                                                            return;
                                                        }
                                                        self->present(false);
                                                    });
                return;
            }
            // With any pop-up on display, close decides when the completion runs. With none, the
            // completion runs at once, taken out so it runs only once.
            if (PopupPresenter::shared().displayedContent()) {
                self->close();
            } else if (Completion completion = std::exchange(self->m_completion, nullptr)) {
                completion();
            }
        });
}

bool LoginViewController::present(bool replace, std::optional<bool> isDark, std::optional<qreal> dimAlpha,
                                  std::function<void()> dismissionHandler)
{
    // Once closing, every way back, overridden defaults included, is refused.
    if (m_closing)
        return false;
    return ModalViewControllerSwift::present(replace, isDark, dimAlpha, std::move(dismissionHandler));
}

void LoginViewController::close()
{
    if (m_closing)
        return;
    // Set first, so the observer, leftScreen and present all stop from here on.
    m_closing = true;
    // On display, or still on its way out for another pop-up: the completion waits until it has gone.
    const bool held = PopupPresenter::shared().holds(this);
    if (held) {
        // The handler keeps the pop-up until it has gone, and lets go of it when it runs.
        auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
        // Replaces the leftScreen handler, so this departure schedules no return.
        setDismissionHandler([self] {
            self->setDismissionHandler({});
            if (Completion completion = std::exchange(self->m_completion, nullptr))
                completion();
        });
    }
    // Another pop-up on display stays until the user closes it; this one does not come back after it.
    dismiss();
    if (!held) {
        // Not held: nothing will call a handler, so the completion runs now; the exchange keeps it
        // to one run.
        if (Completion completion = std::exchange(m_completion, nullptr))
            completion();
    }
}

void LoginViewController::leftScreen()
{
    // Repeated departures while a return is pending schedule only one whenIdle callback.
    if (m_closing || std::exchange(m_returnPending, true))
        return;
    // The pop-up that took its place (an alert, the settings) is answered or closed, and the screen behind
    // still needs the sign-in: the pop-up is held until then, since the presenter lets go of it.
    auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
    PopupPresenter::shared().whenIdle([self] {
        self->m_returnPending = false;
        // No return when closed, when the presenter holds it again already, or when the user is
        // signed in.
        if (self->m_closing || PopupPresenter::shared().holds(self.get())
            || AppUserManager::sharedInstance().isUserLoggedInToCurrentPlatform())
            return;
        // An attempt under the loading overlay shows the pop-up again itself when it needs the user.
        if (self->m_attempting && self->m_stage == Stage::button)
            return;
        self->present(true, std::nullopt, 0.8);
    });
}

void LoginViewController::requestPin(const QUrl &authorizeUrl, platform::PinPrompt::Answer answer)
{
    // A PIN request still open gets no PIN before it is replaced, so the older sign-in is not left
    // waiting.
    if (platform::PinPrompt::Answer pending = std::exchange(m_pinAnswer, nullptr))
        pending(std::nullopt);
    m_pinAnswer = std::move(answer);
    loadViewIfNeeded();
    setStage(Stage::pin, authorizeUrl);
    // The overlay hides without animation, so the PIN field is visible at once.
    if (m_loadingViewController)
        m_loadingViewController->hide(false);
    if (PopupPresenter::shared().displayedContent().get() != this)
        present(true, std::nullopt, 0.8);
}

void LoginViewController::showBrowserWait(const QUrl &address, Stage stage)
{
    loadViewIfNeeded();
    setStage(stage, address);
    // The window is not covered while the sign-in waits on the user: the pop-up says what for, with a cancel.
    if (m_loadingViewController)
        m_loadingViewController->hide(false);
    if (PopupPresenter::shared().displayedContent().get() != this)
        present(true, std::nullopt, 0.8);
}

void LoginViewController::endPinEntry()
{
    m_pinAnswer = nullptr;
    // setStage touches subviews that exist only once the view is loaded.
    if (isViewLoaded())
        setStage(Stage::button);
}

void LoginViewController::cancelPinEntry()
{
    // In a browser wait there is no answer to give. The kit's sign-in is cancelled instead, and
    // the flag makes attempt treat the resulting error as the user's stop.
    if (m_stage == Stage::openingBrowser || m_stage == Stage::browser || m_stage == Stage::noBrowser) {
        setStage(Stage::button);
        m_cancelledByUser = true;
        platform::TwitterKit::shared().cancelLogIn();
        return;
    }
    // In the PIN stage the sign-in gets no PIN; with no request open, only the stage changes.
    platform::PinPrompt::Answer answer = std::exchange(m_pinAnswer, nullptr);
    setStage(Stage::button);
    if (answer)
        answer(std::nullopt);
}

void LoginViewController::setStage(Stage stage, const QUrl &address)
{
    m_stage = stage;
    const bool waiting = stage == Stage::openingBrowser || stage == Stage::browser || stage == Stage::noBrowser;
    // Every stage change empties the PIN field. The address shows only in noBrowser, and the
    // cancel button hides only in the button stage.
    m_pinField->setHidden(stage != Stage::pin);
    m_pinField->setText(QString());
    m_addressView->setHidden(stage != Stage::noBrowser);
    m_addressView->setText(stage == Stage::noBrowser ? address.toString() : QString());
    m_pinCancelButton->setHidden(stage == Stage::button);
    m_loginButton->setHidden(waiting);
    m_pinCancelButton->setTitle(getLocalizedString(waiting ? QStringLiteral("Login.Browser.Cancel")
                                                           : QStringLiteral("Login.Pin.Cancel")));
    switch (stage) {
    case Stage::pin: {
        QString text = getLocalizedString(QStringLiteral("Login.Pin.Text"), QStringLiteral("Velmorant"),
                                          EveryPlatform);
        // The default, invalid address adds no line.
        if (address.isValid())
            text += u'\n' + address.toString();
        m_taglineLabel->setText(text);
        m_loginButton->setTitle(getLocalizedString(QStringLiteral("Login.Pin.Button")));
        break;
    }
    case Stage::openingBrowser:
        m_taglineLabel->setText(getLocalizedString(QStringLiteral("Login.Browser.Opening"),
                                                   QStringLiteral("Velmorant"), EveryPlatform));
        break;
    case Stage::browser:
        m_taglineLabel->setText(getLocalizedString(QStringLiteral("Login.Browser.Waiting"),
                                                   QStringLiteral("Velmorant"), EveryPlatform));
        break;
    case Stage::noBrowser:
        m_taglineLabel->setText(getLocalizedString(QStringLiteral("Login.Browser.NotOpened"),
                                                   QStringLiteral("Velmorant"), EveryPlatform));
        break;
    case Stage::button:
        m_taglineLabel->setText(
            getLocalizedString(QStringLiteral("Login.Tagline"), QStringLiteral("Velmorant"), EveryPlatform));
        m_loginButton->setTitle(
            getLocalizedString(QStringLiteral("Login.Button"), QStringLiteral("Velmorant"), EveryPlatform));
        break;
    }
    // Re-runs the panel's layout callback, which reads the hidden flags set above.
    view()->setNeedsLayout();
}

void registerLoginScene(const std::shared_ptr<uik::UIStoryboard> &storyboard)
{
    // make_shared lets shared_from_this work for pop-ups made by the storyboard.
    storyboard->registerScene(LoginSceneIdentifier, [] { return std::make_shared<LoginViewController>(); });
}

} // namespace velmorant
