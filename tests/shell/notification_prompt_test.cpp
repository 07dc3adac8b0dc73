#include "platform/app/stored_choice_notification_center.h"
#include "shell/prompts/notification_auth_request_view_controller.h"
#include "shell/prompts/notification_permission_alert.h"
#include "shell/settings/app_settings_address.h"
#include "shell/settings/settings_view_controller.h"
#include "shell_fixture.h"
#include "support/http_test_server.h"

#include <atomic>
#include <memory>

using namespace velmorant;
using Prompt = NotificationAuthRequestViewController;
namespace Status = platform::NotificationAuthorizationStatus;

namespace {

class NotificationPromptTest : public test::ShellTest
{
protected:
    NotificationPromptTest() { showRoot(); }

    /// Runs the decision; answers whether the completion ran.
    bool decide(bool isSourceStart)
    {
        bool completed = false;
        Prompt::instantiate()->showWithIsSourceStart(isSourceStart, [&completed] { completed = true; });
        clock->settle();
        return completed;
    }
    void recordStatus(int status)
    {
        UtilsSwift::setPersistentVariable(AppLifeManager::notificationAuthStatusKey, QVariant(status));
    }
    bool promptShown() const { return displayedAs<Prompt>() != nullptr; }

    /// Waits until the centre has handled every request made so far, then answers whether the status
    /// recorded is `status`. The answers come on the centre's serial queue, and recording one goes on after
    /// the status is set (the change is logged): a block queued behind them is done only once they are, so
    /// nothing of theirs is still running when the test ends and the user defaults go.
    static bool recorded(platform::StoredChoiceNotificationCenter &centre, int status)
    {
        auto handled = std::make_shared<std::atomic<bool>>(false);
        centre.getNotificationSettings([handled](int) { *handled = true; });
        return test::processEventsUntil([handled] { return handled->load(); })
            && AppLifeManager::shared().notificationAuthStatus() == status;
    }
    /// Shows the prompt of the fourth session and taps its enable button.
    void tapEnable()
    {
        setSession(4);
        auto prompt = Prompt::instantiate();
        prompt->showWithIsSourceStart(false);
        clock->settle();
        ASSERT_TRUE(promptShown());
        platform::uik::drive::tap(*prompt->enableButton());
        clock->settle();
    }
};

} // namespace

// Each row: the remote list and switch, the session, the recorded status, and what a start-up call and
// then a later call in the same run do.
TEST_F(NotificationPromptTest, DecisionTable)
{
    struct Row
    {
        const char *name;
        QString sessions;
        bool popupEnabled;
        qint32 session;
        int status;
        bool startRequests; // the start-up call asks the system directly
        bool laterShows; // a later call (after the start-up call) shows the pop-up
    };
    const Row rows[] = {
        {"defaults, session 1: direct request, nothing later", "[1,4]", false, 1, Status::notDetermined, true,
         false},
        {"defaults, session 4: the pop-up later", "[1,4]", false, 4, Status::notDetermined, true, false},
        {"pop-up on, session 1: shown later", "[1,4]", true, 1, Status::notDetermined, false, true},
        {"pop-up on, session 2: nothing", "[1,4]", true, 2, Status::notDetermined, false, false},
        {"session 7 after the list: shown", "[1,4]", true, 7, Status::notDetermined, false, true},
        {"authorized: never", "[1,4]", true, 4, Status::authorized, false, false},
        {"denied recorded: no direct request", "[1,4]", false, 1, Status::denied, false, false},
        {"before the first session: nothing", "[2,4]", false, 1, Status::notDetermined, false, false},
        {"not a list: nothing", "{\"a\":1}", true, 1, Status::notDetermined, false, false},
        {"not whole numbers: nothing", "[1.5,4]", true, 1, Status::notDetermined, false, false},
        {"empty list: nothing", "[]", true, 1, Status::notDetermined, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        clean();
        center->requestedOptions.clear();
        Utils::setGlobalVariable(Prompt::shownVariable, QVariant());
        UtilsSwift::setPersistentVariable(AppLifeManager::notificationAuthStatusKey, std::nullopt);
        setRemote({{QStringLiteral("pushNotificationsSessions"), row.sessions},
                   {QStringLiteral("isPushNotificationsPopupEnabled"), row.popupEnabled ? "true" : "false"}});
        setSession(row.session);
        setEventCount(QStringLiteral("v_notificationAuthRequest"), 0);
        if (row.status != Status::notDetermined)
            recordStatus(row.status);

        EXPECT_TRUE(decide(true)); // the start-up call never waits
        EXPECT_FALSE(promptShown());
        if (row.startRequests)
            EXPECT_EQ(center->requestedOptions, QList<int> {7});
        else
            EXPECT_TRUE(center->requestedOptions.isEmpty());

        const bool completed = decide(false);
        EXPECT_EQ(promptShown(), row.laterShows);
        EXPECT_EQ(completed, !row.laterShows); // a shown prompt completes when it goes
    }
}

TEST_F(NotificationPromptTest, TheDefaultsOfferThePopupLaterInTheFourthSessionOnce)
{
    setSession(4);
    EXPECT_FALSE(decide(false));
    ASSERT_TRUE(promptShown());
    displayedAs<Prompt>()->dismiss();
    clock->settle();
    EXPECT_FALSE(decide(false) && promptShown()) << "a second call in the same run offers nothing";
}

TEST_F(NotificationPromptTest, AfterTheLastListedSessionOnlyAUserWhoNeverSawItIsAsked)
{
    setRemote({{QStringLiteral("isPushNotificationsPopupEnabled"), QStringLiteral("true")}});
    setSession(7);
    setEventCount(QStringLiteral("v_notificationAuthRequest"), 1);
    EXPECT_TRUE(decide(false));
    EXPECT_FALSE(promptShown());
}

TEST_F(NotificationPromptTest, ARefusedPromptStillRunsItsCompletion)
{
    setSession(4);
    ASSERT_TRUE(test::popup(QStringLiteral("AlertViewController"))->present(false));
    EXPECT_TRUE(decide(false));
    EXPECT_EQ(displayed()->className(), QStringLiteral("AlertViewController"));
}

TEST_F(NotificationPromptTest, TheButtonsAskAndRecordAndClose)
{
    setSession(4);
    bool completed = false;
    auto prompt = Prompt::instantiate();
    prompt->showWithIsSourceStart(false, [&completed] { completed = true; });
    clock->settle();
    EXPECT_EQ(prompt->titleLabel()->text(), QStringLiteral("Stay in the loop"));
    EXPECT_TRUE(prompt->topTextLabel()->attributedText().has_value()) << "the Twitter text is HTML";

    // Cancel: a quiet request, recorded as provisional whatever the answer.
    center->grant = false;
    platform::uik::drive::tap(*prompt->cancelButton());
    clock->settle();
    EXPECT_EQ(center->requestedOptions, QList<int> {71});
    EXPECT_EQ(AppLifeManager::shared().notificationAuthStatus(), Status::provisional);
    EXPECT_FALSE(promptShown());
    EXPECT_TRUE(completed);
    EXPECT_TRUE(analytics.usage().eventsNamed(QStringLiteral("a_notificationAuthRequestButton")).isEmpty());
}

TEST_F(NotificationPromptTest, EnableAfterADenialGoesThroughTheSettingsAndAsksOnReturn)
{
    auto application = std::make_shared<test::RecordingApplication>();
    const auto previous = platform::Application::install(application);
    application->finishLaunching({});
    recordStatus(Status::denied);
    setSession(4);
    auto prompt = Prompt::instantiate();
    prompt->showWithIsSourceStart(false);
    clock->settle();

    prompt->enable();
    clock->settle();
    EXPECT_EQ(analytics.usage()
                  .eventsNamed(QStringLiteral("a_notificationAuthRequestButton"))
                  .first()
                  .parameters.value(QStringLiteral("Open settings")),
              QStringLiteral("Yes"));
    EXPECT_TRUE(center->requestedOptions.isEmpty()) << "no request before the settings";
    auto alert = displayedAs<AlertViewControllerSwift>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->textLabel()->text(),
              QStringLiteral("Notifications are turned off for Velmorant. Turn them on in the settings."));
    alert->doAction();
    EXPECT_EQ(opener->opened, QList<QUrl> {QUrl(QStringLiteral("app-settings:"))});

    application->changeState(platform::Application::State::background);
    center->grant = true;
    application->changeState(platform::Application::State::active);
    clock->settle();
    EXPECT_EQ(center->requestedOptions, QList<int> {7});
    EXPECT_EQ(AppLifeManager::shared().notificationAuthStatus(), Status::authorized);
    EXPECT_EQ(displayed(), nullptr);
    platform::Application::install(previous);
}

// The desktop's stand-in of the system's question stays above everything the app shows until the user
// answers it: a pop-up that comes meanwhile (an alert replacing whatever is on display) waits beneath it and
// counts as no answer. Only a tap on one of its buttons is recorded.
TEST_F(NotificationPromptTest, ThePermissionQuestionStaysOnTopUntilAnswered)
{
    using platform::NotificationPermissionDialog;
    NotificationPermissionAlert::install();
    const auto stored = std::dynamic_pointer_cast<platform::StoredChoiceNotificationCenter>(
        platform::NotificationCenter::sharedPointer());
    ASSERT_TRUE(stored);
    const auto question = [this]() -> platform::uik::UIWindow * {
        for (auto *layer :
             window->findChildren<platform::uik::UIWindow *>(NotificationPermissionDialog::layerName()))
            if (layer->isVisible())
                return layer;
        return nullptr;
    };
    const auto button = [](QWidget &layer, const QString &title) -> platform::uik::UIButton * {
        for (auto *candidate : layer.findChildren<platform::uik::UIButton *>())
            if (candidate->titleForState(platform::uik::UIControl::normal) == title && candidate->isVisible())
                return candidate;
        return nullptr;
    };
    struct Row
    {
        const char *name;
        QString tapped;
        int status;
    };
    for (const Row &row : {Row {"allowed", QStringLiteral("Allow"), Status::authorized},
                           Row {"not allowed", QStringLiteral("Don\u2019t Allow"), Status::denied}}) {
        SCOPED_TRACE(row.name);
        clean();
        Utils::setGlobalVariable(Prompt::shownVariable, QVariant());
        UtilsSwift::setPersistentVariable(AppLifeManager::notificationAuthStatusKey, std::nullopt);
        ASSERT_TRUE(stored->setStoredStatus(Status::notDetermined));

        tapEnable();
        ASSERT_TRUE(test::processEventsUntil([&] { return question() != nullptr; }));
        clock->settle();
        platform::uik::UIWindow *layer = question();
        auto *title = layer->findChild<platform::uik::UILabel *>();
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(),
                  QStringLiteral("\u201cVelmorant\u201d Would Like to Send You Notifications"));
        EXPECT_EQ(displayed(), nullptr) << "the prompt has gone; the question is no pop-up of the app";

        // The first-run pop-up of the followers comes while the user thinks it over.
        auto followers = AlertViewControllerSwift::show(QStringLiteral("Your followers are in"));
        ASSERT_TRUE(followers);
        clock->settle();
        EXPECT_EQ(displayed(), followers);
        EXPECT_TRUE(question()) << "still up";
        // A click on the pop-up's button lands on the question's dimming, which lies above it.
        QWidget *main = window.get();
        const QPoint onButton = followers->button()->mapTo(main, followers->button()->rect().center());
        QWidget *hit = main->childAt(onButton);
        EXPECT_TRUE(hit && layer->isAncestorOf(hit))
            << "a click there reaches " << (hit ? hit->metaObject()->className() : "nothing");
        EXPECT_TRUE(layer->isAncestorOf(main->focusWidget()) || main->focusWidget() == layer)
            << "and it has the keys";
        EXPECT_TRUE(recorded(*stored, Status::notDetermined)) << "nobody has answered";
        EXPECT_EQ(stored->storedStatus(), Status::notDetermined);

        auto *choice = button(*layer, row.tapped);
        ASSERT_TRUE(choice);
        ASSERT_TRUE(platform::uik::drive::tap(*choice));
        clock->settle();
        platform::uik::drive::flushDeferredDeletes();
        EXPECT_EQ(question(), nullptr);
        EXPECT_TRUE(recorded(*stored, row.status));
        EXPECT_EQ(stored->storedStatus(), row.status);
        // The pop-up that waited beneath is the user's now.
        EXPECT_EQ(displayed(), followers);
        ASSERT_TRUE(platform::uik::drive::tap(*followers->button()));
        clock->settle();
        EXPECT_EQ(displayed(), nullptr);
    }
}

// The way back from a denial: the prompt sends the user to the app's own settings address, which opens the
// app's settings, whose notifications switch allows them again (and denies them again) without a question.
TEST_F(NotificationPromptTest, ADenialIsUndoneWithTheSwitchInTheAppsOwnSettings)
{
    auto stored = std::make_shared<platform::StoredChoiceNotificationCenter>(
        std::make_shared<NotificationPermissionAlert>());
    platform::NotificationCenter::install(stored);
    ASSERT_TRUE(stored->setStoredStatus(Status::denied));
    recordStatus(Status::denied);
    AppSettingsAddress::install();

    tapEnable();
    auto alert = displayedAs<AlertViewControllerSwift>();
    ASSERT_TRUE(alert);
    platform::uik::drive::tap(*alert->button());
    clock->settle();
    EXPECT_TRUE(opener->opened.isEmpty()) << "the app opens its own address";
    auto settings = displayedAs<SettingsViewController>();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->notificationsLabel()->text(), QStringLiteral("Notifications"));
    EXPECT_FALSE(settings->notificationsSwitch()->isOn());

    platform::uik::drive::tap(*settings->notificationsSwitch());
    EXPECT_TRUE(recorded(*stored, Status::authorized));
    EXPECT_EQ(stored->storedStatus(), Status::authorized);
    clock->settle();
    EXPECT_EQ(displayed(), settings) << "the switch is the answer: no question in its place";

    platform::uik::drive::tap(*settings->notificationsSwitch());
    EXPECT_TRUE(recorded(*stored, Status::denied));
    EXPECT_EQ(stored->storedStatus(), Status::denied);

    // Every other address still goes to the system.
    platform::UrlOpener::shared().openUrl(QUrl(QStringLiteral("https://example.com/")));
    EXPECT_EQ(opener->opened, QList<QUrl> {QUrl(QStringLiteral("https://example.com/"))});
}
