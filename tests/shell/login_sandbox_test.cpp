// The login pop-up and the sign-in operation with the real sign-in kit against the simulated Twitter
// service, the browser stand-in and the embedded backend.

#include "app_user_fixture.h"
#include "platform/qtuikit/appearance.h"
#include "platform/qtuikit/test_driver.h"
#include "platform/qtuikit/trace.h"
#include "platform/qtuikit/ui_window.h"
#include "platform/twitterkit_sandbox_fixture.h"
#include "shell/login/login_view_controller.h"
#include "social/twitter/twitter_manager.h"
#include "support/uikit_fixture.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs/dialog_scenes.h"
#include "ui_kit/dialogs/modal_view_controller.h"
#include "ui_kit/dialogs/popup_presenter.h"
#include "ui_kit/dialogs/revoked_login.h"
#include "ui_kit/dialogs_fixture.h"
#include "ui_kit/tracking/view_controller_manager.h"

#include <QLoggingCategory>
#include <QTcpServer>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <mutex>

namespace velmorant {
namespace {

namespace uik = platform::uik;
using platform::OptionalError;

// What the app logs while a test runs; the keychain's thread logs too.
std::mutex g_logMutex;
// Appended to by recordLog from any thread and read by signInLines, so every access takes
// g_logMutex; SetUp empties it before the handler goes in.
QStringList g_log;
// The handler SetUp installs: it keeps only each message's text, drops its type and context, and
// does not pass the message on to the handler it replaced.
void recordLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::lock_guard lock(g_logMutex);
    g_log.append(message);
}

class LoginSandboxTest : public test::TwitterKitSandboxTest, public test::AppUserFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, since every later step and helper uses the clock, the kit and the
        // sandbox it sets up.
        TwitterKitSandboxTest::SetUp();
        uik::UIDevice::setProfile(uik::DeviceProfile::phone());
        uik::Appearance::reset();
        uik::UIStoryboard::resetAll();
        uik::Trace::shared().clear();
        // Scenes are registered after resetAll, so each test gets the dialog and login scenes on a
        // clean storyboard.
        auto storyboard = uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
        registerDialogScenes(storyboard);
        registerLoginScene(storyboard);
        ViewControllerManager::shared().reset();
        // Runs before the window exists, so presenter and modal state left by an earlier test
        // cannot attach to the new window.
        clean();
        window = std::make_unique<uik::UIWindow>();
        window->setRootViewController(test::screen(QStringLiteral("Root")));
        window->makeKeyAndVisible();
        {
            std::lock_guard lock(g_logMutex);
            g_log.clear();
        }
        // Turns on the info level of the twitter category so the "Signed in to Twitter" lines
        // reach recordLog. The handler goes in last, after the log is cleared.
        QLoggingCategory::setFilterRules(QStringLiteral("velmorant.twitter.info=true"));
        previousLogHandler = qInstallMessageHandler(recordLog);
    }
    void TearDown() override
    {
        // The earlier handler comes back first, so nothing logged during teardown lands in g_log.
        qInstallMessageHandler(previousLogHandler);
        QLoggingCategory::setFilterRules(QString());
        clean();
        window.reset();
        // Runs the pending animations and then the deferred deletions of the closed views before
        // the storyboards and the manager are reset under them.
        clock->settle();
        uik::drive::flushDeferredDeletes();
        uik::UIStoryboard::resetAll();
        ViewControllerManager::shared().reset();
        TwitterKitSandboxTest::TearDown();
    }
    // Shared by SetUp and TearDown: it empties the pop-up presenter, both modal registries and the
    // sign-out state of error_alert.
    void clean()
    {
        PopupPresenter::shared().reset();
        ModalViewControllerManager::sharedInstance().setControllers({});
        ModalViewControllerSwift::resetCurrentModalForTesting();
        error_alert::resetSignOutForTesting();
    }

    // The sandbox account's numeric id as a string, which is the form the keychain, the manager
    // and the backend record are compared in.
    QString demoUserId() const { return QString::number(sandbox->demoUserId()); }
    // Reads user/<uid> once with the administrator's rights and spins the event loop until the
    // callback has run. The error is ignored, and the value is whatever the snapshot held, which
    // may be null.
    QVariant storedUser(const QString &uid)
    {
        QVariant value;
        bool done = false;
        administrator()
            ->reference("user/" + uid)
            .observeSingleEvent([&](platform::DataSnapshot snapshot, OptionalError) {
                value = snapshot.value();
                done = true;
            });
        // The spin's result is not checked: if the callback never comes, the null value makes the
        // caller's comparison fail instead.
        spin([&] { return done; });
        return value;
    }
    // Taps the login button, expects the explanation alert to be what the presenter shows, and
    // taps its only button. A failed ASSERT here only returns from this helper.
    void tapLoginAndConfirm(const std::shared_ptr<LoginViewController> &login)
    {
        uik::drive::tap(*login->loginButton());
        // Lets the confirmation alert take the pop-up's place before it is looked up.
        clock->settle();
        auto confirmation = std::dynamic_pointer_cast<AlertViewControllerSwift>(
            PopupPresenter::shared().displayedContent());
        ASSERT_TRUE(confirmation);
        uik::drive::tap(*confirmation->button());
        // Long enough for the alert to leave, short of any time-out of the sign-in.
        clock->advance(std::chrono::seconds(2));
    }
    // Checks the one sandbox id in four places: the keychain, TwitterManager, the app user and the
    // user's record in the backend.
    void expectSignedIn()
    {
        // Exactly one stored session is expected after a sign-in.
        EXPECT_EQ(TwitterKitSandboxTest::keychain->contents().size(), 1u);
        EXPECT_EQ(TwitterManager::sharedInstance().loggedInUserID(), demoUserId());
        const std::shared_ptr<AppUser> user = AppUserManager::sharedInstance().loggedInUser();
        ASSERT_TRUE(user);
        EXPECT_EQ(user->twitterId(), demoUserId());
        EXPECT_EQ(storedUser(user->uid()).toMap().value("twitterId").toString(), demoUserId());
    }

    /// The log's lines that say someone signed in to Twitter.
    static QStringList signInLines()
    {
        // Taken because the keychain's thread may still be logging while the test reads.
        std::lock_guard lock(g_logMutex);
        return g_log.filter(QStringLiteral("Signed in to Twitter"));
    }

    // Reset in TearDown after clean and before the clock settles, so the views of its screens are
    // deleted before the storyboards are reset.
    std::unique_ptr<uik::UIWindow> window;
    // The handler that was current before SetUp, put back first thing in TearDown.
    QtMessageHandler previousLogHandler = nullptr;
};

TEST_F(LoginSandboxTest, TheLoginPopupSignsInThroughTheBrowserAndTheBackend)
{
    // Counts calls of the pop-up's completion; each test expects it once after a sign-in, and
    // never after a cancel or time-out.
    int completions = 0;
    auto login
        = LoginViewController::showWithPlatform(Platform::twitter, std::nullopt, [&] { ++completions; });
    ASSERT_TRUE(login);
    clock->settle();
    tapLoginAndConfirm(login);
    // The pop-up shows the wait for the browser, and closes with its animation once all is done.
    ASSERT_TRUE(spin([&] { return bool(AppUserManager::sharedInstance().loggedInUser()); }));
    // Two simulated seconds cover the pop-up's closing animation, after which the completion runs.
    clock->advance(std::chrono::seconds(2));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(PopupPresenter::shared().displayedContent());
    // A single page opened: the confirmed tap started exactly one sign-in.
    EXPECT_EQ(browser->opened.size(), 1);
    expectSignedIn();
}

TEST_F(LoginSandboxTest, WithoutABrowserThePopupGivesTheAddressAndItsWaitEndsByCancelOrTimeOut)
{
    browser->opens = false;
    int completions = 0;
    auto login
        = LoginViewController::showWithPlatform(Platform::twitter, std::nullopt, [&] { ++completions; });
    clock->settle();
    // Used after each attempt that has no browser, three times in all; a failed ASSERT inside only
    // leaves the lambda.
    const auto waitForTheAddress = [&] {
        ASSERT_TRUE(spin([&] { return login->stage() == LoginViewController::Stage::noBrowser; }));
        // One simulated second lets the pop-up finish changing to its noBrowser layout before it
        // is inspected.
        clock->advance(std::chrono::seconds(1));
        // Told at once, in the window: the pop-up, not an overlay, with the address to open by hand.
        EXPECT_EQ(PopupPresenter::shared().displayedContent(), login);
        EXPECT_FALSE(window->rootViewController()->presentedViewController()) << "nothing covers the window";
        EXPECT_TRUE(login->pinField()->isHidden());
        // Whole and selectable (LoginViewControllerTest).
        EXPECT_EQ(login->addressView()->text(), browser->opened.last().toString());
        EXPECT_TRUE(login->addressView()->isVisible());
        EXPECT_TRUE(login->loginButton()->isHidden());
        EXPECT_FALSE(login->pinCancelButton()->isHidden());
    };
    // Tapping Cancel ends the pending sign-in; the spin waits until TwitterManager has let go of
    // it. The pop-up then stays on display with its login button back, with no error alert.
    const auto cancel = [&] {
        uik::drive::tap(*login->pinCancelButton());
        ASSERT_TRUE(spin([&] { return !TwitterManager::isLoginPending(); }));
        clock->advance(std::chrono::seconds(2));
        EXPECT_EQ(PopupPresenter::shared().displayedContent(), login) << "no alert, no retry";
        EXPECT_EQ(login->stage(), LoginViewController::Stage::button);
        EXPECT_FALSE(login->loginButton()->isHidden());
    };

    tapLoginAndConfirm(login);
    waitForTheAddress();
    cancel();

    // The wait also ends by itself: the error alert says so, and the automatic second attempt waits again.
    tapLoginAndConfirm(login);
    waitForTheAddress();
    // Running the clock by the kit's loginTimeout ends the wait; the spin below waits for the
    // error alert that follows.
    clock->advance(settings().loginTimeout);
    ASSERT_TRUE(spin([&] {
        return bool(
            std::dynamic_pointer_cast<AlertViewControllerSwift>(PopupPresenter::shared().displayedContent()));
    }));
    clock->advance(std::chrono::seconds(1));
    // Closing the error alert starts the automatic second attempt, which again finds no browser;
    // hence a third waitForTheAddress and a second cancel.
    uik::drive::tap(
        *std::dynamic_pointer_cast<AlertViewControllerSwift>(PopupPresenter::shared().displayedContent())
             ->button());
    clock->advance(std::chrono::seconds(2));
    waitForTheAddress();
    cancel();
    // Neither the cancelled attempts nor the timed-out one calls the completion.
    EXPECT_EQ(completions, 0);

    // A later sign-in, with a browser, works.
    browser->opens = true;
    tapLoginAndConfirm(login);
    ASSERT_TRUE(spin([&] { return bool(AppUserManager::sharedInstance().loggedInUser()); }));
    clock->advance(std::chrono::seconds(2));
    EXPECT_EQ(completions, 1);
    expectSignedIn();
}

// The desktop's opener may take its time to tell whether a browser took the page: until it has, the pop-up
// says that the browser is being opened, and nothing else.
TEST_F(LoginSandboxTest, UntilTheOpenerHasAnsweredThePopupSaysTheBrowserIsBeingOpened)
{
    const std::chrono::seconds late(3);
    browser->answersAfter = late;
    browser->followLinks = false;
    // Each case gives the opener's answer and the stage the pop-up must reach once that answer
    // comes.
    const struct
    {
        const char *name;
        bool opens;
        LoginViewController::Stage then;
    } cases[] = {{"a browser took it", true, LoginViewController::Stage::browser},
                 {"none did", false, LoginViewController::Stage::noBrowser}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        browser->opens = c.opens;
        // Cleared so the spin below waits for this case's page and not the previous one's.
        browser->opened.clear();
        auto login = LoginViewController::showWithPlatform(Platform::twitter, std::nullopt, [] {});
        clock->settle();
        uik::drive::tap(*login->loginButton());
        clock->settle();
        auto confirmation = std::dynamic_pointer_cast<AlertViewControllerSwift>(
            PopupPresenter::shared().displayedContent());
        ASSERT_TRUE(confirmation);
        uik::drive::tap(*confirmation->button());
        clock->advance(std::chrono::milliseconds(400)); // the confirmation leaves; the sign-in starts
        ASSERT_TRUE(spin([&] { return !browser->opened.isEmpty(); }));
        // One millisecond short of the answer, the pop-up must still say that the browser is being
        // opened, and nothing else.
        clock->advance(late - std::chrono::milliseconds(1));
        EXPECT_EQ(login->stage(), LoginViewController::Stage::openingBrowser);
        EXPECT_EQ(PopupPresenter::shared().displayedContent(), login) << "at once, in place of the overlay";
        EXPECT_EQ(login->taglineLabel()->text(), "Opening the sign-in page in your web browser…");
        EXPECT_TRUE(login->addressView()->isHidden());
        EXPECT_FALSE(login->pinCancelButton()->isHidden()) << "it can be cancelled meanwhile";

        // The last millisecond brings the opener's answer. The stage becomes browser or noBrowser,
        // and the address shows only when no browser took the page.
        clock->advance(std::chrono::milliseconds(1));
        EXPECT_EQ(login->stage(), c.then);
        EXPECT_EQ(login->addressView()->isHidden(), c.opens);
        // Cancelling ends the sign-in, so the next case starts without one pending.
        uik::drive::tap(*login->pinCancelButton());
        ASSERT_TRUE(spin([&] { return !TwitterManager::isLoginPending(); }));
        clock->settle();
    }
}

TEST_F(LoginSandboxTest, ASignInPopUpThatAnotherTookThePlaceOfComesBackAndOnceAnsweredLeavesTheWindowOpen)
{
    int rootTaps = 0;
    // A button on the root screen at (20, 300), 200 by 44 points; the final tap on it proves that
    // taps reach the window once the sign-in is done.
    auto *rootButton = new uik::UIButton(uik::UIButton::ButtonType::custom);
    rootButton->setFrame(QRectF(20, 300, 200, 44));
    rootButton->addAction(uik::UIControl::touchUpInside, [&](uik::UIControl &) { ++rootTaps; });
    window->rootViewController()->view()->addSubview(rootButton);
    browser->opens = false;
    int completions = 0;
    auto login
        = LoginViewController::showWithPlatform(Platform::twitter, std::nullopt, [&] { ++completions; });
    clock->settle();
    tapLoginAndConfirm(login);
    ASSERT_TRUE(spin([&] { return login->stage() == LoginViewController::Stage::noBrowser; }));
    clock->advance(std::chrono::seconds(1));

    // Another pop-up takes the waiting sign-in's place and is answered: the sign-in is still asked for.
    auto alert = AlertViewControllerSwift::show(QStringLiteral("Something else"));
    ASSERT_TRUE(alert);
    clock->advance(std::chrono::seconds(1));
    // Once the alert is answered, the presenter shows the login pop-up again, still in noBrowser
    // and with the same address.
    ASSERT_TRUE(uik::drive::tap(*alert->button()));
    clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(PopupPresenter::shared().displayedContent(), login);
    EXPECT_EQ(login->stage(), LoginViewController::Stage::noBrowser);
    EXPECT_EQ(login->addressView()->text(), browser->opened.last().toString());

    // The address opened by hand signs in; then nothing is left over the screens.
    browser->load(browser->opened.last());
    ASSERT_TRUE(spin([&] { return bool(AppUserManager::sharedInstance().loggedInUser()); }));
    clock->advance(std::chrono::seconds(2));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(PopupPresenter::shared().displayedContent());
    EXPECT_FALSE(window->rootViewController()->presentedViewController()) << "no overlay";
    // With the presenter's window gone, nothing is left to catch the tap on rootButton, so the
    // count reaches 1.
    EXPECT_EQ(PopupPresenter::shared().window(), nullptr) << "no pop-up layer left over the screens";
    ASSERT_TRUE(uik::drive::tap(*rootButton));
    EXPECT_EQ(rootTaps, 1);
}

// With no browser, the user opens the pop-up's address by hand: the log names the account as it does for
// the sign-in at launch, once.
TEST_F(LoginSandboxTest, AnAddressOpenedByHandSignsInAndTheLogNamesTheAccount)
{
    browser->opens = false;
    int completions = 0;
    auto login
        = LoginViewController::showWithPlatform(Platform::twitter, std::nullopt, [&] { ++completions; });
    clock->settle();
    tapLoginAndConfirm(login);
    ASSERT_TRUE(spin([&] { return login->stage() == LoginViewController::Stage::noBrowser; }));
    clock->advance(std::chrono::seconds(1));
    // Merely waiting for the address logs no sign-in line.
    EXPECT_TRUE(signInLines().isEmpty());

    // The address is read back from the text view, so exactly what the user could copy is what
    // signs in.
    browser->load(QUrl(login->addressView()->text()));
    ASSERT_TRUE(spin([&] { return bool(AppUserManager::sharedInstance().loggedInUser()); }));
    clock->advance(std::chrono::seconds(2));
    EXPECT_EQ(completions, 1);
    expectSignedIn();
    // Exactly one line, and it names the sandbox's demo account.
    EXPECT_EQ(signInLines(), QStringList {QStringLiteral("Signed in to Twitter as @sandbox_demo")});
}

TEST_F(LoginSandboxTest, ThePopupOnDisplayClosesWhenASessionArrivesFromAnotherSignIn)
{
    int completions = 0;
    auto login
        = LoginViewController::showWithPlatform(Platform::twitter, std::nullopt, [&] { ++completions; });
    clock->settle();
    // The pop-up is on display and its login button is never tapped.
    ASSERT_EQ(PopupPresenter::shared().displayedContent(), login);
    // Another sign-in, as the one at launch, brings the session while the pop-up asks for it.
    TwitterManager::loginWithCompletionHandler([](OptionalError) {});
    // The spin waits until the session has arrived and no login is pending; the settle and two
    // seconds then let the pop-up close and run its completion once.
    ASSERT_TRUE(spin([&] { return TwitterManager::isUserLoggedIn() && !TwitterManager::isLoginPending(); }));
    clock->settle();
    clock->advance(std::chrono::seconds(2));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(PopupPresenter::shared().displayedContent());
}

TEST_F(LoginSandboxTest, WhenTheBrowserCannotCallBackThePopupAsksForThePinAndSignsIn)
{
    // Port 0 lets the system choose a free local port. The kit is then given that port, which is
    // already taken, so it cannot listen for the browser's callback and the pop-up asks for the
    // PIN.
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress(QHostAddress::LocalHost), 0));
    platform::TwitterKitSettings taken = settings();
    taken.callbackPort = occupant.serverPort();
    kit->setSettings(taken);

    int completions = 0;
    auto login
        = LoginViewController::showWithPlatform(Platform::twitter, std::nullopt, [&] { ++completions; });
    clock->settle();
    tapLoginAndConfirm(login);
    ASSERT_TRUE(spin([&] { return login->isAskingForPin() && browser->pagesLoaded == 1; }));
    clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(PopupPresenter::shared().displayedContent(), login);
    EXPECT_FALSE(login->pinField()->isHidden());
    // The tagline carries the authorize address for the user to open.
    EXPECT_TRUE(login->taglineLabel()->text().contains("/oauth/authorize"));
    EXPECT_TRUE(pinPrompt->requests.isEmpty()) << "the pop-up asks, not the kit's own prompt";
    ASSERT_EQ(browser->pin().size(), 7);
    uik::drive::typeText(*login->pinField(), browser->pin());
    uik::drive::tap(*login->loginButton());
    // The pop-up is on display again: it closes with its animation, and the completion follows.
    ASSERT_TRUE(spin([&] { return bool(AppUserManager::sharedInstance().loggedInUser()); }));
    clock->advance(std::chrono::seconds(2));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(PopupPresenter::shared().displayedContent());
    expectSignedIn();
    EXPECT_EQ(signInLines(), QStringList {QStringLiteral("Signed in to Twitter as @sandbox_demo")});
    // Sign-ins outside the pop-up get the kit's own prompt again.
    EXPECT_EQ(kit->pinPrompt(), pinPrompt);
}

TEST_F(LoginSandboxTest, CancellingThePinInThePopupFailsTheAttemptWithTheAuthenticationError)
{
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress(QHostAddress::LocalHost), 0));
    platform::TwitterKitSettings taken = settings();
    taken.callbackPort = occupant.serverPort();
    kit->setSettings(taken);

    int completions = 0;
    auto login
        = LoginViewController::showWithPlatform(Platform::twitter, std::nullopt, [&] { ++completions; });
    clock->settle();
    tapLoginAndConfirm(login);
    ASSERT_TRUE(spin([&] { return login->isAskingForPin(); }));
    // The Cancel button is tapped only after the pop-up's entrance has finished.
    test::waitForPopUpEntrance(clock.clock());
    uik::drive::tap(*login->pinCancelButton());
    ASSERT_TRUE(spin([&] {
        return bool(
            std::dynamic_pointer_cast<AlertViewControllerSwift>(PopupPresenter::shared().displayedContent()));
    }));
    // Exactly one e_error event is logged, with code -1013 and the notes of a first attempt.
    const auto errors = analytics.usage().eventsNamed("e_error");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].parameters.value("Code").toLongLong(), -1013);
    EXPECT_EQ(errors[0].parameters.value("Notes"), "First time");
    EXPECT_FALSE(login->isAskingForPin());
    EXPECT_EQ(completions, 0);
    // A cancelled PIN leaves nothing stored in the keychain.
    EXPECT_TRUE(TwitterKitSandboxTest::keychain->contents().empty());
}

TEST_F(LoginSandboxTest, EveryUnfinishedSignInCompletesOnceWithTheAuthenticationCode)
{
    // Each case pairs the sandbox's authorize mode with what the user does meanwhile; an empty
    // userAction leaves it to the mode alone, as for Deny.
    struct Case
    {
        const char *name;
        sandbox::AuthorizeMode mode;
        std::function<void()> userAction;
    };
    const Case cases[] = {
        {"denied on the page", sandbox::AuthorizeMode::Deny, {}},
        {"a callback for another request token", sandbox::AuthorizeMode::Mismatch,
         [this] {
             spin([&] { return browser->pagesLoaded == 1; });
             // The page led back with the other token, and the listener turned it away.
             EXPECT_TRUE(QUrlQuery(browser->lastUrl).hasQueryItem(QStringLiteral("oauth_verifier")));
             clock->advance(settings().loginTimeout);
         }},
        {"the PIN prompt cancelled", sandbox::AuthorizeMode::Pin,
         [this] {
             // Answering the kit's own prompt with no value cancels it.
             spin([&] { return pinPrompt->isOpen(); });
             pinPrompt->answer(std::nullopt);
         }},
        {"the page left until the wait runs out", sandbox::AuthorizeMode::Abandon,
         [this] {
             spin([&] { return browser->pagesLoaded == 1; });
             EXPECT_EQ(browser->lastUrl.path().toStdString(), "/oauth/authorize");
             clock->advance(settings().loginTimeout);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sandbox->settings().authorizeMode = c.mode;
        // Closing the tabs and zeroing pagesLoaded lets each case wait for its own first page.
        browser->closeTabs();
        browser->pagesLoaded = 0;
        // The PIN prompt opens when the kit cannot listen; the other cases listen.
        QTcpServer occupant;
        platform::TwitterKitSettings kitSettings = settings();
        if (c.mode == sandbox::AuthorizeMode::Pin) {
            ASSERT_TRUE(occupant.listen(QHostAddress(QHostAddress::LocalHost), 0));
            kitSettings.callbackPort = occupant.serverPort();
        }
        // The settings are set in every case, so the taken port of the Pin case does not carry
        // over into later cases.
        kit->setSettings(kitSettings);

        QList<std::pair<std::shared_ptr<AppUser>, OptionalError>> answers;
        // Asked of AppUserManager directly, without the pop-up; every answer is recorded in order.
        AppUserManager::sharedInstance().ensureLoginWithAuthProvider(
            Platform::twitter, {}, [&](std::shared_ptr<AppUser> user, OptionalError error) {
                answers.append({user, error});
            });
        if (c.userAction)
            c.userAction();
        ASSERT_TRUE(spin([&] { return !answers.isEmpty(); }));
        // After the first answer, the clock runs another full time-out and settles, so any second
        // answer would show up in the size check below.
        clock->advance(settings().loginTimeout);
        clock->settle();
        ASSERT_EQ(answers.size(), 1);
        EXPECT_FALSE(answers[0].first);
        // value_or lets an answer that carries no error be compared instead of failing to unwrap.
        EXPECT_EQ(answers[0].second.value_or(platform::Error {}).code, -1013);
        EXPECT_TRUE(TwitterKitSandboxTest::keychain->contents().empty());
        EXPECT_FALSE(TwitterManager::sharedInstance().loggedInUserID());
        EXPECT_FALSE(AppUserManager::sharedInstance().loggedInUser());
    }
}

} // namespace
} // namespace velmorant
