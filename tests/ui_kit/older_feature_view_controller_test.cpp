/*
 * Tests the base for older feature screens against stub collaborators: a ranking manager whose
 * sign-in checks the test answers by hand, a tab bar stub, and ShellHooks lambdas that all record
 * their requests in one shared events list. NotingScreen records each getData and resetFilters
 * call, so a test can assert the exact order in which the base calls things. The cases cover the
 * load flow (overlay, sign-in check, login pop-up, profile lookup, data), error logging with the
 * older alert, permission requests, the automatic prompt chain and its scheduling, bar items,
 * overlay buttons and a screenshot. The fixture installs its hooks when constructed and puts the
 * previous ones back when destroyed.
 */
#include "core/utils/utils.h"
#include "dialogs_fixture.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_tab_bar_controller.h"
#include "social/model/database_helper.h"
#include "support/gallery.h"
#include "support/temp_home.h"
#include "ui_kit/dialogs/alert_view_controller.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs/loading_view_controller.h"
#include "ui_kit/feature/feature_view_controller.h"
#include "ui_kit/style/app_ui.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

namespace uik = platform::uik;
using platform::seconds;

/// A ranking manager whose sign-in checks wait until the test answers them.
class PendingCheckManager : public TopElementManager
{
public:
    explicit PendingCheckManager(QStringList &events)
        : TopElementManager(QStringLiteral("ContentItems"))
        , m_events(events)
    {
    }
    // Each check is queued instead of answered. A test can therefore hold the flow at "check" and
    // inspect the overlay before calling answer.
    void checkLoginWithCompletionHandler(LoginCompletion completion) override
    {
        m_events << QStringLiteral("check");
        m_pending.push_back(std::move(completion));
    }
    // userID is what the base uses to look up the signed-in user's profile, so tests set it before
    // answering.
    std::optional<QString> loggedInUserID() const override { return userID; }
    // The completion is removed from the queue before it is called. A completion that starts
    // another check therefore pushes onto a queue that is not being erased from. The ASSERT
    // returns early when nothing is pending.
    void answer(bool needsLogin, OptionalError error = std::nullopt)
    {
        ASSERT_FALSE(m_pending.empty());
        auto completion = std::move(m_pending.front());
        m_pending.erase(m_pending.begin());
        completion(needsLogin, std::move(error));
    }

    std::optional<QString> userID;

private:
    QStringList &m_events;
    std::vector<LoginCompletion> m_pending;
};

// Only hideTip is recorded. The scheduling test expects exactly one hideTip across its four ways
// of cancelling.
class TabBarStub : public TabBarHost
{
public:
    explicit TabBarStub(QStringList &events)
        : m_events(events)
    {
    }
    void enableTabBar(bool) override { }
    void hideTip() override { m_events << QStringLiteral("hideTip"); }
    void preloadFeaturesIfNeeded() override { }
    int tabCount() const override { return 4; }
    bool isInAppTabBar(const uik::UIViewController &) const override { return true; }

private:
    QStringList &m_events;
};

/// An older feature screen that notes what the base asks of it.
class NotingScreen : public FeatureViewController
{
public:
    explicit NotingScreen(QStringList &events)
        : m_events(events)
    {
        // This name is what the error log and the alert sources use, as in "dashboard" and
        // "dashboard.checkLogin". The event names in BarItemsTitleOrientationsAndEventName match
        // it as well.
        setName(QStringLiteral("dashboard"));
    }
    // Records the profile the base resolved: its name, "?" when the profile has no name, or "none"
    // when there is no profile.
    void getData() override
    {
        m_events << QStringLiteral("getData ")
                + (profile() ? profile()->name.value_or(QStringLiteral("?")) : QStringLiteral("none"));
    }
    // Records whether the loading overlay is up when resetFilters is called. The login test
    // expects "up".
    void resetFilters() override
    {
        m_events << QStringLiteral("resetFilters overlay %1").arg(isLoadingScreenVisible() ? "up" : "down");
    }

private:
    QStringList &m_events;
};

class OlderFeatureScreenTest : public test::DialogsTest
{
protected:
    // ShellHooks::shared is copied, changed and installed. install returns the hooks it replaced,
    // and these are kept in m_hooks so the destructor can put them back.
    OlderFeatureScreenTest()
    {
        EXPECT_FALSE(DatabaseHelper::setupStore(test::testHome() + QStringLiteral("/Velmorant.sqlite")));
        ShellHooks hooks = ShellHooks::shared();
        hooks.tabBar = std::make_shared<TabBarStub>(events);
        // Every hook that takes a platform receives this value, which the events show as 3 in
        // "login 3" and "ensureLogin 3".
        hooks.currentAppPlatform = [] {
            return Platform::twitter;
        };
        // The completion is stored, so the test decides when, and with what result, the sign-in
        // ends.
        hooks.showLogin
            = [this](int platform, const QSet<QString> &, ShellHooks::LoginCompletion completion) {
                  events << QStringLiteral("login %1").arg(platform);
                  loginCompletion = std::move(completion);
              };
        // Unlike showLogin, this answers at once with ensureLoginError, which is empty unless a
        // test sets it.
        hooks.ensureLogin
            = [this](int platform, const QSet<QString> &, ShellHooks::LoginCompletion completion) {
                  events << QStringLiteral("ensureLogin %1").arg(platform);
                  completion(ensureLoginError);
              };
        // Builds a bar-button factory with a fixed title. Tapping the button calls the handler the
        // base passed in, and the factory ignores the second argument.
        auto item = [](const QString &title) {
            return [title](std::function<void()> handler, const QString &) {
                return uik::UIBarButtonItem::withTitle(title, uik::UIBarButtonItem::Style::plain,
                                                       [handler](uik::UIBarButtonItem &) { handler(); });
            };
        };
        hooks.shareAppBarAction = item(QStringLiteral("Share"));
        hooks.rateAppBarAction = item(QStringLiteral("Rate"));
        hooks.isRateAppEligible = [] {
            return true;
        };
        // Each prompt hook records its question and reports the prompt as shown only when its key
        // is in due.
        hooks.showRateAppIfNeeded = [this] {
            events << QStringLiteral("rate?");
            return due.contains(QStringLiteral("rate"));
        };
        hooks.showFollowPageAutomatically = [this](bool forced) {
            events << QStringLiteral("follow? %1").arg(forced);
            return due.contains(QStringLiteral("follow"));
        };
        hooks.showFanPageModalAutomatically = [this] {
            events << QStringLiteral("page?");
            return due.contains(QStringLiteral("page"));
        };
        hooks.showShareAppAutomatically = [this](const std::shared_ptr<uik::UIBarButtonItem> &anchor) {
            // Records the anchor's title, or "none" when no anchor is given.
            events << QStringLiteral("share? ") + (anchor ? anchor->title() : QStringLiteral("none"));
            return due.contains(QStringLiteral("share"));
        };
        m_hooks = ShellHooks::install(std::move(hooks));
        root = showRoot();
    }
    // The screen and root are released first. Settling then lets their pending fades and timers
    // run against the test hooks. Only after that are the previous hooks restored and the store
    // cleaned up.
    ~OlderFeatureScreenTest() override
    {
        screen.reset();
        root.reset();
        clock->settle();
        ShellHooks::install(m_hooks);
        DatabaseHelper::cleanUp();
    }

    // Every screen a test makes shares the one manager. loadViewIfNeeded builds the view, which
    // creates the bar items and gives overlay buttons somewhere to go.
    std::shared_ptr<NotingScreen> makeScreen()
    {
        auto s = std::make_shared<NotingScreen>(events);
        s->setTopElementManager(manager);
        s->setFeature(QStringLiteral("Dashboard"));
        s->loadViewIfNeeded();
        return s;
    }
    /// Overlay up and the first sign-in check asked, as a subclass starts its first load.
    void startRefresh()
    {
        screen->showLoadingScreen();
        screen->checkLoginAndGetData();
        clock->settle();
    }

    static void storeProfile(const QString &id, const QString &name)
    {
        // The save reports failure through its return value, so false means the profile was
        // written.
        ASSERT_FALSE(DatabaseHelper::saveWithBlockAndWait([&](StoreContext &context) {
            Profile profile = Profile::findOrCreateEntityInContext(context, id);
            profile.name = name;
            profile.save(context);
        }));
    }

    bool overlayOnScreen() const
    {
        // The overlay counts as on screen only when the root's presented controller is a
        // LoadingViewController.
        return std::dynamic_pointer_cast<LoadingViewController>(root->presentedViewController()) != nullptr;
    }
    std::shared_ptr<AlertViewController> olderAlert() const
    {
        // The older alert is found on top of the older modal registry, separately from the newer
        // pop-up path that displayed() checks.
        return std::dynamic_pointer_cast<AlertViewController>(
            ModalViewControllerManager::sharedInstance().top());
    }
    // Keeps only the e_error events whose Notes parameter matches, so each case can tell its own
    // logged failure apart.
    QList<test::AnalyticsCall> errorsNoted(const QString &notes)
    {
        QList<test::AnalyticsCall> found;
        for (const auto &call : analytics.usage().eventsNamed(QStringLiteral("e_error"))) {
            if (call.parameters.value(QStringLiteral("Notes")) == notes)
                found << call;
        }
        return found;
    }

    QStringList events;
    QStringList due;
    OptionalError ensureLoginError;
    ShellHooks::LoginCompletion loginCompletion;
    std::shared_ptr<PendingCheckManager> manager = std::make_shared<PendingCheckManager>(events);
    std::shared_ptr<test::NamedScreen> root;
    std::shared_ptr<NotingScreen> screen;

private:
    ShellHooks m_hooks;
};

TEST_F(OlderFeatureScreenTest, SignedInFlowFindsTheOwnProfileOnceThenAsksTheSubclassForData)
{
    storeProfile(QStringLiteral("42"), QStringLiteral("Ada"));
    manager->userID = QStringLiteral("42");
    screen = makeScreen();
    startRefresh();
    ASSERT_TRUE(overlayOnScreen());
    EXPECT_EQ(screen->loadingViewController()->currentManager(), manager);
    // A second show while the overlay is up keeps the same one.
    const auto overlay = screen->loadingViewController();
    screen->showLoadingScreen();
    EXPECT_EQ(screen->loadingViewController(), overlay);

    manager->answer(false);
    // The check answered false, so the profile is found through userID 42, which gives "Ada", and
    // the data is asked for at once.
    EXPECT_EQ(events, QStringList({"check", "getData Ada"}));
    // The overlay waits for the subclass, which shows its data once it has gone.
    EXPECT_TRUE(screen->isLoadingScreenVisible());
    bool shown = false;
    screen->hideLoadingScreenWithCompletionHandler([&] { shown = true; });
    EXPECT_FALSE(shown);
    clock->settle();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(overlayOnScreen());
    // Without an overlay the completion runs at once.
    shown = false;
    screen->hideLoadingScreenWithCompletionHandler([&] { shown = true; });
    EXPECT_TRUE(shown);

    // The profile is kept; another screen whose user has no stored profile still asks for its data.
    manager->userID = QStringLiteral("999");
    screen->checkProfileAndGetData();
    EXPECT_EQ(events.last(), QStringLiteral("getData Ada"));
    auto other = makeScreen();
    other->checkProfileAndGetData();
    EXPECT_FALSE(other->profile());
    EXPECT_EQ(events.last(), QStringLiteral("getData none"));
}

TEST_F(OlderFeatureScreenTest, NeededLoginShowsTheOverlayResetsFiltersAndChecksAgainBeforeAnyData)
{
    storeProfile(QStringLiteral("42"), QStringLiteral("Ada"));
    screen = makeScreen();
    startRefresh();
    const auto firstOverlay = screen->loadingViewController();

    // When a login is needed, no data is asked for. The pop-up waits until the overlay has faded
    // out.
    manager->answer(true);
    // The login pop-up comes only once the overlay has gone.
    EXPECT_EQ(events, QStringList({"check"}));
    clock->settle();
    EXPECT_FALSE(overlayOnScreen());
    EXPECT_EQ(events, QStringList({"check", "login 3"}));

    manager->userID = QStringLiteral("42");
    ASSERT_TRUE(loginCompletion);
    // A successful sign-in brings up a new overlay, calls resetFilters while it is up, and checks
    // again before any data.
    loginCompletion(std::nullopt);
    clock->settle();
    EXPECT_TRUE(overlayOnScreen());
    EXPECT_NE(screen->loadingViewController(), firstOverlay);
    EXPECT_EQ(events, QStringList({"check", "login 3", "resetFilters overlay up", "check"}));
    manager->answer(false);
    EXPECT_EQ(events.last(), QStringLiteral("getData Ada"));

    // A failed sign-in is the pop-up's to alert: the flow does not start again.
    events.clear();
    loginCompletion(platform::Error {QStringLiteral("com.kelvor"), 1, QStringLiteral("Failed"), {}});
    clock->settle();
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(OlderFeatureScreenTest, FailedCheckIsLoggedOnceThenAlertedByTheOlderAlertWithoutData)
{
    screen = makeScreen();
    startRefresh();
    manager->answer(false, platform::Error {QStringLiteral("com.kelvor"), 5, QStringLiteral("Failed"), {}});
    EXPECT_FALSE(olderAlert()) << "not before the overlay has gone";
    clock->settle();

    // Exactly one e_error is logged, tagged with the screen's name and "Is managed" set to No.
    ASSERT_EQ(analytics.usage().eventsNamed(QStringLiteral("e_error")).size(), 1);
    const auto logged = errorsNoted(QStringLiteral("Platform login check"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.first().parameters.value(QStringLiteral("Source")), QStringLiteral("dashboard"));
    EXPECT_EQ(logged.first().parameters.value(QStringLiteral("Is managed")), QStringLiteral("No"));
    const auto alert = olderAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->viewEventParamters()->value(QStringLiteral("Source")),
              QStringLiteral("dashboard.checkLogin"));
    EXPECT_FALSE(displayed()) << "the newer pop-up alert is not the older screens' kind";
    EXPECT_EQ(events, QStringList({"check"}));
}

TEST_F(OlderFeatureScreenTest, PermissionRequestErrorIsLoggedAlertedAndCompletesWhenClosed)
{
    screen = makeScreen();
    EXPECT_TRUE(screen->arePermissionsGranted());
    int completed = 0;
    screen->askForPermissionsWithCompletionHandler([&] { ++completed; });
    // Without an error, ensureLogin answers at once and the completion runs immediately, with no
    // alert.
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(olderAlert());

    ensureLoginError = platform::Error {QStringLiteral("com.kelvor"), 7, QStringLiteral("Denied"), {}};
    screen->askForPermissionsWithCompletionHandler([&] { ++completed; });
    EXPECT_EQ(events, QStringList({"ensureLogin 3", "ensureLogin 3"}));
    EXPECT_EQ(errorsNoted(QStringLiteral("Platform permissions request")).size(), 1);
    const auto alert = olderAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->viewEventParamters()->value(QStringLiteral("Source")),
              QStringLiteral("dashboard.askForPermissions"));
    // With an error, the completion waits until the alert's button closes it.
    EXPECT_EQ(completed, 1);
    // The alert's appearance is settled before its button is tapped.
    clock->settle();
    ASSERT_TRUE(uik::drive::tap(*alert->alertButton()));
    clock->settle();
    EXPECT_EQ(completed, 2);
}

TEST_F(OlderFeatureScreenTest, PromptChainStopsAtTheFirstThatShowsAndEndsWithTheShareButton)
{
    screen = makeScreen();
    // Each row gives the prompts that are due, the expected return value and the questions asked
    // in order. The chain stops at the first prompt that shows. The follow prompt is asked with
    // forced set to 1, and the share prompt is anchored on the share button. With nothing due, all
    // four are asked and the result is false.
    struct Row
    {
        QStringList due;
        bool answer;
        QStringList asked;
    };
    const std::vector<Row> rows {
        {{"rate", "follow"}, true, {"rate?"}},
        {{"follow", "page"}, true, {"rate?", "follow? 1"}},
        {{"page", "share"}, true, {"rate?", "follow? 1", "page?"}},
        {{"share"}, true, {"rate?", "follow? 1", "page?", "share? Share"}},
        {{}, false, {"rate?", "follow? 1", "page?", "share? Share"}},
    };
    for (const Row &row : rows) {
        due = row.due;
        events.clear();
        screen->setModalViewShouldBeOpened(true);
        EXPECT_EQ(screen->openModalView(), row.answer) << row.due.join(',').toStdString();
        EXPECT_EQ(events, row.asked);
        // Every run clears the flag, whether or not a prompt showed.
        EXPECT_FALSE(screen->modalViewShouldBeOpened());
    }

    // Only the older modal registry holds the chain back: a newer pop-up on display does not.
    due = {QStringLiteral("rate")};
    events.clear();
    screen->setModalViewShouldBeOpened(true);
    // A controller in the older registry holds the chain back: nothing is asked and the flag stays
    // set. An alert from AlertViewControllerSwift does not hold it back.
    ModalViewControllerManager::sharedInstance().setControllers({std::make_shared<ModalViewController>()});
    EXPECT_FALSE(screen->openModalView());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(screen->modalViewShouldBeOpened());
    ModalViewControllerManager::sharedInstance().setControllers({});
    ASSERT_TRUE(AlertViewControllerSwift::show(QStringLiteral("Hello")));
    EXPECT_TRUE(screen->openModalView());
    EXPECT_EQ(events, QStringList({"rate?"}));
}

TEST_F(OlderFeatureScreenTest, ScheduledPromptsRunOnTheClockUnlessCancelled)
{
    screen = makeScreen();
    placeOnBar(screen);
    const auto asked = [this] {
        return events.count(QStringLiteral("rate?"));
    };

    // Due after its own delay, not before; two pending calls give one run of the chain.
    screen->openModalViewAfterDelay(8);
    screen->openModalViewAfterDelay(6);
    clock->advance(seconds(5.9));
    EXPECT_EQ(asked(), 0);
    clock->advance(seconds(0.2));
    EXPECT_EQ(asked(), 1);
    clock->advance(seconds(10));
    EXPECT_EQ(asked(), 1);

    // Cancelled by stopScheduledActions, by a bar button and by a real or background disappearance.
    const std::vector<std::pair<QString, std::function<void()>>> cancellations {
        {"stopScheduledActions",
         [&] {
             screen->stopScheduledActions();
         }},
        {"share button",
         [&] {
             ASSERT_TRUE(uik::drive::tap(*screen->shareButton()));
         }},
        {"disappeared",
         [&] {
             screen->viewDidDisappearExtendedWithStatus(ScreenStatus::real);
         }},
        {"background",
         [&] {
             screen->viewDidDisappearExtendedWithStatus(ScreenStatus::application);
         }},
    };
    // Each way of cancelling is tried on a fresh pair of pending calls. Ten seconds later, nothing
    // has been asked.
    for (const auto &[what, cancel] : cancellations) {
        events.clear();
        screen->openModalViewAfterDelay(8);
        screen->openModalViewAfterDelay(6);
        cancel();
        clock->advance(seconds(10));
        EXPECT_EQ(asked(), 0) << what.toStdString();
    }
    // Of the four cancellations, only the share-button tap records hideTip.
    EXPECT_EQ(events, QStringList({"hideTip"}));

    // Covered by another screen: the call stays.
    events.clear();
    screen->openModalViewAfterDelay(6);
    // A covering disappearance keeps the pending call. After 6 s the whole chain runs, since
    // nothing is due.
    screen->viewDidDisappearExtendedWithStatus(ScreenStatus::covering);
    clock->advance(seconds(6));
    EXPECT_EQ(events, QStringList({"rate?", "follow? 1", "page?", "share? Share"}));

    // A screen that has gone runs nothing.
    events.clear();
    auto gone = makeScreen();
    // Once the screen is released, its scheduled call runs nothing.
    gone->openModalViewAfterDelay(6);
    gone.reset();
    clock->advance(seconds(10));
    EXPECT_EQ(asked(), 0);
}

TEST_F(OlderFeatureScreenTest, BarItemsTitleOrientationsAndEventName)
{
    screen = makeScreen();
    QStringList titles;
    for (const auto &item : screen->navigationItem().rightBarButtonItems())
        titles << item->title();
    // The base puts its right bar items in this order: Settings, Share, Rate.
    EXPECT_EQ(titles, QStringList({"Settings", "Share", "Rate"}));
    EXPECT_EQ(screen->shareButton()->title(), QStringLiteral("Share"));
    EXPECT_EQ(screen->feature(), QStringLiteral("Dashboard"));
    EXPECT_EQ(screen->getViewEventName(), QStringLiteral("dashboard"));
    EXPECT_EQ(screen->getContentLoadedEventName(), QStringLiteral("dashboardLoaded"));
    EXPECT_EQ(screen->supportedInterfaceOrientations(), int(uik::UIViewController::portrait));
    uik::UIDevice::setProfile(uik::DeviceProfile::pad());
    // On the pad profile the mask changes from portrait alone to 15.
    EXPECT_EQ(screen->supportedInterfaceOrientations(), 15);
}

TEST_F(OlderFeatureScreenTest, TwoOverlayButtonsShareTheCornerAndOnlyTheLastFollowsTheOffset)
{
    screen = makeScreen();
    const QRectF bounds = screen->view()->bounds();
    const uik::EdgeInsets safe = screen->view()->safeAreaInsets();
    auto *first = AppUI::getOverlayButton();
    auto *second = AppUI::getOverlayButton();
    // Both buttons start on the same frame, 20 points in from the safe area's right and bottom
    // edges.
    screen->addOverlayButton(first);
    screen->addOverlayButton(second);
    EXPECT_EQ(screen->overlayButtons(), std::vector<uik::UIButton *>({first, second}));
    EXPECT_EQ(first->frame(), second->frame());
    EXPECT_DOUBLE_EQ(second->frame().right(), bounds.right() - safe.right - 20);
    EXPECT_DOUBLE_EQ(second->frame().bottom(), bounds.bottom() - safe.bottom - 20);

    // An offset of 30 gives the constraint a constant of 10, moving the last button's bottom from
    // 20 above the safe edge to 10 below it. The first button stays where it was.
    screen->setOverlayButtonBottomOffset(30);
    EXPECT_DOUBLE_EQ(screen->overlayButtonBottomAnchorConstraint()->constant, 10);
    EXPECT_DOUBLE_EQ(second->frame().bottom(), bounds.bottom() - safe.bottom + 10);
    EXPECT_DOUBLE_EQ(first->frame().bottom(), bounds.bottom() - safe.bottom - 20);

    // Shrunk under a navigation bar, the view keeps both buttons in its corner.
    screen->view()->setFrame(QRectF(0, 64, bounds.width(), bounds.height() - 64));
    EXPECT_DOUBLE_EQ(first->frame().bottom(), bounds.bottom() - 64 - safe.bottom - 20);
    EXPECT_DOUBLE_EQ(second->frame().right(), bounds.right() - safe.right - 20);
}

TEST_F(OlderFeatureScreenTest, TextsTheBaseShowsHaveEnglishTexts)
{
    // The base's own texts on screen are those of its error alert.
    for (const char *key : {"Error.Title", "Error.Button", "Error.Text"})
        EXPECT_NE(Utils::getLocalizedString(QString::fromLatin1(key)), QString::fromLatin1(key)) << key;
}

TEST_F(OlderFeatureScreenTest, PictureOfAScreenWithOverlayButtons)
{
    screen = makeScreen();
    screen->addOverlayButton(AppUI::getOverlayButton());
    screen->addOverlayButton(
        AppUI::makeOverlayButton(QStringLiteral("Collage"), AppUI::color(AppUI::PaletteColor::secondary)));
    screen->setOverlayButtonBottomOffset(-60);
    root->dismiss(false);
    clock->settle();
    // writeScreenShot returns the path it wrote to on the phone profile, and the test checks that
    // a file exists there.
    const QString path
        = test::writeScreenShot(screen, uik::DeviceProfile::phone(), QStringLiteral("older_feature_screen"));
    EXPECT_TRUE(QFileInfo::exists(path));
}

} // namespace
} // namespace velmorant
