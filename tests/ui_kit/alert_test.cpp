/*
 * Tests the app's alert dialogs on the DialogsTest fixture: how AlertViewControllerSwift turns an
 * error into its text, what the error alert shows and logs, how button handlers, styles and pop-up
 * replacement behave, and how the older AlertViewController dialogs work. Each test shows a root
 * screen, taps through the UI test driver and settles the virtual clock, so that fades and
 * deferred dismissals have finished before it checks. The fixture registers a splash scene as
 * MainStoryboard's initial scene, which the revoked-login flow installs as the window's new root
 * and the trace counts. showErrorDescription installs a remote configuration whose switch decides
 * whether an unclassified error's description and code follow the generic text.
 */
#include "core/app_fakes.h"
#include "core/errors/app_error.h"
#include "core/utils/utils.h"
#include "dialogs_fixture.h"
#include "ui_kit/controls/styled_button.h"
#include "ui_kit/controls/styled_label.h"
#include "ui_kit/dialogs/alert_view_controller.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

using platform::Error;
using platform::seconds;
namespace uik = platform::uik;

// The texts the labels are compared against: the generic error text, the one shown once the login
// is revoked, and the one for a URL time-out.
const QString kErrorText = QStringLiteral("An unexpected error occurred. Please try again later.");
const QString kNoLogin = QStringLiteral("Your Twitter session has expired. Please sign in again.");
const QString kNoConnection
    = QStringLiteral("No Internet connection. Please check your connection and try again.");

class AlertTest : public test::DialogsTest
{
protected:
    // The revoked-login path starts over from MainStoryboard's initial scene, so a scene named
    // "SplashViewController" is registered; its class name lets rootName and the trace filter find
    // it.
    AlertTest()
    {
        auto storyboard = uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
        storyboard->registerScene(QStringLiteral("SplashViewController"),
                                  [] { return test::screen(QStringLiteral("SplashViewController")); });
        storyboard->setInitialScene(QStringLiteral("SplashViewController"));
    }
    // The configuration is a class-wide setting, so it is cleared here to keep one test's switch
    // out of the next test.
    ~AlertTest() override { AlertViewControllerSwift::setConfiguration(nullptr); }

    /// The error description shown after the text, switched on or off by the remote configuration.
    void showErrorDescription(bool on)
    {
        auto service = std::make_shared<test::FakeRemoteConfigService>();
        // A fake service feeds a real RemoteConfiguration, which is fetched and activated before
        // it is installed; the fetch's result is ignored.
        auto configuration = std::make_shared<RemoteConfiguration>(service, QStringLiteral("1.0.0"));
        service->setValue(QStringLiteral("remoteConfigAppVersion"), QStringLiteral("99"));
        service->setValue(QStringLiteral("showErrorDescription"),
                          on ? QStringLiteral("true") : QStringLiteral("false"));
        configuration->fetchAndActivate([](platform::OptionalError) {});
        AlertViewControllerSwift::setConfiguration(configuration);
    }

    std::shared_ptr<AlertViewControllerSwift> shownAlert() const
    {
        // Null when nothing is displayed or the displayed pop-up is not an
        // AlertViewControllerSwift.
        return std::dynamic_pointer_cast<AlertViewControllerSwift>(displayed());
    }
    QString rootName() const { return window->rootViewController()->className(); }
    /// Replacements of the main window's root (the presenter's window has a root of its own).
    int rootReplacements() const
    {
        // Counts only the "root" trace lines that switch to the splash screen, so the presenter's
        // own window roots are not counted; callers clear the trace first.
        return uik::Trace::shared()
            .lines(QStringLiteral("root"))
            .filter(QStringLiteral("-> SplashViewController"))
            .size();
    }
    std::shared_ptr<AlertViewController> topOlderDialog() const
    {
        // The older dialogs live on ModalViewControllerManager's stack rather than the pop-up
        // presenter; this is null when the top is not an AlertViewController.
        return std::dynamic_pointer_cast<AlertViewController>(
            ModalViewControllerManager::sharedInstance().top());
    }
};

Error twitterError(qint64 code)
{
    // An error in the domain the revoked-login tests use; the tests below show codes 89 and 401
    // signing out and other codes not.
    return Error {
        QStringLiteral("TwitterAPIErrorDomain"), code, QStringLiteral("Invalid or expired token."), {}};
}

TEST_F(AlertTest, TheErrorTextFollowsTheErrorAndTheDetailsSwitch)
{
    struct Row
    {
        const char *what;
        Error error;
        bool details;
        QString text;
    };
    // Three user-message variants: a text, an empty text, and a value that is not a text.
    const QVariantMap custom {{UserMessageKey, QStringLiteral("Pick another name.")}};
    const QVariantMap empty {{UserMessageKey, QString()}};
    const QVariantMap notText {{UserMessageKey, 42}};
    // The rows fix the order of precedence: a text user message wins even when empty, while a
    // non-text one falls back to the generic text; app-domain code 1 shows its own description;
    // with details on, an unclassified error appends description and code after a blank line ("Bad
    // Gateway" with 502 gives kErrorText plus "\n\nBad Gateway 502"), and with an empty
    // description nothing is appended.
    const std::vector<Row> rows {
        {"user message, details on", {AppErrorDomain, 0, "Conflict", custom}, true, "Pick another name."},
        {"empty user message", {AppErrorDomain, 0, "Conflict", empty}, true, ""},
        {"user message not a text", {"x", 502, "Bad Gateway", notText}, false, kErrorText},
        {"own message error", {AppErrorDomain, 1, "The handle is taken.", {}}, true, "The handle is taken."},
        {"URL time-out", {platform::UrlErrorDomain, -1001, "timed out", {}}, true, kNoConnection},
        {"own authentication", makeError(AppErrorKind::authentication), true, kNoLogin},
        {"unclassified, details on", {"x", 502, "Bad Gateway", {}}, true, kErrorText + "\n\nBad Gateway 502"},
        {"unclassified, details off", {"x", 502, "Bad Gateway", {}}, false, kErrorText},
        {"unclassified, no description", {"x", 502, "", {}}, true, kErrorText},
    };
    for (const Row &row : rows) {
        // Installed again for each row because the details switch differs from row to row.
        showErrorDescription(row.details);
        EXPECT_EQ(AlertViewControllerSwift::getErrorMessage(row.error), row.text) << row.what;
    }
}

TEST_F(AlertTest, TheErrorAlertShowsTitleTextAndButtonAndKeepsItsEventParameters)
{
    showRoot();
    showErrorDescription(false);
    Error error {QStringLiteral("x"),
                 502,
                 QStringLiteral("Bad Gateway"),
                 {{Error::FailureReasonKey, QStringLiteral("upstream")}}};
    // Starts the error-free day count at 3, so reading 0 afterwards shows that showError counted
    // the error.
    StatisticsHelper::setStat(QStringLiteral("useConsecutiveDaysWithoutErrorCount"), qint32(3));
    int dismissed = 0;
    AlertViewControllerSwift::showError(error, QStringLiteral("followers.load"), std::nullopt, std::nullopt,
                                        [&] { ++dismissed; });
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(StatisticsHelper::useConsecutiveDaysWithoutErrorCount(), 0) << "the error is counted";
    EXPECT_EQ(alert->className(), "AlertViewControllerSwift");
    EXPECT_EQ(alert->titleLabel()->text(), "Something went wrong");
    EXPECT_FALSE(alert->titleLabel()->isHidden());
    EXPECT_EQ(alert->textLabel()->text(), kErrorText);
    EXPECT_EQ(alert->button()->currentTitle(), "OK");
    EXPECT_TRUE(alert->imageView()->isHidden());
    ASSERT_TRUE(alert->closeButton());
    EXPECT_EQ(alert->viewEventName(), "error");
    // The parameters come from the error's code, description and failure reason and from the
    // source given to showError.
    EXPECT_EQ(alert->viewEventParameters(),
              (QVariantMap {{"Code", 502},
                            {"Description", "Bad Gateway"},
                            {"Failure reason", "upstream"},
                            {"Source", "followers.load"}}));

    // The screen tracker logs the error dialog when it appears.
    const auto views = analytics.usage().eventsNamed(QStringLiteral("v_error"));
    ASSERT_EQ(views.size(), 1);
    // The event logged on appearance must carry each of the alert's own parameter values.
    for (const QString key : {"Code", "Description", "Failure reason", "Source"})
        EXPECT_EQ(views.front().parameters.value(key), alert->viewEventParameters()->value(key))
            << key.toStdString();

    // Waits for the entrance before tapping; settle then lets the exit finish, so the dismissal
    // handler has run and nothing is displayed.
    waitForPopUpEntrance();
    uik::drive::tap(*alert->button());
    clock->settle();
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(displayed(), nullptr);
    // An error that is not a revoked login never signs out.
    EXPECT_EQ(signOuts(), 0);
}

TEST_F(AlertTest, AButtonHandlerRunsInsteadOfClosingAndDropsTheDismissionHandler)
{
    showRoot();
    int pressed = 0, dismissed = 0;
    // With a button handler, tapping the button only runs that handler: the alert stays up, closes
    // only through its close button, and the dismissal handler is dropped.
    auto alert = AlertViewControllerSwift::show(
        QStringLiteral("Follow us?"), QStringLiteral("Hello"), std::nullopt, std::nullopt, std::nullopt,
        [&] { ++pressed; }, [&] { ++dismissed; });
    ASSERT_TRUE(alert);
    ASSERT_TRUE(alert->closeButton()) << "the button will not close it";
    EXPECT_EQ(alert->viewEventName(), "alert");
    waitForPopUpEntrance();
    uik::drive::tap(*alert->button());
    clock->settle();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(displayed(), alert);
    uik::drive::tap(*alert->closeButton());
    clock->settle();
    EXPECT_EQ(displayed(), nullptr);
    // Zero confirms the dismissal handler was dropped even though the alert was closed.
    EXPECT_EQ(dismissed, 0);
}

TEST_F(AlertTest, TheTitleAndTheButtonTakeTheStylesACallerGivesThem)
{
    // The shareable-content screens restyle the alert they are answered.
    showRoot();
    auto alert = AlertViewControllerSwift::show(QStringLiteral("Saved."), QStringLiteral("Done"));
    ASSERT_TRUE(alert);
    uik::UILabel *title = alert->titleLabel();
    uik::UIButton *button = alert->button();
    // Restyling goes through the StyledLabel and StyledButton subclasses; these casts fail the
    // test if the alert's widgets are plain ones.
    auto *styledTitle = dynamic_cast<StyledLabel *>(title);
    auto *styledButton = dynamic_cast<StyledButton *>(button);
    ASSERT_TRUE(styledTitle);
    ASSERT_TRUE(styledButton);
    EXPECT_EQ(styledTitle->labelStyle(), AppUI::LabelStyle::title);
    EXPECT_EQ(styledButton->buttonStyle(), AppUI::ButtonStyle::standard);

    styledTitle->setLabelStyle(AppUI::LabelStyle::shareableContent);
    styledButton->setButtonStyle(AppUI::ButtonStyle::imageOverlay);
    // A new style takes effect at once, changing the colours without waiting for a layout pass.
    EXPECT_EQ(title->textColor(), QColor(Qt::white));
    EXPECT_EQ(button->backgroundColor(),
              StyledButton::styleBackgroundColor(AppUI::ButtonStyle::imageOverlay));
    waitForPopUpEntrance();
    uik::drive::tap(*button);
    clock->settle();
    EXPECT_EQ(displayed(), nullptr) << "the restyled button still closes the alert";
}

TEST_F(AlertTest, AnAlertReplacesThePopUpOnScreen)
{
    showRoot();
    auto rate = test::popup("RateAppViewController");
    int rateGone = 0;
    // A rate pop-up is already on screen, with a counter on its dismissal, when the alert comes.
    rate->present(false, std::nullopt, std::nullopt, [&] { ++rateGone; });
    // The alertImage class gives an AlertImageViewController, which the presenter names
    // "AlertImage" and which hides its title.
    auto alert = AlertViewControllerSwift::show(QStringLiteral("Saved."), std::nullopt, std::nullopt,
                                                std::nullopt, std::nullopt, {}, {},
                                                AlertViewControllerSwift::AlertClass::alertImage);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->className(), "AlertImageViewController");
    EXPECT_EQ(PopupPresenter::shared().displayedAttributes()->name, "AlertImage");
    // Settling lets the replaced pop-up finish leaving, which runs its dismissal handler exactly
    // once.
    clock->settle();
    EXPECT_EQ(rateGone, 1);
    EXPECT_EQ(ModalViewControllerSwift::currentModal(), alert);
    EXPECT_TRUE(alert->titleLabel()->isHidden());
}

TEST_F(AlertTest, ARevokedLoginSignsOutOnceAndStartsAgainFromTheFirstScreen)
{
    // Both codes take the same path; each round starts from a fresh root and an empty trace, and
    // sign-outs are counted from the round's start because the fixture lives across rounds.
    for (const qint64 code : {89, 401}) {
        SCOPED_TRACE(code);
        showRoot();
        clearTrace();
        const int before = signOuts();
        // An older modal dialog is put on the stack first, to show that signing out empties
        // ModalViewControllerManager.
        auto older = std::make_shared<ModalViewController>();
        older->presentViewControllerAnimated(false);
        int callerHandler = 0;
        AlertViewControllerSwift::showError(twitterError(code), QStringLiteral("dashboard"), std::nullopt,
                                            std::nullopt, [&] { ++callerHandler; });
        waitForPopUpEntrance();
        // Tapping the error alert signs out and puts up a login alert whose source is "login",
        // while the old root is still in place.
        uik::drive::tap(*shownAlert()->button());
        clock->settle();
        EXPECT_EQ(signOuts() - before, 1);
        EXPECT_TRUE(ModalViewControllerManager::sharedInstance().controllers().empty());
        auto login = shownAlert();
        ASSERT_TRUE(login);
        EXPECT_EQ(login->textLabel()->text(), kNoLogin);
        EXPECT_EQ(login->viewEventParameters()->value("Source"), "login");
        EXPECT_EQ(rootName(), "Root");

        // Cleared so that the root replacement and the appearance lines checked below come only
        // from the login alert's tap.
        clearTrace();
        uik::drive::tap(*login->button());
        clock->settle();
        EXPECT_EQ(rootName(), "SplashViewController");
        EXPECT_EQ(rootReplacements(), 1);
        // Replaced while the alert's layer was still the key window, the old root hears it go all the same.
        EXPECT_TRUE(appearance().contains("Root.viewWillDisappear"));
        EXPECT_TRUE(appearance().contains("Root.viewDidDisappear"));
        // The revoked-login path never hands control back to the caller's handler.
        EXPECT_EQ(callerHandler, 0) << "the caller's handler never runs";
        EXPECT_EQ(signOuts() - before, 1);
    }
}

TEST_F(AlertTest, TwoRevokedLoginAlertsInARowSignOutOnceAndReplaceTheRootOnce)
{
    showRoot();
    clearTrace();
    AlertViewControllerSwift::showError(twitterError(401), QStringLiteral("followers"));
    // Both alerts are shown before any tap, yet there is only one sign-out and one root
    // replacement, and no pop-up is left afterwards.
    AlertViewControllerSwift::showError(twitterError(401), QStringLiteral("dashboard")); // replaces the first
    clock->settle();
    EXPECT_EQ(signOuts(), 1);
    auto login = shownAlert();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->textLabel()->text(), kNoLogin);
    uik::drive::tap(*login->button());
    clock->settle();
    EXPECT_EQ(signOuts(), 1);
    EXPECT_EQ(rootReplacements(), 1);
    EXPECT_EQ(rootName(), "SplashViewController");
    EXPECT_EQ(displayed(), nullptr);
}

TEST_F(AlertTest, OtherCodesNeverSignOut)
{
    showRoot();
    // Each of these codes runs the caller's handler and leaves the root alone.
    for (const qint64 code : {88, 403, 500, -1013}) {
        int handled = 0;
        AlertViewControllerSwift::showError(
            Error {QStringLiteral("backend"), code, QStringLiteral("No."), {}}, QStringLiteral("s"),
            std::nullopt, std::nullopt, [&] { ++handled; });
        waitForPopUpEntrance();
        uik::drive::tap(*shownAlert()->button());
        clock->settle();
        EXPECT_EQ(handled, 1) << code;
    }
    EXPECT_EQ(signOuts(), 0);
    EXPECT_EQ(rootName(), "Root");
}

TEST_F(AlertTest, TheOlderErrorDialogShowsTitleAndMessageInOneLabelAndRunsItsCompletionOnItsButton)
{
    showRoot();
    showErrorDescription(false);
    int completed = 0;
    // The older showError puts title and description into one label, separated by a blank line,
    // and hides the close button.
    AlertViewController::showError(Error {AppErrorDomain, 1, QStringLiteral("Nothing to share yet."), {}},
                                   QStringLiteral("wordCloud"), false, [&] { ++completed; });
    auto dialog = topOlderDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->alertMessageLabel()->text(), "Something went wrong\n\nNothing to share yet.");
    EXPECT_EQ(dialog->alertButton()->currentTitle(), "OK");
    EXPECT_TRUE(dialog->closeButton()->isHidden());
    EXPECT_EQ(dialog->viewEventName(), "error");
    EXPECT_EQ(dialog->viewEventParamters()->value("Source"), "wordCloud");
    EXPECT_FALSE(dialog->modalView()->scaleToFill());
    uik::drive::tap(*dialog->alertButton());
    // The completion waits for the fade, so it has not run right after the tap.
    EXPECT_EQ(completed, 0) << "after the fade";
    clock->settle();
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(ModalViewControllerManager::sharedInstance().controllers().empty());
}

TEST_F(AlertTest, TheOlderErrorDialogForARevokedLoginSignsOutAndReplacesTheRoot)
{
    showRoot();
    clearTrace();
    int completed = 0;
    AlertViewController::showError(twitterError(89), QStringLiteral("dashboard"), true, [&] { ++completed; });
    // Settled before the tap so the dialog is in place; its login successor, below, prefixes the
    // title in the same way.
    clock->settle();
    uik::drive::tap(*topOlderDialog()->alertButton());
    clock->settle();
    EXPECT_EQ(signOuts(), 1);
    auto login = topOlderDialog();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->alertMessageLabel()->text(), "Something went wrong\n\n" + kNoLogin);
    EXPECT_EQ(login->viewEventParamters()->value("Source"), "login");
    uik::drive::tap(*login->alertButton());
    clock->settle();
    EXPECT_EQ(rootName(), "SplashViewController");
    EXPECT_EQ(rootReplacements(), 1);
    // As with the newer alert, the completion never runs on the revoked-login path.
    EXPECT_EQ(completed, 0);
}

TEST_F(AlertTest, TheOlderMessageAndLoadingDialogs)
{
    showRoot();
    int completed = 0;
    // A message dialog has no title, just the text and an OK button, and it runs its completion
    // when tapped.
    auto message = AlertViewController::showMessage(QStringLiteral("Copied."), false, [&] { ++completed; });
    ASSERT_TRUE(message);
    EXPECT_EQ(message->alertMessageLabel()->text(), "Copied.");
    EXPECT_EQ(message->alertButton()->currentTitle(), "OK");
    EXPECT_EQ(message->viewEventName(), "alert");
    uik::drive::tap(*message->alertButton());
    clock->settle();
    EXPECT_EQ(completed, 1);

    // The loading dialog has no close button and is dismissed by code; once settled, the modal
    // stack is empty.
    auto loading = AlertViewController::showLoadingWithMessage(QStringLiteral("Publishing…"), false);
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->loadingTextLabel()->text(), "Publishing…");
    EXPECT_TRUE(loading->closeButton()->isHidden());
    EXPECT_EQ(ModalViewControllerManager::sharedInstance().top(), loading);
    loading->dismissViewControllerAnimated(false);
    clock->settle();
    EXPECT_TRUE(ModalViewControllerManager::sharedInstance().controllers().empty());
}

} // namespace
} // namespace velmorant
