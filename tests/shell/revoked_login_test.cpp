/*
 * Checks that when Twitter rejects the session, signing out and restarting from the alerts keeps
 * the same backend user and its terms consent. This holds both within the run and in a fresh run
 * on the same data. The fixture installs a scripted Twitter kit and the sign-out hooks, and swaps
 * the splash screen's launch steps for ones that log each consent completion and each tab bar
 * creation. Its constructor signs a user in and saves consent before every test; its destructor
 * puts back the previous kit, hooks and steps.
 */
#include "app_user_fixture.h"
#include "shell/launch/splash_screen_view_controller.h"
#include "shell/user/consent_modal_view_controller.h"
#include "shell_fixture.h"
#include "social/twitter/twitter_manager.h"

using namespace velmorant;
using Splash = SplashScreenViewController;

namespace {

/// The app's own sign-out and app-user side against the embedded backend, with a user who accepted the
/// terms and is signed in to Twitter. The launch's own user and consent steps run; the steps around them
/// only note their turn.
class RevokedLoginTest : public test::ShellTest, public test::AppUserFixture
{
protected:
    RevokedLoginTest()
    {
        // Each install returns the instance it replaces, kept for the destructor to put back in
        // reverse order.
        m_previousKit = platform::TwitterKit::install(kit);
        ShellHooks hooks = ShellHooks::shared();
        installSignOutHooks(hooks);
        m_previousHooks = ShellHooks::install(std::move(hooks));
        connectAppUser();

        // Only loading the user and the consent step come from the app's default steps; the others
        // complete at once, and the tab bar step logs and returns a named screen.
        const Splash::Steps own = Splash::defaultSteps();
        Splash::Steps steps;
        steps.startApplication = [](Splash::ErrorCompletion completion) {
            completion(std::nullopt);
        };
        steps.showAppUpdate = [](Splash::Completion completion) {
            completion();
        };
        steps.showLaunchMessage = [](Splash::Completion completion) {
            completion();
        };
        steps.loadCurrentUser = own.loadCurrentUser;
        // Wraps the app's consent step so that each completion, whether or not a dialog was shown,
        // logs "consent given" before the launch moves on.
        steps.showConsent = [this, own](Splash::Completion completion) {
            own.showConsent([this, completion] {
                log.append(QStringLiteral("consent given"));
                completion();
            });
        };
        steps.showNotificationPrompt = [](Splash::Completion completion) {
            completion();
        };
        steps.makeTabBar = [this] {
            log.append(QStringLiteral("tab bar"));
            return test::screen(QStringLiteral("TabBarController"));
        };
        m_previousSteps = Splash::setSteps(steps);

        // The scripted account 111 is signed in before the backend login, so the user record made
        // here holds that account, as the test's last check expects.
        kit->signIn(QStringLiteral("111"));
        AppUserManager::sharedInstance().ensureLoginWithAuthProvider(
            Platform::none, {}, [this](std::shared_ptr<AppUser> user, platform::OptionalError) {
                if (user)
                    uid = user->uid();
            });
        // Settling runs the login callback that sets uid before consent is saved for that user;
        // the second settle finishes the save before any test starts.
        clock->settle();
        AppUserManager::sharedInstance().saveTOSConsentWithCompletionHandler([](platform::OptionalError) {});
        clock->settle();
    }
    ~RevokedLoginTest() override
    {
        Splash::setSteps(m_previousSteps);
        ShellHooks::install(m_previousHooks);
        platform::TwitterKit::install(m_previousKit);
    }

    /// The launch from the first screen, as far as it goes.
    void launch()
    {
        show(std::make_shared<Splash>());
        clock->settle();
    }
    /// The children of a node of the database.
    QVariantMap stored(const QString &node)
    {
        QVariantMap value;
        // The callback fills value only once the clock settles; a node with no children gives an
        // empty map.
        administrator()->reference(node).observeSingleEvent(
            [&](platform::DataSnapshot snapshot, platform::OptionalError) {
                value = snapshot.value().toMap();
            });
        clock->settle();
        return value;
    }
    bool consentDialogShown() const
    {
        // True while any managed modal is a consent dialog.
        for (const auto &dialog : ModalViewControllerManager::sharedInstance().controllers())
            if (std::dynamic_pointer_cast<ConsentModalViewController>(dialog))
                return true;
        return false;
    }
    void tapAlertButton()
    {
        auto alert = displayedAs<AlertViewControllerSwift>();
        ASSERT_TRUE(alert);
        waitForPopUpEntrance();
        platform::uik::drive::tap(*alert->button());
        clock->settle();
    }

    std::shared_ptr<test::ScriptedTwitterKit> kit = std::make_shared<test::ScriptedTwitterKit>();
    QString uid;
    QStringList log;

private:
    std::shared_ptr<platform::TwitterKit> m_previousKit;
    ShellHooks m_previousHooks;
    Splash::Steps m_previousSteps;
};

} // namespace

TEST_F(RevokedLoginTest, TheRestartAndTheNextLaunchKeepTheBackendUserAndAskNoConsent)
{
    ASSERT_FALSE(uid.isEmpty());
    launch();
    ASSERT_EQ(log, (QStringList {"consent given", "tab bar"}));
    ASSERT_TRUE(TwitterManager::isUserLoggedIn());

    // Twitter refuses the session: the alert's button signs out, the next one starts the app again.
    AlertViewControllerSwift::showError(
        platform::Error {
            QStringLiteral("TwitterAPIErrorDomain"), 89, QStringLiteral("Invalid or expired token."), {}},
        QStringLiteral("followers"));
    // The first tap, on the error alert, signs out of Twitter. The second taps the alert that
    // follows and starts the app again, which runs the launch steps a second time.
    tapAlertButton();
    EXPECT_FALSE(TwitterManager::isUserLoggedIn());
    tapAlertButton();
    EXPECT_EQ(window->rootViewController()->className(), QStringLiteral("TabBarController"));
    EXPECT_EQ(log, (QStringList {"consent given", "tab bar", "consent given", "tab bar"}));
    EXPECT_FALSE(consentDialogShown());
    ASSERT_TRUE(platform::BackendAuth::shared().currentUser());
    EXPECT_EQ(platform::BackendAuth::shared().currentUser()->uid, uid);

    // The next run of the app, on the same data: the same user, and still no consent to give.
    AppUserManager::sharedInstance().resetForTesting();
    AppUserManager::sharedInstance().setConfiguration(configuration);
    platform::Backend::configure(backendFolder());
    RemoteDatabaseHelper::sharedInstance().setRef(platform::RealtimeDatabase::shared().reference());
    launch();
    // The first four log entries belong to the two launches of the first run.
    EXPECT_EQ(log.mid(4), (QStringList {"consent given", "tab bar"}));
    EXPECT_FALSE(consentDialogShown());
    ASSERT_TRUE(AppUserManager::sharedInstance().loggedInUser());
    EXPECT_EQ(AppUserManager::sharedInstance().loggedInUser()->uid(), uid);
    EXPECT_EQ(stored(QStringLiteral("user")).keys(), QStringList {uid}) << "no other user record";
    EXPECT_EQ(stored(QStringLiteral("userConsent")).size(), 1);
    EXPECT_EQ(stored(QStringLiteral("user")).value(uid).toMap().value(QStringLiteral("twitterId")),
              QStringLiteral("111"))
        << "the record keeps the account it was made for";
}
