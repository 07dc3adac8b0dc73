/*
 * Checks the feature screen's load, sign-in, prompt and layout behaviour against fakes.
 * FakeManager holds each sign-in check until a test answers it. FakeTabBar, TestFeatureScreen and
 * the installed ShellHooks all log into the fixture's shared events list, and the hooks read flags
 * the tests set. Each test builds a screen through makeScreen, drives it, then settles the fake
 * clock so queued presentations and dismissals run. It then compares the ordered event log. The
 * fixture drops its screens before settling, restoring the previous hooks and cleaning the store.
 */
#include "dialogs_fixture.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_tab_bar_controller.h"
#include "social/model/database_helper.h"
#include "support/temp_home.h"
#include "ui_kit/controls/styled_button.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs/loading_view_controller.h"
#include "ui_kit/feature/feature_view_controller_swift.h"
#include "ui_kit/style/app_ui.h"

#include <QFontMetricsF>
#include <QImage>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

namespace uik = platform::uik;
using platform::seconds;

/// A ranking manager whose sign-in check answers when the test says so.
class FakeManager : public TopElementManager
{
public:
    // Holds a reference to the fixture's events list, so the list must outlive the manager; the
    // fixture declares events before manager, so members are destroyed in the right order.
    explicit FakeManager(QStringList &events)
        : TopElementManager(QStringLiteral("Followers"))
        , m_events(events)
    {
    }
    void setPlatform(qint32 platform) override
    {
        // Records each platform the screen hands over before passing it on, so a test reads the
        // whole sequence of feature changes, e.g. {3, 3, 0}.
        platforms << platform;
        TopElementManager::setPlatform(platform);
    }
    void checkLoginWithCompletionHandler(LoginCompletion completion) override
    {
        // Logs the check and parks the completion instead of answering, so the test chooses when
        // and how the check ends; several checks can wait at once, answered oldest first.
        m_events << QStringLiteral("check");
        pending.push_back(std::move(completion));
    }
    std::optional<QString> loggedInUserID() const override { return userID; }
    /// Answers the oldest pending check.
    void answer(bool needsLogin, OptionalError error = std::nullopt)
    {
        // A gtest ASSERT inside a void helper only returns from this helper, after marking the
        // test failed.
        ASSERT_FALSE(pending.empty());
        // The completion is removed from the queue before it is called, so pending is already
        // consistent if the call leads to another check.
        auto completion = std::move(pending.front());
        pending.erase(pending.begin());
        completion(needsLogin, std::move(error));
    }

    // Left public so tests read and set them directly: platforms as received, the id reported as
    // signed in, and unanswered checks in arrival order.
    QList<qint32> platforms;
    std::optional<QString> userID;
    std::vector<LoginCompletion> pending;

private:
    QStringList &m_events;
};

// Tab-bar host that logs enabling, tip hiding and feature preloading, and answers tab count and
// tab-bar membership from fields the tests change.
class FakeTabBar : public TabBarHost
{
public:
    explicit FakeTabBar(QStringList &events)
        : m_events(events)
    {
    }
    void enableTabBar(bool enabled) override { m_events << (enabled ? "enableTabBar" : "disableTabBar"); }
    void hideTip() override { m_events << QStringLiteral("hideTip"); }
    void preloadFeaturesIfNeeded() override { m_events << QStringLiteral("preloadFeatures"); }
    int tabCount() const override { return tabs; }
    bool isInAppTabBar(const uik::UIViewController &) const override { return inTabBar; }
    // Defaults of four tabs and being inside the app's tab bar; the appearance test sets one tab
    // and the disappearance test clears inTabBar.
    int tabs = 4;
    bool inTabBar = true;

private:
    QStringList &m_events;
};

/// A feature screen that notes its hooks.
class TestFeatureScreen : public FeatureViewControllerSwift
{
public:
    UIK_CLASS_NAME("TestFeatureViewController")
    explicit TestFeatureScreen(QStringList &events)
        : m_events(events)
    {
        // This name is what the tests later see as the analytics Source, the settings bar event
        // and the view event names.
        setName(QStringLiteral("followers"));
    }
    void loadingScreenShown() override { m_events << QStringLiteral("overlayShown"); }
    void preloadContent() override { m_events << QStringLiteral("preloadContent"); }
    void loadContent() override
    {
        // Logs the profile's name, "?" for a profile without one, or "none" when no profile was
        // found, so tests see which profile the flow resolved.
        m_events << QStringLiteral("loadContent ")
                + (profile() ? profile()->name.value_or(QStringLiteral("?")) : QStringLiteral("none"));
    }

private:
    QStringList &m_events;
};

class FeatureScreenTest : public test::DialogsTest
{
protected:
    FeatureScreenTest()
    {
        // setupStore yields no error on success, hence EXPECT_FALSE; the store file lives under
        // the test's temporary home.
        EXPECT_FALSE(DatabaseHelper::setupStore(test::testHome() + QStringLiteral("/Velmorant.sqlite")));
        // Starts from the current shared hooks and overrides only what these tests need.
        ShellHooks hooks = ShellHooks::shared();
        hooks.tabBar = tabBar;
        // Read at each call, so a test can switch appPlatform between two checkLogin calls.
        hooks.currentAppPlatform = [this] {
            return appPlatform;
        };
        // Returns nothing for the feature "Unnamed" so a test gets an empty title; otherwise joins
        // type, name, platform number and key, e.g. "AppFeature.Followers.3.Name".
        hooks.localizedAppString = [](const QString &type, const QString &name, Platform platform,
                                      const QString &key) -> std::optional<QString> {
            if (name == QStringLiteral("Unnamed"))
                return std::nullopt;
            return QStringLiteral("%1.%2.%3.%4").arg(type, name).arg(int(platform)).arg(key);
        };
        hooks.showLogin
            = [this](int platform, const QSet<QString> &permissions, ShellHooks::LoginCompletion completion) {
                  // Permissions come as a QSet, whose order is unspecified, so they are sorted
                  // before logging to keep the expected strings stable.
                  QStringList sorted(permissions.begin(), permissions.end());
                  sorted.sort();
                  events << QStringLiteral("login %1 [%2]").arg(platform).arg(sorted.join(','));
                  // Kept so the test can finish the sign-in later, with or without an error.
                  loginCompletion = std::move(completion);
              };
        // Builds one bar-item hook per title: it logs "<title> <eventName>" into barEvents and
        // returns a plain item whose tap runs the screen's handler.
        auto item = [this](const QString &title) {
            return [this, title](std::function<void()> handler, const QString &eventName) {
                barEvents << title + ' ' + eventName;
                return uik::UIBarButtonItem::withTitle(title, uik::UIBarButtonItem::Style::plain,
                                                       [handler](uik::UIBarButtonItem &) { handler(); });
            };
        };
        hooks.settingsBarAction
            = [item](std::function<void()> handler, const QString &eventName, std::function<void()>) {
                  return item(QStringLiteral("Settings"))(std::move(handler), eventName);
              };
        hooks.shareAppBarAction = item(QStringLiteral("Share"));
        hooks.rateAppBarAction = item(QStringLiteral("Rate"));
        // The prompt hooks log each query and answer from flags, so the prompt test can script
        // which prompt is due; follow logs its forced argument as 0 or 1.
        hooks.isRateAppEligible = [this] {
            return rateEligible;
        };
        hooks.showRateAppIfNeeded = [this] {
            events << QStringLiteral("rate?");
            return rateDue;
        };
        hooks.showFollowPageAutomatically = [this](bool forced) {
            events << QStringLiteral("follow? %1").arg(forced);
            return followDue;
        };
        // install hands back the hooks it replaced, kept so the destructor can put them back.
        m_hooks = ShellHooks::install(std::move(hooks));
        root = showRoot();
    }
    ~FeatureScreenTest() override
    {
        // Screens go first, then the clock settles so their deferred presentation work ends before
        // the old hooks return and the store is removed.
        screen.reset();
        root.reset();
        clock->settle();
        ShellHooks::install(m_hooks);
        DatabaseHelper::cleanUp();
    }

    /// The screen with the manager and a feature, loaded (bar items made).
    std::shared_ptr<TestFeatureScreen> makeScreen()
    {
        auto s = std::make_shared<TestFeatureScreen>(events);
        // Manager and feature are set before the view loads; only one platform, 3, reaches the
        // manager during this setup.
        s->setTopElementManager(manager);
        s->setFeature(QStringLiteral("Followers"));
        s->loadViewIfNeeded();
        return s;
    }

    static void storeProfile(const QString &id, const QString &name)
    {
        // saveWithBlockAndWait yields no error on success; ASSERT_FALSE inside this static helper
        // only returns from it.
        ASSERT_FALSE(DatabaseHelper::saveWithBlockAndWait([&](StoreContext &context) {
            Profile profile = Profile::findOrCreateEntityInContext(context, id);
            profile.name = name;
            profile.save(context);
        }));
    }

    std::shared_ptr<uik::UIViewController> presented() const { return root->presentedViewController(); }
    bool overlayOnScreen() const
    {
        // The overlay counts as on screen only when the root's presented controller is a
        // LoadingViewController.
        return std::dynamic_pointer_cast<LoadingViewController>(presented()) != nullptr;
    }
    QList<test::AnalyticsCall> loginCheckErrors()
    {
        QList<test::AnalyticsCall> found;
        // Picks out login-check failures by their Notes parameter, whatever the event's name, so
        // tests can count them.
        for (const auto &call : analytics.usage().events()) {
            if (call.parameters.value(QStringLiteral("Notes")) == QStringLiteral("Platform login check"))
                found << call;
        }
        return found;
    }

    QStringList events;
    QStringList barEvents;
    Platform appPlatform = Platform::twitter;
    bool rateEligible = true;
    bool rateDue = false;
    bool followDue = false;
    ShellHooks::LoginCompletion loginCompletion;
    std::shared_ptr<FakeTabBar> tabBar = std::make_shared<FakeTabBar>(events);
    std::shared_ptr<FakeManager> manager = std::make_shared<FakeManager>(events);
    std::shared_ptr<test::NamedScreen> root;
    std::shared_ptr<TestFeatureScreen> screen;

private:
    ShellHooks m_hooks;
};

TEST_F(FeatureScreenTest, ApplyingAFeatureSetsTheManagersPlatformAndTheTitle)
{
    screen = makeScreen();
    // makeScreen's "Followers" feature sends platform 3 once and titles the screen through the
    // localization hook.
    EXPECT_EQ(manager->platforms, QList<qint32>({3}));
    EXPECT_EQ(screen->title(), QStringLiteral("AppFeature.Followers.3.Name"));

    screen->setFeature(QStringLiteral("Unnamed"));
    EXPECT_EQ(screen->title(), QString());

    // No feature: platform none, no title, and a needed login asks for platform none.
    screen->setFeature(std::nullopt);
    // "Unnamed" still sends 3 while giving no title, and clearing the feature sends 0, so the list
    // reads 3, 3, 0.
    EXPECT_EQ(manager->platforms, QList<qint32>({3, 3, 0}));
    EXPECT_EQ(screen->title(), QString());
    screen->checkLogin();
    EXPECT_EQ(events.last(), QStringLiteral("login 0 []"));
}

TEST_F(FeatureScreenTest, SignedInUserFlowFindsTheStoredProfileAndKeepsTheOverlayUp)
{
    storeProfile(QStringLiteral("42"), QStringLiteral("Ada"));
    storeProfile(QStringLiteral("7"), QStringLiteral("Other"));
    manager->userID = QStringLiteral("42");
    screen = makeScreen();

    // loadData puts the overlay up before the check starts, and the overlay reads progress from
    // the screen's manager.
    screen->loadData();
    EXPECT_TRUE(screen->isLoadingScreenVisible());
    ASSERT_TRUE(screen->loadingViewController());
    EXPECT_EQ(screen->loadingViewController()->currentManager(), manager);
    clock->settle();
    EXPECT_TRUE(overlayOnScreen());

    manager->answer(false);
    // Answering "no login needed" runs content with profile 42's name, then the tab bar's feature
    // preload, after the overlay hook and the check.
    EXPECT_EQ(events, QStringList({"overlayShown", "check", "loadContent Ada", "preloadFeatures"}));
    ASSERT_TRUE(screen->profile());
    EXPECT_EQ(screen->profile()->profileID, QStringLiteral("42"));
    // The subclass takes the overlay down when its data is shown.
    clock->settle();
    EXPECT_TRUE(overlayOnScreen());
    EXPECT_TRUE(screen->isLoadingScreenVisible());

    // The profile is looked up once and kept; an unknown id finds none, and the hook still runs.
    manager->userID = QStringLiteral("7");
    // Switching the id to 7 does not reload: the profile found earlier, Ada, is kept.
    screen->loadProfile();
    EXPECT_EQ(screen->profile()->name, QStringLiteral("Ada"));
    // A fresh screen whose id 999 is not stored finds no profile, yet loadContent and the preload
    // still run.
    auto other = makeScreen();
    manager->userID = QStringLiteral("999");
    other->loadProfile();
    EXPECT_EQ(events.mid(events.size() - 2), QStringList({"loadContent none", "preloadFeatures"}));
}

TEST_F(FeatureScreenTest, EachHookAnswersToBothOfItsNames)
{
    screen = makeScreen();
    // preload and preloadContent reach the same hook, and so do profileLoaded and loadContent.
    screen->preload();
    screen->preloadContent();
    screen->profileLoaded();
    screen->loadContent();
    EXPECT_EQ(events,
              QStringList({"preloadContent", "preloadContent", "loadContent none", "loadContent none"}));
}

TEST_F(FeatureScreenTest, NeededLoginTakesTheOverlayDownFirstThenRunsTheFlowAgainAfterTheLogin)
{
    storeProfile(QStringLiteral("42"), QStringLiteral("Ada"));
    screen = makeScreen();
    screen->loadData();
    clock->settle();
    auto firstOverlay = screen->loadingViewController();

    // true means a login is needed: the overlay is hidden at once, but the login hook is not
    // called yet.
    manager->answer(true);
    EXPECT_FALSE(screen->isLoadingScreenVisible());
    // The login pop-up opens only once the overlay has gone.
    EXPECT_EQ(events, QStringList({"overlayShown", "check"}));
    // Settling finishes the overlay's dismissal; only then is the login for platform 3 requested,
    // with no permissions.
    clock->settle();
    EXPECT_FALSE(presented());
    EXPECT_EQ(events, QStringList({"overlayShown", "check", "login 3 []"}));

    manager->userID = QStringLiteral("42");
    ASSERT_TRUE(loginCompletion);
    // A sign-in without error restarts the flow with a new overlay instance, which queues a second
    // check.
    loginCompletion(std::nullopt);
    clock->settle();
    EXPECT_TRUE(overlayOnScreen());
    EXPECT_NE(screen->loadingViewController(), firstOverlay);
    manager->answer(false);
    EXPECT_EQ(events,
              QStringList({"overlayShown", "check", "login 3 []", "overlayShown", "check",
                           "loadContent Ada", "preloadFeatures"}));

    // A failed sign-in (alerted by the pop-up itself) does not start the flow again.
    events.clear();
    // After a failed sign-in only the login request appears in the log: no overlay and no new
    // check follow.
    screen->checkLogin();
    loginCompletion(platform::Error {QStringLiteral("com.kelvor"), 1, QStringLiteral("Failed"), {}});
    clock->settle();
    EXPECT_EQ(events, QStringList({"login 3 []"}));
}

TEST_F(FeatureScreenTest, FailedCheckLogsOnceAndAlertsAfterTheOverlayHasGone)
{
    screen = makeScreen();
    screen->loadData();
    clock->settle();
    // Empties the layer's record so the ordering check below sees only this failure's dismissal
    // and alert.
    clearTrace();

    manager->answer(false, platform::Error {QStringLiteral("com.kelvor"), 5, QStringLiteral("Failed"), {}});
    // No alert yet while the overlay is still leaving; settling lets it go.
    EXPECT_FALSE(displayed());
    clock->settle();

    // Exactly one login-check error is logged, tagged with the screen's name and "No" for Is
    // managed.
    ASSERT_EQ(loginCheckErrors().size(), 1);
    EXPECT_EQ(loginCheckErrors().first().parameters.value(QStringLiteral("Source")),
              QStringLiteral("followers"));
    EXPECT_EQ(loginCheckErrors().first().parameters.value(QStringLiteral("Is managed")),
              QStringLiteral("No"));
    EXPECT_FALSE(presented());
    ASSERT_TRUE(std::dynamic_pointer_cast<AlertViewControllerSwift>(displayed()));
    // In the layer's record the overlay's dismissal comes before the alert's display.
    const QStringList trace = uik::Trace::shared().lines();
    // Iterator positions compare the first overlay dismissal line with the first pop-up display
    // line; on failure the whole trace is printed.
    const auto dismissed = std::find_if(trace.begin(), trace.end(), [](const QString &line) {
        return line.startsWith(QStringLiteral("dismiss: "))
            && line.contains(QStringLiteral("LoadingViewController"));
    });
    const auto alert = std::find_if(trace.begin(), trace.end(), [](const QString &line) {
        return line.startsWith(QStringLiteral("popup: display "));
    });
    ASSERT_NE(dismissed, trace.end());
    ASSERT_NE(alert, trace.end()) << trace.join('\n').toStdString();
    EXPECT_LT(dismissed, alert) << trace.join('\n').toStdString();
    // Besides the error log, one v_error view event names the screen and its check as the source.
    const auto views = analytics.usage().eventsNamed(QStringLiteral("v_error"));
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views.first().parameters.value(QStringLiteral("Source")),
              QStringLiteral("followers.checkLogin"));
    // A failed check runs neither content nor the feature preload.
    EXPECT_EQ(events, QStringList({"overlayShown", "check"}));
}

TEST_F(FeatureScreenTest, FailedCheckWithoutAnOverlayAlertsAtOnce)
{
    screen = makeScreen();
    // The check runs outside loadData, so no overlay exists and the alert must appear as soon as
    // the answer arrives, still logged once.
    manager->checkLoginWithCompletionHandler([s = screen](bool needsLogin, OptionalError error) {
        s->loginCheckCompleted(needsLogin, std::move(error));
    });
    manager->answer(false, platform::Error {QStringLiteral("com.kelvor"), 5, QStringLiteral("Failed"), {}});
    EXPECT_TRUE(std::dynamic_pointer_cast<AlertViewControllerSwift>(displayed()));
    EXPECT_EQ(loginCheckErrors().size(), 1);
}

TEST_F(FeatureScreenTest, OverlayIsUpOnlyWhenItWasReallyShown)
{
    screen = makeScreen();
    // The root still presents something else: the overlay is refused and not counted as up.
    ASSERT_TRUE(root->present(test::screen(QStringLiteral("Other")), false));
    // The other screen is presented without animation and settled before the overlay is attempted.
    clock->settle();
    screen->showLoadingScreen(true);
    EXPECT_FALSE(screen->isLoadingScreenVisible());

    // Once that screen is dismissed and settled, the same call brings the overlay up.
    root->dismiss(false);
    clock->settle();
    screen->showLoadingScreen(true);
    EXPECT_TRUE(screen->isLoadingScreenVisible());
    auto first = screen->loadingViewController();
    // A second call while it is up does nothing.
    screen->showLoadingScreen(false);
    // Calling again with false while up keeps the same instance, which after settling is the
    // root's presented controller.
    EXPECT_EQ(screen->loadingViewController(), first);
    clock->settle();
    EXPECT_EQ(presented(), first);

    // Without a manager the flow stops with the overlay up.
    auto bare = std::make_shared<TestFeatureScreen>(events);
    events.clear();
    // bare never gets a manager or a loaded view: only the overlay hook logs, and the overlay has
    // no progress source.
    bare->loadData();
    EXPECT_EQ(events, QStringList({"overlayShown"}));
    EXPECT_FALSE(bare->loadingViewController()->currentManager());
}

TEST_F(FeatureScreenTest, LoginAsksForTheManagersPermissionsOnlyOnFacebook)
{
    screen = makeScreen();
    // appPlatform is read at each check: Platform::facebook asks login 1, Platform::twitter asks
    // login 3.
    appPlatform = Platform::facebook;
    screen->checkLogin();
    appPlatform = Platform::twitter;
    screen->checkLogin();
    // Twitter halves declare no permissions, so both lists are empty; the platform still follows the app.
    EXPECT_EQ(events, QStringList({"login 1 []", "login 3 []"}));
}

TEST_F(FeatureScreenTest, BarItemsAreSettingsShareAndRateWhenEligible)
{
    for (const bool eligible : {true, false}) {
        // A fresh screen per case so its bar items are built with the current rateEligible.
        rateEligible = eligible;
        barEvents.clear();
        auto s = makeScreen();
        QStringList titles;
        for (const auto &item : s->navigationItem().rightBarButtonItems())
            titles << item->title();
        EXPECT_EQ(titles,
                  eligible ? QStringList({"Settings", "Share", "Rate"}) : QStringList({"Settings", "Share"}));
        // The rate button exists only when eligible; settings is built first, with the screen's
        // name as event name.
        EXPECT_EQ(bool(s->rateAppButton()), eligible);
        ASSERT_TRUE(s->shareButton());
        EXPECT_EQ(barEvents.first(), QStringLiteral("Settings followers"));

        // Each item's extra handler cancels the screen's pending prompts.
        placeOnBar(s);
        // A prompt queued 5 s out is pending until share is tapped, after which none is pending.
        s->openModalViewAfterDelay(5);
        ASSERT_TRUE(s->isOpenModalViewPending());
        uik::drive::tap(*s->shareButton());
        EXPECT_FALSE(s->isOpenModalViewPending());
    }
}

TEST_F(FeatureScreenTest, TheViewIsTiledWithTheBackgroundPattern)
{
    screen = makeScreen();
    const std::optional<uik::UIImage> pattern = screen->view()->backgroundPatternImage();
    ASSERT_TRUE(pattern);
    // Bitmaps are compared, not image objects, against the named BgPattern asset.
    EXPECT_EQ(pattern->image().bitmap(), uik::UIImage::named(QStringLiteral("BgPattern"))->image().bitmap());
}

TEST_F(FeatureScreenTest, PromptChainIsGatedAndOrdered)
{
    screen = makeScreen();
    struct Row
    {
        bool rateDue;
        bool followDue;
        bool answer;
        QStringList asked;
    };
    // A due rating ends the chain before follow is asked; otherwise follow is asked with forced 1
    // and its answer is returned. Every run clears the flag.
    const std::vector<Row> rows {
        {true, true, true, {"rate?"}},
        {false, true, true, {"rate?", "follow? 1"}},
        {false, false, false, {"rate?", "follow? 1"}},
    };
    for (const Row &row : rows) {
        rateDue = row.rateDue;
        followDue = row.followDue;
        events.clear();
        screen->setModalViewShouldBeOpened(true);
        EXPECT_EQ(screen->openModalView(), row.answer);
        EXPECT_EQ(events, row.asked);
        EXPECT_FALSE(screen->modalViewShouldBeOpened());
    }

    // Over a pop-up or an older modal: false, nothing asked, the flag untouched.
    rateDue = true;
    events.clear();
    screen->setModalViewShouldBeOpened(true);
    AlertViewControllerSwift::show(QStringLiteral("Hello"));
    EXPECT_FALSE(screen->openModalView());
    // Both shared states are reset afterwards so the delayed runs below are not blocked.
    PopupPresenter::shared().reset();
    ModalViewControllerManager::sharedInstance().setControllers({std::make_shared<ModalViewController>()});
    EXPECT_FALSE(screen->openModalView());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(screen->modalViewShouldBeOpened());
    ModalViewControllerManager::sharedInstance().setControllers({});

    // A delayed run happens unless cancelled first.
    screen->openModalViewAfterDelay(2);
    // A run queued for 2 s fires at 2 s and asks once; a cancelled one stays silent even 3 s
    // later, so the log keeps one entry.
    clock->advance(seconds(2));
    EXPECT_EQ(events, QStringList({"rate?"}));
    screen->openModalViewAfterDelay(2);
    screen->cancelPendingPrompts();
    clock->advance(seconds(3));
    EXPECT_EQ(events, QStringList({"rate?"}));
}

TEST_F(FeatureScreenTest, DisappearanceCancelsPromptsUnlessMerelyCovered)
{
    screen = makeScreen();
    // For each status a 5 s prompt is queued before the screen disappears; only covering keeps it
    // pending and skips hideTip, while real and application disappearance cancel it.
    for (const qint64 status : {ScreenStatus::covering, ScreenStatus::real, ScreenStatus::application}) {
        events.clear();
        screen->openModalViewAfterDelay(5);
        screen->viewDidDisappearExtendedWithStatus(status);
        const bool covered = status == ScreenStatus::covering;
        EXPECT_EQ(screen->isOpenModalViewPending(), covered) << status;
        EXPECT_EQ(events, covered ? QStringList() : QStringList({"hideTip"})) << status;
    }
    // Outside the app's tab bar there is no tip to hide.
    tabBar->inTabBar = false;
    events.clear();
    screen->viewDidDisappearExtendedWithStatus(ScreenStatus::real);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(FeatureScreenTest, WillAppearShowsTheBarAndEnablesTheTabsHidingASingleTabsBar)
{
    for (const int tabs : {4, 1}) {
        tabBar->tabs = tabs;
        events.clear();
        auto s = makeScreen();
        auto navigation = uik::UINavigationController::withRoot(s);
        // Starting with the bar hidden and the toolbar shown proves that appearing flips both; the
        // tab bar is hidden only when the host reports one tab.
        navigation->setNavigationBarHidden(true);
        navigation->setToolbarHidden(false);
        auto tabBarController = std::make_shared<uik::UITabBarController>();
        tabBarController->setViewControllers({navigation});
        show(tabBarController);
        clock->settle();
        EXPECT_FALSE(navigation->isNavigationBarHidden());
        EXPECT_TRUE(navigation->isToolbarHidden());
        EXPECT_TRUE(events.contains(QStringLiteral("enableTabBar")));
        EXPECT_EQ(tabBarController->isTabBarHidden(), tabs == 1);
    }
}

TEST_F(FeatureScreenTest, OverlayButtonsSitInTheSafeAreasCornerAndTheLastOneMoves)
{
    screen = makeScreen();
    const QRectF bounds = screen->view()->bounds();
    const uik::EdgeInsets safe = screen->view()->safeAreaInsets();
    auto *first = new uik::UIButton();
    first->setFrame(QRectF(0, 0, 56, 56));
    auto *second = new uik::UIButton();
    second->setFrame(QRectF(0, 0, 56, 56));
    // Each added button becomes a subview of the screen's view; the newest one is pinned to the
    // corner.
    screen->addOverlayButton(first);
    screen->addOverlayButton(second);
    EXPECT_EQ(screen->overlayButtons(), std::vector<uik::UIButton *>({first, second}));
    EXPECT_EQ(first->superview(), screen->view());
    // The last button sits 20 points in from the right and bottom safe-area insets.
    EXPECT_DOUBLE_EQ(second->frame().right(), bounds.right() - safe.right - 20);
    EXPECT_DOUBLE_EQ(second->frame().bottom(), bounds.bottom() - safe.bottom - 20);

    struct Row
    {
        qreal offset;
        qreal constant;
    };
    // The bottom constant is the offset minus 20: -50 gives -70, 0 gives -20, 30 gives 10; only
    // the newest button moves.
    for (const Row row : {Row {-50, -70}, Row {0, -20}, Row {30, 10}}) {
        screen->setOverlayButtonBottomOffset(row.offset);
        EXPECT_DOUBLE_EQ(screen->overlayButtonBottomAnchorConstraint()->constant, row.constant);
        EXPECT_DOUBLE_EQ(second->frame().bottom(), bounds.bottom() - safe.bottom + row.constant);
        // Earlier buttons keep their own constraint.
        EXPECT_DOUBLE_EQ(first->frame().bottom(), bounds.bottom() - safe.bottom - 20);
    }
}

TEST_F(FeatureScreenTest, AnOverlayButtonGivenAnImageAfterItsTitleHoldsBoth)
{
    // As the followers screen makes its word-cloud button: the group's title, then its icon.
    screen = makeScreen();
    // The title comes first and the image afterwards; after adding, the pill is 56 points high.
    StyledButton *button = AppUI::makeOverlayButton(QStringLiteral("Christmas"), QColor(220, 30, 40));
    QImage icon(24, 24, QImage::Format_ARGB32);
    icon.fill(Qt::yellow);
    button->setImage(uik::UIImage(platform::Image(icon)));
    screen->addOverlayButton(button);
    EXPECT_EQ(button->bounds().height(), 56);
    // Clear of the pill's rounded ends, by the margin its insets leave.
    const qreal margin = button->contentEdgeInsets().right;
    const QRectF inside = button->bounds().adjusted(margin, 0, -margin, 0);
    const QRectF title = button->titleRect();
    const qreal titleWidth
        = QFontMetricsF(button->titleFont().qfont()).horizontalAdvance(button->currentTitle());
    EXPECT_GE(title.width(), titleWidth);
    EXPECT_TRUE(inside.contains(title));
    EXPECT_TRUE(inside.contains(button->imageRect()));
    EXPECT_FALSE(title.intersects(button->imageRect()));
    const uik::EdgeInsets safe = screen->view()->safeAreaInsets();
    EXPECT_DOUBLE_EQ(button->frame().right(), screen->view()->bounds().right() - safe.right - 20);
}

TEST_F(FeatureScreenTest, OrientationsAndViewEventName)
{
    screen = makeScreen();
    // Only portrait on the default device; the pad profile gives a wider mask. Both event names
    // come from the screen's name.
    EXPECT_EQ(screen->supportedInterfaceOrientations(), int(uik::UIViewController::portrait));
    uik::UIDevice::setProfile(uik::DeviceProfile::pad());
    EXPECT_EQ(screen->supportedInterfaceOrientations(), 15);
    EXPECT_EQ(screen->getViewEventName(), QStringLiteral("followers"));
    EXPECT_EQ(screen->getContentLoadedEventName(), QStringLiteral("followersLoaded"));
}

} // namespace
} // namespace velmorant
