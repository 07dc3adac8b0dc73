/*
 * Tests the login pop-up against a scripted sign-in kit that each test finishes, approves or signs
 * in by hand, with the dialogs fixture's clock, presenter and root window. The fixture installs
 * the scripted kit in its constructor and puts the previous one back in its destructor, after
 * clean. Its helpers act as a user would: show the pop-up, tap login and confirm the explanation
 * alert, close error alerts, and read the logged e_error parameters. The tests cover texts and
 * layout, the automatic retry, closing on an existing session, the shell hook, pop-ups opened over
 * the card, and keys.
 */
#include "app_user_fixture.h"
#include "core/errors/app_error.h"
#include "core/support/email_helper.h"
#include "shell/catalogue/app_manager.h"
#include "shell/launch/app_user_access.h"
#include "shell/launch/shell_setup.h"
#include "shell/login/login_view_controller.h"
#include "shell/settings/settings_view_controller.h"
#include "shell/user/app_user_manager_swift.h"
#include "support/recording_url_opener.h"
#include "social/twitter/twitter_manager.h"
#include "support/gallery.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs_fixture.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

using namespace std::chrono_literals;
using platform::Error;
namespace uik = platform::uik;

// The kit's cancelled login error with the message "Denied."; the tests use it as the failure
// whose first occurrence is retried once without a tap.
Error loginError()
{
    return platform::twitterKitLoginError(platform::TwitterKitLoginError::cancelled,
                                          QStringLiteral("Denied."));
}

// Dialogs fixture plus app-user fixture, with the scripted kit installed as the current TwitterKit
// for the life of each test.
class LoginViewControllerTest : public test::DialogsTest, public test::AppUserFixture
{
protected:
    LoginViewControllerTest()
    {
        registerLoginScene(uik::UIStoryboard::named(QStringLiteral("MainStoryboard")));
        // install returns the kit it replaced, which the destructor restores.
        m_previousKit = platform::TwitterKit::install(kit);
        // The root screen gives the pop-ups a window to appear in.
        showRoot();
    }
    ~LoginViewControllerTest() override
    {
        // Runs while the scripted kit is still the installed one.
        clean();
        platform::TwitterKit::install(m_previousKit);
    }

    // Asks for the "publish" permission set, counts completions, and settles so that the pop-up is
    // on display when it is returned.
    std::shared_ptr<LoginViewController> showLogin()
    {
        auto login = LoginViewController::showWithPlatform(Platform::twitter, QSet<QString> {"publish"},
                                                           [this] { ++completions; });
        clock->settle();
        return login;
    }
    // Null when what is displayed is not an alert, or when nothing is displayed.
    std::shared_ptr<AlertViewControllerSwift> shownAlert() const
    {
        return std::dynamic_pointer_cast<AlertViewControllerSwift>(displayed());
    }
    /// Taps the login button and confirms the message alert.
    void tapLoginAndConfirm(const std::shared_ptr<LoginViewController> &login)
    {
        // Unlike the sandbox helper, this one settles instead of advancing two seconds, since the
        // scripted kit waits for the test.
        uik::drive::tap(*login->loginButton());
        clock->settle();
        auto confirmation = shownAlert();
        ASSERT_TRUE(confirmation);
        uik::drive::tap(*confirmation->button());
        clock->settle();
    }
    void closeErrorAlert()
    {
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        uik::drive::tap(*alert->button());
        clock->settle();
    }
    // Collects the parameters of every e_error event so far, in order, afresh on each call.
    QList<QVariantMap> loggedErrors()
    {
        QList<QVariantMap> errors;
        for (const test::AnalyticsCall &call : test::AppUserFixture::analytics.usage().eventsNamed("e_error"))
            errors.append(call.parameters);
        return errors;
    }

    // Shared with TwitterKit::install, so the fixture and the installed kit are one object.
    std::shared_ptr<test::ScriptedTwitterKit> kit = std::make_shared<test::ScriptedTwitterKit>();
    int completions = 0;

private:
    std::shared_ptr<platform::TwitterKit> m_previousKit;
};

TEST_F(LoginViewControllerTest, TheScreenShowsTheAppAndItsTextsAndLogsItsOwnViewEvent)
{
    auto login = showLogin();
    ASSERT_TRUE(login);
    EXPECT_EQ(displayed(), login);
    // The presenter dims what lies behind the pop-up at 0.8.
    EXPECT_EQ(PopupPresenter::shared().displayedAttributes()->dimAlpha, 0.8);
    EXPECT_TRUE(login->navigationBar());
    EXPECT_EQ(login->appNameLabel()->text(), AppManager::shared().currentApp()->localizedName());
    EXPECT_EQ(login->loginButton()->titleForState(uik::UIControl::normal), "Sign in with Twitter");
    EXPECT_EQ(login->taglineLabel()->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Showing the pop-up logs its view event exactly once.
    EXPECT_EQ(test::AppUserFixture::analytics.usage().eventsNamed("v_loginRequest").size(), 1);

    // For these preferred languages the tagline is aligned left instead of centred; each language
    // shows another pop-up.
    for (const QString &language :
         {QStringLiteral("zh-Hans"), QStringLiteral("ja-JP"), QStringLiteral("ko")}) {
        test::ScopedPreferredLanguages chinese({language});
        auto another = showLogin();
        EXPECT_EQ(another->taglineLabel()->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft)
            << language.toStdString();
    }
}

TEST_F(LoginViewControllerTest, TheAddressNoBrowserOpenedIsShownWholeOnTheLinesItNeedsAndCanBeSelected)
{
    auto login = showLogin();
    ASSERT_TRUE(login);
    // One short address that fits a line, and a long one that must wrap over several.
    const struct
    {
        const char *address;
        bool severalLines;
    } cases[] = {
        {"http://127.0.0.1:32789/sign-in", false},
        {"http://127.0.0.1:32789/oauth/authorize?oauth_token=Z6pSnR2LEcj194HvgJ2xIhgIi931c4Fdem3ctoILlt"
         "&force_login=true",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        const QString shown = QString::fromLatin1(c.address);
        // Called directly, with no sign-in running, to put the pop-up into noBrowser with this
        // address.
        login->showBrowserWait(QUrl(shown), LoginViewController::Stage::noBrowser);
        clock->settle();
        uik::UITextView &address = *login->addressView();
        ASSERT_TRUE(address.isVisible());
        EXPECT_TRUE(login->pinField()->isHidden());
        EXPECT_EQ(address.text(), shown);
        EXPECT_FALSE(address.isEditable());
        // Every line of it on view, between the text above it and the cancel below it, inside the pop-up.
        const QRectF frame = address.frame();
        const qreal lineHeight = QFontMetricsF(address.font().qfont()).lineSpacing();
        // sizeThatFits with a height of 1000 gives the height the text needs at the frame's width;
        // the frame must be at least that tall.
        EXPECT_GE(frame.height(), address.sizeThatFits(QSizeF(frame.width(), 1000)).height());
        // More than two line spacings high only for the long address.
        EXPECT_EQ(frame.height() > 2 * lineHeight, c.severalLines);
        EXPECT_GE(frame.top(), login->taglineLabel()->frame().bottom());
        const QRectF tagline = login->taglineLabel()->frame();
        EXPECT_GE(tagline.height(),
                  login->taglineLabel()->sizeThatFits(QSizeF(tagline.width(), 1000)).height())
            << "the text above it whole too";
        EXPECT_GE(tagline.top(), login->appNameLabel()->frame().bottom());
        EXPECT_LE(frame.bottom(), login->pinCancelButton()->frame().top());
        EXPECT_TRUE(login->view()->bounds().contains(frame));
        // A drag across it selects all of it, to be copied.
        address.setSelectedRange({});
        // A drag from near the bottom right to the top left must select the whole range, from 0 to
        // the address's length.
        ASSERT_TRUE(uik::drive::drag(address, QPointF(frame.width() - 2, frame.height() - 8), QPointF(1, 4)));
        EXPECT_EQ(address.selectedRange(), (uik::TextRange {0, shown.size()}));
        if (c.severalLines) {
            // The wrapped layout is also saved as a gallery shot.
            EXPECT_FALSE(test::writeGalleryShot(*login->view(), "login_address_by_hand").isEmpty());
        }
    }
}

TEST_F(LoginViewControllerTest, WithASessionThePopupClosesItselfAndCompletesAfterItHasGone)
{
    // With a session already there, the pop-up closes and completes by itself, and the kit is
    // never asked to log in.
    kit->signIn(QStringLiteral("111"));
    auto login = LoginViewController::showWithPlatform(Platform::twitter, std::nullopt, [this] {
        ++completions;
        // Checked inside the completion, so it holds at the moment the completion runs.
        EXPECT_FALSE(displayed()) << "the completion comes once the pop-up has gone";
    });
    ASSERT_TRUE(login);
    clock->settle();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(displayed());
    EXPECT_FALSE(ModalViewControllerSwift::currentModal());
    EXPECT_EQ(kit->logIns, 0);
}

TEST_F(LoginViewControllerTest, AnAuthenticationFailureOnTheFirstAttemptIsRetriedOnceWithoutATap)
{
    auto login = showLogin();
    tapLoginAndConfirm(login);
    // The confirmed tap asked the kit once, and a loading view covers the wait.
    ASSERT_EQ(kit->logIns, 1);
    ASSERT_TRUE(login->loadingViewController());
    kit->finish(loginError());
    clock->settle();
    // The error alert, with the notes of a first attempt.
    ASSERT_TRUE(shownAlert());
    ASSERT_EQ(loggedErrors().size(), 1);
    // The first failure logs "First time" as its notes, and "login" as its source.
    EXPECT_EQ(loggedErrors()[0].value("Notes"), "First time");
    EXPECT_EQ(loggedErrors()[0].value("Source"), "login");

    closeErrorAlert();
    // Closing the first error alert is what starts the second attempt.
    EXPECT_EQ(kit->logIns, 2) << "the second attempt starts by itself";
    kit->finish(loginError());
    clock->settle();
    ASSERT_EQ(loggedErrors().size(), 2);
    // The second failure logs no notes.
    EXPECT_FALSE(loggedErrors()[1].contains("Notes"));

    // After the second failure the pop-up is back, and the next tap starts with the confirmation again.
    closeErrorAlert();
    // No third attempt: the next tap on the pop-up shows the confirmation again instead of asking
    // the kit.
    EXPECT_EQ(kit->logIns, 2);
    EXPECT_EQ(displayed(), login);
    uik::drive::tap(*login->loginButton());
    clock->settle();
    EXPECT_TRUE(shownAlert());
    EXPECT_EQ(kit->logIns, 2);
    EXPECT_EQ(completions, 0);
}

TEST_F(LoginViewControllerTest, OtherFailuresBringThePopupBackAndASuccessCompletesOnce)
{
    auto login = showLogin();
    tapLoginAndConfirm(login);
    // A failure from the URL domain with code -1009 is not retried automatically.
    kit->finish(Error {platform::UrlErrorDomain, -1009, QStringLiteral("Offline."), {}});
    clock->settle();
    closeErrorAlert();
    EXPECT_EQ(kit->logIns, 1) << "no automatic retry";
    EXPECT_EQ(displayed(), login);

    tapLoginAndConfirm(login);
    ASSERT_EQ(kit->logIns, 2);
    kit->approve(QStringLiteral("111"));
    clock->settle();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(displayed());
    EXPECT_FALSE(window->rootViewController()->presentedViewController()) << "the loading overlay has gone";
    EXPECT_EQ(AppUserManager::sharedInstance().loggedInUser()->twitterId(), "111");
    // An hour of simulated time later, the completion has still run only once.
    clock->advance(1h);
    EXPECT_EQ(completions, 1);
}

TEST_F(LoginViewControllerTest, TheShellHookShowsThePopupAndAnswersWithoutAnError)
{
    kit->signIn(QStringLiteral("111"));
    int answers = 0;
    // With a session present, the hook called with 3 answers once without an error.
    LoginViewController::shellHook()(3, {}, [&](std::optional<platform::Error> error) {
        ++answers;
        EXPECT_FALSE(error);
    });
    clock->settle();
    EXPECT_EQ(answers, 1);
    // Called with 9, the hook does not answer within the settle.
    LoginViewController::shellHook()(9, {}, [&](std::optional<platform::Error>) { ++answers; });
    clock->settle();
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(displayed());
}

// A signed-out screen asks for the sign-in through the shell's hook. The settings on the pop-up's bar, and
// the alert that says a page or a mail did not open, take its place for a while; it comes back after them.
TEST_F(LoginViewControllerTest, TheSignInIsAskedForAgainWhateverPopUpClosedOverIt)
{
    // Puts the settings item on the pop-up's bar, used for both paths below.
    installSettingsBarHook(ShellHooks::shared());
    AppUserAccess access;
    // Support mail goes through AppUserManagerSwift; the access in place before is restored at the
    // end of the test.
    access.sendEmailToSupport = [](platform::UrlOpener::Outcome outcome) {
        AppUserManagerSwift::shared().sendEmailToSupport(std::move(outcome));
    };
    const AppUserAccess previousAccess = AppUserAccess::install(std::move(access));
    test::ScopedRecordingUrlOpener opener;
    // The recording opener refuses every address, so each path ends in the alert that shows it.
    opener->opens = false;
    int signedIn = 0;
    // Counts only the answers that carry no error.
    LoginViewController::shellHook()(int(Platform::twitter), {}, [&](std::optional<platform::Error> error) {
        signedIn += error ? 0 : 1;
    });
    clock->settle();
    auto login = std::dynamic_pointer_cast<LoginViewController>(displayed());
    ASSERT_TRUE(login);

    // Each path names the settings button to tap and the address its alert must show.
    const struct
    {
        const char *name;
        uik::UIButton *(SettingsViewController::*button)();
        QString address;
    } paths[] = {{"terms", &SettingsViewController::openTOSButton,
                  QStringLiteral("https://www.kelvor.com/doviridadi-tos")},
                 {"mail", &SettingsViewController::emailUsButton, EmailHelper::supportAddress()}};
    for (const auto &path : paths) {
        SCOPED_TRACE(path.name);
        waitForPopUpEntrance();
        ASSERT_FALSE(login->navigationBar()->itemViews().empty());
        ASSERT_TRUE(uik::drive::tap(*login->navigationBar()->itemViews().front()->item()));
        clock->settle();
        auto settings = std::dynamic_pointer_cast<SettingsViewController>(displayed());
        ASSERT_TRUE(settings);
        // Calls the path's button getter through its member pointer on the displayed settings.
        ASSERT_TRUE(uik::drive::tap(*((*settings).*path.button)()));
        clock->settle();
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->addressView()->text(), path.address);
        waitForPopUpEntrance();
        ASSERT_TRUE(uik::drive::tap(*alert->button()));
        clock->settle();
        EXPECT_EQ(displayed(), login) << "the sign-in is asked for again";
        EXPECT_EQ(login->stage(), LoginViewController::Stage::button);
    }
    // One opening was tried for each path.
    EXPECT_EQ(opener->opened.size(), 2);

    // It still signs in, and answers the screen once.
    tapLoginAndConfirm(login);
    ASSERT_EQ(kit->logIns, 1);
    kit->approve(QStringLiteral("111"));
    clock->settle();
    EXPECT_EQ(signedIn, 1);
    EXPECT_FALSE(displayed());
    AppUserAccess::install(previousAccess);
}

// The browser approves while the card is not on display: the settings from its bar, or an alert, stand
// over it, or it is still on its way out for them. Once that pop-up closes the screen behind is signed in:
// the card does not come back, and the completion has run once.
TEST_F(LoginViewControllerTest, ApprovedUnderAnotherPopUpTheCardDoesNotComeBack)
{
    installSettingsBarHook(ShellHooks::shared());
    // Which pop-up stands over the card when the browser approves.
    enum class Over { settings, alert };
    const struct
    {
        const char *name;
        Over over;
        bool whileLeaving;
    } cases[] = {{"settings", Over::settings, false},
                 {"settings, the card still leaving", Over::settings, true},
                 {"an alert", Over::alert, false},
                 {"an alert, the card still leaving", Over::alert, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts signed out: no pop-ups, no session in the kit's store, and no app user.
        clean();
        kit->sessionStore().logOutUserID(QStringLiteral("111"));
        AppUserManager::sharedInstance().resetForTesting();
        completions = 0;
        auto login = showLogin();
        ASSERT_TRUE(login);
        tapLoginAndConfirm(login);
        ASSERT_TRUE(kit->isPending());
        // As the sign-in kit tells the card: the page is open in the browser.
        kit->pinPrompt()->browserOpened(QUrl(QStringLiteral("http://127.0.0.1:32789/oauth/authorize")));
        clock->settle();
        ASSERT_EQ(displayed(), login);
        ASSERT_EQ(login->stage(), LoginViewController::Stage::browser);
        waitForPopUpEntrance();

        std::shared_ptr<AlertViewControllerSwift> alert;
        if (c.over == Over::settings) {
            ASSERT_FALSE(login->navigationBar()->itemViews().empty());
            ASSERT_TRUE(uik::drive::tap(*login->navigationBar()->itemViews().front()->item()));
        } else {
            alert = AlertViewControllerSwift::show(QStringLiteral("Something else"));
            ASSERT_TRUE(alert);
        }
        // Without the settle, the card is still held by the presenter while it leaves.
        if (!c.whileLeaving)
            clock->settle();
        ASSERT_NE(displayed(), login);
        // The presenter holds the card only in the leaving cases.
        ASSERT_EQ(PopupPresenter::shared().holds(login.get()), c.whileLeaving);

        // The approval arrives while the card is covered; the covering pop-up stays up.
        kit->approve(QStringLiteral("111"));
        clock->settle();
        EXPECT_NE(displayed(), nullptr) << "the pop-up over the card stays until the user closes it";
        EXPECT_NE(displayed(), login);

        waitForPopUpEntrance();
        // Settings close on Escape; the alert closes with its button.
        if (c.over == Over::settings)
            ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Escape));
        else
            ASSERT_TRUE(uik::drive::tap(*alert->button()));
        clock->settle();
        // An hour of simulated time lets any late return of the card show up.
        clock->advance(1h);
        EXPECT_FALSE(displayed()) << "no card over the signed-in screen";
        EXPECT_FALSE(PopupPresenter::shared().holds(login.get()));
        EXPECT_FALSE(ModalViewControllerSwift::currentModal());
        EXPECT_EQ(completions, 1);
    }
}

// The card before an attempt has no close or Cancel: Escape leaves it up, Return presses its button. The
// alert that explains the sign-in takes both keys for its only button; the settings over the card close on
// Escape and give the card back; the PIN entry and the wait for the browser cancel on Escape, and Return in
// the PIN field hands the PIN over.
TEST_F(LoginViewControllerTest, KeysOnTheSignInCardAndOnWhatOpensOverIt)
{
    installSettingsBarHook(ShellHooks::shared());
    auto login = showLogin();
    ASSERT_TRUE(login);
    waitForPopUpEntrance();
    // Escape on the card before an attempt changes nothing.
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Escape));
    clock->settle();
    EXPECT_EQ(displayed(), login) << "nothing on the card answers Escape";

    // The bar's item opens the settings over the card.
    ASSERT_TRUE(uik::drive::tap(*login->navigationBar()->itemViews().front()->item()));
    clock->settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<SettingsViewController>(displayed()));
    waitForPopUpEntrance();
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Escape));
    clock->settle();
    EXPECT_EQ(displayed(), login) << "the settings close and give the card back";

    std::vector<std::optional<QString>> pins;
    // Asks for the PIN directly and records every answer in pins, in order.
    const auto askForPin = [&] {
        login->requestPin(QUrl(QStringLiteral("http://127.0.0.1:32789/oauth/authorize")),
                          [&pins](std::optional<QString> pin) { pins.push_back(pin); });
        clock->settle();
        ASSERT_TRUE(login->pinField()->isVisible());
    };
    askForPin();
    // The field must have focus for Return to hand the PIN over.
    ASSERT_TRUE(login->pinField()->becomeFirstResponder());
    uik::drive::typeText(*login->pinField(), QStringLiteral("4711"));
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Return));
    clock->settle();
    askForPin();
    // Escape at the second PIN request answers with no value, and the card goes back to its
    // button.
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Escape));
    clock->settle();
    EXPECT_EQ(pins, (std::vector<std::optional<QString>> {QStringLiteral("4711"), std::nullopt}));
    EXPECT_EQ(login->stage(), LoginViewController::Stage::button);

    login->showBrowserWait(QUrl(QStringLiteral("http://127.0.0.1:32789/sign-in")),
                           LoginViewController::Stage::noBrowser);
    clock->settle();
    // In the browser wait, Return does nothing; Escape cancels it.
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Return));
    clock->settle();
    EXPECT_EQ(login->stage(), LoginViewController::Stage::noBrowser) << "its Cancel is no default button";
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Escape));
    clock->settle();
    EXPECT_EQ(login->stage(), LoginViewController::Stage::button);
    EXPECT_EQ(displayed(), login);

    // Return on the card presses its login button, which brings up the explanation alert titled
    // "Sign in".
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Return));
    clock->settle();
    auto explanation = shownAlert();
    ASSERT_TRUE(explanation);
    EXPECT_EQ(explanation->titleLabel()->text(), QStringLiteral("Sign in"));
    waitForPopUpEntrance();
    // Escape on the explanation presses its only button, which starts one sign-in.
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Escape));
    clock->settle();
    EXPECT_EQ(kit->logIns, 1) << "its only button goes on to the sign-in";
    kit->approve(QStringLiteral("111"));
    clock->settle();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(displayed());
}

} // namespace
} // namespace velmorant
