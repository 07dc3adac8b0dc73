/*
 * Checks the settings screen reached from a bar button on a feature screen. The tests cover the
 * handler and analytics order, the labels, and the terms and support mail links with their
 * fallback alert when nothing opens. They also cover the seven-tap push token gesture in debug
 * mode and the reset that erases app data but keeps the cache before ending the app. SettingsTest
 * places the feature screen and opens settings through open(), counting handler calls and
 * dismissals; SettingsOfTheApp adds the app-user fixture for tests against the embedded backend.
 * Platform services are swapped for test doubles inside a test and put back at its end.
 */
#include "app_user_fixture.h"
#include "core/support/email_helper.h"
#include "core/utils/file_helper.h"
#include "platform/backend/messaging.h"
#include "platform/keychain/in_memory_keychain.h"
#include "platform/qtuikit/ui_alert_controller.h"
#include "platform/qtuikit/ui_gesture_recognizer.h"
#include "platform/settings/user_defaults.h"
#include "shell/settings/settings_view_controller.h"
#include "shell_fixture.h"
#include "support/temp_home.h"

#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QUrlQuery>

using namespace velmorant;
using namespace std::chrono_literals;

namespace {

/// A push token that comes as the test says.
class FakeMessaging final : public platform::Messaging
{
public:
    // Answers at once with the current token_ and error; the failure case sets error while token_
    // stays set.
    void token(TokenCompletion completion) override { completion(token_, error); }
    std::optional<QString> token_ = QStringLiteral("tok-123");
    platform::OptionalError error;
};

class SettingsTest : public test::ShellTest
{
protected:
    // The feature screen goes on the bar first, since every test opens settings from its
    // navigation item.
    SettingsTest() { placeOnBar(feature); }

    /// Taps the button on the bar; or, when a pop-up covers the bar and takes every touch, sends its action.
    std::shared_ptr<SettingsViewController> open(const QString &eventName = QStringLiteral("dashboard"),
                                                 bool underPopup = false)
    {
        // The handler records how many events were logged when it ran, so a recorded 0 after the
        // log was cleared shows it came before the button's own event; the last callback counts
        // dismissals.
        auto button = SettingsViewController::getBarButtonItemWithHandler(
            [this](platform::uik::UIBarButtonItem &) { handled.append(eventNames().size()); }, eventName,
            [this] { ++dismissions; });
        feature->navigationItem().setRightBarButtonItem(button);
        // A pop-up over the bar takes every touch, so the action is sent directly instead of
        // tapped.
        if (underPopup)
            button->sendAction();
        else
            platform::uik::drive::tap(*button);
        clock->settle();
        // Null unless settings ended up displayed.
        return displayedAs<SettingsViewController>();
    }

    std::shared_ptr<test::NamedScreen> feature = test::screen(QStringLiteral("Feature"));
    QList<qsizetype> handled;
    int dismissions = 0;
};

/// The settings with the app's own app-user side, against the embedded backend.
class SettingsOfTheApp : public SettingsTest, public test::AppUserFixture
{
};

// Makes the parent folders first; an ASSERT_TRUE failure in this void helper returns only from the
// helper, and the caller runs on.
void writeFile(const QString &path, const QByteArray &content = "data")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

bool isEmptyFolder(const QString &path)
{
    // A missing folder does not count as empty, so the reset checks prove the folders still exist;
    // hidden entries count as content.
    return QDir(path).exists() && QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

TEST_F(SettingsTest, TheButtonRunsItsHandlerFirstLogsAndShowsSettingsInPlaceOfAnyPopup)
{
    // An alert is up before the button is pressed, and the analytics log is cleared afterwards so
    // event indices start at 0.
    ASSERT_TRUE(test::popup(QStringLiteral("AlertViewController"))->present(false));
    clock->settle();
    analytics.usage().clear();
    auto settings = open(QStringLiteral("dashboard"), true);
    ASSERT_TRUE(settings);
    EXPECT_EQ(handled, QList<qsizetype> {0}) << "the handler runs before the event";
    EXPECT_EQ(eventNames().first(), QStringLiteral("a_dashboardSettingsButton"));
    EXPECT_EQ(settings->appNameLabel()->text(), QStringLiteral("Velmorant"));
    EXPECT_EQ(settings->appVersionLabel()->text(), QStringLiteral("Version ") + Utils::appVersion());
    // The year comes from the current date, so the expected text follows the calendar.
    EXPECT_EQ(settings->copyrightLabel()->text(),
              QStringLiteral("© ") + QString::number(QDate::currentDate().year())
                  + QStringLiteral(" Kelvor"));
    ASSERT_NE(settings->closeButton(), nullptr);
    platform::uik::drive::tap(*settings->closeButton());
    clock->settle();
    EXPECT_EQ(dismissions, 1);
}

TEST_F(SettingsTest, TheTermsOfServiceCloseSettingsAndOpenTheMakersPage)
{
    auto settings = open();
    platform::uik::drive::tap(*settings->openTOSButton());
    clock->settle();
    EXPECT_EQ(displayed(), nullptr);
    EXPECT_EQ(opener->opened, QList<QUrl> {QUrl(QStringLiteral("https://www.kelvor.com/doviridadi-tos"))});
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_settingsOpenTOSButton")).size(), 1);
}

TEST_F(SettingsOfTheApp, WhereNothingOpensTheTermsOrTheMailTheWindowSaysWhereToGo)
{
    connectAppUser();
    // With the opener refusing every URL, both buttons must fall back to an alert giving the
    // address; the opener still records both attempts, as checked at the end.
    opener->opens = false;
    const struct
    {
        const char *name;
        // Member function pointer to the button's accessor, called on each freshly opened settings
        // screen below.
        platform::uik::UIButton *(SettingsViewController::*button)();
        QString address;
    } rows[] = {{"terms", &SettingsViewController::openTOSButton,
                 QStringLiteral("https://www.kelvor.com/doviridadi-tos")},
                {"mail", &SettingsViewController::emailUsButton, EmailHelper::supportAddress()}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto settings = open();
        ASSERT_TRUE(settings);
        ASSERT_TRUE(platform::uik::drive::tap(*((*settings).*row.button)()));
        clock->settle();
        auto alert = displayedAs<AlertViewControllerSwift>();
        ASSERT_TRUE(alert) << "the tap is not left without a sign";
        EXPECT_EQ(alert->addressView()->text(), row.address);
        waitForPopUpEntrance();
        EXPECT_TRUE(test::dragSelectsAll(*alert->addressView())) << "to be copied";
        ASSERT_TRUE(platform::uik::drive::tap(*alert->button()));
        clock->settle();
        EXPECT_EQ(displayed(), nullptr);
    }
    ASSERT_EQ(opener->opened.size(), 2);
    EXPECT_EQ(opener->opened.last().scheme(), QStringLiteral("mailto"));
}

TEST_F(SettingsTest, SevenTapsShowAndCopyThePushTokenOnlyInDebugMode)
{
    auto messaging = std::make_shared<FakeMessaging>();
    const auto previous = platform::Messaging::install(messaging);
    auto settings = open();
    EXPECT_EQ(settings->tokenGesture(), nullptr) << "debug mode off: seven taps do nothing";
    settings->dismiss();
    clock->settle();

    // A settings screen opened after this flag is set has the gesture; the one opened before had
    // none.
    setRemote({{QStringLiteral("isDebugModeEnabled"), QStringLiteral("true")}});
    settings = open();
    ASSERT_NE(settings->tokenGesture(), nullptr);
    EXPECT_EQ(settings->tokenGesture()->numberOfTapsRequired(), 7);
    EXPECT_TRUE(settings->appVersionLabel()->isUserInteractionEnabled());
    const auto clickOn = [](platform::uik::UIView &view, int times) {
        for (int click = 0; click < times; ++click)
            ASSERT_TRUE(test::clickAt(view, QRectF(view.rect()).center()));
    };
    // Six clicks leave settings displayed; the seventh completes the gesture and shows the token
    // alert.
    clickOn(*settings->appVersionLabel(), 6);
    clock->settle();
    EXPECT_EQ(displayed(), settings) << "six taps are not enough";
    clickOn(*settings->appVersionLabel(), 1);
    clock->settle();
    auto alert = displayedAs<AlertViewControllerSwift>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->textLabel()->text(), QStringLiteral("Token: tok-123"));
    // A click on the alert's text copies the whole text, prefix included.
    clickOn(*alert->textLabel(), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Token: tok-123"));

    // A failed request shows nothing.
    alert->dismiss();
    clock->settle();
    settings = open();
    // From here the token request fails, so seven clicks leave settings displayed with no alert.
    messaging->error = platform::Error {QStringLiteral("test"), 1, QStringLiteral("no token"), {}};
    clickOn(*settings->appVersionLabel(), 7);
    clock->settle();
    EXPECT_EQ(displayed(), settings);
    platform::Messaging::install(previous);
}

TEST_F(SettingsTest, CancellingTheResetChangesNothing)
{
    auto settings = open();
    platform::uik::drive::tap(*settings->resetButton());
    clock->settle();
    auto confirmation
        = std::dynamic_pointer_cast<platform::uik::UIAlertController>(settings->resetConfirmation());
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->title(), QStringLiteral("Reset the app?"));
    EXPECT_EQ(confirmation->preferredAction()->title(), QStringLiteral("Reset"));
    EXPECT_EQ(confirmation->preferredAction()->style(), platform::uik::UIAlertAction::Style::destructive);
    // Cancel dismisses the confirmation and leaves settings as they were, with no activity
    // indicator showing.
    ASSERT_TRUE(confirmation->tapAction(QStringLiteral("Cancel")));
    clock->settle();
    EXPECT_EQ(settings->presentedViewController(), nullptr);
    EXPECT_EQ(displayed(), settings);
    EXPECT_TRUE(settings->activityIndicatorView() == nullptr
                || settings->activityIndicatorView()->isHidden());
}

TEST_F(SettingsTest, TheResetErasesTheAppsDataKeepsTheCacheAndEndsTheApp)
{
    // Each scoped install swaps in a test double for the length of this test. FileHelper's shared
    // instance is reset here and at the end so this test's paths do not carry over.
    test::ScopedInstall<platform::Application, test::RecordingApplication> application;
    test::ScopedInstall<platform::WebsiteDataStore, test::HeldWebsiteDataStore> websiteData;
    test::ScopedInstall<platform::Keychain, platform::InMemoryKeychain> keychain;
    FileHelper::resetSharedForTesting();
    test::CallLog log;
    AppLifeManager::Dependencies dependencies;
    // The store and app-user doubles write to the same call log as the deauthorize step, which
    // lets the test check the order of all three.
    dependencies.store = std::make_shared<test::FakeStoreStack>(&log);
    dependencies.appUser = std::make_shared<test::RecordingAppUser>(log);
    const auto previousManager
        = AppLifeManager::install(std::make_shared<AppLifeManager>(std::move(dependencies)));
    AppUserAccess access;
    access.deauthorizeApp = [&log](AppUserAccess::Completion completion) {
        log.add(QStringLiteral("deauthorize"));
        completion();
    };
    AppUserAccess::install(access);

    const FileHelper &files = FileHelper::shared();
    // One file each in documents, application support and the cache; only the cache file is
    // expected to survive.
    writeFile(files.documentsPath() + QStringLiteral("/picture.png"));
    writeFile(files.applicationSupportPath() + QStringLiteral("/Velmorant.sqlite"));
    writeFile(files.applicationCachePath() + QStringLiteral("/ProfilePictures/42.png"), "picture");
    ASSERT_TRUE(files.applicationCachePath().endsWith(QStringLiteral("-Cache")));
    platform::UserDefaults::standard().set(QStringLiteral("statistics.useCount"), 3);
    keychain->set(QStringLiteral("twitterToken"), QStringLiteral("secret"));

    auto settings = open();
    platform::uik::drive::tap(*settings->resetButton());
    clock->settle();
    auto confirmation
        = std::dynamic_pointer_cast<platform::uik::UIAlertController>(settings->resetConfirmation());
    ASSERT_TRUE(confirmation);
    ASSERT_TRUE(confirmation->tapAction(QStringLiteral("Reset")));
    clock->settle();

    ASSERT_NE(settings->activityIndicatorView(), nullptr);
    EXPECT_FALSE(settings->activityIndicatorView()->isHidden());
    EXPECT_FALSE(settings->closeButton()->isHidden()) << "the close button stays";
    // Deauthorizing comes first, then the store clean-up, then the logout.
    EXPECT_EQ(log.calls(), (QStringList {"deauthorize", "store.cleanUp", "appUser.logout"}));
    EXPECT_TRUE(isEmptyFolder(files.documentsPath()));
    EXPECT_TRUE(isEmptyFolder(files.applicationSupportPath()));
    EXPECT_TRUE(QFile::exists(files.applicationCachePath() + QStringLiteral("/ProfilePictures/42.png")));
    EXPECT_TRUE(platform::UserDefaults::standard().keys().isEmpty());
    EXPECT_TRUE(keychain->contents().empty());

    // The exit comes 2.0 s after the website data is gone, however long that took.
    clock->advance(5s);
    EXPECT_TRUE(application->exitRequests.isEmpty());
    ASSERT_TRUE(websiteData->pending);
    // Completing the held removal starts the 2.0 s delay: 1999 ms later nothing has happened, and
    // 1 ms more brings one exit request with code 0.
    websiteData->pending();
    clock->advance(1999ms);
    EXPECT_TRUE(application->exitRequests.isEmpty());
    clock->advance(1ms);
    EXPECT_EQ(application->exitRequests, QList<int> {0});

    AppLifeManager::install(previousManager);
    FileHelper::resetSharedForTesting();
}

TEST_F(SettingsOfTheApp, TheMailButtonLogsAndWritesToSupportAsTheUser)
{
    connectAppUser();
    std::shared_ptr<AppUser> user;
    // Signs in a backend user whose uid the stored request must carry.
    AppUserManager::sharedInstance().ensureLoginWithAuthProvider(
        Platform::none, {}, [&](std::shared_ptr<AppUser> answer, platform::OptionalError) { user = answer; });
    clock->settle();
    ASSERT_TRUE(user);

    auto settings = open();
    platform::uik::drive::tap(*settings->emailUsButton());
    clock->settle();
    EXPECT_EQ(
        test::AppUserFixture::analytics.usage().eventsNamed(QStringLiteral("a_settingsEmailUsButton")).size(),
        1);
    // The request is stored under the user, and the mail to support names its key.
    QVariantMap requests;
    administrator()
        ->reference(QStringLiteral("emailToSupport"))
        .observeSingleEvent([&](platform::DataSnapshot snapshot, platform::OptionalError) {
            requests = snapshot.value().toMap();
        });
    clock->settle();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().toMap().value(QStringLiteral("uid")), user->uid());
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(opener->opened.first().scheme(), QStringLiteral("mailto"));
    // The decoded subject ends with a space, the request's key and a closing parenthesis, which
    // ties the mail to the stored request.
    EXPECT_TRUE(QUrlQuery(opener->opened.first())
                    .queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded)
                    .endsWith(' ' + requests.firstKey() + ')'));
    EXPECT_EQ(displayed(), settings) << "settings stay";
}
