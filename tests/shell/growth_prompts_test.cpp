/*
 * Tests for the rating prompt, the follow prompt, the Facebook page prompt, and for these prompts
 * when the running app is missing from the catalogue. Each fixture builds on GrowthTest: it sets
 * remote values with set() and statistics with StatisticsHelper, calls the prompts' static show or
 * eligibility methods, then drives taps and the fake clock. Table-driven tests reset, at the start
 * of each row, every value the decision reads, because fixture state carries over from row to row.
 */
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/utils.h"
#include "core/utils/utils_swift.h"
#include "platform/app/asset_catalog.h"
#include "growth_fixture.h"
#include "shell/catalogue/app_manager.h"
#include "shell/growth/rate_app_view_controller.h"
#include "shell/growth/share_app_view_controller.h"
#include "shell/growth/twitter_fan_page_view_controller.h"
#include "shell/settings/settings_view_controller.h"
#include "shell/prompts/fan_page_modal_view_controller.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/feature/feature_view_controller_swift.h"
#include "ui_kit/style/app_ui.h"

#include "support/gallery.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

namespace uik = platform::uik;
using platform::seconds;
// Seconds in a day (86400), used to place stored dates relative to now().
constexpr qint64 kDay = 24 * 3600;

// ---- Rating

class RateAppTest : public test::GrowthTest
{
protected:
    // Every rating test starts with rating switched on, an interval of 30 days and the user marked
    // eligible, so the prompt can be due.
    RateAppTest()
    {
        showRoot();
        set(QStringLiteral("isRateAppEnabled"), QStringLiteral("true"));
        set(QStringLiteral("rateAppIntervalDays"), QStringLiteral("30"));
        StatisticsHelper::setAppRatingEligibility(true);
    }
    static qint64 now() { return Utils::unixTimeNow(); }
    std::shared_ptr<RateAppViewController> prompt() const
    {
        return std::dynamic_pointer_cast<RateAppViewController>(displayed());
    }
};

// Each row first restores every condition to "eligible", then changes just one of them, so a false
// result can be blamed on that row's change.
TEST_F(RateAppTest, EligibilityNeedsEveryCondition)
{
    struct Row
    {
        const char *what;
        std::function<void()> arrange;
        bool eligible;
    };
    const Row rows[] = {
        {"all conditions met", [] {}, true},
        {"rating switched off", [this] { set(QStringLiteral("isRateAppEnabled"), QStringLiteral("false")); },
         false},
        {"this version rated",
         [] { StatisticsHelper::setStat(QStringLiteral("ratedVersion"), UtilsSwift::appVersion()); }, false},
        {"an older version rated",
         [] { StatisticsHelper::setStat(QStringLiteral("ratedVersion"), QVariant("0.9")); }, true},
        {"not marked eligible", [] { StatisticsHelper::setAppRatingEligibility(false); }, false},
        {"asked 6 days ago",
         [] {
             // Six days since the last request blocks the prompt and eight days allows it, so the
             // required gap falls somewhere between the two.
             StatisticsHelper::setStat(QStringLiteral("appRatingRequestDate"), QVariant(now() - 6 * kDay));
         },
         false},
        {"asked 8 days ago",
         [] {
             StatisticsHelper::setStat(QStringLiteral("appRatingRequestDate"), QVariant(now() - 8 * kDay));
         },
         true},
    };
    for (const Row &row : rows) {
        set(QStringLiteral("isRateAppEnabled"), QStringLiteral("true"));
        StatisticsHelper::setAppRatingEligibility(true);
        StatisticsHelper::removeStat(QStringLiteral("ratedVersion"));
        StatisticsHelper::removeStat(QStringLiteral("appRatingRequestDate"));
        row.arrange();
        EXPECT_EQ(RateAppViewController::isRateAppEligible(), row.eligible) << row.what;
    }
}

// The request is stored as 10 days ago, past the gap the previous test requires, so only the
// interval and the update date decide. A non-numeric interval behaves as 30: 31 days is not a
// multiple but 90 is. Intervals of 0 and -1 drop the condition.
TEST_F(RateAppTest, TheIntervalOfDaysOfUseDecides)
{
    struct Row
    {
        const char *what;
        const char *interval;
        qint32 useDays;
        bool updatedSinceRequest;
        bool shown;
    };
    const Row rows[] = {
        {"a multiple of 30", "30", 60, false, true},
        {"no multiple of 30", "30", 61, false, false},
        {"updated since the last request", "30", 61, true, true},
        {"interval 0: no condition", "0", 61, false, true},
        {"interval -1: no condition", "-1", 7, false, true},
        {"no number: 30", "soon", 31, false, false},
        {"no number: 30, a multiple", "soon", 90, false, true},
    };
    for (const Row &row : rows) {
        // Each row starts from clean() and sets every statistic the decision reads, so no row
        // depends on the row before it.
        clean();
        set(QStringLiteral("rateAppIntervalDays"), QString::fromLatin1(row.interval));
        StatisticsHelper::setStat(QStringLiteral("useDaysCount"), row.useDays);
        StatisticsHelper::setStat(QStringLiteral("appRatingRequestDate"), QVariant(now() - 10 * kDay));
        // An update 9 days ago is later than the request 10 days ago, which counts as "updated
        // since the request"; 11 days ago is earlier and does not.
        StatisticsHelper::setStat(QStringLiteral("appLastUpdate"),
                                  QVariant(now() - (row.updatedSinceRequest ? 9 : 11) * kDay));
        EXPECT_EQ(RateAppViewController::showRateAppIfNeeded(), row.shown) << row.what;
        EXPECT_EQ(prompt() != nullptr, row.shown) << row.what;
        // The request is recorded when the prompt is due, never otherwise.
        EXPECT_EQ(StatisticsHelper::appRatingRequestDate() == now(), row.shown) << row.what;
    }
}

// The first Rate tap asks for a review through reviews and opens no URL, and it records the
// current version as rated.
TEST_F(RateAppTest, TheFirstRatingAsksForAReviewLaterOnesOpenTheStore)
{
    ASSERT_TRUE(RateAppViewController::showRateAppIfNeeded());
    ASSERT_TRUE(prompt());
    EXPECT_TRUE(prompt()->closeButton());
    waitForPopUpEntrance();
    uik::drive::tap(*prompt()->rateAppButton());
    clock->settle();
    EXPECT_FALSE(displayed());
    EXPECT_EQ(reviews->count, 1);
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_EQ(StatisticsHelper::ratedVersion(), UtilsSwift::appVersion());
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("v_rateApp")).size(), 1);

    // A later prompt, from the bar button (no new decision): the App Store page.
    StatisticsHelper::removeStat(QStringLiteral("ratedVersion"));
    StatisticsHelper::removeStat(QStringLiteral("appRatingRequestDate"));
    bool handled = false;
    // The tap runs the handler and logs an event that includes the passed "fans" in its name, as
    // a_fansRateAppButton.
    auto item
        = RateAppViewController::getBarButtonItemWithHandler([&] { handled = true; }, QStringLiteral("fans"));
    ASSERT_TRUE(item);
    placeOnBar({item});
    uik::drive::tap(*item);
    EXPECT_TRUE(handled);
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_fansRateAppButton")).size(), 1);
    ASSERT_TRUE(prompt());
    waitForPopUpEntrance();
    uik::drive::tap(*prompt()->rateAppButton());
    clock->settle();
    // The count stays at 1: this second rating goes to the store page instead of a new review
    // request.
    EXPECT_EQ(reviews->count, 1);
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(opener->opened.first(), UtilsSwift::appStorePageURL());
    EXPECT_EQ(opener->opened.first().scheme(), QStringLiteral("https")) << "a browser opens it";

    // Where nothing opens the page, the window says so and gives its address.
    opener->opens = false;
    // Instantiated and presented directly, so none of the eligibility checks apply.
    auto again = RateAppViewController::instantiate();
    ASSERT_TRUE(again->present(false));
    clock->settle();
    uik::drive::tap(*again->rateAppButton());
    clock->settle();
    ASSERT_EQ(opener->opened.size(), 2);
    auto alert = std::dynamic_pointer_cast<AlertViewControllerSwift>(displayed());
    ASSERT_TRUE(alert) << "the tap is not left without a sign";
    EXPECT_EQ(alert->addressView()->text(), opener->opened.last().toDisplayString());

    // With eligibility off, no bar item is made at all.
    StatisticsHelper::setAppRatingEligibility(false);
    EXPECT_FALSE(RateAppViewController::getBarButtonItemWithHandler({}, QStringLiteral("fans")));
}

TEST_F(RateAppTest, TheSettingsAndRatingButtonsShowTheirPicturesOrElseTheirTitles)
{
    auto settings = SettingsViewController::getBarButtonItemWithHandler({}, QStringLiteral("fans"), {});
    auto rate = RateAppViewController::getBarButtonItemWithHandler({}, QStringLiteral("fans"));
    ASSERT_TRUE(settings && rate);
    EXPECT_TRUE(settings->showsImage());
    EXPECT_TRUE(rate->showsImage());
    AppUI::applicationDidFinishLaunching(); // the bars' look of the app, for the picture
    placeOnBar({rate, settings});
    test::writeGalleryShot(*window, QStringLiteral("settings_and_rating_buttons"));

    // Without their pictures they still say what they do.
    QTemporaryDir empty;
    // An empty asset root means no picture is found. The root is reset before the ASSERT below so
    // that an early return cannot leave it pointing at the empty folder.
    platform::AssetCatalog::setRootForTesting(empty.path());
    auto bareSettings = SettingsViewController::getBarButtonItemWithHandler({}, QStringLiteral("fans"), {});
    auto bareRate = RateAppViewController::getBarButtonItemWithHandler({}, QStringLiteral("fans"));
    platform::AssetCatalog::setRootForTesting({});
    ASSERT_TRUE(bareRate);
    EXPECT_FALSE(bareRate->showsImage());
    EXPECT_EQ(bareRate->displayTitle(), QStringLiteral("Rate"));
    EXPECT_FALSE(bareSettings->showsImage());
    EXPECT_EQ(bareSettings->displayTitle(), QStringLiteral("Settings"));
}

// Cancel, and Escape as the keyboard's Cancel, decline and log it; the close button only closes.
TEST_F(RateAppTest, CancelAndEscapeLogTheDeclineTheCloseButtonOnlyCloses)
{
    // Each row presents a fresh prompt and declines it one way. logged is the number of
    // a_rateAppCancelButton events that the way should add.
    struct Row
    {
        const char *name;
        std::function<void(RateAppViewController &)> decline;
        qsizetype logged;
    };
    const std::vector<Row> rows {
        {"Cancel", [](RateAppViewController &shown) { uik::drive::tap(*shown.cancelButton()); }, 1},
        {"Escape", [this](RateAppViewController &) { uik::drive::pressKey(*window, Qt::Key_Escape); }, 1},
        {"close button", [](RateAppViewController &shown) { uik::drive::tap(*shown.closeButton()); }, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Counted per row because the events build up across rows.
        const qsizetype before
            = analytics.usage().eventsNamed(QStringLiteral("a_rateAppCancelButton")).size();
        auto shown = RateAppViewController::instantiate();
        ASSERT_TRUE(shown && shown->present(false, std::nullopt, std::nullopt));
        waitForPopUpEntrance();
        ASSERT_EQ(prompt(), shown);
        row.decline(*shown);
        clock->settle();
        EXPECT_FALSE(displayed());
        EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_rateAppCancelButton")).size() - before,
                  row.logged);
    }
    // None of the three ways asks for a review.
    EXPECT_EQ(reviews->count, 0);
}

// ---- Following the maker's page

class FanPageTest : public test::GrowthTest
{
protected:
    // The fan page prompt is switched on and given an account name and ID. The shared hooks are
    // copied, the growth hooks are added, and the result is installed; the previous hooks are kept
    // for the destructor.
    FanPageTest()
    {
        showRoot();
        set(QStringLiteral("isFanPagePopupEnabled"), QStringLiteral("true"));
        set(QStringLiteral("twitterFanPageUsername"), QStringLiteral("corvanthe"));
        set(QStringLiteral("twitterFanPageID"), QStringLiteral("778899"));
        ShellHooks hooks = ShellHooks::shared();
        installGrowthHooks(hooks);
        m_previousHooks = ShellHooks::install(hooks);
    }
    ~FanPageTest() override { ShellHooks::install(m_previousHooks); }

    std::shared_ptr<TwitterFanPageViewController> prompt() const
    {
        return std::dynamic_pointer_cast<TwitterFanPageViewController>(displayed());
    }
    std::shared_ptr<AlertViewControllerSwift> alert() const
    {
        return std::dynamic_pointer_cast<AlertViewControllerSwift>(displayed());
    }
    /// Shows the prompt as it would on its own, and taps Follow.
    void showAndFollow()
    {
        ASSERT_TRUE(TwitterFanPageViewController::showAutomatically(false));
        clock->settle();
        ASSERT_TRUE(prompt());
        uik::drive::tap(*prompt()->followButton());
    }

private:
    ShellHooks m_previousHooks;
};

// seen is the count of v_twitterFanPage and session is the count of a_sessionStart. On its own the
// prompt shows when never seen, or when seen once and the session is 3. Seen once in session 2, it
// shows nothing and asks about notifications instead. Through the chain it shows only when seen
// once in session 3.
TEST_F(FanPageTest, ShowsOnItsOwnOnceAndThroughTheChainOnlyInTheThirdSession)
{
    struct Row
    {
        const char *what;
        bool forced;
        qint32 seen;
        qint32 session;
        bool shown;
        int notificationPrompts;
    };
    const Row rows[] = {
        {"unforced, never seen", false, 0, 1, true, 0},
        {"unforced, seen once, session 2", false, 1, 2, false, 1},
        {"unforced, seen once, session 3", false, 1, 3, true, 0},
        {"chain, never seen (a fresh installation)", true, 0, 1, false, 0},
        {"chain, never seen, session 3", true, 0, 3, false, 0},
        {"chain, seen once, session 3", true, 1, 3, true, 0},
        {"chain, seen once, session 4", true, 1, 4, false, 0},
        {"chain, seen twice, session 3", true, 2, 3, false, 0},
    };
    for (const Row &row : rows) {
        clean();
        notificationPrompts = 0;
        setCount(QStringLiteral("v_twitterFanPage"), row.seen);
        setSession(row.session);
        // Forced means through a feature screen's prompt chain, which asks for the rating first.
        const bool shown = row.forced ? std::make_shared<FeatureViewControllerSwift>()->openModalView()
                                      : TwitterFanPageViewController::showAutomatically(false);
        EXPECT_EQ(shown, row.shown) << row.what;
        EXPECT_EQ(prompt() != nullptr, row.shown) << row.what;
        EXPECT_EQ(notificationPrompts, row.notificationPrompts) << row.what;
    }
    // The view event name has no "v_" prefix, while the counted statistic above is
    // v_twitterFanPage.
    EXPECT_EQ(TwitterFanPageViewController().getViewEventName(), QStringLiteral("twitterFanPage"));

    // A due rating prompt comes first in the chain.
    clean();
    set(QStringLiteral("isRateAppEnabled"), QStringLiteral("true"));
    // With rating due, the chain shows the rating prompt instead of the follow prompt.
    StatisticsHelper::setAppRatingEligibility(true);
    EXPECT_TRUE(std::make_shared<FeatureViewControllerSwift>()->openModalView());
    EXPECT_TRUE(std::dynamic_pointer_cast<RateAppViewController>(displayed()));
    set(QStringLiteral("isRateAppEnabled"), QStringLiteral("false"));

    // Never for a user who followed already, while switched off, or signed out.
    clean();
    setCount(QStringLiteral("v_twitterFanPage"), 0);
    // A count of 1 for the Follow button marks the user as having followed already.
    setCount(QStringLiteral("a_twitterFanPageButton"), 1);
    EXPECT_FALSE(TwitterFanPageViewController::showAutomatically(false));
    setCount(QStringLiteral("a_twitterFanPageButton"), 0);
    set(QStringLiteral("isFanPagePopupEnabled"), QStringLiteral("false"));
    EXPECT_FALSE(TwitterFanPageViewController::showAutomatically(false));
    set(QStringLiteral("isFanPagePopupEnabled"), QStringLiteral("true"));
    loggedIn = false;
    notificationPrompts = 0;
    EXPECT_FALSE(TwitterFanPageViewController::showAutomatically(false));
    EXPECT_EQ(notificationPrompts, 0) << "a signed-out user is not asked about notifications here either";
}

// The remote name holds a backslash followed by n. The label shows it as a real line break,
// prefixed with "@".
TEST_F(FanPageTest, NamesTheAccountAndFollowsItsId)
{
    set(QStringLiteral("twitterFanPageUsername"), QStringLiteral("corvanthe\\nfans"));
    ASSERT_TRUE(TwitterFanPageViewController::showAutomatically(false));
    ASSERT_TRUE(prompt());
    EXPECT_TRUE(prompt()->textLabel()->text().contains(QStringLiteral("@corvanthe\nfans")))
        << prompt()->textLabel()->text().toStdString();
    waitForPopUpEntrance();
    uik::drive::tap(*prompt()->followButton());
    // Follow uses the account ID, not the name.
    EXPECT_EQ(followed, (QStringList {"778899"}));
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_twitterFanPageButton")).size(), 1);

    // A successful follow brings up a confirming alert; the notification prompt waits until its
    // action runs.
    finish();
    clock->settle();
    ASSERT_TRUE(alert());
    EXPECT_EQ(notificationPrompts, 0) << "the handler waits for the confirmation";
    alert()->doAction();
    clock->settle();
    EXPECT_EQ(notificationPrompts, 1);
}

TEST_F(FanPageTest, AFollowErrorShowsTheErrorAlertThenTheNotificationPrompt)
{
    showAndFollow();
    // A failed follow logs e_error and shows an alert. The notification prompt comes only after
    // that alert's action.
    finish(platform::Error {QStringLiteral("TwitterAPIErrorDomain"), 161, QStringLiteral("limit"), {}});
    clock->settle();
    ASSERT_TRUE(alert());
    const auto errors = analytics.usage().eventsNamed(QStringLiteral("e_error"));
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(notificationPrompts, 0);
    alert()->doAction();
    clock->settle();
    EXPECT_FALSE(displayed());
    EXPECT_EQ(notificationPrompts, 1);
}

// With an empty ID the tap closes the prompt without calling follow, so nothing is pending and
// finish() is not called. The notification prompt follows at once.
TEST_F(FanPageTest, WithoutAnAccountIdTheButtonJustCloses)
{
    set(QStringLiteral("twitterFanPageID"), QString());
    showAndFollow();
    clock->settle();
    EXPECT_TRUE(followed.isEmpty());
    EXPECT_FALSE(displayed());
    EXPECT_EQ(notificationPrompts, 1);
}

// ---- The page prompt

class PageModalTest : public test::GrowthTest
{
protected:
    PageModalTest() { showRoot(); }

    // Presents animated, then settles the clock so the entrance is over before the test checks the
    // page.
    std::shared_ptr<FanPageModalViewController> present()
    {
        auto page = FanPageModalViewController::instantiate();
        EXPECT_TRUE(page->presentViewControllerAnimated(true));
        clock->settle();
        return page;
    }
    // The manager drops the page as soon as it closes, even while its view is still fading out.
    static bool isOpen(const std::shared_ptr<FanPageModalViewController> &page)
    {
        const auto &open = ModalViewControllerManager::sharedInstance().controllers();
        return std::find(open.begin(), open.end(), page) != open.end();
    }
};

TEST_F(PageModalTest, NeverShowsItselfAndCountsThePagesLikesUp)
{
    EXPECT_FALSE(FanPageModalViewController::showAutomatically());
    EXPECT_TRUE(ModalViewControllerManager::sharedInstance().controllers().empty());

    auto page = present();
    const auto app = AppManager::shared().currentApp();
    ASSERT_TRUE(app);
    EXPECT_EQ(page->textLabel()->text(),
              QStringLiteral("Like the %1 page on Facebook for tips, news and new features.")
                  .arg(app->shortName()));
    EXPECT_EQ(page->likeButton()->currentTitle(), QStringLiteral("Like our page"));
    EXPECT_TRUE(page->likesCountActivityIndicator()->isAnimating()) << "until the likes are known";
    EXPECT_TRUE(page->likesCountLabel()->isHidden());

    // The label counts up from 0 (20 after 0.05 s) and ends at the full number, formatted for the
    // locale.
    page->setLikesCount(1000);
    EXPECT_FALSE(page->likesCountActivityIndicator()->isAnimating());
    EXPECT_FALSE(page->likesCountLabel()->isHidden());
    EXPECT_EQ(page->likesCountLabel()->text(), QStringLiteral("0 people like it"));
    clock->advance(seconds(0.05));
    EXPECT_EQ(page->likesCountLabel()->text(), QStringLiteral("20 people like it"));
    clock->settle();
    EXPECT_EQ(page->likesCountLabel()->text(), QLocale().toString(1000) + QStringLiteral(" people like it"));
    EXPECT_EQ(page->likesCount(), 1000);

    // The close button fades it out.
    uik::drive::tap(*page->closeButton());
    // Closing removes the page from the manager at once; its view keeps its parent through the
    // fade, still there at 0.2 s and gone after settle().
    EXPECT_FALSE(isOpen(page));
    clock->advance(seconds(0.2));
    EXPECT_TRUE(page->view()->parentWidget()) << "still fading";
    clock->settle();
    EXPECT_FALSE(page->view()->parentWidget());
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(PageModalTest, TheLikeButtonClosesAtOnceThenOpensThePage)
{
    const QString id = QString::number(Utils::FacebookFanPageId());
    struct Row
    {
        const char *what;
        bool facebookInstalled;
        QString opened;
        bool opens = true;
    };
    const Row rows[] = {
        {"in the browser", false, QStringLiteral("https://www.facebook.com/") + id},
        {"in the Facebook app", true, QStringLiteral("fb://profile/") + id},
        {"nowhere: the window gives the address", false, QStringLiteral("https://www.facebook.com/") + id,
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        clean();
        analytics.usage().clear();
        opener->opened.clear();
        opener->installedSchemes
            = row.facebookInstalled ? QSet<QString> {QStringLiteral("fb")} : QSet<QString> {};
        opener->opens = row.opens;
        // Zero before the tap, so the EXPECT_GT below shows that the tap stored a like date.
        StatisticsHelper::setStat(QStringLiteral("fanPageLikeDate"), QVariant(qint64(0)));
        auto page = present();

        uik::drive::tap(*page->likeButton());
        // runPending runs only the tasks already due, without advancing time. The view is already
        // gone at that point, so there is no fade.
        clock->runPending();
        EXPECT_FALSE(isOpen(page));
        EXPECT_FALSE(page->view()->parentWidget()) << "no fade";
        clock->settle();
        EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_fanPageOpenButton")).size(), 1);
        EXPECT_GT(StatisticsHelper::fanPageLikeDate(), 0);
        ASSERT_EQ(opener->opened.size(), 1);
        EXPECT_EQ(opener->opened.first(), QUrl(row.opened));
        auto alert = std::dynamic_pointer_cast<AlertViewControllerSwift>(displayed());
        EXPECT_EQ(bool(alert), !row.opens);
        if (alert) {
            EXPECT_EQ(alert->addressView()->text(), row.opened);
        }
    }
}

// ---- Without the running app in the catalogue

class NoCurrentAppTest : public test::GrowthTest
{
protected:
    // The catalogue is replaced by one whose currentApp() is null, as the test asserts. This
    // bundle is installed over GrowthTest's, and the destructors restore them in reverse order.
    NoCurrentAppTest()
    {
        showRoot();
        GrowthServices services = GrowthServices::shared();
        services.catalogue = &m_catalogue;
        m_previous = GrowthServices::install(services);
    }
    ~NoCurrentAppTest() override { GrowthServices::install(m_previous); }

private:
    AppManager m_catalogue {QStringLiteral("no-such-app")};
    GrowthServices m_previous;
};

TEST_F(NoCurrentAppTest, TheRatingFollowAndSharePromptsShowAndAct)
{
    ASSERT_FALSE(GrowthServices::shared().catalogue->currentApp());

    auto rate = RateAppViewController::instantiate();
    ASSERT_TRUE(rate->present(false));
    clock->settle();
    // The app-name placeholder must not be left in the text when there is no current app.
    EXPECT_FALSE(rate->textLabel()->text().contains(QStringLiteral("%appName@")));
    uik::drive::tap(*rate->rateAppButton());
    clock->settle();
    EXPECT_EQ(reviews->count, 1);
    // The desktop's review request goes to the store page instead of the app's catalogue link.
    DesktopReviewRequester().requestReview();
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(opener->opened.first(), UtilsSwift::appStorePageURL());

    auto follow = TwitterFanPageViewController::instantiate();
    ASSERT_TRUE(follow->show({}));
    clock->settle();
    EXPECT_TRUE(follow->titleLabel()->text().isEmpty());
    set(QStringLiteral("twitterFanPageID"), QStringLiteral("778899"));
    uik::drive::tap(*follow->followButton());
    EXPECT_EQ(followed, (QStringList {"778899"}));
    finish();
    clock->settle();
    clean();

    set(QStringLiteral("shareAppURL"), QString());
    auto share = ShareAppViewController::instantiate();
    ASSERT_TRUE(share->show());
    clock->settle();
    const QString storeLink = Utils::appStoreTrackedUrl().toString();
    EXPECT_EQ(ShareAppViewController::shareURL(), storeLink);
    EXPECT_TRUE(share->messageTextView()->text().contains(storeLink));
    // Publishing goes through the postTweet hook, which records the text and leaves the completion
    // for finish().
    uik::drive::tap(*share->publishButton());
    ASSERT_EQ(posted.size(), 1);
    EXPECT_TRUE(posted.first().contains(storeLink));
    finish();
    clock->settle();
}

} // namespace
} // namespace velmorant
