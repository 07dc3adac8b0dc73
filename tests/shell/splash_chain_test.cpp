/*
 * Tests the splash screen's launch chain by swapping each of its steps, through Splash::setSteps,
 * for a lambda that appends a word to log and completes as the fixture's fields direct. The
 * earlier steps are put back on teardown. Each test shows a splash with launch, moves the virtual
 * clock, and checks log, the window's root class, the analytics error events and any alert shown.
 * startFailures and userFailures are used front first, one per call, so a step can fail once and
 * pass on the retry. With consentGiven false, the consent completion is parked in pendingConsent
 * until the test calls it.
 */
#include "core/errors/app_error.h"
#include "platform/app/first_frame.h"
#include "platform/dispatch/dispatch_queue.h"
#include "platform/dispatch/scheduler.h"
#include "shell/launch/splash_screen_view_controller.h"
#include "shell/settings/settings_view_controller.h"
#include "shell_fixture.h"
#include "support/gallery.h"
#include "support/http_test_server.h"

using namespace velmorant;
using namespace std::chrono_literals;
using Splash = SplashScreenViewController;

namespace {

/// The chain's steps as fakes that log their turn in order and answer as the test says.
class SplashChainTest : public test::ShellTest
{
protected:
    SplashChainTest()
    {
        // Steps is filled field by field, and setSteps hands back the steps it replaced. They are
        // kept in m_previousSteps so the destructor can reinstall them.
        Splash::Steps steps;
        steps.startApplication = [this](Splash::ErrorCompletion completion) {
            log.append(QStringLiteral("start"));
            platform::OptionalError error;
            // takeFirst uses up one queued failure per call. With one error queued, the first
            // start fails; the retry after the alert finds the list empty and passes std::nullopt.
            if (!startFailures.isEmpty())
                error = startFailures.takeFirst();
            // The routine completes later, on the main queue.
            platform::MainQueue::async([completion, error] { completion(error); });
        };
        steps.showAppUpdate = [this](Splash::Completion completion) {
            log.append(QStringLiteral("update"));
            // Completing synchronously moves the chain on to the next step within the same call,
            // so no clock movement is needed between these steps.
            completion();
        };
        steps.showLaunchMessage = [this](Splash::Completion completion) {
            log.append(QStringLiteral("message"));
            completion();
        };
        steps.loadCurrentUser = [this](Splash::ErrorCompletion completion) {
            log.append(QStringLiteral("user"));
            // With no queued failure the user load completes at once. Only a failure is delayed,
            // by 20 s of virtual time, which lets the time-out test see nothing at 19 s and the
            // alert at 20 s.
            if (userFailures.isEmpty()) {
                completion(std::nullopt);
                return;
            }
            // The database's answer, or its time-out, 20 s later.
            platform::MainQueue::asyncAfter(
                platform::seconds(20), [completion, error = userFailures.takeFirst()] { completion(error); });
        };
        steps.showConsent = [this](Splash::Completion completion) {
            log.append(consentGiven ? QStringLiteral("consent") : QStringLiteral("consent dialog"));
            // Without consent the step logs "consent dialog" and keeps the completion instead of
            // calling it. The chain stays parked, with the splash as root, until the test calls
            // pendingConsent.
            if (consentGiven)
                completion();
            else
                pendingConsent = completion;
        };
        steps.showNotificationPrompt = [this](Splash::Completion completion) {
            log.append(QStringLiteral("notification"));
            completion();
        };
        // The last step of the chain: its "tab bar" entry shows the chain reached its end. The
        // returned screen is named TabBarController, which is what rootName sees after the
        // handover.
        steps.makeTabBar = [this] {
            log.append(QStringLiteral("tab bar"));
            return test::screen(QStringLiteral("TabBarController"));
        };
        m_previousSteps = Splash::setSteps(steps);
    }
    ~SplashChainTest() override
    {
        // Restoring the previous steps keeps later tests from calling these lambdas, which capture
        // this and would point at a destroyed fixture.
        Splash::setSteps(m_previousSteps);
        // The splash reads its icon beside the main thread; the fixture resets nothing that read may still
        // take.
        platform::DispatchQueue::waitUntilIdleForTesting();
    }

    /// Shows the splash screen and lets the chain run as far as it goes within the time.
    std::shared_ptr<Splash> launch(platform::Duration within = std::chrono::hours(1))
    {
        // The default of one hour lets every timer the chain schedules fire, including the 20 s
        // user-load delay.
        auto splash = std::make_shared<Splash>();
        show(splash);
        clock->advance(within);
        return splash;
    }
    // Tests compare this against "SplashScreenViewController" while the chain is stuck, and
    // against "TabBarController" once it has handed over.
    QString rootName() const { return window->rootViewController()->className(); }
    QList<test::AnalyticsCall> errorEvents()
    {
        // Only the e_error events are taken, so other analytics such as v_splashScreen do not
        // disturb the counts.
        return analytics.usage().eventsNamed(QStringLiteral("e_error"));
    }

    // One entry per step call, in call order. A retried chain appends again, so a full retry shows
    // "start" twice.
    QStringList log;
    QList<platform::Error> startFailures;
    QList<platform::Error> userFailures;
    bool consentGiven = true;
    // Holds the consent step's completion while consentGiven is false; calling it resumes the
    // chain at the notification step.
    std::function<void()> pendingConsent;

private:
    Splash::Steps m_previousSteps;
};

} // namespace

TEST_F(SplashChainTest, AFirstLaunchWaitsForTheConsentThenFadesTheTabBarIn)
{
    // With consent withheld, even an hour of virtual time leaves the chain waiting at the consent
    // dialog.
    consentGiven = false;
    auto splash = launch();
    EXPECT_EQ(splash->loadingLabel()->text(), QStringLiteral("Loading…"));
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("v_splashScreen")).size(), 1);
    EXPECT_EQ(log, (QStringList {"start", "update", "message", "user", "consent dialog"}));
    EXPECT_EQ(rootName(), QStringLiteral("SplashScreenViewController"));

    // log.mid(5) skips the five entries logged before the consent, so only the steps run after the
    // completion are compared.
    pendingConsent();
    clock->settle();
    EXPECT_EQ(log.mid(5), (QStringList {"notification", "tab bar"}));
    EXPECT_EQ(rootName(), QStringLiteral("TabBarController"));
    // The last line traced under "root" records the latest root swap; its mention of crossDissolve
    // shows the tab bar replaced the splash with that transition.
    EXPECT_TRUE(platform::uik::Trace::shared()
                    .lines(QStringLiteral("root"))
                    .last()
                    .contains(QStringLiteral("crossDissolve")));
}

TEST_F(SplashChainTest, TheSplashShowsTheAppsIcon)
{
    // Consent is withheld so the splash stays on screen while the icon is read.
    consentGiven = false;
    auto splash = launch();
    // Read beside the main thread, the icon comes a little later.
    ASSERT_TRUE(test::processEventsUntil([&] {
        clock->settle();
        return splash->iconImageView()->image().has_value();
    }));
    EXPECT_FALSE(splash->iconImageView()->image()->isNull());
    EXPECT_FALSE(splash->iconImageView()->isHidden());
    test::writeGalleryShot(*splash->view(), QStringLiteral("splash"));
}

TEST_F(SplashChainTest, TheIconComesWithTheFrameAfterTheWindowsFirst)
{
    // The guard calls expect() on construction and resetForTesting() on destruction, so the shared
    // FirstFrame state is reset even when an assertion returns early.
    struct FrameExpected
    {
        FrameExpected() { platform::FirstFrame::expect(); }
        ~FrameExpected() { platform::FirstFrame::resetForTesting(); }
    } frameExpected;
    platform::FirstFrame::watch(window.get());
    consentGiven = false;
    auto splash = std::make_shared<Splash>();
    show(splash);
    // Straight after show, before any events are processed, the image view has no image yet.
    EXPECT_FALSE(splash->iconImageView()->image());

    ASSERT_TRUE(test::processEventsUntil([&] {
        clock->settle();
        return splash->iconImageView()->image().has_value();
    }));
    EXPECT_FALSE(splash->iconImageView()->image()->isNull());
}

TEST_F(SplashChainTest, ALaterLaunchWithConsentGivenGoesStraightThrough)
{
    // consentGiven defaults to true and nothing is queued to fail, so all seven steps run in one
    // pass.
    launch();
    EXPECT_EQ(log,
              (QStringList {"start", "update", "message", "user", "consent", "notification", "tab bar"}));
    EXPECT_EQ(rootName(), QStringLiteral("TabBarController"));
}

TEST_F(SplashChainTest, AFailedStartUpOffersARetryOfTheWholeChain)
{
    // A single queued error: the first start fails and the retried one succeeds.
    startFailures.append(makeError(AppErrorKind::noInternetConnection));
    auto splash = launch();
    EXPECT_EQ(log, QStringList {"start"}) << "nothing after the start-up runs";
    ASSERT_EQ(errorEvents().size(), 1);
    EXPECT_EQ(errorEvents().first().parameters.value(QStringLiteral("Source")),
              QStringLiteral("splashScreen"));
    // A start-up failure carries no "Notes" parameter, while both user-load failures below do.
    EXPECT_FALSE(errorEvents().first().parameters.contains(QStringLiteral("Notes")));
    auto alert = displayedAs<AlertViewControllerSwift>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->button()->titleForState(platform::uik::UIControl::normal), QStringLiteral("Try again"));

    // The splash screen appearing again (the alert gone) starts no second chain; the retry does.
    platform::uik::drive::tap(*alert->button());
    // The retry runs the whole chain from the start step, giving the second "start", and leaves
    // the splash with no setup pending.
    clock->settle();
    EXPECT_EQ(
        log,
        (QStringList {"start", "start", "update", "message", "user", "consent", "notification", "tab bar"}));
    EXPECT_FALSE(splash->isSetupNeeded());
}

TEST_F(SplashChainTest, AUserLoadThatTimesOutAfter20sRetriesFromTheStartUp)
{
    userFailures.append(makeError(AppErrorKind::internetConnectionTimeout));
    // Nineteen seconds is one short of the user-load delay, so the failure has not reached the
    // splash yet and no alert is up.
    launch(19s);
    EXPECT_EQ(log, (QStringList {"start", "update", "message", "user"}));
    EXPECT_EQ(displayed(), nullptr) << "waiting for the database";
    // The last second fires the delayed completion with the time-out error.
    clock->advance(1s);
    clock->settle();
    ASSERT_EQ(errorEvents().size(), 1);
    EXPECT_EQ(errorEvents().first().parameters.value(QStringLiteral("Notes")),
              QStringLiteral("Remote database user query timeout"));
    auto alert = displayedAs<AlertViewControllerSwift>();
    ASSERT_TRUE(alert);
    platform::uik::drive::tap(*alert->button());
    clock->settle();
    // log.mid(4) drops the first pass's four entries, leaving only the retried chain.
    EXPECT_EQ(log.mid(4),
              (QStringList {"start", "update", "message", "user", "consent", "notification", "tab bar"}))
        << "the start-up, the update check and the message run again before the user load";
}

TEST_F(SplashChainTest, AnyOtherUserLoadErrorLeavesTheUserInTheSettings)
{
    // An error that is not the time-out kind: the alert below offers "OK" rather than a retry, and
    // Notes lacks the " timeout" ending.
    userFailures.append(
        platform::Error {QStringLiteral("com.kelvor"), 0, QStringLiteral("permission denied"), {}});
    launch();
    clock->advance(20s);
    clock->settle();
    ASSERT_EQ(errorEvents().size(), 1);
    EXPECT_EQ(errorEvents().first().parameters.value(QStringLiteral("Notes")),
              QStringLiteral("Remote database user query"));
    auto alert = displayedAs<AlertViewControllerSwift>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->button()->titleForState(platform::uik::UIControl::normal), QStringLiteral("OK"));
    platform::uik::drive::tap(*alert->button());
    clock->settle();

    // Three closings in a row each bring the settings back, so the loop does not end after a
    // single return.
    for (int closing = 0; closing < 3; ++closing) {
        auto settings = displayedAs<SettingsViewController>();
        ASSERT_TRUE(settings) << "settings come back at once when closed";
        platform::uik::drive::tap(*settings->closeButton());
        clock->settle();
    }
    EXPECT_NE(displayedAs<SettingsViewController>(), nullptr);
    EXPECT_EQ(log, (QStringList {"start", "update", "message", "user"})) << "the chain does not go on";
    EXPECT_EQ(rootName(), QStringLiteral("SplashScreenViewController"));
}

// A pop-up that takes the looping settings' place (the terms page or the mail that did not open) stays until
// the user closes it; only then do the settings come back, and the loop goes on as before. The desktop's
// opener may answer before the settings have left or after they came back.
TEST_F(SplashChainTest, AnAlertInTheSettingsPlaceStaysUntilClosedThenTheSettingsComeBack)
{
    // Support mail requests are answered as not opened (false), so the mail row ends in its "did
    // not open" alert.
    AppUserAccess::shared().sendEmailToSupport = [](platform::UrlOpener::Outcome outcome) {
        test::answerOpening(std::move(outcome), false, std::nullopt);
    };
    // The opener refuses every URL, so the terms page also fails to open.
    opener->opens = false;
    userFailures.append(
        platform::Error {QStringLiteral("com.kelvor"), 0, QStringLiteral("permission denied"), {}});
    launch();
    clock->advance(20s);
    clock->settle();
    auto alert = displayedAs<AlertViewControllerSwift>();
    ASSERT_TRUE(alert);
    platform::uik::drive::tap(*alert->button());
    clock->settle();

    // Each row names the settings button to tap, when the opener answers (nullopt for at once),
    // and the alert title expected.
    const struct
    {
        const char *name;
        platform::uik::UIButton *(SettingsViewController::*button)();
        std::optional<platform::Duration> openerAnswersAfter;
        QString title;
    } paths[] = {{"terms, answered at once", &SettingsViewController::openTOSButton, std::nullopt,
                  QStringLiteral("The page did not open")},
                 {"terms, answered after the settings came back", &SettingsViewController::openTOSButton, 2s,
                  QStringLiteral("The page did not open")},
                 {"mail", &SettingsViewController::emailUsButton, std::nullopt,
                  QStringLiteral("The mail did not open")}};
    for (const auto &path : paths) {
        SCOPED_TRACE(path.name);
        opener->answersAfter = path.openerAnswersAfter;
        auto settings = displayedAs<SettingsViewController>();
        ASSERT_TRUE(settings);
        waitForPopUpEntrance();
        // Calls the row's member-function pointer on the settings screen to get the button to tap.
        ASSERT_TRUE(platform::uik::drive::tap(*((*settings).*path.button)()));
        // Ten seconds covers the 2 s delayed answer of the second row, so every path has its
        // answer before the alert is checked.
        clock->advance(10s);
        clock->settle();
        auto notOpened = displayedAs<AlertViewControllerSwift>();
        ASSERT_TRUE(notOpened) << "the alert is not swept away by the settings";
        EXPECT_EQ(notOpened->titleLabel()->text(), path.title);
        EXPECT_FALSE(notOpened->addressView()->text().isEmpty());
        waitForPopUpEntrance();
        ASSERT_TRUE(platform::uik::drive::tap(*notOpened->button()));
        clock->settle();
        ASSERT_TRUE(displayedAs<SettingsViewController>()) << "the settings come back once it is closed";
    }
    // After all three pop-ups the settings are still the screen on display, and closing them keeps
    // the loop going.
    auto settings = displayedAs<SettingsViewController>();
    waitForPopUpEntrance();
    ASSERT_TRUE(platform::uik::drive::tap(*settings->closeButton()));
    clock->settle();
    EXPECT_TRUE(displayedAs<SettingsViewController>()) << "closing them still brings them back";
    EXPECT_EQ(log, (QStringList {"start", "update", "message", "user"})) << "the chain does not go on";
}
