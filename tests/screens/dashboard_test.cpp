/*
 * Drives the dashboard screen end to end against a simulated Twitter service, with request faults
 * injected by path and timers on a virtual clock. DashboardTest puts the shared DashboardManager
 * on the remote-config defaults, replaces the shell hooks so the rate prompt only records the
 * virtual time it was asked for, and stores an own profile with 1200 followers. open() builds the
 * dashboard tab as the tab bar does, waits in real time for the download, then settles the virtual
 * clock until cells or an alert show, noting dataShownAt as the base for later timings. The tests
 * then check widget lists, analytics, prompt and tip timings, cell and chart reuse, the promoted
 * app button and picture downloads.
 */
#include "core/config/remote_config_defaults.h"
#include "core/images/image_helper.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/file_helper.h"
#include "core/utils/utils.h"
#include "platform/qtuikit/animator.h"
#include "platform/qtuikit/appearance.h"
#include "platform/qtuikit/test_driver.h"
#include "platform/qtuikit/trace.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_tab_bar_controller.h"
#include "platform/qtuikit/ui_window.h"
#include "platform/settings/user_defaults.h"
#include "platform/twitterkit/twitter_kit_errors.h"
#include "sandbox/fault_injector.h"
#include "sandbox_screen_fixture.h"
#include "screens/best_time/best_time_model.h"
#include "screens/dashboard/dashboard_chart_scenes.h"
#include "screens/dashboard/dashboard_chart_view_controller.h"
#include "screens/dashboard/dashboard_scenes.h"
#include "screens/dashboard/dashboard_score_meter_cell.h"
#include "screens/dashboard/dashboard_view_controller.h"
#include "shell/growth/app_details_view_controller.h"
#include "shell/launch/shell_setup.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "social/model/content_item.h"
#include "social/rankings/dashboard_manager.h"
#include "social/twitter_client_fixture.h"
#include "support/gallery.h"
#include "support/recording_analytics.h"
#include "support/recording_url_opener.h"
#include "support/scoped_localization.h"
#include "support/uikit_fixture.h"
#include "ui_kit/dialogs/alert_view_controller.h"
#include "ui_kit/dialogs/dialog_scenes.h"
#include "ui_kit/dialogs/modal_view_controller.h"
#include "ui_kit/dialogs/modal_view_controller_swift.h"
#include "ui_kit/dialogs/popup_presenter.h"
#include "ui_kit/dialogs/revoked_login.h"
#include "ui_kit/dialogs_fixture.h"
#include "ui_kit/hooks/shell_hooks.h"
#include "ui_kit/photo_browser/photo_browser_view_controller.h"
#include "ui_kit/photo_browser/photo_grid_cell.h"
#include "ui_kit/photo_browser/photo_page_view.h"
#include "ui_kit/tips/pop_tip.h"
#include "ui_kit/tips/tip_manager.h"
#include "ui_kit/tracking/view_controller_manager.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace velmorant;
namespace uik = velmorant::platform::uik;
using sandbox::Fault;
using sandbox::FaultRule;
using namespace std::chrono_literals;

namespace {

// Timeline request path that fault rules target to make the dashboard's first download fail or
// return the wrong shape.
const QString UserTimeline = QStringLiteral("/1.1/statuses/user_timeline.json");
// App id given as the promotedAppButton config value and expected back in the tap event and at the
// end of the opened store link.
const QString PromotedApp = QStringLiteral("5830462714");

/// The dashboard in a navigation controller against the simulated Twitter service, with the English texts,
/// recorded analytics and prompts that only note when they were asked for.
class DashboardTest : public test::SandboxScreenTest
{
protected:
    // Scenes for the dashboard and its chart detail go on the fixture's storyboard.
    void SetUp() override
    {
        SandboxScreenTest::SetUp();
        registerDashboardScenes(storyboard);
        registerDashboardChartScenes(storyboard);

        // The shared manager gets a configuration built from the remote-config defaults, for its
        // settings and for its score formula; TearDown clears both.
        config->setDefaults(remoteConfigDefaultsDictionary());
        configuration = std::make_shared<RemoteConfiguration>(config, QStringLiteral("1.0.0"));
        DashboardManager::sharedInstance().setConfiguration(configuration);
        DashboardManager::sharedInstance().setFormulaConfiguration(configuration);

        // The platform is fixed to Twitter; the rate prompt only records the monotonic virtual
        // time and reports that it showed nothing; the other automatic prompts are unset. install
        // returns the hooks it replaced, which TearDown puts back.
        ShellHooks hooks = ShellHooks::shared();
        hooks.currentAppPlatform = [] {
            return Platform::twitter;
        };
        hooks.showRateAppIfNeeded = [this] {
            prompts << clock->monotonicNow();
            return false;
        };
        hooks.showFollowPageAutomatically = nullptr;
        hooks.showFanPageModalAutomatically = nullptr;
        hooks.showShareAppAutomatically = nullptr;
        previousHooks = ShellHooks::install(std::move(hooks));

        // These 1200 followers are the figure the loaded event reports even when the download
        // fails.
        write([this](StoreContext &context) {
            Profile own = Profile::findOrCreateEntityInContext(context, me);
            own.followerCount = 1200;
            own.save(context);
        });
    }

    // The screen's controllers are released before the base teardown; the hooks and the shared
    // manager's configurations are then put back so later tests start from their earlier state.
    void TearDown() override
    {
        dashboard.reset();
        navigation.reset();
        SandboxScreenTest::TearDown();
        ShellHooks::install(previousHooks);
        DashboardManager::sharedInstance().setConfiguration(nullptr);
        DashboardManager::sharedInstance().setFormulaConfiguration(nullptr);
    }

    // Sets the dashboardElements config value, a JSON list of widget ids read through the
    // configuration; call it before open().
    void setElements(const QString &json) { config->set(QStringLiteral("dashboardElements"), json); }

    /// Shows the dashboard's tab in the window, as the tab bar does, and lets its first download end in the
    /// list on view or in the alert.
    void open(bool retried = false)
    {
        // The tab identifier is dereferenced, so the dashboard feature must have a tab; its scene
        // is a navigation controller with the dashboard on top.
        navigation = std::dynamic_pointer_cast<uik::UINavigationController>(
            storyboard->instantiate(*TabBarController::tabIdentifier(AppFeature::dashboard)));
        ASSERT_TRUE(navigation);
        dashboard = std::dynamic_pointer_cast<DashboardViewController>(navigation->topViewController());
        ASSERT_TRUE(dashboard);
        // Configuration and feature are set before the window shows the view, which is what starts
        // the download.
        dashboard->setConfiguration(configuration);
        dashboard->setFeature(QStringLiteral("Dashboard"));
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // The download runs in real time (its retries wait on the virtual clock); the overlay then goes on
        // the virtual clock.
        const auto downloaded = [&] {
            return !dashboard->isLoadingScreenVisible()
                && !DashboardManager::sharedInstance().isDownloadingData();
        };
        // With retried set, the download's retries wait on the virtual clock, so that clock is
        // moved until the condition holds; otherwise real-time events are awaited.
        const bool done = retried ? test::spinOnVirtualTime(clock.clock(), downloaded) : waitFor(downloaded);
        ASSERT_TRUE(done);
        // Cells or an alert, whichever comes first; dataShownAt is taken at that moment, and
        // prompt and tip timings count from it.
        ASSERT_TRUE(settleUntil([&] { return !dashboard->dashboardCells().isEmpty() || alert(); }));
        dataShownAt = clock->monotonicNow();
        // The list becomes visible only once the loading overlay has gone on the virtual clock, so
        // a second wait is needed.
        ASSERT_TRUE(settleUntil([&] { return !dashboard->mainCollectionView()->isHidden() || alert(); }));
    }

    /// Moves the virtual clock on 20 ms at a time until the condition holds, within 10 s.
    bool settleUntil(const std::function<bool()> &condition)
    {
        // 500 steps of 20 ms make the 10 s limit; each step first lets pending real-time events
        // run, through a waitFor whose condition already holds, before moving the clock.
        for (int step = 0; step < 500 && !condition(); ++step) {
            waitFor([] { return true; });
            clock->advance(20ms);
        }
        return condition();
    }

    /// Covers the dashboard with another screen (as another tab does) and comes back to it.
    void leaveAndReturn(std::chrono::milliseconds away = 100ms)
    {
        // Unanimated push and pop leave no transition on the clock; runPending then runs the work
        // the return made due at once.
        navigation->pushViewController(std::make_shared<test::NamedScreen>(QStringLiteral("Other")), false);
        clock->advance(away);
        navigation->popViewController(false);
        clock->runPending();
    }

    /// The top media squares that show their picture.
    qsizetype mediaPicturesShown() const
    {
        // 0 when the card was never built; layoutIfNeeded places the media cells so cellForItem
        // can return them.
        auto *widget = qobject_cast<DashboardCollectionViewCellTopContentItems *>(
            card(QStringLiteral("TopContentItems")));
        if (!widget)
            return 0;
        widget->layoutIfNeeded();
        qsizetype shown = 0;
        for (qsizetype row = 0; row < dashboard->lunderwickElements().size(); ++row) {
            auto *cell = qobject_cast<MediaCollectionViewCell *>(
                widget->mediaCollectionView()->cellForItem({0, row}));
            // A row counts only when its cell exists and has an image set, so with every top item
            // loaded the count equals lunderwickElements().size().
            shown += cell && cell->imageView()->image().has_value();
        }
        return shown;
    }

    /// The picture requests for tweet pictures the server has seen.
    qsizetype tweetPictureRequests() const
    {
        qsizetype count = 0;
        // Counts over the sandbox's whole log, so callers compare against an earlier count to see
        // new requests.
        for (const sandbox::LogEntry &entry : sandbox->log().entries())
            count += entry.host == sandbox::Host::Images && entry.path.startsWith(QStringLiteral("/media/"));
        return count;
    }

    // Cells are keyed by ReusePrefix plus the widget id; value gives null for a widget whose cell
    // was not built.
    DashboardCollectionViewCell *card(const QString &widget) const
    {
        return dashboard->dashboardCells().value(DashboardCollectionViewCell::ReusePrefix + widget);
    }

    // Expects exactly one loaded event and returns an empty map when none came, so a failing test
    // still reaches its other checks.
    QVariantMap contentLoaded()
    {
        const QList<test::AnalyticsCall> events
            = analytics.usage().eventsNamed(QStringLiteral("v_dashboardLoaded"));
        EXPECT_EQ(events.size(), 1);
        return events.isEmpty() ? QVariantMap() : events.first().parameters;
    }

    /// The user's tweets by kind, as the store holds them: text posts, photos, videos.
    std::array<qint32, 3> storedKinds()
    {
        // Counts the own profile's top_element rows with group_type 1 by their item's
        // content_type; types 0, 1 and 2 land in their own slot and any other type is ignored.
        std::array<qint32, 3> kinds {};
        read([&](StoreContext &context) {
            const Profile own = *Profile::find(context, me);
            platform::Statement s = context.statement(
                "SELECT c.content_type, count(*) FROM top_element t JOIN content_item c ON c.rowid = "
                "t.content_item"
                " WHERE t.reference_profile = ? AND t.group_type = 1 GROUP BY c.content_type");
            s.bindAll(own.rowId);
            while (s.step())
                if (const int type = s.column<int>(0); type >= 0 && type < 3)
                    kinds[std::size_t(type)] = s.column<qint32>(1);
        });
        return kinds;
    }

    std::shared_ptr<RemoteConfiguration> configuration;
    std::shared_ptr<uik::UINavigationController> navigation;
    std::shared_ptr<DashboardViewController> dashboard;
    ShellHooks previousHooks;
    // Monotonic virtual times at which the rate prompt was asked for.
    QList<platform::Duration> prompts;
    // Monotonic virtual time when open() first saw cells or an alert; zero before that.
    platform::Duration dataShownAt {0};
};

} // namespace

// With no dashboardElements set the default list applies: four cards, plus Hashtags when the
// manager has hashtags, which this test requires further down.
TEST_F(DashboardTest, TheFirstAppearanceDownloadsAndShowsTheDefaultWidgetsWithTheirFigures)
{
    open();
    ASSERT_FALSE(alert());
    QStringList expected {QStringLiteral("Followers"), QStringLiteral("ContentItems"),
                          QStringLiteral("Engagement"), QStringLiteral("BestTimeToPost")};
    if (!DashboardManager::sharedInstance().getHashtags().isEmpty())
        expected << QStringLiteral("Hashtags");
    EXPECT_EQ(dashboard->dashboardElements(), expected);
    EXPECT_FALSE(dashboard->activityIndicator()->isAnimating());

    const QVariantMap parameters = contentLoaded();
    const std::array<qint32, 3> kinds = storedKinds();
    EXPECT_GT(kinds[0] + kinds[1] + kinds[2], 0);
    // The "Contents" text is rebuilt from the stored counts, so 3 text posts, 2 photos and no
    // videos must read "Posts: 3, Photos: 2, Videos: 0".
    EXPECT_EQ(parameters.value(QStringLiteral("Contents")).toString(),
              QStringLiteral("Posts: %1, Photos: %2, Videos: %3").arg(kinds[0]).arg(kinds[1]).arg(kinds[2]));
    EXPECT_EQ(parameters.value(QStringLiteral("Social score")).toInt(),
              DashboardManager::sharedInstance().socialScore());
    EXPECT_TRUE(parameters.contains(QStringLiteral("Normalized social score")));
    EXPECT_TRUE(parameters.contains(QStringLiteral("Normalized social score sector")));
    EXPECT_TRUE(parameters.contains(QStringLiteral("Comparison value")));
    EXPECT_TRUE(parameters.contains(QStringLiteral("Followers")));
    // A successful load counts one use; the failed-download test expects none.
    EXPECT_EQ(StatisticsHelper::useCount(), 1);

    // The prompts come 8 s after the data.
    clock->advance(dataShownAt + 7950ms - clock->monotonicNow());
    // The clock was moved to exactly 7.95 s after dataShownAt, however long open() had settled, so
    // the prompt is 0.05 s away and must arrive within the next 100 ms.
    EXPECT_TRUE(prompts.isEmpty());
    clock->advance(100ms);
    EXPECT_EQ(prompts.size(), 1);

    // The followers card as the manager's figures give it; no followers tab here, so no detail.
    auto *followers = qobject_cast<DashboardCollectionViewCellFollowers *>(card(QStringLiteral("Followers")));
    ASSERT_TRUE(followers);
    // getFollowerCountWithDate with no date gives the current count.
    EXPECT_EQ(followers->followersLabel()->text(),
              QString::number(DashboardManager::sharedInstance().getFollowerCountWithDate(std::nullopt)));
    EXPECT_EQ(followers->titleLabal()->text(),
              Utils::getLocalizedString("DASHBOARD_FOLLOWERS_TITLE").toUpper());
    EXPECT_TRUE(followers->detailButton()->isHidden());
    auto *engagement
        = qobject_cast<DashboardCollectionViewCellEngagement *>(card(QStringLiteral("Engagement")));
    ASSERT_TRUE(engagement);
    EXPECT_FALSE(engagement->likesView()->isHidden());
    EXPECT_TRUE(engagement->commentsView()->isHidden()) << "Twitter has no comments";
    EXPECT_FALSE(engagement->sharesView()->isHidden());
    EXPECT_EQ(engagement->chart()->data().dataSets.size(), 2) << "likes and retweets";
    EXPECT_FALSE(card(QStringLiteral("BestTimeToPost"))) << "only the cards on view are built";
    // Scrolling the fourth card into view and running pending work builds it.
    dashboard->mainCollectionView()->scrollToItem({0, 3}, false);
    clock->runPending();
    auto *bestTime
        = qobject_cast<DashboardCollectionViewCellBestTimeToPost *>(card(QStringLiteral("BestTimeToPost")));
    ASSERT_TRUE(bestTime);
    ASSERT_TRUE(dashboard->bestTimeModel());
    EXPECT_EQ(bestTime->textLabel()->text(), dashboard->bestTimeModel()->getBestHourText());
    EXPECT_GT(bestTime->chart()->numberOfRows(), 1);
    EXPECT_GT(bestTime->legend()->numberOfColumns(), 1);
    // The hashtags card opens their detail.
    ASSERT_TRUE(expected.contains(QStringLiteral("Hashtags"))) << "the demo account tweets hashtags";
    {
        // The fifth card is Hashtags once scrolled to.
        dashboard->mainCollectionView()->scrollToItem({0, 4}, false);
        clock->runPending();
        DashboardCollectionViewCell *hashtags = card(QStringLiteral("Hashtags"));
        ASSERT_TRUE(hashtags);
        hashtags->layoutIfNeeded();
        // From its button and from a tap on the card.
        for (const bool onButton : {true, false}) {
            // Both the detail button and selecting the cell must push the chart detail; it is
            // popped again, with a second on the clock after each move so the transitions end.
            ASSERT_TRUE(onButton ? uik::drive::tap(*hashtags->detailButton())
                                 : uik::drive::select(*dashboard->mainCollectionView(), {0, 4}));
            clock->advance(1s);
            EXPECT_TRUE(
                std::dynamic_pointer_cast<DashboardChartViewController>(navigation->topViewController()));
            navigation->popViewController(false);
            clock->advance(1s);
        }
    }
    // Back to the top so the screenshot shows the first cards.
    dashboard->mainCollectionView()->setContentOffset(QPointF(0, 0));
    clock->runPending();

    EXPECT_FALSE(
        test::writeScreenShot(navigation, uik::DeviceProfile::phone(), "dashboard_default", false).isEmpty());
}

// Every timeline download is cut mid-body, so the first load ends in an alert and no cards are
// built until the alert is closed.
TEST_F(DashboardTest, AFailedDownloadIsAlertedAndTheWidgetsComeOnlyOnceTheAlertIsClosed)
{
    sandbox->faults().add(FaultRule::always(UserTimeline, Fault::dropMidBody()));
    open();
    ASSERT_TRUE(alert());
    const QList<test::AnalyticsCall> errors = analytics.usage().eventsNamed(QStringLiteral("e_dashboard"));
    ASSERT_EQ(errors.size(), 1);
    // The screen's event names the failed query.
    EXPECT_FALSE(errors.first().parameters.value(QStringLiteral("Query")).toString().isEmpty());
    // The error's code and text belong to the error report, not to the screen's event.
    EXPECT_FALSE(errors.first().parameters.contains(QStringLiteral("Code")));
    EXPECT_FALSE(errors.first().parameters.contains(QStringLiteral("Description")));
    EXPECT_TRUE(dashboard->mainCollectionView()->isHidden());
    EXPECT_TRUE(dashboard->dashboardCells().isEmpty());
    EXPECT_TRUE(analytics.usage().eventsNamed(QStringLiteral("v_dashboardLoaded")).isEmpty());

    ASSERT_TRUE(uik::drive::tap(*alert()->alertButton()));
    // Closing the alert shows the list; the loaded event then carries only the stored follower
    // count, none of the figures that need downloaded tweets, and no use is counted.
    ASSERT_TRUE(settleUntil([&] { return !dashboard->mainCollectionView()->isHidden(); }));
    EXPECT_FALSE(dashboard->dashboardCells().isEmpty());
    const QVariantMap parameters = contentLoaded();
    EXPECT_EQ(parameters.value(QStringLiteral("Followers")), 1200);
    for (const char *figure : {"Social score", "Normalized social score", "Normalized social score sector",
                               "Comparison value", "Contents"})
        EXPECT_FALSE(parameters.contains(QLatin1String(figure))) << figure;
    EXPECT_EQ(StatisticsHelper::useCount(), 0);
}

TEST_F(DashboardTest, AFirstLoadAnsweredWithSomethingElseThanTweetsIsAlertedAsMalformed)
{
    // A well-formed 200 whose timeline is an object in place of the list of tweets.
    sandbox->faults().add(FaultRule::always(UserTimeline, Fault::wrongShape()));
    // Of the e_error events only those whose source is the dashboard are taken; there must be
    // exactly one, carrying the malformed-answer code.
    open();
    ASSERT_TRUE(alert());
    ASSERT_EQ(analytics.usage().eventsNamed(QStringLiteral("e_dashboard")).size(), 1);
    QList<qint64> reported;
    for (const test::AnalyticsCall &call : analytics.usage().eventsNamed(QStringLiteral("e_error"))) {
        if (call.parameters.value(QStringLiteral("Source")) == QStringLiteral("dashboard"))
            reported.append(call.parameters.value(QStringLiteral("Code")).toLongLong());
    }
    EXPECT_EQ(reported, QList<qint64> {platform::TwitterKitMalformedAnswerCode});
}

TEST_F(DashboardTest, EveryWidgetIsBuiltOnceKeptWhileScrollingAndBuiltAnewOnReturn)
{
    // The list names every widget, an unknown id and a repeat of "Score"; UserComparison drops out
    // too, since there is no app user.
    setElements(QStringLiteral(R"(["ScoreMeter","Score","UserComparison","Followers","TopContentItems",)"
                               R"("ContentItems","Engagement","BestTimeToPost","Hashtags","Nope","Score"])"));
    open();
    ASSERT_FALSE(alert());
    QStringList expected {QStringLiteral("ScoreMeter"),    QStringLiteral("Score"),
                          QStringLiteral("Followers"),     QStringLiteral("TopContentItems"),
                          QStringLiteral("ContentItems"),  QStringLiteral("Engagement"),
                          QStringLiteral("BestTimeToPost")};
    if (!DashboardManager::sharedInstance().getHashtags().isEmpty())
        expected << QStringLiteral("Hashtags");
    EXPECT_EQ(dashboard->dashboardElements(), expected)
        << "no app user: no comparison; unknown ids and repeats go";

    uik::UICollectionView &list = *dashboard->mainCollectionView();
    // The score meter is 355 by 196 on the phone and the fourth card, TopContentItems, 355 by 138.
    EXPECT_EQ(list.frameForItem({0, 0}).size(), QSizeF(355, 196));
    EXPECT_EQ(list.frameForItem({0, 3}).size(), QSizeF(355, 138));
    auto *meter = qobject_cast<DashboardCollectionViewCellScoreMeter *>(card(QStringLiteral("ScoreMeter")));
    ASSERT_TRUE(meter);
    // The meter's text starts on popularity string 0 and steps on from there.
    EXPECT_EQ(meter->scoreMeterLabel()->text(), dashboard->popularityStrings().value(0));

    // Scrolled away and back, the meter is the same card, its needle and text left running.
    clock->advance(700ms);
    // The text after 700 ms of stepping; scrolling to the end takes card 0 off view and back, and
    // it must return as the same cell with the same text, so scrolling neither rebuilds nor
    // restarts it.
    const QString midway = meter->scoreMeterLabel()->text();
    list.setContentOffset(QPointF(0, list.contentSize().height() - list.bounds().height()));
    clock->runPending();
    EXPECT_FALSE(list.cellForItem({0, 0}));
    list.setContentOffset(QPointF(0, 0));
    clock->runPending();
    EXPECT_EQ(list.cellForItem({0, 0}), meter);
    EXPECT_EQ(meter->scoreMeterLabel()->text(), midway);

    // Leaving the tab while the text steps and coming back builds every card again, the text from the start.
    leaveAndReturn();
    // After a return every card is built again and the text starts over at string 0.
    EXPECT_EQ(meter->scoreMeterLabel()->text(), dashboard->popularityStrings().value(0));
    const int sector = score_meter::sector(DashboardManager::sharedInstance().normalizedSocialScore());
    // The text reaches the score's sector after 500 ms × (sector + 1): sector 3 after 2000 ms.
    clock->advance(std::chrono::milliseconds(500 * (sector + 1)));
    EXPECT_EQ(meter->scoreMeterLabel()->text(), dashboard->popularityStrings().value(sector));

    EXPECT_FALSE(test::writeGalleryShot(*meter, "dashboard_score_meter_end").isEmpty());
    // Every card at once: the list as tall as its content.
    list.setContentOffset(QPointF(0, 0));
    // The list's frame is stretched to its content height so one shot holds every card.
    list.setFrame(QRectF(QPointF(0, 0), QSizeF(list.bounds().width(), list.contentSize().height())));
    EXPECT_FALSE(test::writeGalleryShot(list, "dashboard_all_widgets_list").isEmpty());
    EXPECT_FALSE(
        test::writeScreenShot(navigation, uik::DeviceProfile::phone(), "dashboard_all_widgets", false)
            .isEmpty());
}

// The three charts on view on the phone are drawn and their build counts noted; two
// leave-and-return visits with unchanged figures must leave every count as it was.
TEST_F(DashboardTest, ChartsShowingTheSameFiguresOnAReturnAreNotBuiltAgain)
{
    open();
    ASSERT_FALSE(alert());
    // The widgets on view on the phone, each with its chart.
    const auto charts = [this] {
        QList<uik::ChartView *> shown;
        for (const QString &widget : {QStringLiteral("Followers"), QStringLiteral("ContentItems")})
            if (auto *cell = qobject_cast<DashboardColumnChartCell *>(card(widget)))
                shown << cell->chart();
        if (auto *cell
            = qobject_cast<DashboardCollectionViewCellEngagement *>(card(QStringLiteral("Engagement"))))
            shown << cell->chart();
        return shown;
    };
    const auto builds = [&] {
        QList<int> counts;
        for (uik::ChartView *chart : charts())
            counts << chart->buildCount();
        return counts;
    };
    (void)navigation->view()->grab();
    // The grab above paints the view, which is what builds the charts the first time.
    const QList<int> first = builds();
    ASSERT_EQ(first.size(), 3);
    for (const int count : first)
        EXPECT_GT(count, 0);

    for (int visit = 0; visit < 2; ++visit) {
        leaveAndReturn();
        // The cells come back asynchronously, so wait until all three charts exist, then give 3 s
        // for delayed work before drawing.
        ASSERT_TRUE(settleUntil([&] { return charts().size() == 3; }));
        clock->advance(3s);
        (void)navigation->view()->grab();
        EXPECT_EQ(builds(), first) << "return " << visit + 1;
    }
}

TEST_F(DashboardTest, OnTheSmallPhoneTheMeterAndTheMediaAreSmaller)
{
    // The device profile is set before a new window is made, so the window takes the small phone's
    // 320-point width.
    uik::UIDevice::setProfile(uik::DeviceProfile::smallPhone());
    window = std::make_unique<uik::UIWindow>();
    setElements(QStringLiteral(R"(["ScoreMeter","TopContentItems","Engagement"])"));
    open();
    ASSERT_FALSE(alert());
    uik::UICollectionView &list = *dashboard->mainCollectionView();
    ASSERT_EQ(list.bounds().width(), 320);
    // Meter 300 by 156, media card 300 by 122, engagement 300 by 270; each media square is 86 by
    // 86.
    EXPECT_EQ(list.frameForItem({0, 0}).size(), QSizeF(300, 156));
    EXPECT_EQ(list.frameForItem({0, 1}).size(), QSizeF(300, 122));
    EXPECT_EQ(list.frameForItem({0, 2}).size(), QSizeF(300, 270));
    auto *media
        = qobject_cast<DashboardCollectionViewCellTopContentItems *>(card(QStringLiteral("TopContentItems")));
    ASSERT_TRUE(media);
    media->layoutIfNeeded();
    // One media cell per top item.
    EXPECT_EQ(media->mediaCollectionView()->numberOfItems(0), dashboard->lunderwickElements().size());
    ASSERT_FALSE(dashboard->lunderwickElements().isEmpty());
    EXPECT_EQ(media->mediaCollectionView()->frameForItem({0, 0}).size(), QSizeF(86, 86));
    EXPECT_TRUE(waitFor([&] {
        auto *first
            = qobject_cast<MediaCollectionViewCell *>(media->mediaCollectionView()->cellForItem({0, 0}));
        return first && first->imageView()->image().has_value();
    }));
    EXPECT_FALSE(
        test::writeScreenShot(navigation, uik::DeviceProfile::smallPhone(), "dashboard_width_320", false)
            .isEmpty());
}

TEST_F(DashboardTest, PromptsComeSixSecondsAfterAReturnOnThePhoneAndNeverOnThePad)
{
    // Phone first, then pad. Leaving 3 s after the data cancels the prompt still pending; the
    // return schedules a new one 6 s later, on the phone only.
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "pad" : "phone");
        uik::UIDevice::setProfile(pad ? uik::DeviceProfile::pad() : uik::DeviceProfile::phone());
        prompts.clear();
        open();
        ASSERT_FALSE(alert());
        clock->advance(3s);
        leaveAndReturn();
        const platform::Duration back = clock->monotonicNow();
        // 5.9 s after the return nothing yet; by 6.1 s the phone has one prompt and the pad none.
        clock->advance(5900ms);
        EXPECT_TRUE(prompts.isEmpty()) << "leaving cancelled the first";
        clock->advance(200ms);
        EXPECT_EQ(prompts.size(), pad ? 0 : 1);
        Q_UNUSED(back);
        // Both released so the next open() builds a fresh screen under the other device profile.
        dashboard.reset();
        navigation.reset();
    }
}

TEST_F(DashboardTest, ThePromotedAppButtonShowsInItsSessionsWithItsTipUntilItIsUsed)
{
    test::ScopedRecordingUrlOpener opener;
    registerShellScenes(storyboard); // the promoted app's details
    config->set(QStringLiteral("promotedAppButton"), PromotedApp);
    struct Case
    {
        qint32 session;
        bool signedIn;
        bool button;
    };
    // Only session 3 while signed in gets the button; session 6, or being signed out, gets none.
    for (const Case c : {Case {6, true, false}, Case {3, false, false}, Case {3, true, true}}) {
        // The trace reads session × 10 + signed-in, so 31 for session 3 signed in.
        SCOPED_TRACE(c.session * 10 + c.signedIn);
        // The session count comes from the a_sessionStart times_number statistic, set here before
        // each controller loads its view.
        StatisticsHelper::setStat(StatisticsHelper::getStatEventParameterCompleteName(
                                      QStringLiteral("a_sessionStart"), QStringLiteral("times_number")),
                                  c.session);
        if (!c.signedIn)
            kit->sessionStore().logOutUserID(QString::number(sandbox->demoUserId()));
        else
            signInDemo();
        // Built directly and its view loaded, since the button check follows loadViewIfNeeded.
        dashboard = std::make_shared<DashboardViewController>();
        dashboard->setConfiguration(configuration);
        dashboard->loadViewIfNeeded();
        EXPECT_EQ(dashboard->appPromotionButton() != nullptr, c.button);
    }
    signInDemo();
    open();
    ASSERT_FALSE(alert());
    uik::UIButton *button = dashboard->appPromotionButton();
    ASSERT_TRUE(button);
    ASSERT_EQ(TipManager::visibleTips().size(), 1);
    PopTip *tip = TipManager::visibleTips().first();
    // The tip is due 2 s after the data: not shown at 1.95 s, shown at 2.05 s, still up at 4.85 s
    // and gone by 5.85 s.
    clock->advance(dataShownAt + 1950ms - clock->monotonicNow());
    EXPECT_FALSE(tip->hasAppeared());
    clock->advance(100ms);
    EXPECT_TRUE(tip->hasAppeared());
    clock->advance(2800ms);
    EXPECT_FALSE(tip->isDismissed());
    clock->advance(1s);
    EXPECT_TRUE(TipManager::visibleTips().isEmpty());

    // One tap logs one a_promotedAppButton event carrying the app id and the dashboard as source.
    EXPECT_TRUE(uik::drive::tap(*button));
    const QList<test::AnalyticsCall> taps
        = analytics.usage().eventsNamed(QStringLiteral("a_promotedAppButton"));
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps.first().parameters.value(QStringLiteral("App")), PromotedApp);
    EXPECT_EQ(taps.first().parameters.value(QStringLiteral("Source")), QStringLiteral("dashboard"));
    // Not installed here: the app's details come up, whose button opens its store page.
    clock->settle();
    auto details
        = std::dynamic_pointer_cast<AppDetailsViewController>(PopupPresenter::shared().displayedContent());
    ASSERT_TRUE(details);
    EXPECT_EQ(details->app()->appId(), PromotedApp);
    // The popup's entrance must finish before its action button takes a tap.
    test::waitForPopUpEntrance(clock.clock());
    EXPECT_TRUE(uik::drive::tap(*details->actionButton()));
    clock->settle();
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened.first().path().endsWith(PromotedApp));
    // Reopened after the button was used, the button stays but its tip does not come back.
    dashboard.reset();
    navigation.reset();
    open();
    clock->advance(6s);
    EXPECT_TRUE(dashboard->appPromotionButton());
    EXPECT_TRUE(TipManager::visibleTips().isEmpty()) << "never again once the button was used";
}

// The cells are rebuilt twice while the first pictures are in flight, then the screen is torn down
// and 5 s of pending work run; the test has no check after that and passes when late arrivals
// cause no failure.
TEST_F(DashboardTest, PicturesArrivingAfterTheWidgetsWereBuiltAnewAreDropped)
{
    setElements(QStringLiteral(R"(["ScoreMeter","TopContentItems"])"));
    open();
    ASSERT_FALSE(alert());
    // Rebuilt twice while the pictures of the first building are on their way; then the screen goes.
    dashboard->reloadMainCollectionViewData();
    leaveAndReturn();
    auto *media
        = qobject_cast<DashboardCollectionViewCellTopContentItems *>(card(QStringLiteral("TopContentItems")));
    ASSERT_TRUE(media);
    media->layoutIfNeeded();
    // Waits only when there are top items, since with none no picture is asked for.
    if (!dashboard->lunderwickElements().isEmpty()) {
        ASSERT_TRUE(waitFor([&] {
            auto *first
                = qobject_cast<MediaCollectionViewCell *>(media->mediaCollectionView()->cellForItem({0, 0}));
            return first && first->imageView()->image().has_value();
        }));
    }
    dashboard.reset();
    navigation.reset();
    // The window lets go of the screen before pending events and timers run.
    window->setRootViewController(nullptr);
    waitFor([] { return true; });
    clock->settle(5s);
}

/// A browser's photos: pictures of the user's photo tweets on the simulated server.
class TweetPhotos final : public PhotoBrowserDelegate
{
public:
    // Reports the size of the photos list to the browser.
    qint64 numberOfPhotosInPhotoBrowser(PhotoBrowserViewController &) override { return photos.size(); }
    PhotoBrowserPhoto photoAtIndex(PhotoBrowserViewController &, qint64 index) override
    {
        // QList::value gives a default photo for an index out of range.
        return photos.value(index);
    }
    QList<PhotoBrowserPhoto> photos;
};

// Every /media/ picture is held back on the image host while the dashboard and two photo browsers
// ask for theirs; then every download is cancelled and the hold lifted, and each view must ask
// again when it is next drawn.
TEST_F(DashboardTest, PicturesWhoseDownloadsWereCancelledComeWhenTheirViewsAreDrawn)
{
    // The server holds every tweet picture back while the views ask for theirs.
    FaultRule held = FaultRule::always(QStringLiteral("^/media/"), Fault::hang());
    held.host = sandbox::Host::Images;
    // add returns the rule's handle, used below to lift the hold.
    const int holding = sandbox->faults().add(held);
    setElements(QStringLiteral(R"(["TopContentItems"])"));
    open();
    ASSERT_FALSE(alert());
    const qsizetype media = dashboard->lunderwickElements().size();
    ASSERT_GT(media, 0);

    // Beside the dashboard, on tabs of their own, two browsers of one of the user's photos (the server holds
    // no more requests than a host gets connections): one on the photo, one on its grid.
    auto photos = std::make_shared<TweetPhotos>();
    // Takes the first photo item by id and its picture's URL; a picture with no URL gives an empty
    // one.
    read([&](StoreContext &context) {
        platform::Statement s
            = context.statement("SELECT id FROM content_item WHERE content_type = 1 ORDER BY id LIMIT 1");
        while (s.step()) {
            ContentItem item;
            item.rowId = s.column<RowId>(0);
            if (const std::optional<Attachment> picture = item.picture(context))
                photos->photos.append(PhotoBrowserPhoto::withURL(QUrl(picture->url.value_or(QString()))));
        }
    });
    ASSERT_FALSE(photos->photos.isEmpty());
    auto page = std::make_shared<PhotoBrowserViewController>(photos);
    auto grid = std::make_shared<PhotoBrowserViewController>(photos);
    grid->startOnGrid = true;
    auto tabs = std::make_shared<uik::UITabBarController>();
    tabs->setViewControllers({navigation, uik::UINavigationController::withRoot(page),
                              uik::UINavigationController::withRoot(grid)});
    window->setRootViewController(tabs);
    clock->runPending();
    // Tabs 1 and 2 must each send a new picture request while the hold stands; tab 0 then returns
    // to the dashboard.
    for (const int tab : {1, 2, 0}) {
        const qsizetype asked = tweetPictureRequests();
        ASSERT_TRUE(uik::drive::tapTab(*tabs, tab));
        clock->runPending();
        if (tab != 0) {
            ASSERT_TRUE(waitFor([&] { return tweetPictureRequests() > asked; })) << "tab " << tab;
        }
    }
    const auto tile = [&] {
        auto *cell = qobject_cast<PhotoGridCell *>(grid->gridView()->cellForItem({0, 0}));
        return cell && cell->imageView()->image().has_value();
    };
    const auto pageShown = [&] {
        return page->pageView()->imageView()->image().has_value();
    };
    // Nothing has arrived anywhere yet, and the page view shows its spinner.
    ASSERT_EQ(mediaPicturesShown(), 0);
    ASSERT_FALSE(tile());
    ASSERT_FALSE(pageShown());
    EXPECT_TRUE(page->pageView()->activityIndicator()->isAnimating());

    // A reload of the top tweets cancels every download; then the server lets the pictures go.
    ImageHelper::sharedInstance().cancelAllDownloads();
    sandbox->faults().remove(holding);
    clock->runPending();
    EXPECT_TRUE(page->pageView()->activityIndicator()->isAnimating()) << "still to come, not failed";

    // The dashboard on view asks again as it is drawn; each browser as it comes on view and is drawn.
    (void)tabs->view()->grab();
    // Drawing the dashboard makes its cells ask again; each browser asks only once it is the
    // selected tab and drawn.
    EXPECT_TRUE(waitFor([&] { return mediaPicturesShown() == media; }));
    ASSERT_TRUE(uik::drive::tapTab(*tabs, 2));
    (void)tabs->view()->grab();
    EXPECT_TRUE(waitFor(tile));
    ASSERT_TRUE(uik::drive::tapTab(*tabs, 1));
    (void)tabs->view()->grab();
    EXPECT_TRUE(waitFor(pageShown));
    EXPECT_FALSE(page->pageView()->activityIndicator()->isAnimating());
    // The window lets go of the tabs before the fixture tears down.
    window->setRootViewController(nullptr);
}

// A second download converts the same tweets again and gives them new attachments while the
// dashboard keeps the items it read; after a return every picture must still show.
TEST_F(DashboardTest, TopMediaPicturesStillComeAfterAnotherDownloadConvertedTheirTweetsAgain)
{
    setElements(QStringLiteral(R"(["TopContentItems"])"));
    open();
    ASSERT_FALSE(alert());
    const qsizetype media = dashboard->lunderwickElements().size();
    ASSERT_GT(media, 0);
    ASSERT_TRUE(waitFor([&] { return mediaPicturesShown() == media; }));

    // Another download of the same tweets (the top tweets' own, say) converts them again: each gets new
    // attachments, while the dashboard keeps the tweets it read.
    const auto attachments = [&] {
        // Each top item's media row id as the store holds it now, looked up by the items the
        // dashboard read.
        QList<std::optional<RowId>> ids;
        read([&](StoreContext &context) {
            for (const RankedContentItem &item : dashboard->lunderwickElements())
                ids << ContentItem::fetch(context, item.contentItem.rowId)->media;
        });
        return ids;
    };
    const QList<std::optional<RowId>> before = attachments();
    bool downloaded = false;
    DashboardManager::sharedInstance().startDownloadWithProfile(*dashboard->profile(),
                                                                [&](OptionalError) { downloaded = true; });
    ASSERT_TRUE(waitFor([&] { return downloaded; }));
    // A changed list shows the second download really replaced the attachments.
    ASSERT_NE(attachments(), before);

    leaveAndReturn();
    EXPECT_TRUE(waitFor([&] { return mediaPicturesShown() == media; }));
}

// Both the tab's identifier and the feature's own view controller identifier must lead to a
// DashboardViewController, the first wrapped in a navigation controller.
TEST_F(DashboardTest, TheTabBarShowsTheDashboardInPlaceOfItsPlaceholder)
{
    registerShellScenes(storyboard);
    registerDashboardScenes(storyboard);
    const std::optional<QString> tab = TabBarController::tabIdentifier(AppFeature::dashboard);
    ASSERT_TRUE(tab);
    auto holder = std::dynamic_pointer_cast<uik::UINavigationController>(storyboard->instantiate(*tab));
    ASSERT_TRUE(holder);
    EXPECT_TRUE(std::dynamic_pointer_cast<DashboardViewController>(holder->topViewController()));
    EXPECT_TRUE(std::dynamic_pointer_cast<DashboardViewController>(
        storyboard->instantiate(*AppFeature(AppFeature::dashboard).viewControllerIdentifier())));
}

// Each key must resolve in English to a non-empty text other than the key itself.
TEST(DashboardTexts, EveryKeyTheDashboardShowsHasItsEnglishText)
{
    test::ScopedPreferredLanguages languages {QStringList {QStringLiteral("en")}};
    QStringList keys {"DASHBOARD_WIDGET_DETAIL_BUTTON",
                      "DASHBOARD_WIDGET_TOTAL_TEXT",
                      "DASHBOARD_WIDGET_VARIATION_TEXT",
                      "DASHBOARD_SCORE_METER_TITLE",
                      "DASHBOARD_SCORE_METER_MIN",
                      "DASHBOARD_SCORE_METER_MAX",
                      "DASHBOARD_SCORE_TITLE",
                      "DASHBOARD_USER_COMPARISON_TITLE",
                      "DASHBOARD_USER_COMPARISON_TEXT",
                      "DASHBOARD_FOLLOWERS_TITLE",
                      "DASHBOARD_TOP_CONTENT_ITEMS_TITLE",
                      "DASHBOARD_TOP_CONTENT_ITEMS_TITLE_TWITTER",
                      "DASHBOARD_CONTENT_ITEMS_TITLE",
                      "DASHBOARD_CONTENT_ITEMS_TITLE_TWITTER",
                      "DASHBOARD_ENGAGEMENT_TITLE",
                      "DASHBOARD_ENGAGEMENT_AVERAGE_TEXT",
                      "DASHBOARD_ENGAGEMENT_AVERAGE_TEXT_TWITTER",
                      "DASHBOARD_ENGAGEMENT_LIKES_TEXT",
                      "DASHBOARD_ENGAGEMENT_COMMENTS_TEXT",
                      "DASHBOARD_ENGAGEMENT_SHARES_TEXT",
                      "DASHBOARD_ENGAGEMENT_SHARES_TEXT_TWITTER",
                      "DASHBOARD_BEST_TIME_TO_POST_TITLE",
                      "DASHBOARD_BEST_TIME_TO_POST_TITLE_TWITTER",
                      "DASHBOARD_HASHTAGS_TITLE",
                      "PROMOTED_APP_TIP"};
    // Score meter texts for sectors 0 to 6, numbered with two digits: sector 3 gives
    // DASHBOARD_SCORE_METER_TEXT_03.
    for (int sector = 0; sector < 7; ++sector)
        keys << QStringLiteral("DASHBOARD_SCORE_METER_TEXT_%1").arg(sector, 2, 10, QLatin1Char('0'));
    for (const QString &key : keys) {
        const QString text = Utils::getLocalizedString(key);
        EXPECT_FALSE(text.isEmpty()) << key.toStdString();
        EXPECT_NE(text, key);
    }
    // The formats take exactly what the widgets give them.
    EXPECT_EQ(Utils::getLocalizedString("DASHBOARD_ENGAGEMENT_TITLE").count(QStringLiteral("%d")), 1);
    // Each format holds exactly one placeholder of the kind its widget passes: an integer for the
    // engagement title, a float with no decimals for the comparison text.
    EXPECT_EQ(Utils::getLocalizedString("DASHBOARD_USER_COMPARISON_TEXT").count(QStringLiteral("%.0f")), 1);
}
