/*
 * Tests the profile detail screen against a sandboxed Twitter-like service: each test seeds the
 * store, opens the screen and checks its labels, buttons, list cells, requests and analytics.
 * SetUp picks three accounts from the sandbox's follow graph by how they relate to the demo user
 * and gives each of them, and the user, a store row. open() pushes the detail from ListScreen,
 * whose prepareForSegue hands over the platform and both profiles; settle() then runs the store,
 * the clock and the network until the screen's spinner stops. Faults injected per request path,
 * REST request counts and recorded analytics events let the tests drive failures and observe them.
 */
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/file_helper.h"
#include "core/utils/utils.h"
#include "platform/qtuikit/appearance.h"
#include "platform/qtuikit/test_driver.h"
#include "platform/qtuikit/trace.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_window.h"
#include "platform/settings/user_defaults.h"
#include "sandbox/fault_injector.h"
#include "sandbox_screen_fixture.h"
#include "screens/detail/detail_scenes.h"
#include "screens/detail/element_detail_view_controller.h"
#include "screens/detail/user_detail_collection_view_cell_facebook.h"
#include "screens/detail/user_detail_collection_view_cell_instagram.h"
#include "screens/detail/user_detail_collection_view_cell.h"
#include "screens/detail/user_detail_view_controller.h"
#include "social/engine/top_element_manager.h"
#include "social/model/attachment.h"
#include "social/profiles/profile_operations.h"
#include "social/twitter_client_fixture.h"
#include "support/fake_media_player.h"
#include "support/gallery.h"
#include "support/ink.h"
#include "support/recording_analytics.h"
#include "support/scoped_localization.h"
#include "support/uikit_fixture.h"
#include "ui_kit/controls/styled_button.h"
#include "ui_kit/dialogs/alert_view_controller.h"
#include "ui_kit/dialogs/dialog_scenes.h"
#include "ui_kit/dialogs/modal_view_controller_swift.h"
#include "ui_kit/dialogs/popup_presenter.h"
#include "ui_kit/dialogs/revoked_login.h"
#include "ui_kit/tracking/view_controller_manager.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace velmorant;
namespace uik = velmorant::platform::uik;
using sandbox::Fault;
using sandbox::FaultRule;

namespace {

// Exact paths of the account lookup and the relationship lookup. Tests use them both to inject
// faults into those requests and to count how often the screen sent them, so they must equal the
// paths the sandbox logs.
const QString UserShow = QStringLiteral("/1.1/users/show.json");
const QString FriendshipShow = QStringLiteral("/1.1/friendships/show.json");

/// A list that opens the details as the later lists will: it sets the inputs in `prepareForSegue`.
class ListScreen final : public uik::UIViewController
{
public:
    QString className() const override { return QStringLiteral("ListScreen"); }
    // Hands the inputs over only when the segue leads to a profile detail. Any other destination,
    // such as the element detail that BothDetailSeguesOpenFromAnyScreen opens, is pushed with
    // nothing set, and the sender argument is ignored.
    void prepareForSegue(uik::UIStoryboardSegue &segue, const std::shared_ptr<void> &) override
    {
        if (auto detail = std::dynamic_pointer_cast<UserDetailViewController>(segue.destination())) {
            detail->platform = platform;
            detail->referenceProfile = reference;
            detail->profile = shown;
        }
    }
    // The detail's platform; open() overrides it, and the tests pass 1 to get the Facebook cells
    // and 2 to get the Instagram cells.
    qint32 platform = 3;
    Profile reference;
    Profile shown;
};

/// The profile detail against the simulated Twitter service, pushed from a list in the main window, with
/// recorded analytics and the English texts.
class UserDetailTest : public test::SandboxScreenTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first, as the storyboard, sandbox, config and window used below come
        // from the base fixture.
        SandboxScreenTest::SetUp();
        // The detail scenes must be registered before any segue or instantiate asks for them.
        registerDetailScenes(storyboard);
        // The lists come from the storyboard, as the tab bar makes them.
        storyboard->registerScene(QStringLiteral("ListScreen"),
                                  [] { return std::make_shared<ListScreen>(); });

        // Accounts not refreshed yet have no picture address: the fallback picture comes from the simulated
        // picture host, never from the real one.
        config->set(QStringLiteral("profileDefaultPictureUrl"),
                    QStringLiteral("%1/profile_images/%2/%3_400x400.jpg")
                        .arg(sandbox->baseUrl(sandbox::Host::Images).toString(), me,
                             sandbox->world().user(sandbox->demoUserId())->pictureStem));
        // The followed account is the first of the demo user's friends who does not follow back.
        // Its detail therefore shows an unfollow button and no follows-you line.
        const auto friends = sandbox->world().graph().list(sandbox->demoUserId(),
                                                           sandbox::FollowGraph::Direction::Friends);
        for (const qint64 id : *friends) {
            if (!sandbox->world().follows(id, sandbox->demoUserId())) {
                followed = QString::number(id);
                break;
            }
        }
        const auto followers = sandbox->world().graph().list(sandbox->demoUserId(),
                                                             sandbox::FollowGraph::Direction::Followers);
        // The fan is the first follower; TheFollowsYouLineFollowsTheLatestRefresh expects its
        // detail to show the incoming relationship at first.
        fan = QString::number(followers->front());
        // Walks the sandbox's stranger ids from n = 0 until one is followed in neither direction.
        // pick starts at 0, so the body runs at least once. If strangerId(0) follows the demo
        // user, for instance, strangerId(1) is tried next.
        qint64 pick = 0;
        for (quint64 n = 0; !pick || sandbox->world().follows(sandbox->demoUserId(), pick)
                            || sandbox->world().follows(pick, sandbox->demoUserId());
             ++n)
            pick = sandbox->world().strangerId(n);
        stranger = QString::number(pick);
        // Every test that opens the followed account relies on this pick; an empty id stops the
        // test here, after the other picks are made.
        ASSERT_FALSE(followed.isEmpty());
        // stored() and the seeding helpers dereference Profile::find, so each of the four ids
        // needs a row before any test reads it.
        write([this](StoreContext &context) {
            for (const QString &id : {me, followed, fan, stranger})
                Profile::findOrCreateEntityInContext(context, id);
        });
    }

    void TearDown() override
    {
        // Releases the fixture's own references to the list, the detail and the navigation before
        // the base teardown runs.
        list.reset();
        detail.reset();
        navigation.reset();
        SandboxScreenTest::TearDown();
    }

    // Reads the account's profile in one read block. The id must have a row, because the result of
    // Profile::find is dereferenced.
    Profile stored(const QString &id)
    {
        Profile found;
        read([&](StoreContext &context) { found = *Profile::find(context, id); });
        return found;
    }

    /// Shows the list in a navigation controller and opens the account's detail through its segue, then
    /// lets every request of the appearance finish.
    void open(const QString &id, bool isPrivate = false, qint32 platform = 3)
    {
        // Each call builds a fresh list and navigation. The loops that open the screen several
        // times therefore start from a new screen every time.
        list = std::static_pointer_cast<ListScreen>(storyboard->instantiate(QStringLiteral("ListScreen")));
        list->platform = platform;
        list->reference = stored(me);
        list->shown = stored(id);
        // Privacy is set only on the profile handed to the detail and is not written to the store,
        // so stored() still returns the account as public.
        list->shown.isPrivate = isPrivate;
        navigation = uik::UINavigationController::withRoot(list);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // One second of clock after the segue lets its push end, so the detail is on top of the
        // navigation when it is fetched.
        ASSERT_TRUE(list->performSegue(QStringLiteral("showProfileDetail")));
        clock->settle(std::chrono::seconds(1));
        detail = std::dynamic_pointer_cast<UserDetailViewController>(navigation->topViewController());
        ASSERT_TRUE(detail);
        // Waits for the lookups that the first appearance started.
        settle();
    }

    /// Runs the network, the store and the clock until the screen's spinner has stopped.
    void settle()
    {
        // Each try drains the store's queue and the clock's pending work, so completions that hop
        // through either of them get delivered. The loop ends when the detail's spinner stops.
        spin([&] {
            DatabaseHelper::store()->waitUntilIdle();
            clock->runPending();
            return !detail->activityIndicator()->isAnimating();
        });
        // One more second lets any animation started by the last answer finish.
        clock->settle(std::chrono::seconds(1));
    }

    /// Covers the detail with another screen and comes back to it.
    void appearAgain()
    {
        // Pushing and popping without animation makes the detail disappear and appear again, which
        // starts a new refresh. Tests count that refresh with restRequests, expecting two lookups
        // after one call.
        navigation->pushViewController(std::make_shared<test::NamedScreen>(QStringLiteral("Other")), false);
        clock->settle(std::chrono::seconds(1));
        navigation->popViewController(false);
        clock->settle(std::chrono::seconds(1));
        settle();
    }

    int restRequests(const QString &path) const
    {
        // Adds one for each logged REST entry with exactly this path. The log keeps growing
        // through the test unless it is cleared, as
        // ThePictureIsAskedAtTheVariantThatFitsItsView... does.
        int count = 0;
        for (const sandbox::LogEntry &entry : sandbox->log().entries())
            count += entry.host == sandbox::Host::Rest && entry.path == path;
        return count;
    }

    /// The error events of the screen's own requests (the account's picture has its own, managed).
    QList<test::AnalyticsCall> errorsFrom(const QString &source)
    {
        QList<test::AnalyticsCall> found;
        // Only e_error events with the given Source count, leaving out those whose Notes name the
        // profile picture download.
        for (const test::AnalyticsCall &call : analytics.usage().eventsNamed(QStringLiteral("e_error")))
            if (call.parameters.value(QStringLiteral("Source")) == source
                && call.parameters.value(QStringLiteral("Notes")) != QStringLiteral("Profile picture download"))
                found.append(call);
        return found;
    }

    // The localized text for the key, so label checks follow whatever localization is active
    // rather than fixed English.
    static QString text(const char *key) { return Utils::getLocalizedString(QString::fromLatin1(key)); }

    /// Tweets the account took part in: the user's own, liked by the account, newest last.
    void addTweetsInCommon(const QList<std::pair<QString, std::optional<QSize>>> &tweets)
    {
        // Each tweet is authored by the user and gets a like row for the followed account. Its
        // created date grows by one minute per id: id 2 gets 1'700'000'120'000, which is later
        // than id 1's 1'700'000'060'000.
        write([&](StoreContext &context) {
            const Profile mine = *Profile::find(context, me);
            const Profile theirs = *Profile::find(context, followed);
            for (const auto &[id, photo] : tweets) {
                ContentItem tweet = ContentItem::findOrCreateEntityInContext(context, id);
                tweet.actor = mine.rowId;
                tweet.createdDate = 1'700'000'000'000 + id.toLongLong() * 60'000;
                tweet.text = QStringLiteral("A tweet liked by both of us, number %1").arg(id);
                if (photo) {
                    Attachment media;
                    media.type = 1;
                    // Picture addresses point to a /missing/ path on the simulated image host, so
                    // the download fails. The stored width and height still size the card.
                    media.url = sandbox->baseUrl(sandbox::Host::Images).toString()
                                + QStringLiteral("/missing/%1.jpg").arg(id);
                    media.width = photo->width();
                    media.height = photo->height();
                    // The attachment is saved before its rowId is read into the tweet.
                    media.save(context);
                    tweet.media = media.rowId;
                }
                tweet.save(context);
                context.execute("INSERT INTO content_item_like(content_item, profile, position) VALUES (?, ?, 0)",
                                tweet.rowId, theirs.rowId);
            }
        });
    }

    /// A post of the user's, liked by the followed account: of a type, with media of that size (a video's
    /// with its still picture), addressed to the followed account when asked.
    struct PostInCommon
    {
        QString id;
        qint16 type = 0;
        QString text = {};
        std::optional<QSize> media = std::nullopt;
        bool toFollowed = false;
    };
    // The address of a post's media on the simulated image host; InstagramPhotosFillTheirItems...
    // compares the video player's item with it.
    QString mediaAddress(const QString &id, const char *extension) const
    {
        return sandbox->baseUrl(sandbox::Host::Images).toString()
            + QStringLiteral("/missing/%1.%2").arg(id, QLatin1String(extension));
    }
    void addPostsInCommon(const QList<PostInCommon> &posts)
    {
        // Names the user and the followed account. The Facebook cells show these names as a post's
        // source, for example "Ada Lindqvist ► Bo Farrell" for a post addressed to the followed
        // account.
        write([&](StoreContext &context) {
            Profile mine = *Profile::find(context, me);
            mine.name = QStringLiteral("Ada Lindqvist");
            mine.save(context);
            Profile theirs = *Profile::find(context, followed);
            theirs.name = QStringLiteral("Bo Farrell");
            theirs.save(context);
            for (const PostInCommon &post : posts) {
                ContentItem item = ContentItem::findOrCreateEntityInContext(context, post.id);
                item.type = post.type;
                item.actor = mine.rowId;
                item.createdDate = 1'700'000'000'000 + post.id.toLongLong() * 60'000;
                item.text = post.text;
                if (post.toFollowed)
                    item.target = theirs.rowId;
                if (post.media) {
                    Attachment media;
                    // A type 2 post gets a type 2 attachment with an mp4 address and a separate
                    // still picture. Any other post with media gets a type 1 attachment with a jpg
                    // address.
                    media.type = post.type == 2 ? 2 : 1;
                    media.url = mediaAddress(post.id, post.type == 2 ? "mp4" : "jpg");
                    media.width = post.media->width();
                    media.height = post.media->height();
                    if (post.type == 2) {
                        Attachment still;
                        still.type = 1;
                        still.url = mediaAddress(post.id, "jpg");
                        // The still is saved first, so its rowId exists when the video refers to
                        // it.
                        still.save(context);
                        media.image = still.rowId;
                    }
                    media.save(context);
                    item.media = media.rowId;
                }
                item.save(context);
                // The like row ties the post to the followed account, which is what puts it among
                // the items in common.
                context.execute(
                    "INSERT INTO content_item_like(content_item, profile, position) VALUES (?, ?, 0)",
                    item.rowId, theirs.rowId);
            }
        });
    }
    template<class Cell> Cell *cellAt(qint64 item)
    {
        // Returns null when no cell is loaded at that item of section 0, or when the cell is of
        // another class. Tests therefore assert on it before use.
        return dynamic_cast<Cell *>(detail->listCollectionView()->cellForItem({0, item}));
    }

    std::shared_ptr<ListScreen> list;
    std::shared_ptr<uik::UINavigationController> navigation;
    std::shared_ptr<UserDetailViewController> detail;
    // The three accounts picked in SetUp, as decimal ids.
    QString followed, fan, stranger;
};

TEST_F(UserDetailTest, APrivateAccountShowsItsNamesAndTheNoticeWithoutAskingTwitter)
{
    // The names are set in the store only; the private account must show them without any lookup.
    write([&](StoreContext &context) {
        Profile profile = *Profile::find(context, followed);
        profile.name = QStringLiteral("Quiet Person");
        profile.username = QStringLiteral("quiet");
        profile.save(context);
    });
    open(followed, true);
    // A private account sends neither an account lookup nor a relationship lookup.
    EXPECT_EQ(restRequests(UserShow) + restRequests(FriendshipShow), 0);
    EXPECT_EQ(detail->nameLabel()->text(), "Quiet Person");
    EXPECT_EQ(detail->usernameLabel()->text(), "@quiet");
    EXPECT_EQ(detail->listTitleLabel()->text(), text("USERDETAIL_PRIVATE_ACCOUNT"));
    EXPECT_FALSE(detail->listTitleLabel()->isHidden());
    EXPECT_TRUE(detail->profileDataView()->isHidden());
    EXPECT_TRUE(detail->relationshipButtonView()->isHidden());
    EXPECT_FALSE(detail->listElements());
    // The picture still arrives. A profile that was never refreshed has no picture address, so the
    // fallback address set in SetUp is used.
    EXPECT_TRUE(spin([&] { return detail->profilePictureImageView()->image().has_value(); }));
    // Checked again after the picture has come, so the picture's load did not start a lookup
    // either.
    EXPECT_EQ(restRequests(UserShow) + restRequests(FriendshipShow), 0);
    const QString shot = test::writeScreenShot(navigation, uik::DeviceProfile::phone(), "user_detail_private");
    EXPECT_FALSE(shot.isEmpty());
}

TEST_F(UserDetailTest, EachFailedLookupEndsInItsLabelOrInOneAlertThatLeadsBackToTheList)
{
    // A case with a label expects that text in the username label and no alert. A null label
    // expects the error path with exactly one alert.
    const struct
    {
        const char *what;
        Fault fault;
        const char *label; // none: the alert
    } cases[] = {
        {"404", Fault::notFound(), "USERDETAIL_DELETED_USER"},
        {"403 with code 63", Fault::suspended(), "USERDETAIL_SUSPENDED_USER"},
        {"another 403", Fault::accountLocked(), nullptr},
        {"500", Fault::internalError(), nullptr},
    };
    // Each case starts with only its own fault and with fresh analytics and dialogs, and open()
    // builds a new list and detail.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sandbox->faults().clear();
        sandbox->faults().add(FaultRule::always(UserShow, c.fault));
        analytics.usage().clear();
        cleanDialogs();
        open(followed);
        EXPECT_TRUE(detail->profileDataView()->isHidden());
        EXPECT_TRUE(detail->relationshipButtonView()->isHidden());
        // While the account lookup fails, the relationship lookup is never sent.
        EXPECT_EQ(restRequests(FriendshipShow), 0);
        if (c.label) {
            EXPECT_TRUE(detail->nameLabel()->isHidden());
            EXPECT_EQ(detail->usernameLabel()->text(), text(c.label));
            EXPECT_FALSE(alert());
            // Deleted and suspended accounts log neither the detail event nor a screen error.
            EXPECT_TRUE(analytics.usage().eventsNamed("e_userDetail").isEmpty());
            EXPECT_TRUE(errorsFrom("userDetail").isEmpty());
            if (QString(c.what) == "404") {
                EXPECT_FALSE(test::writeGalleryShot(*window, "user_detail_deleted").isEmpty());
            }
            continue;
        }
        EXPECT_TRUE(detail->hasErrorOccurred());
        // A later answer of the same screen is ignored: no second alert, no second event.
        const int lookups = restRequests(UserShow);
        // A second retrieval for the same screen. lookups was counted first, so the spin waits
        // until this request reaches the sandbox.
        detail->retrieveUserDataWitnContentNeeded(true);
        spin([&] { return restRequests(UserShow) > lookups; });
        // A lookup sent after the screen's has come back: the screen's answer has been handled by then.
        bool probed = false;
        // The probe's completion sets the flag whether or not it fails, because the error is
        // ignored.
        ProfileOperations::getFullDataWithPlatform(stored(followed), 3, [&](platform::OptionalError) { probed = true; });
        spin([&] { return probed; });
        clock->settle(std::chrono::seconds(1));
        // Two failed retrievals lead to one modal and one detail event, and the logged error names
        // the user data retrieval.
        EXPECT_EQ(ModalViewControllerManager::sharedInstance().controllers().size(), 1u);
        EXPECT_EQ(analytics.usage().eventsNamed("e_userDetail").size(), 1);
        const auto logged = errorsFrom("userDetail");
        ASSERT_FALSE(logged.isEmpty());
        EXPECT_EQ(logged.first().parameters.value("Notes"), "User data retrieval");
        ASSERT_TRUE(alert());
        // Tapping the alert's button pops the navigation back to the list.
        EXPECT_TRUE(uik::drive::tap(*alert()->alertButton()));
        clock->settle(std::chrono::seconds(2));
        EXPECT_EQ(navigation->topViewController(), list);
    }
}

TEST_F(UserDetailTest, AFailedRelationshipRefreshShowsTheCountsWithoutButtonOrAlert)
{
    // Only the relationship lookup fails; the account lookup still succeeds and fills in the
    // counts.
    sandbox->faults().add(FaultRule::always(FriendshipShow, Fault::internalError()));
    open(followed);
    const Profile refreshed = stored(followed);
    EXPECT_FALSE(detail->profileDataView()->isHidden());
    // The labels must show the counts that the account lookup stored; a count that was not stored
    // becomes -1 for the comparison.
    EXPECT_EQ(detail->followersLabel()->text(), QString::number(refreshed.followerCount.value_or(-1)));
    EXPECT_EQ(detail->followingLabel()->text(), QString::number(refreshed.followingCount.value_or(-1)));
    EXPECT_EQ(detail->contentItemCountLabel()->text(), QString::number(refreshed.contentItemCount.value_or(-1)));
    EXPECT_EQ(detail->followersTitleLabel()->text(), text("USERDETAIL_FOLLOWERS_COUNT"));
    EXPECT_TRUE(detail->relationshipButtonView()->isHidden());
    EXPECT_FALSE(alert());
    // A failed relationship lookup does not count as a screen error.
    EXPECT_FALSE(detail->hasErrorOccurred());
}

TEST_F(UserDetailTest, TheButtonFollowsAndUnfollowsAndShowsTheNewStateAfterTheRefresh)
{
    // The stranger is followed in neither direction, so the button offers to follow, in the
    // standard style.
    open(stranger);
    EXPECT_FALSE(detail->outgoingRelationshipExists());
    EXPECT_EQ(detail->relationshipButton()->currentTitle(), text("USERDETAIL_FOLLOW_BUTTON"));
    EXPECT_EQ(detail->relationshipButton()->buttonStyle(), AppUI::ButtonStyle::standard);
    const int lookups = restRequests(UserShow);

    ASSERT_TRUE(uik::drive::tap(*detail->relationshipButton()));
    // lookups was counted before the tap, so the spin ends once the refresh after the follow has
    // been sent.
    spin([&] { return restRequests(UserShow) > lookups; }); // followed, then the account is refreshed
    settle();
    EXPECT_TRUE(sandbox->world().follows(sandbox->demoUserId(), stranger.toLongLong()));
    // Exactly one lookup per tap: the refresh after the follow.
    EXPECT_EQ(restRequests(UserShow), lookups + 1);
    EXPECT_TRUE(detail->outgoingRelationshipExists());
    EXPECT_EQ(detail->relationshipButton()->currentTitle(), text("USERDETAIL_UNFOLLOW_BUTTON"));
    EXPECT_EQ(detail->relationshipButton()->buttonStyle(), AppUI::ButtonStyle::variant);

    // Unfollowing mirrors following: one more lookup, then the standard follow button again.
    ASSERT_TRUE(uik::drive::tap(*detail->relationshipButton()));
    spin([&] { return restRequests(UserShow) > lookups + 1; });
    settle();
    EXPECT_FALSE(sandbox->world().follows(sandbox->demoUserId(), stranger.toLongLong()));
    EXPECT_EQ(detail->relationshipButton()->currentTitle(), text("USERDETAIL_FOLLOW_BUTTON"));
    EXPECT_EQ(detail->relationshipButton()->buttonStyle(), AppUI::ButtonStyle::standard);
    EXPECT_FALSE(alert());
}

TEST_F(UserDetailTest, AFailedFollowOrUnfollowAlertsAndLeavesTheScreenAsItWas)
{
    // Each case names an account already in the state the button changes, the request path to
    // fail, and the Notes, alert Source and button title expected after the failure.
    const struct
    {
        const char *account;
        const char *path;
        const char *notes;
        const char *source;
        const char *title;
    } cases[] = {
        {"stranger", "/1.1/friendships/create.json", "Follow", "userDetail.follow", "USERDETAIL_FOLLOW_BUTTON"},
        {"followed", "/1.1/friendships/destroy.json", "Unfollow", "userDetail.unfollow",
         "USERDETAIL_UNFOLLOW_BUTTON"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.notes);
        sandbox->faults().clear();
        cleanDialogs();
        open(QString(c.account) == "stranger" ? stranger : followed);
        // The fault is added after open(), so the screen loads normally and only the follow or
        // unfollow request fails.
        sandbox->faults().add(FaultRule::always(QString::fromLatin1(c.path), Fault::internalError()));
        analytics.usage().clear();
        const int lookups = restRequests(UserShow);
        ASSERT_TRUE(uik::drive::tap(*detail->relationshipButton()));
        spin([&] { return !errorsFrom("userDetail").isEmpty(); });
        clock->settle(std::chrono::seconds(1));
        const auto logged = errorsFrom("userDetail");
        ASSERT_EQ(logged.size(), 1);
        EXPECT_EQ(logged.first().parameters.value("Notes"), c.notes);
        EXPECT_EQ(logged.first().parameters.value("Is managed"), "No");
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->viewEventParamters()->value("Source"), c.source);
        // No refresh lookup follows a failed change.
        EXPECT_EQ(restRequests(UserShow), lookups);
        // The title stays as it was before the tap.
        EXPECT_EQ(detail->relationshipButton()->currentTitle(), text(c.title));
        EXPECT_FALSE(detail->relationshipButtonView()->isHidden());
        EXPECT_FALSE(detail->hasErrorOccurred());
        EXPECT_TRUE(analytics.usage().eventsNamed("e_userDetail").isEmpty());
        EXPECT_TRUE(uik::drive::tap(*alert()->alertButton()));
        clock->settle(std::chrono::seconds(2));
        EXPECT_EQ(navigation->topViewController(), detail) << "the screen stays";
    }
}

TEST_F(UserDetailTest, TheFollowsYouLineFollowsTheLatestRefresh)
{
    // The fan follows the user, so the first relationship lookup fills in the follows-you line.
    open(fan);
    EXPECT_EQ(detail->relationshipLabel()->text(), text("USERDETAIL_INCOMING_RELATIONSHIP"));
    // The account stopped following the user since.
    const QJsonObject source {{"following", false}, {"followed_by", false}};
    const QJsonObject answer {{"relationship", QJsonObject {{"source", source}, {"target", QJsonObject {}}}}};
    // From now on every relationship lookup answers with this body, whose followed_by is false.
    sandbox->faults().add(
        FaultRule::always(FriendshipShow, Fault::replacedBody(QJsonDocument(answer).toJson())));
    appearAgain();
    // One relationship lookup comes from open() and one from appearing again.
    EXPECT_EQ(restRequests(FriendshipShow), 2);
    EXPECT_TRUE(detail->relationshipLabel()->text().isEmpty());
}

TEST_F(UserDetailTest, TweetItemsAreAsHighAsTheirTextAndPictureAndTheListIsFetchedOnce)
{
    // A small phone gives a 320-point collection, the width the heights below are worked out from.
    uik::UIDevice::setProfile(uik::DeviceProfile::smallPhone());
    window = std::make_unique<uik::UIWindow>();
    addTweetsInCommon({{"3", QSize(600, 300)}, {"2", std::nullopt}, {"1", QSize(0, 300)}});
    open(followed);
    ASSERT_TRUE(detail->listElements());
    // Tweet 3 has the latest created date and is item 0, so the list goes newest first.
    ASSERT_EQ(detail->listElements()->size(), 3);
    auto &collection = *detail->listCollectionView();
    ASSERT_EQ(collection.bounds().width(), 320);
    ASSERT_GE(detail->detailScrollView()->bounds().height(), 160);
    EXPECT_EQ(collection.frameForItem({0, 0}).height(), 160 + 104); // 320 x 300 / 600 above the text
    EXPECT_EQ(collection.frameForItem({0, 1}).height(), 104);
    EXPECT_EQ(collection.frameForItem({0, 2}).height(), 104); // a picture of unknown width takes no room
    EXPECT_FALSE(detail->listTitleLabel()->isHidden());
    EXPECT_EQ(detail->listTitleLabel()->text(), text("USERDETAIL_COMMON_THINGS_TITLE"));

    // Coming back refreshes the account but keeps the list it has.
    addTweetsInCommon({{"4", std::nullopt}});
    appearAgain();
    // Two account lookups, one from the first appearance and one from coming back; the fourth
    // tweet stays out of the list.
    EXPECT_EQ(restRequests(UserShow), 2);
    EXPECT_EQ(detail->listElements()->size(), 3);
    EXPECT_FALSE(detail->profileDataView()->isHidden());
}

TEST_F(UserDetailTest, TheWheelAndADragOverTheTweetsBringTheLastCardWhollyIntoView)
{
    addTweetsInCommon({{"3", QSize(600, 400)}, {"2", QSize(600, 400)}, {"1", QSize(600, 400)}});
    const struct
    {
        const char *what;
        // Each gesture is driven on the detail's view at the given point and reports whether it
        // was delivered.
        std::function<bool(uik::UIView &, QPointF)> gesture;
    } cases[] = {
        {"the wheel",
         [](uik::UIView &view, QPointF at) {
             // A y of -120 is one wheel notch in Qt's angle-delta units, in the direction that
             // scrolls down.
             return uik::drive::wheel(view, QPoint(0, -120), {}, at);
         }},
        {"a drag",
         [](uik::UIView &view, QPointF at) {
             // Drags 120 points upward, which scrolls the content down.
             return uik::drive::drag(view, QPointF(0, -120), at);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        open(followed);
        ASSERT_TRUE(detail->listElements());
        ASSERT_EQ(detail->listElements()->size(), 3);
        uik::UICollectionView &collection = *detail->listCollectionView();
        uik::UIScrollView &screen = *detail->detailScrollView();
        // The last card's bottom in the detail's view, less the collection's own offset. Comparing
        // it with the view's bottom tells whether the whole card is in view.
        const auto lastCardBottom = [&] {
            return collection.convertRect(collection.frameForItem({0, 2}), detail->view()).bottom()
                - collection.contentOffset().y();
        };
        ASSERT_GT(lastCardBottom(), detail->view()->bounds().bottom()) << "the cards start below the screen";
        // Low on the screen, over the cards, as a user reading them would.
        for (int step = 0; step < 40 && lastCardBottom() > detail->view()->bounds().bottom(); ++step) {
            const qreal before = screen.contentOffset().y() + collection.contentOffset().y();
            const QRectF bounds = detail->view()->bounds();
            ASSERT_TRUE(c.gesture(*detail->view(), QPointF(bounds.center().x(), bounds.bottom() - 40)));
            clock->settle(std::chrono::seconds(1));
            ASSERT_GT(screen.contentOffset().y() + collection.contentOffset().y(), before) << "step " << step;
        }
        EXPECT_LE(lastCardBottom(), detail->view()->bounds().bottom());
        // Nothing scrolls past the end of the last card.
        EXPECT_GE(lastCardBottom(), detail->view()->bounds().bottom() - 1);
    }
}

TEST_F(UserDetailTest, OnAPadTheDetailBesideTheListShowsTheTweetsInCommonThatADownloadStoresAfterItOpened)
{
    uik::UIDevice::setProfile(uik::DeviceProfile::pad());
    window = std::make_unique<uik::UIWindow>();
    // Beside the list at start, as the followers screen embeds it, before the tweets have come.
    auto holder = std::make_shared<test::NamedScreen>(QStringLiteral("List"));
    window->setRootViewController(holder);
    window->makeKeyAndVisible();
    detail = std::dynamic_pointer_cast<UserDetailViewController>(
        storyboard->instantiate(UserDetailViewController::SceneIdentifier));
    ASSERT_TRUE(detail);
    detail->referenceProfile = stored(me);
    detail->profile = stored(followed);
    holder->addChild(detail);
    // The appearance calls mirror a container embedding a child, so the detail gets its appearance
    // and starts its lookups.
    detail->beginAppearanceTransition(true, false);
    holder->view()->addSubview(detail->view());
    // The detail takes the holder's width, less 320 points on the left for the list.
    detail->view()->setFrame(holder->view()->bounds().adjusted(320, 0, 0, 0));
    detail->view()->show();
    detail->endAppearanceTransition();
    detail->didMoveToParentViewController(holder.get());
    settle();
    ASSERT_FALSE(detail->profileDataView()->isHidden());
    // No tweets in common yet, so there is no list and no list title.
    EXPECT_FALSE(detail->listElements());
    EXPECT_TRUE(detail->listTitleLabel()->isHidden());

    // Another screen's download stores the tweets and ends.
    TopElementManager downloads(QStringLiteral("Tweets"));
    // The download's body stores two tweets and completes without error; the detail picks them up
    // without being opened again.
    downloads.runDownload(
        [this](TopElementManager::ProgressHandler, TopElementManager::DownloadCompletion completion) {
            addTweetsInCommon({{"2", std::nullopt}, {"1", std::nullopt}});
            completion(std::nullopt, false);
        },
        {});
    ASSERT_TRUE(spin([&] { return detail->listElements().has_value(); }));
    EXPECT_EQ(detail->listElements()->size(), 2);
    EXPECT_FALSE(detail->listTitleLabel()->isHidden());
    EXPECT_EQ(detail->listTitleLabel()->text(), text("USERDETAIL_COMMON_THINGS_TITLE"));
    auto *first = cellAt<UserDetailCollectionViewCellTwitter>(0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // Item 0 is tweet 2, the later of the two.
    EXPECT_EQ(first->messageLabel()->text(), QStringLiteral("A tweet liked by both of us, number 2"));

    // Once shown, the tweets stay as they are: later downloads ask nothing more.
    addTweetsInCommon({{"3", std::nullopt}});
    bool ended = false;
    // A download that brings nothing new; its completion handler tells when it has ended.
    downloads.runDownload(
        [](TopElementManager::ProgressHandler, TopElementManager::DownloadCompletion completion) {
            completion(std::nullopt, false);
        },
        [&](platform::OptionalError, bool) { ended = true; });
    ASSERT_TRUE(spin([&] { return ended; }));
    clock->settle(std::chrono::seconds(1));
    // Tweet 3 is in the store, but the shown list keeps its two items.
    EXPECT_EQ(detail->listElements()->size(), 2);
    // The holder and this window are released here; TearDown still releases the detail.
    holder.reset();
    window.reset();
}

TEST_F(UserDetailTest, ALongTweetsTextStaysWholeInsideItsCardAboveThePicture)
{
    // Tweet 2 has a picture and, being newer, is item 0; tweet 1 is text only.
    addTweetsInCommon({{"2", QSize(600, 300)}, {"1", std::nullopt}});
    write([](StoreContext &context) {
        for (const char *id : {"1", "2"}) {
            ContentItem tweet = *ContentItem::find(context, QString::fromLatin1(id));
            // Both tweets get the same long text, so it wraps over several lines in each card.
            tweet.text
                = QStringLiteral("Smorgasbord draft crème update idea draft idea release idea coffee rain "
                                 "city idea draft idea "
                                 "@bytes_tp #sunset river naïve garden notes idea notes train river coffee "
                                 "river weekend notes "
                                 "and the longest words the tweet could hold until its last character");
            tweet.save(context);
        }
    });
    open(followed);
    auto &collection = *detail->listCollectionView();
    for (qint64 item : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "item " << item);
        auto *card = dynamic_cast<UserDetailCollectionViewCellTwitter *>(collection.cellForItem({0, item}));
        ASSERT_TRUE(card);
        const QRectF frame = card->messageLabel()->frame();
        // Drawn alone: a line cut by the label's edge would leave ink on that edge.
        const QRectF ink = test::inkOf(*card->messageLabel()).translated(frame.topLeft());
        ASSERT_FALSE(ink.isEmpty());
        // The ink lies strictly inside the label's frame at top and bottom, so no line is clipped.
        EXPECT_GT(ink.top(), frame.top());
        EXPECT_LT(ink.bottom(), frame.bottom());
        EXPECT_GE(frame.top(), card->datetimeLabel()->frame().bottom());
        // The text must end above the picture in item 0, and at least 5 points above the card's
        // bottom in the text-only item 1.
        const qreal below = item == 0 ? card->photoImage()->frame().top() : card->bounds().bottom() - 5;
        EXPECT_LE(frame.bottom(), below);
        const QFontMetricsF metrics(card->messageLabel()->font().qfont());
        // More than two line spacings of ink means the text spans more than two lines.
        EXPECT_GT(ink.height(), 2 * metrics.lineSpacing());
    }
}

TEST_F(UserDetailTest, OnAPadATweetsPictureStaysInsideItsCard)
{
    uik::UIDevice::setProfile(uik::DeviceProfile::pad());
    window = std::make_unique<uik::UIWindow>();
    addTweetsInCommon({{"1", QSize(600, 300)}});
    open(followed);
    auto *card = cellAt<UserDetailCollectionViewCellTwitter>(0);
    ASSERT_TRUE(card);
    // The picture as a download would bring it: one colour that the card shows nowhere else.
    QImage red(600, 300, QImage::Format_RGB32);
    red.fill(Qt::red);
    card->photoImage()->setImage(uik::UIImage(red));
    const QImage painted = card->grab().toImage();
    QRect picture;
    // The red pixels' bounding box is where the picture was painted.
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            if (painted.pixelColor(x, y) == QColor(Qt::red))
                picture |= QRect(x, y, 1, 1);
    ASSERT_FALSE(picture.isEmpty());

    // The card, where its picture turns opaque across the picture's middle and below it: the picture lies
    // within it, clear of its edges.
    const auto inCard = [&](int x, int y) { return painted.pixelColor(x, y).alpha() >= 128; };
    const QPoint middle = picture.center();
    // Scans inward from each side along the picture's middle row, and up from the bottom along its
    // middle column. Each scan stops at the first pixel with alpha of at least 128, which marks
    // the card's edge.
    int left = 0, right = painted.width() - 1, bottom = painted.height() - 1;
    while (left < middle.x() && !inCard(left, middle.y()))
        ++left;
    while (right > middle.x() && !inCard(right, middle.y()))
        --right;
    while (bottom > middle.y() && !inCard(middle.x(), bottom))
        --bottom;
    // The picture must keep 4 pixels from the card's left and right and 2 from its bottom. A card
    // starting at x = 10, for example, needs the picture to start at x = 14 or later.
    EXPECT_GE(picture.left() - left, 4) << "picture from " << picture.left() << ", card from " << left;
    EXPECT_GE(right - picture.right(), 4) << "picture to " << picture.right() << ", card to " << right;
    EXPECT_GE(bottom - picture.bottom(), 2) << "picture down to " << picture.bottom() << ", card to " << bottom;
}

TEST_F(UserDetailTest, ANormalAccountShowsItsCountsButtonAndTweetsInCommon)
{
    addTweetsInCommon({{"2", std::nullopt}, {"1", std::nullopt}});
    // The followed account does not follow back, so the button offers to unfollow and the
    // follows-you line is empty.
    open(followed);
    EXPECT_FALSE(detail->nameLabel()->text().isEmpty());
    EXPECT_TRUE(detail->usernameLabel()->text().startsWith('@'));
    EXPECT_EQ(detail->relationshipButton()->currentTitle(), text("USERDETAIL_UNFOLLOW_BUTTON"));
    EXPECT_TRUE(detail->relationshipLabel()->text().isEmpty());
    EXPECT_EQ(detail->listElements()->size(), 2);
    // Exactly one loaded event after one opening.
    EXPECT_EQ(analytics.usage().eventsNamed("v_userDetailLoaded").size(), 1);
    // A new appearance would refresh from the network again; the picture is of the screen as it is.
    EXPECT_FALSE(test::writeGalleryShot(*window, "user_detail_normal").isEmpty());
}

TEST_F(UserDetailTest, FacebookItemsNameTheirSourceShowTheirTextOrPictureAndOpenTheirPost)
{
    // Post 2 is text only; post 1 is a picture addressed to the followed account.
    addPostsInCommon({{.id = "2", .type = 0, .text = QStringLiteral("Ferry at dawn")},
                      {.id = "1", .type = 1, .media = QSize(600, 300), .toFollowed = true}});
    open(followed, false, 1);
    ASSERT_TRUE(detail->listElements());
    ASSERT_EQ(detail->listElements()->size(), 2);
    uik::UICollectionView &collection = *detail->listCollectionView();
    // A text item is 104 points high and a picture item 132, of which headerHeight is the header.
    EXPECT_EQ(collection.frameForItem({0, 0}).height(), 104);
    EXPECT_EQ(collection.frameForItem({0, 1}).height(), 132);

    auto *text = cellAt<UserDetailCollectionViewCellFacebook>(0);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->sourceLabel()->text(), QStringLiteral("Ada Lindqvist "));
    EXPECT_FALSE(text->messageLabel()->isHidden());
    // A post without a target gets a trailing space after its source name, and its text gets three
    // newlines appended.
    EXPECT_EQ(text->messageLabel()->text(), QStringLiteral("Ferry at dawn\n\n\n"));
    EXPECT_TRUE(text->photoImage()->isHidden());

    auto *photo = cellAt<UserDetailCollectionViewCellFacebook>(1);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->sourceLabel()->text(), QStringLiteral("Ada Lindqvist ► Bo Farrell"));
    EXPECT_TRUE(photo->messageLabel()->isHidden());
    EXPECT_FALSE(photo->photoImage()->isHidden());
    EXPECT_EQ(photo->photoImageHeight(), 132 - UserDetailCollectionViewCellFacebook::headerHeight);
    // The picture is asked for; the simulated host has none, which is logged and leaves the spinner.
    EXPECT_TRUE(spin([&] {
        for (const test::AnalyticsCall &call : analytics.usage().eventsNamed(QStringLiteral("e_error")))
            if (call.parameters.value(QStringLiteral("Notes")) == QStringLiteral("Media image download"))
                return true;
        return false;
    }));
    // The failed download leaves the picture's spinner running.
    EXPECT_TRUE(photo->photoActivityIndicator()->isAnimating());

    // A post opens its detail.
    ASSERT_TRUE(uik::drive::select(collection, {0, 1}));
    clock->settle(std::chrono::seconds(1));
    auto element = std::dynamic_pointer_cast<ElementDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(element);
    EXPECT_EQ(element->element().contentItemID, QStringLiteral("1"));
    // The selection is cleared once the post has opened.
    EXPECT_TRUE(collection.indexPathsForSelectedItems().empty());
}

TEST_F(UserDetailTest, InstagramPhotosFillTheirItemsAndVideosPlayMutedInsideThemUntilTheCellIsReused)
{
    // Fake players are installed for the test's scope, so the video cell's player can be
    // inspected.
    test::ScopedFakeMediaPlayers players;
    addPostsInCommon(
        {{.id = "2", .type = 1, .media = QSize(600, 300)}, {.id = "1", .type = 2, .media = QSize(400, 500)}});
    open(followed, false, 2);
    ASSERT_TRUE(detail->listElements());
    uik::UICollectionView &collection = *detail->listCollectionView();
    // Instagram items cannot be selected.
    EXPECT_FALSE(collection.allowsSelection());
    const qreal width = collection.bounds().width();
    // Each item is as wide as the collection and as high as its media's aspect gives: 600 by 300
    // gives width / 2, and 400 by 500 gives width × 5 / 4.
    EXPECT_EQ(collection.frameForItem({0, 0}).size(), QSizeF(width, width / 2));
    EXPECT_EQ(collection.frameForItem({0, 1}).size(), QSizeF(width, width * 5 / 4));

    auto *photo = cellAt<UserDetailCollectionViewCellInstagramPhoto>(0);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->photoImage()->frame(), photo->bounds());

    auto *video = cellAt<UserDetailCollectionViewCellInstagramVideo>(1);
    ASSERT_TRUE(video);
    auto *player = dynamic_cast<test::FakeMediaPlayer *>(video->player());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->currentItem(), QUrl(mediaAddress("1", "mp4")));
    EXPECT_TRUE(player->isMuted());
    EXPECT_EQ(player->timeControlStatus(), platform::MediaPlayer::TimeControlStatus::playing);
    EXPECT_EQ(player->actionAtItemEnd, platform::MediaPlayer::ActionAtItemEnd::pause);
    // The one player that fills its place, cutting what sticks out.
    EXPECT_EQ(player->videoGravity(), platform::MediaPlayer::VideoGravity::resizeAspectFill);
    ASSERT_TRUE(video->playerLayer());
    video->layoutIfNeeded();
    // The video layer sits 2 points inside the cell on each side, converted to pixels.
    EXPECT_EQ(video->playerLayer()->geometry(),
              uik::UIView::toPixels(video->bounds().adjusted(2, 2, -2, -2)));

    // Reuse drops both the layer and the player.
    video->prepareForReuse();
    EXPECT_FALSE(video->playerLayer());
    EXPECT_FALSE(video->player());
}

TEST_F(UserDetailTest, ThePictureIsAskedAtTheVariantThatFitsItsViewAndNeverAtAVariantOfAVariant)
{
    // The account's addresses as Twitter's answer gives them to the store.
    bool refreshed = false;
    // A refresh through the operations stores the addresses that Twitter's answer gives, so the
    // screen does not use the fallback picture.
    ProfileOperations::getFullDataWithPlatform(stored(followed), 3, [&](OptionalError error) {
        EXPECT_FALSE(error);
        refreshed = true;
    });
    ASSERT_TRUE(spin([&] { return refreshed; }));
    // Clearing the log leaves only the screen's own image requests.
    sandbox->log().clear();
    open(followed);
    ASSERT_TRUE(spin([&] { return detail->profilePictureImageView()->image().has_value(); }));

    QStringList pictures;
    for (const sandbox::LogEntry &entry : sandbox->log().entries())
        if (entry.host == sandbox::Host::Images)
            pictures.append(entry.path.section(QLatin1Char('/'), -1));
    // An 80-point view: the 128-pixel variant is the smallest that covers it, and it is there.
    const QString stem = sandbox->world().user(followed.toLongLong())->pictureStem;
    // A one-entry list means one picture request, for exactly that variant.
    EXPECT_EQ(pictures, QStringList {stem + "_reasonably_small.jpg"}) << pictures.join(' ').toStdString();
    EXPECT_EQ(detail->profilePictureImageView()->image()->size(), QSizeF(128, 128));
}

TEST_F(UserDetailTest, TheScreenFollowsAChangeOfItsSize)
{
    open(followed);
    // Shrinking the window after opening must resize the detail, its scroll view, the profile
    // block and the list to 320.
    window->setFrame(QRectF(0, 0, 320, 568));
    clock->settle();
    EXPECT_EQ(detail->view()->bounds().width(), 320);
    EXPECT_EQ(detail->detailScrollView()->frame().size(), detail->view()->bounds().size());
    EXPECT_EQ(detail->profileDataView()->frame().width(), 320);
    EXPECT_EQ(detail->listCollectionView()->frame().width(), 320);
}

TEST_F(UserDetailTest, BothDetailSeguesOpenFromAnyScreen)
{
    // The real element detail scene is checked first, before the registration below replaces it
    // for this list.
    EXPECT_TRUE(std::dynamic_pointer_cast<ElementDetailViewController>(
        storyboard->instantiate(QStringLiteral("ElementDetailViewController"))));
    // A stand-in takes the element detail's place, as this list gives it no tweet to show.
    storyboard->registerScene(QStringLiteral("ElementDetailViewController"),
                              [] { return std::make_shared<test::NamedScreen>(QStringLiteral("ElementDetailViewController")); });
    list = std::static_pointer_cast<ListScreen>(storyboard->instantiate(QStringLiteral("ListScreen")));
    navigation = uik::UINavigationController::withRoot(list);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // prepareForSegue sets nothing for this destination, so the element detail opens with no
    // inputs.
    ASSERT_TRUE(list->performSegue(QStringLiteral("showElementDetail")));
    clock->settle(std::chrono::seconds(1));
    EXPECT_EQ(navigation->topViewController()->className(), "ElementDetailViewController");
    // A segue name the storyboard does not know makes performSegue return false.
    EXPECT_FALSE(list->performSegue(QStringLiteral("showNothing")));
}

TEST(UserDetailTexts, EveryKeyTheScreenShowsHasAnEnglishText)
{
    // English is the preferred language for the test's scope.
    test::ScopedPreferredLanguages english {QStringList {QStringLiteral("en")}};
    for (const char *key :
         {"USERDETAIL_COMMON_THINGS_TITLE", "USERDETAIL_PRIVATE_ACCOUNT", "USERDETAIL_DELETED_USER",
          "USERDETAIL_SUSPENDED_USER", "USERDETAIL_CONTENTITEM_COUNT_TWITTER", "USERDETAIL_FOLLOWING_COUNT",
          "USERDETAIL_FOLLOWERS_COUNT", "USERDETAIL_INCOMING_RELATIONSHIP", "USERDETAIL_FOLLOW_BUTTON",
          "USERDETAIL_UNFOLLOW_BUTTON"}) {
        const QString text = Utils::getLocalizedString(QString::fromLatin1(key));
        EXPECT_FALSE(text.isEmpty()) << key;
        // Each text must also differ from its key, not only be non-empty.
        EXPECT_NE(text, QString::fromLatin1(key));
    }
}

} // namespace
