/*
 * Tests the main tab bar controller built from "MainStoryboard" under remote values. The checks
 * cover which feature tabs the "menu" value yields and the extra link tab set by session and
 * menuAppLinkFirstSession or menuAppLinkId. They also cover what a link-tab tap does signed in or
 * out, how deep links select tabs or push screens, and the link tip and its effect on overlay
 * buttons. The fixture clears the shared deep-link manager, sets session 1 and records user-flow
 * milestones; its destructor clears that shared state again. Tests that re-register storyboard
 * scenes put the placeholder back with qScopeGuard so later tests get the default screens.
 */
#include "platform/app/notification_permission_dialog.h"
#include "platform/qtuikit/test_driver.h"
#include "platform/qtuikit/ui_alert_controller.h"
#include "shell/catalogue/app_manager.h"
#include "shell/deeplinks/deep_link_manager.h"
#include "shell/flow/user_flow_manager.h"
#include "shell/growth/app_details_view_controller.h"
#include "shell/growth/growth_services.h"
#include "shell/growth/promoted_app.h"
#include "shell/prompts/notification_permission_alert.h"
#include "shell/quiet_user_flow.h"
#include "shell/settings/app_settings_address.h"
#include "shell/tabbar/feature_placeholder_view_controller.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "shell_fixture.h"
#include "support/gallery.h"
#include "support/scoped_localization.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/feature/feature_view_controller.h"
#include "ui_kit/feature/feature_view_controller_swift.h"
#include "ui_kit/hooks/shell_hooks.h"
#include "ui_kit/style/app_ui.h"
#include "ui_kit/tips/tip_manager.h"

#include <QGuiApplication>
#include <QScopeGuard>

using namespace velmorant;
using namespace std::chrono_literals;
namespace uik = platform::uik;

namespace {

class TabBarTest : public test::ShellTest
{
protected:
    TabBarTest()
    {
        // The deep-link manager is shared: a link left queued by an earlier test would be followed
        // as the tab bar appears, as the deep-link test below shows for its own link.
        DeepLinkManager::shared().clear();
        // With session 1 and default remote values the link tab shows as a fifth tab; several
        // tests tap it at index 4.
        setSession(1);
        test::quietUserFlow(
            [this](const UserFlowManager::Node &node) { milestones.append(node.rawValue()); });
    }
    ~TabBarTest() override
    {
        TipManager::hideAllTips();
        DeepLinkManager::shared().clear();
        DeepLinkManager::shared().setLinkArrivedObserver({});
        UserFlowManager::shared().setDependencies({});
    }

    /// A tab bar built with the remote values and put on screen.
    std::shared_ptr<TabBarController> makeTabBar(const QHash<QString, QString> &remote = {})
    {
        // The remote values are set before the controller is made and shown, so the tabs are built
        // from them.
        setRemote(remote);
        auto tabBar = std::dynamic_pointer_cast<TabBarController>(
            uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))
                ->instantiate(QStringLiteral("TabBarController")));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE(tabBar);
        show(tabBar);
        // Settling lets the work queued by appearance run, such as following a link queued earlier
        // and recording the start-up milestone.
        clock->settle();
        return tabBar;
    }
    void signIn(bool signedIn)
    {
        // Only the logged-in check is set on the installed access, answering with the given flag.
        AppUserAccess access;
        access.isUserLoggedInToCurrentPlatform = [signedIn] {
            return signedIn;
        };
        AppUserAccess::install(access);
    }
    static QList<int> tags(const TabBarController &tabBar)
    {
        // Tags follow the entry's position in the menu, not the tab's position. For
        // ["Followers","Hashtags","Dashboard"] the unmatched middle entry drops out, but Dashboard
        // keeps tag 2.
        QList<int> list;
        for (const auto &tab : tabBar.viewControllers())
            list.append(tab->tabBarItem().tag());
        return list;
    }

    QStringList milestones;
};

} // namespace

TEST_F(TabBarTest, TheMenuGivesTheTabsAndUnknownEntriesNone)
{
    // Rows: an unmatched entry is skipped but still counts for tags. A non-string element, or a
    // menu that is not an array, falls back to the default four features. A lower-case "followers"
    // matches nothing. menuAppLinkFirstSession "0" keeps the link tab off, so the tabs map one to
    // one onto features.
    const struct
    {
        const char *menu;
        QList<AppFeature> features;
        QList<int> tags;
    } rows[] = {
        {R"(["Followers","Hashtags","Dashboard"])", {AppFeature::followers, AppFeature::dashboard}, {0, 2}},
        {R"(["Followers",3])",
         {AppFeature::followers, AppFeature::following, AppFeature::wordCloud, AppFeature::dashboard},
         {0, 1, 2, 3}},
        {R"("Followers")",
         {AppFeature::followers, AppFeature::following, AppFeature::wordCloud, AppFeature::dashboard},
         {0, 1, 2, 3}},
        {R"(["BestTimeToPost","followers"])", {AppFeature::bestTimeToPost}, {0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.menu);
        auto tabBar = makeTabBar({{QStringLiteral("menu"), QString::fromLatin1(row.menu)},
                                  {QStringLiteral("menuAppLinkFirstSession"), QStringLiteral("0")}});
        EXPECT_EQ(tabBar->features(), row.features);
        EXPECT_EQ(tags(*tabBar), row.tags);
        // Each tab's screen has its feature, and the tab its title.
        for (int i = 0; i < tabBar->features().size(); ++i) {
            // Each feature tab is a navigation controller whose top screen is the placeholder
            // registered for the shell's scenes.
            auto navigation
                = std::dynamic_pointer_cast<uik::UINavigationController>(tabBar->viewControllers()[i]);
            ASSERT_TRUE(navigation);
            auto screen = std::dynamic_pointer_cast<FeaturePlaceholderViewController>(
                navigation->topViewController());
            ASSERT_TRUE(screen);
            EXPECT_EQ(screen->feature(), tabBar->features()[i]);
            // A feature with no tab title is expected to give the tab an empty title.
            EXPECT_EQ(navigation->tabBarItem().title(),
                      tabBar->features()[i].tabBarItemTitle().value_or(QString()));
        }
    }
}

TEST_F(TabBarTest, EntriesWhoseScreensAreNotMadeGetNoTabAndLinksToThemOpenNothing)
{
    auto tabBar
        = makeTabBar({{QStringLiteral("menu"),
                       QStringLiteral(R"(["ZodIzevod","Followers","Velmorant","Dashboard","WordCloud"])")},
                      {QStringLiteral("menuAppLinkFirstSession"), QStringLiteral("0")}});
    // Only the three entries with screens get tabs. Their tags 1, 3 and 4 are their positions in
    // the five-entry menu.
    EXPECT_EQ(tabBar->features(),
              QList<AppFeature>({AppFeature::followers, AppFeature::dashboard, AppFeature::wordCloud}));
    EXPECT_EQ(tags(*tabBar), QList<int>({1, 3, 4}));
    for (const auto &tab : tabBar->viewControllers()) {
        auto navigation = std::dynamic_pointer_cast<uik::UINavigationController>(tab);
        ASSERT_TRUE(navigation && navigation->topViewController());
        EXPECT_FALSE(navigation->tabBarItem().title().isEmpty());
    }

    // Asked for by id or by a link, neither feature opens anything: the selected tab stays, alone.
    tabBar->setSelectedIndex(1);
    clock->settle();
    // Counted before the attempts, to show below that they log no analytics event.
    const auto eventsBefore = analytics.usage().events().size();
    for (const QString &id : {QStringLiteral("ZodIzevod"), QStringLiteral("Velmorant")}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(TabBarController::canShowFeature(id));
        TabBarController::showFeature(id);
        // The link uses the lower-cased id under the app's link scheme; open accepts it, yet
        // nothing is pushed, presented or selected.
        ASSERT_TRUE(DeepLinkManager::shared().open(QUrl(QStringLiteral("doviridadi://") + id.toLower())));
        clock->settle();
        EXPECT_EQ(tabBar->selectedIndex(), 1);
        auto navigation
            = std::dynamic_pointer_cast<uik::UINavigationController>(tabBar->selectedViewController());
        ASSERT_TRUE(navigation);
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
        EXPECT_FALSE(tabBar->presentedViewController());
    }
    EXPECT_EQ(analytics.usage().events().size(), eventsBefore) << "quietly";
}

TEST_F(TabBarTest, EveryTabShowsAPictureOfItsOwn)
{
    AppUI::applicationDidFinishLaunching(); // the bars' look of the app, for the picture
    auto tabBar = makeTabBar(
        {{QStringLiteral("menu"),
          QStringLiteral(
              R"(["Lunderwick","Followers","Following","Dashboard","WordCloud","BestTimeToPost"])")},
         {QStringLiteral("menuAppLinkFirstSession"), QStringLiteral("1")}});
    // Six menu entries and session 1 with menuAppLinkFirstSession "1", so the link tab is added as
    // a seventh.
    ASSERT_EQ(tabBar->viewControllers().size(), 7) << "six features and the platforms chooser";
    QSet<QByteArray> pictures;
    for (const auto &tab : tabBar->viewControllers()) {
        const auto image = tab->tabBarItem().image();
        ASSERT_TRUE(image && !image->isNull()) << tab->tabBarItem().title().toStdString();
        EXPECT_EQ(image->size(), QSizeF(25, 25));
        // The raw bitmap bytes serve as a set key, so two identical pictures would collapse into
        // one entry and the count below would drop.
        pictures.insert(QByteArray(reinterpret_cast<const char *>(image->image().bitmap().constBits()),
                                   image->image().bitmap().sizeInBytes()));
    }
    EXPECT_EQ(pictures.size(), 7) << "no two tabs look alike";
    test::writeGalleryShot(*tabBar->tabBar(), QStringLiteral("tab_bar"));
}

TEST_F(TabBarTest, AFeatureScreenGetsTheRunningAppsPlatformAndTheFeaturesName)
{
    struct FeatureScreen final : FeatureViewControllerSwift
    {
        FeatureScreen()
        {
            // Set in the constructor, before the tab bar loads the screen.
            setTopElementManager(std::make_shared<TopElementManager>(QStringLiteral("Followers")));
        }
    };
    const QString identifier = *TabBarController::tabIdentifier(AppFeature::followers);
    auto storyboard = uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
    // The followers tab's scene now makes this screen instead of the placeholder; the guard below
    // re-registers the placeholder when the test ends, even on a failed assertion.
    storyboard->registerScene(
        identifier, [] { return uik::UINavigationController::withRoot(std::make_shared<FeatureScreen>()); });
    // The other tests keep the placeholder of the shell's scenes.
    const auto restore = qScopeGuard([&] {
        storyboard->registerScene(identifier, [] {
            return uik::UINavigationController::withRoot(
                std::make_shared<FeaturePlaceholderViewController>());
        });
    });
    // The catalogue hooks are installed on the shared shell hooks before the tab bar is made, so
    // they are in place when the feature screen is built.
    installCatalogueHooks(ShellHooks::shared());

    auto tabBar = makeTabBar({{QStringLiteral("menu"), QStringLiteral(R"(["Followers"])")}});
    auto navigation
        = std::dynamic_pointer_cast<uik::UINavigationController>(tabBar->viewControllers().front());
    ASSERT_TRUE(navigation);
    auto screen = std::dynamic_pointer_cast<FeatureScreen>(navigation->topViewController());
    ASSERT_TRUE(screen);
    // The screen's feature is the raw string of the feature, and its platform is the running app's
    // platform value.
    EXPECT_EQ(screen->feature(), AppFeature(AppFeature::followers).rawValue());
    EXPECT_EQ(screen->topElementManager()->platform(), qint32(Platform::twitter));
    const std::optional<QString> name = AppFeature(AppFeature::followers).localizedName();
    ASSERT_TRUE(name && !name->isEmpty());
    EXPECT_EQ(screen->title(), *name);
}

TEST_F(TabBarTest, TheLinkTabComesFromItsFirstSession)
{
    const struct
    {
        const char *firstSession;
        qint32 session;
        bool visible;
    } rows[] = {{"0", 9, false}, {"", 9, false}, {"3", 2, false}, {"3", 3, true}, {"1", 1, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.firstSession) + " in session " + std::to_string(row.session));
        setSession(row.session);
        auto tabBar = makeTabBar(
            {{QStringLiteral("menuAppLinkFirstSession"), QString::fromLatin1(row.firstSession)}});
        EXPECT_EQ(tabBar->isAppLinkVisible(), row.visible);
        // The default menu gives four feature tabs, and the link tab makes five.
        EXPECT_EQ(tabBar->viewControllers().size(), row.visible ? 5u : 4u);
        if (row.visible) {
            EXPECT_EQ(tabBar->viewControllers().back()->tabBarItem().tag(), 0) << "the link tab shares tag 0";
            ASSERT_TRUE(tabBar->linkedApp());
            // The linked app comes from the default remote values, since only
            // menuAppLinkFirstSession is set here.
            EXPECT_EQ(tabBar->linkedApp()->appId(), QStringLiteral("5830416279"));
        }
    }
}

TEST_F(TabBarTest, AnUnknownLinkedAppMakesThePlatformsChooser)
{
    // An id the catalogue does not know still shows the link tab, with no linked app; the tab
    // becomes the chooser titled "Platforms".
    auto tabBar = makeTabBar({{QStringLiteral("menuAppLinkId"), QStringLiteral("404")}});
    ASSERT_TRUE(tabBar->isAppLinkVisible());
    EXPECT_EQ(tabBar->linkedApp(), nullptr);
    EXPECT_EQ(tabBar->viewControllers().back()->tabBarItem().title(), QStringLiteral("Platforms"));
}

TEST_F(TabBarTest, SignedOutALinkTapSelectsNothingAndDoesNothing)
{
    signIn(false);
    auto tabBar = makeTabBar();
    // Index 4 is the link tab. Signed out, even a second later, selection stays on tab 0, with no
    // event and no URL opened.
    uik::drive::tapTab(*tabBar, 4);
    clock->advance(1s);
    EXPECT_EQ(tabBar->selectedIndex(), 0);
    EXPECT_TRUE(analytics.usage().eventsNamed(QStringLiteral("a_menuLinkedApp")).isEmpty());
    EXPECT_TRUE(opener->opened.isEmpty());
}

// With the texts the app ships, the link tab presents the linked app: its name, its features each with its
// picture and its description, its figures from the remote defaults, and the button to its store page. The
// tagline shows where the screen has room for it beside the figures, on the tablet.
TEST_F(TabBarTest, SignedInTheLinkTabShowsTheLinkedAppsDetailsAndItsButtonTheStorePage)
{
    signIn(true);
    const QLocale previousLocale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The guard restores the default locale even when an assertion leaves the test early.
    const auto restoreLocale = qScopeGuard([&] { QLocale::setDefault(previousLocale); });
    const std::pair<const char *, uik::DeviceProfile> devices[]
        = {{"phone", uik::DeviceProfile::phone()}, {"tablet", uik::DeviceProfile::pad()}};
    for (const auto &[name, device] : devices) {
        SCOPED_TRACE(name);
        uik::UIDevice::setProfile(device);
        // A new window per device, so the tablet round does not reuse the phone round's window.
        window = std::make_unique<uik::UIWindow>();
        opener->opened.clear();
        auto tabBar = makeTabBar();
        uik::drive::tapTab(*tabBar, 4);
        // Details appear exactly 200 ms after the tap: at 199 ms nothing is displayed, and one
        // more millisecond shows them.
        clock->advance(199ms);
        EXPECT_FALSE(displayed()) << "0.2 s later";
        clock->advance(1ms);
        // The link tab is never selected: tab 0 stays current behind the details.
        EXPECT_EQ(tabBar->selectedIndex(), 0);
        const auto events = analytics.usage().eventsNamed(QStringLiteral("a_menuLinkedApp"));
        ASSERT_FALSE(events.isEmpty());
        // "No" because no scheme is installed on the opener yet.
        EXPECT_EQ(events.last().parameters.value(QStringLiteral("Is installed")), QStringLiteral("No"));

        auto details = displayedAs<AppDetailsViewController>();
        ASSERT_TRUE(details);
        waitForPopUpEntrance();
        EXPECT_EQ(details->app()->appId(), QStringLiteral("5830416279"));
        EXPECT_TRUE(opener->opened.isEmpty()) << "no store page behind the details";
        EXPECT_EQ(details->nameLabel()->text(), QStringLiteral("Tagorelle: Hashtags for Instagram"));
        EXPECT_TRUE(details->icon()->image());
        ASSERT_EQ(details->featureTableView()->numberOfRows(0), 1);
        auto *row = dynamic_cast<AppFeatureTableViewCell *>(details->featureTableView()->cellForRow({0, 0}));
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->iconImageView()->image());
        EXPECT_EQ(row->nameLabel()->text(), QStringLiteral("Hashtags that get you seen"));
        EXPECT_FALSE(details->downloadCountLabel()->isHidden());
        EXPECT_EQ(details->downloadCountLabel()->text(), QStringLiteral("1.4 million downloads"));
        EXPECT_FALSE(details->ratingView()->isHidden());
        EXPECT_EQ(details->ratingLabel()->text(), QStringLiteral("4.5 stars"));
        // Both figures whole within the panel: the stars and their label inside the rating, the rating and
        // the count inside the figures' row, the row inside the panel.
        const QRectF panel = details->view()->bounds();
        const QRectF figures = details->kpiStackView()->frame();
        EXPECT_TRUE(panel.contains(figures)) << figures.right() << " of " << panel.width();
        const uik::UIView *figureParts[] = {details->downloadCountLabel(), details->ratingView()};
        for (const uik::UIView *part : figureParts)
            EXPECT_TRUE(QRectF(QPointF(), figures.size()).contains(part->frame()));
        const uik::UIView *ratingParts[] = {details->ratingStarView(), details->ratingLabel()};
        for (const uik::UIView *part : ratingParts)
            EXPECT_TRUE(QRectF(QPointF(), details->ratingView()->frame().size()).contains(part->frame()));
        // The tagline is hidden and empty on the phone, and shown only with the tablet profile.
        EXPECT_EQ(details->taglineLabel()->isHidden(), device.idiom != uik::UserInterfaceIdiom::pad);
        EXPECT_EQ(details->taglineLabel()->text(),
                  device.idiom == uik::UserInterfaceIdiom::pad
                      ? QStringLiteral("More likes, more followers: the right hashtags for every photo.")
                      : QString());
        EXPECT_EQ(details->actionButton()->titleForState(uik::UIControl::normal),
                  QStringLiteral("Download for free"));

        uik::drive::tap(*details->actionButton());
        clock->settle();
        EXPECT_FALSE(displayed());
        ASSERT_EQ(opener->opened.size(), 1);
        // The opened store URL ends with "-menu", naming where the details were opened from; the
        // promoted-app test expects "-deepLink" instead.
        EXPECT_TRUE(opener->opened.first().toString().endsWith(QStringLiteral("-menu")));
    }

    // Installed, the app itself opens through its scheme.
    opener->installedSchemes.insert(QStringLiteral("tagorelle"));
    auto tabBar = makeTabBar();
    uik::drive::tapTab(*tabBar, 4);
    clock->advance(1s);
    EXPECT_FALSE(displayed());
    EXPECT_EQ(opener->opened.last(), QUrl(QStringLiteral("tagorelle://")));
}

TEST_F(TabBarTest, ALinkedAppWithDetailsTextsShowsItsDetailsInsteadOfItsStorePage)
{
    signIn(true);
    // One English text is supplied for the linked app's description, and the catalogue below is
    // made while these texts are in place.
    test::ScopedLocalization texts(
        {QStringLiteral("en")},
        {{QStringLiteral("en"), QStringLiteral("Velmorant"),
          QJsonObject {{"App.Tagorelle.Instagram.Description", "Tags that reach"}}}});
    AppManager catalogue(QStringLiteral("1495826317")); // its apps read the texts above
    GrowthServices services;
    services.catalogue = &catalogue;
    // install returns the services it replaced; the guard reinstalls them when the test ends.
    const GrowthServices previous = GrowthServices::install(services);
    const auto restore = qScopeGuard([&] { GrowthServices::install(previous); });

    auto tabBar = makeTabBar();
    uik::drive::tapTab(*tabBar, 4);
    clock->advance(1s);
    auto details = displayedAs<AppDetailsViewController>();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->app()->appId(), QStringLiteral("5830416279"));
    EXPECT_EQ(details->source(), QStringLiteral("menu"));
    EXPECT_TRUE(opener->opened.isEmpty()) << "no store page behind the details";
    EXPECT_EQ(tabBar->selectedIndex(), 0);
    // The details are dismissed and the clock settled before the test ends, so no pop-up stays up.
    details->dismiss();
    clock->settle();
}

TEST_F(TabBarTest, WhenNothingOpensTheLinkedAppsPageTheWindowSaysSoAndGivesItsAddress)
{
    signIn(true);
    // The opener refuses to open and, from the next line, answers 2 s after each request.
    opener->opens = false;
    // The existing comment covers why; installed before the tab bar is made.
    AppSettingsAddress::install(); // the app's own address in front of the system's opener, as in the app
    // The desktop's opener takes its time to say so: the tap is answered at once by the busy pointer.
    opener->answersAfter = 2s;
    auto tabBar = makeTabBar();
    uik::drive::tapTab(*tabBar, 4);
    clock->advance(1s);
    auto details = displayedAs<AppDetailsViewController>();
    ASSERT_TRUE(details);
    waitForPopUpEntrance();
    uik::drive::tap(*details->actionButton());
    // One second after the tap the URL is recorded and the busy pointer is up, but the opener has
    // not answered, so no alert yet.
    clock->advance(1s);
    ASSERT_EQ(opener->opened.size(), 1);
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_FALSE(displayed());
    // At 2 s the opener answers: the pointer is restored and the alert appears.
    clock->advance(1s);
    EXPECT_FALSE(QGuiApplication::overrideCursor()) << "the pointer is back once the opener has answered";
    auto alert = std::dynamic_pointer_cast<AlertViewControllerSwift>(displayed());
    ASSERT_TRUE(alert) << "the tap is not left without a sign";
    // The store page's long address whole, to be selected and copied.
    EXPECT_EQ(alert->addressView()->text(), opener->opened.first().toDisplayString());
    waitForPopUpEntrance();
    EXPECT_TRUE(test::dragSelectsAll(*alert->addressView()));
    EXPECT_EQ(tabBar->selectedIndex(), 0);
}

TEST_F(TabBarTest, ThePlatformsChooserOffersTheOtherAppsOfTheLine)
{
    signIn(true);
    auto tabBar = makeTabBar({{QStringLiteral("menuAppLinkId"), QStringLiteral("404")}});
    // Tab 1 is tapped before the chooser tab, and the chooser's sheet is then read from the tab
    // bar's presented controller.
    uik::drive::tapTab(*tabBar, 1);
    uik::drive::tapTab(*tabBar, 4);
    clock->advance(1s);
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_menuPlatforms")).size(), 1);
    auto sheet = std::dynamic_pointer_cast<uik::UIAlertController>(tabBar->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), QStringLiteral("Choose your platform"));
    QStringList offered;
    for (const auto &action : sheet->actions())
        offered.append(action->title() + u'/' + QString::number(int(action->style())));
    EXPECT_EQ(offered, (QStringList {"Facebook/0", "Instagram/0", "Twitter/2"}))
        << "the running app is destructive";
    // The chosen app is not installed, so its details come first; their button then opens its
    // store page, whose URL carries the same id.
    ASSERT_TRUE(sheet->tapAction(QStringLiteral("Instagram")));
    clock->settle();
    auto details = displayedAs<AppDetailsViewController>();
    ASSERT_TRUE(details) << "not installed: its details";
    EXPECT_EQ(details->app()->appId(), QStringLiteral("1449270513"));
    EXPECT_EQ(details->source(), QStringLiteral("menu"));
    waitForPopUpEntrance();
    uik::drive::tap(*details->actionButton());
    clock->settle();
    ASSERT_EQ(opener->opened.size(), 1) << "then its store page";
    EXPECT_TRUE(opener->opened.first().toString().contains(QStringLiteral("1449270513")));

    // A line with fewer than two apps of the running app's edition offers no chooser.
    EXPECT_EQ(
        TabBarController::chooserApps(*AppManager::shared().getAppById(QStringLiteral("1562093847"))).size(),
        1);
}

TEST_F(TabBarTest, DeepLinksSelectATabOrPushTheFeaturesScreen)
{
    // The best-time screen is registered as a placeholder so the pushed link below has a screen to
    // show.
    uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))
        ->registerScene(QStringLiteral("BestTimeViewController"),
                        [] { return std::make_shared<FeaturePlaceholderViewController>(); });
    ASSERT_TRUE(DeepLinkManager::shared().open(QUrl(QStringLiteral("doviridadi://Dashboard"))));
    auto tabBar = makeTabBar();
    // The link opened before the tab bar existed is kept and followed on appearance: Dashboard is
    // fourth in the default order (followers, following, wordCloud, dashboard), hence index 3.
    EXPECT_EQ(tabBar->selectedIndex(), 3) << "followed as the tab bar appears";

    // While the tab bar is on screen, a link is followed at once.
    ASSERT_TRUE(DeepLinkManager::shared().open(QUrl(QStringLiteral("doviridadi://followers"))));
    clock->settle();
    EXPECT_EQ(tabBar->selectedIndex(), 0);

    // Best time to post is not in the default menu, so its link pushes the screen onto the
    // selected tab's stack, making two controllers.
    ASSERT_TRUE(DeepLinkManager::shared().open(QUrl(QStringLiteral("doviridadi://besttimetopost"))));
    clock->settle();
    auto navigation
        = std::dynamic_pointer_cast<uik::UINavigationController>(tabBar->selectedViewController());
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto pushed
        = std::dynamic_pointer_cast<FeaturePlaceholderViewController>(navigation->topViewController());
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->feature(), AppFeature(AppFeature::bestTimeToPost));
    // The handled link is cleared, so it is not followed again.
    EXPECT_FALSE(DeepLinkManager::shared().url().has_value());
}

// The desktop's question whether the app may notify stands over everything: a link that comes while the
// user thinks it over would open beneath it, unseen. It opens once the question is answered, the newest of
// the links that came meanwhile, once.
TEST_F(TabBarTest, ALinkThatComesWhileTheNotificationQuestionIsUpOpensOnceItIsAnswered)
{
    auto tabBar = makeTabBar();
    ASSERT_EQ(tabBar->selectedIndex(), 0);
    QList<bool> answers;
    NotificationPermissionAlert().askForPermission([&answers](bool allowed) { answers.append(allowed); });
    clock->settle();
    uik::UIWindow *question = nullptr;
    // The question is found by its layer name among the window's child windows; the last visible
    // one found is kept.
    for (auto *layer :
         window->findChildren<uik::UIWindow *>(platform::NotificationPermissionDialog::layerName()))
        question = layer->isVisible() ? layer : question;
    ASSERT_TRUE(question);

    platform::Application application;
    // Two links arrive while the question is up. Only the newer, dashboard, opens once the
    // question is answered.
    ASSERT_TRUE(DeepLinkManager::applicationOpenOptions(application,
                                                        QUrl(QStringLiteral("doviridadi://following")), {}));
    ASSERT_TRUE(DeepLinkManager::applicationOpenOptions(application,
                                                        QUrl(QStringLiteral("doviridadi://dashboard")), {}));
    clock->settle();
    EXPECT_EQ(tabBar->selectedIndex(), 0) << "nothing opens beneath the question";
    // No path components are held while the question is up, so no screen can take the link
    // meanwhile.
    EXPECT_TRUE(DeepLinkManager::shared().pathComponents().isEmpty())
        << "no screen can take the link meanwhile";

    uik::UIButton *allow = nullptr;
    for (auto *button : question->findChildren<uik::UIButton *>())
        allow = button->titleForState(uik::UIControl::normal) == QStringLiteral("Allow") ? button : allow;
    ASSERT_TRUE(allow);
    ASSERT_TRUE(uik::drive::tap(*allow));
    clock->settle();
    // Deferred deletions are flushed, so the question's widgets are handled before the checks
    // below.
    uik::drive::flushDeferredDeletes();
    EXPECT_EQ(answers, QList<bool> {true});
    EXPECT_EQ(tabBar->selectedIndex(), 3) << "the newest link opens its tab";
    EXPECT_FALSE(DeepLinkManager::shared().url().has_value());

    // Once: the user goes on elsewhere, and nothing brings the link back.
    tabBar->setSelectedIndex(1);
    clock->settle();
    EXPECT_EQ(tabBar->selectedIndex(), 1);

    // With the question gone, a link opens at once again.
    ASSERT_TRUE(DeepLinkManager::shared().open(QUrl(QStringLiteral("doviridadi://followers"))));
    clock->settle();
    EXPECT_EQ(tabBar->selectedIndex(), 0);
}

// A link to another app of the catalogue, handed to the app while its tab bar is on screen, shows that app's
// details as the phone does when the link brings it back to the foreground.
TEST_F(TabBarTest, ALinkToAPromotedAppOverTheTabBarShowsItsDetails)
{
    signIn(true);
    auto tabBar = makeTabBar();
    UserFlowManager::Dependencies flow;
    // The flow sees a pop-up on display whenever the fixture has anything displayed.
    flow.isPopupOnDisplay = [this] {
        return displayed() != nullptr;
    };
    // Promoted apps are shown through PromotedApp, so the link below leads to the real details
    // screen.
    flow.showPromotedApp = [](const UserFlowManager::Node &node) {
        PromotedApp::showPromotedApp(node);
    };
    UserFlowManager::shared().setDependencies(flow);

    // The link's last path component is the app id; the details show that app with "deepLink" as
    // their source.
    ASSERT_TRUE(DeepLinkManager::shared().open(QUrl(QStringLiteral("doviridadi://promotedapp/1562093861"))));
    clock->settle();
    auto details = displayedAs<AppDetailsViewController>();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->app()->appId(), QStringLiteral("1562093861"));
    EXPECT_EQ(details->source(), QStringLiteral("deepLink"));
    EXPECT_EQ(details->nameLabel()->text(), QStringLiteral("Secuvant Pro: Security Check"));
    // This app's details list seven feature rows, against the linked app's one above.
    EXPECT_EQ(details->featureTableView()->numberOfRows(0), 7);
    waitForPopUpEntrance();
    uik::drive::tap(*details->actionButton());
    clock->settle();
    EXPECT_FALSE(displayed());
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened.first().toString().endsWith(QStringLiteral("-deepLink")));
    EXPECT_EQ(tabBar->selectedIndex(), 0);
}

TEST_F(TabBarTest, TheLinkTipIsShownOncePerTabBarAndNotAfterTheLinkWasUsed)
{
    auto tabBar = makeTabBar();
    tabBar->showMenuTip();
    ASSERT_EQ(TipManager::visibleTips().size(), 1);
    EXPECT_EQ(TipManager::visibleTips().first()->text(), QStringLiteral("Discover our other app"));
    EXPECT_TRUE(tabBar->appLinkTipShown());
    // A second call on the same tab bar adds no tip: there is still exactly one.
    tabBar->showMenuTip();
    EXPECT_EQ(TipManager::visibleTips().size(), 1);
    tabBar->hideTip();
    clock->settle();

    // A fresh tab bar in session 2 shows no tip, as the message says.
    setSession(2);
    makeTabBar()->showMenuTip();
    EXPECT_TRUE(TipManager::visibleTips().isEmpty()) << "session 2 is not in [1,3]";

    setSession(3);
    // In session 3, a recorded tap of the link tab alone keeps the tip away.
    setEventCount(QStringLiteral("a_menuLinkedApp"), 1);
    auto later = makeTabBar();
    later->showMenuTip();
    EXPECT_TRUE(TipManager::visibleTips().isEmpty()) << "the link tab was tapped before";
}

TEST_F(TabBarTest, TheSelectedTabShowsOnItsBackdrop)
{
    AppUI::applicationDidFinishLaunching(); // the bars' look of the app
    auto tabBar = makeTabBar({{QStringLiteral("menu"), QStringLiteral(R"(["Followers","Dashboard"])")},
                              {QStringLiteral("menuAppLinkFirstSession"), QStringLiteral("0")}});
    uik::UITabBar &bar = *tabBar->tabBar();
    const QImage followers = bar.grab().toImage();
    tabBar->setSelectedIndex(1);
    const QImage dashboard = bar.grab().toImage();
    ASSERT_TRUE(followers != dashboard) << "the current tab shows";
    // A corner of each tab, clear of its picture and title: lightened by white at 0.15 while selected.
    const auto lightened = [](QColor ground) {
        return QColor::fromRgbF(ground.redF() * 0.85f + 0.15f, ground.greenF() * 0.85f + 0.15f,
                                ground.blueF() * 0.85f + 0.15f);
    };
    const qreal scale = followers.devicePixelRatio();
    for (int tab = 0; tab < 2; ++tab) {
        SCOPED_TRACE(tab);
        // Three points in from the tab's top-left, scaled by the device pixel ratio to reach the
        // same spot in the grabbed image's pixels.
        const QPoint corner = (bar.itemRect(tab).topLeft() + QPointF(3, 3)).toPoint() * scale;
        // The same pixel is compared in the image where this tab is selected and in the one where
        // it is not.
        const QColor selected = (tab == 0 ? followers : dashboard).pixelColor(corner);
        const QColor other = (tab == 0 ? dashboard : followers).pixelColor(corner);
        const QColor expected = lightened(other);
        // A tolerance of 2 out of 255 allows for rounding between float colours and 8-bit pixels.
        EXPECT_NEAR(selected.red(), expected.red(), 2);
        EXPECT_NEAR(selected.green(), expected.green(), 2);
        EXPECT_NEAR(selected.blue(), expected.blue(), 2);
    }
    test::writeGalleryShot(bar, QStringLiteral("tab_bar_dashboard_selected"));
}

TEST_F(TabBarTest, TheLinkTipLiftsTheFloatingButtonsOfNewerAndOlderScreensAlike)
{
    struct NewerScreen final : FeatureViewControllerSwift
    {
        NewerScreen()
        {
            setTopElementManager(std::make_shared<TopElementManager>(QStringLiteral("Followers")));
        }
    };
    struct OlderScreen final : FeatureViewController
    {
        OlderScreen()
        {
            setTopElementManager(std::make_shared<TopElementManager>(QStringLiteral("Dashboard")));
        }
    };
    // One row per feature-screen base class, each on its own feature's tab.
    const struct
    {
        const char *kind;
        AppFeature::Case feature;
        std::function<std::shared_ptr<uik::UIViewController>()> make;
    } rows[] = {
        {"newer", AppFeature::followers,
         [] {
             return std::make_shared<NewerScreen>();
         }},
        {"older", AppFeature::dashboard,
         [] {
             return std::make_shared<OlderScreen>();
         }},
    };
    auto storyboard = uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.kind);
        const QString identifier = *TabBarController::tabIdentifier(row.feature);
        // The row is captured by reference; the rows array outlives each scene the loop makes. The
        // guard below restores the placeholder at the end of each pass.
        storyboard->registerScene(identifier,
                                  [&row] { return uik::UINavigationController::withRoot(row.make()); });
        const auto restore = qScopeGuard([&] {
            storyboard->registerScene(identifier, [] {
                return uik::UINavigationController::withRoot(
                    std::make_shared<FeaturePlaceholderViewController>());
            });
        });
        // A one-entry menu makes the row's screen the front tab.
        auto tabBar = makeTabBar(
            {{QStringLiteral("menu"), QStringLiteral(R"(["%1"])").arg(AppFeature(row.feature).rawValue())}});
        auto navigation
            = std::dynamic_pointer_cast<uik::UINavigationController>(tabBar->viewControllers().front());
        ASSERT_TRUE(navigation);
        auto screen = navigation->topViewController();
        // The overlay button is added after the screen is on the tab, so its frame here is its
        // resting position.
        uik::UIButton *button = AppUI::getOverlayButton();
        if (auto newer = std::dynamic_pointer_cast<NewerScreen>(screen))
            newer->addOverlayButton(button);
        else if (auto older = std::dynamic_pointer_cast<OlderScreen>(screen))
            older->addOverlayButton(button);
        else
            FAIL() << "no feature screen on the tab";
        const qreal rest = button->frame().bottom();

        // The tip comes 2 s after the call; the buttons rise half a second before it, over 0.2 s, easing in.
        tabBar->showMenuTip();
        clock->advance(1500ms);
        // At 1.5 s the button's frame is already 40 up at its target, while its presentation frame
        // starts moving there.
        EXPECT_DOUBLE_EQ(button->frame().bottom(), rest - 40);
        clock->advance(100ms);
        // At 1.6 s, halfway through the 0.2 s rise, the shown lift is under 16 of the 40. A linear
        // move would be at 20, so the rise eases in.
        const qreal halfway = rest - button->presentationFrame().bottom();
        EXPECT_GT(halfway, 0);
        EXPECT_LT(halfway, 16) << "slow at first";
        clock->advance(100ms);
        EXPECT_DOUBLE_EQ(button->presentationFrame().bottom(), rest - 40);

        // They come down the same way when the tip goes.
        tabBar->hideTip();
        clock->advance(100ms);
        // Going down, the first 100 ms leave the button still more than 24 above rest: the descent
        // also starts slowly.
        const qreal down = button->presentationFrame().bottom() - (rest - 40);
        EXPECT_GT(down, 0);
        EXPECT_LT(down, 16);
        clock->advance(100ms);
        EXPECT_DOUBLE_EQ(button->presentationFrame().bottom(), rest);
    }
}

TEST_F(TabBarTest, TheLinkTipLowersTheScreenItRaisedAfterATabSwitch)
{
    struct Raisable final : FeatureViewControllerSwift
    {
        // Each instance gets its own feature for its top-element manager.
        explicit Raisable(const QString &feature)
        {
            setTopElementManager(std::make_shared<TopElementManager>(feature));
        }
        uik::UIButton *button = nullptr;

    protected:
        void viewDidLoad() override
        {
            FeatureViewControllerSwift::viewDidLoad();
            // The button is made when the view loads, so the dashboard's exists only once its tab
            // has been shown, hence the isViewLoaded check below.
            button = AppUI::getOverlayButton();
            addOverlayButton(button);
        }
    };
    auto storyboard = uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
    std::shared_ptr<Raisable> followers;
    std::shared_ptr<Raisable> dashboard;
    // The factories keep the screens they make, so the test can reach both tabs' screens and
    // buttons.
    storyboard->registerScene(*TabBarController::tabIdentifier(AppFeature::followers), [&] {
        followers = std::make_shared<Raisable>(QStringLiteral("Followers"));
        return uik::UINavigationController::withRoot(followers);
    });
    storyboard->registerScene(*TabBarController::tabIdentifier(AppFeature::dashboard), [&] {
        dashboard = std::make_shared<Raisable>(QStringLiteral("Dashboard"));
        return uik::UINavigationController::withRoot(dashboard);
    });
    auto tabBar = makeTabBar({{QStringLiteral("menu"), QStringLiteral(R"(["Followers","Dashboard"])")}});
    ASSERT_TRUE(followers && dashboard);
    ASSERT_TRUE(followers->button);
    const qreal rest = followers->button->frame().bottom();

    tabBar->showMenuTip();
    clock->advance(2s);
    // QPointer turns null if the tip is deleted, so the checks on tip below never use a deleted
    // object.
    QPointer<PopTip> tip = tabBar->linkedAppTip();
    ASSERT_TRUE(tip && tip->hasAppeared());
    // The bottom constraint is -60 while raised and -20 at rest; the 40-point difference matches
    // the button's frame moving 40 up.
    EXPECT_DOUBLE_EQ(followers->overlayButtonBottomAnchorConstraint()->constant, -60);
    EXPECT_DOUBLE_EQ(followers->button->frame().bottom(), rest - 40);

    ASSERT_TRUE(uik::drive::tapTab(*tabBar, 1));
    clock->settle();
    ASSERT_TRUE(dashboard->isViewLoaded() && dashboard->button);
    const qreal otherRest = dashboard->button->frame().bottom();
    // A tap on the tip takes it away: the followers screen, raised by it, comes down; the dashboard, on
    // show now, was never raised and stays where it is.
    ASSERT_TRUE(tip && !tip->isDismissed());
    // The tip is tapped at its centre, mapped into window coordinates.
    ASSERT_TRUE(uik::drive::tapAt(*window, tip->mapTo(window.get(), tip->rect().center())));
    // 200 ms is the length of the move, as timed in the test above.
    clock->advance(200ms);
    // The followers screen, no longer on show, is still lowered back to -20.
    EXPECT_DOUBLE_EQ(followers->overlayButtonBottomAnchorConstraint()->constant, -20);
    EXPECT_DOUBLE_EQ(followers->button->frame().bottom(), rest);
    EXPECT_DOUBLE_EQ(dashboard->overlayButtonBottomAnchorConstraint()->constant, -20);
    EXPECT_DOUBLE_EQ(dashboard->button->frame().bottom(), otherRest);
}

TEST_F(TabBarTest, OneTabHidesTheBarAndDisablingLeavesTheLinkTab)
{
    AppUI::applicationDidFinishLaunching(); // the bars' look of the app, for the picture
    // A one-feature menu with the link tab off gives a single tab, and then the bar is hidden.
    auto single = makeTabBar({{QStringLiteral("menu"), QStringLiteral(R"(["Dashboard"])")},
                              {QStringLiteral("menuAppLinkFirstSession"), QStringLiteral("0")}});
    EXPECT_TRUE(single->isTabBarHidden());

    auto tabBar = makeTabBar();
    EXPECT_FALSE(tabBar->isTabBarHidden());
    const auto tabs = tabBar->viewControllers();
    // A badge is set on tab 1 so that disabling can be seen to clear it.
    tabs[1]->tabBarItem().setBadgeValue(QStringLiteral("3"));
    tabs[1]->tabBarItem().setBadgeColor(Qt::blue);
    tabBar->enableTabBar(false);
    // The default tab bar has five tabs; disabling turns off the four feature tabs, and the link
    // tab at index 4 stays enabled.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(tabs[i]->tabBarItem().isEnabled());
    EXPECT_TRUE(tabs[4]->tabBarItem().isEnabled()) << "the link tab is not touched";
    // Disabled titles use the onPrimary palette colour at 0.6 alpha.
    QColor dimmed = AppUI::color(AppUI::PaletteColor::onPrimary);
    dimmed.setAlphaF(0.6);
    EXPECT_EQ(tabs[0]->tabBarItem().titleColor(), dimmed);
    EXPECT_FALSE(tabs[1]->tabBarItem().badgeValue());
    EXPECT_FALSE(tabs[1]->tabBarItem().badgeColor().isValid()) << "back to the bar's own badge colour";
    EXPECT_FALSE(test::writeGalleryShot(*tabBar->tabBar(), QStringLiteral("tab_bar_disabled")).isEmpty());
    tabBar->enableTabBar(true);
    EXPECT_TRUE(tabs[0]->tabBarItem().isEnabled());
}

TEST_F(TabBarTest, AppearingAndReturningToTheForegroundReachTheStartUpMilestone)
{
    auto tabBar = makeTabBar();
    // Appearing once through makeTabBar records exactly one milestone, "startupEnd".
    EXPECT_EQ(milestones, QStringList {QStringLiteral("startupEnd")});
    // A later appearance with status 1 records a second milestone, makes this tab bar the
    // container controller, and logs no v_tabBar view event.
    tabBar->viewDidAppearExtendedWithStatus(1);
    EXPECT_EQ(milestones.size(), 2);
    EXPECT_EQ(ViewControllerManager::shared().containerController(), tabBar);
    EXPECT_TRUE(analytics.usage().eventsNamed(QStringLiteral("v_tabBar")).isEmpty());
}
