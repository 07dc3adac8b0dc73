/*
 * Drives the top-posts list screen, ContentItemsViewController, through its user-visible
 * behaviour: filters, search, fan bars, pictures, collage, errors and the screens it opens. The
 * TopPostsScreenTest fixture gives each case a fresh store holding the signed-in profile and
 * installs shell hooks that record when prompts are checked. It also registers storyboard scenes,
 * including one that records every collage opened. A case seeds tweets with rankings, then opens
 * or loads the screen inside a navigation controller. The screen's downloads and picture requests
 * are only queued, so the case answers them itself. It advances or settles the shared clock to run
 * the screen's timers.
 */
#include "core/utils/calendar.h"
#include "core/utils/localized_string.h"
#include "core/utils/utils.h"
#include "platform/foundation/network_error.h"
#include "platform/qtuikit/ui_gesture_recognizer.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_text_view.h"
#include "screens/detail/detail_scenes.h"
#include "screens/detail/element_detail_view_controller.h"
#include "screens/detail/user_detail_view_controller.h"
#include "screens/top_posts/content_items_table_view_cell.h"
#include "screens/top_posts/content_items_view_controller.h"
#include "screens/top_posts/top_posts_scenes.h"
#include "sharing/collage/collage_inputs.h"
#include "sharing/collage/collage_view_controller.h"
#include "shell/deeplinks/deep_link_manager.h"
#include "social/model/attachment.h"
#include "social/model/content_item.h"
#include "social/model/database_helper.h"
#include "social/model/tag.h"
#include "support/gallery.h"
#include "support/http_test_server.h"
#include "support/ink.h"
#include "support/recording_url_opener.h"
#include "support/scoped_localization.h"
#include "support/temp_home.h"
#include "ui_kit/dialogs/alert_view_controller.h"
#include "ui_kit/dialogs_fixture.h"
#include "ui_kit/photo_browser/photo_browser_view_controller.h"
#include "ui_kit/picker/picker_text_field.h"
#include "ui_kit/share/share_activity_type.h"
#include "ui_kit/share/share_dialog_view_controller.h"
#include "ui_kit/style/app_ui.h"
#include "ui_kit/tips/tip_manager.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

namespace uik = platform::uik;
using platform::seconds;

// Profile ID of the signed-in user. The fixture stores a profile under it, SignedInManager reports
// it as logged in, and the profile-detail case expects it on the opened profile.
const QString kOwnId = QStringLiteral("42");

/// The top-posts manager of a signed-in user, whose download the test answers.
class SignedInManager : public ContentItemManager
{
public:
    // Completes the login check at once with false and no error, so a load never waits on a
    // sign-in.
    void checkLoginWithCompletionHandler(LoginCompletion completion) override { completion(false, std::nullopt); }
    // Reports kOwnId, so the screen reads the profile the fixture saved, and with it the rankings
    // that seed() attaches to that profile.
    std::optional<QString> loggedInUserID() const override { return kOwnId; }
};

// Answers the shell's tab-bar questions with fixed values: four tabs, and every view controller
// counted as in the tab bar. Enabling the tab bar, hiding its tip and preloading do nothing.
class TabBarStub : public TabBarHost
{
public:
    void enableTabBar(bool) override { }
    void hideTip() override { }
    void preloadFeaturesIfNeeded() override { }
    int tabCount() const override { return 4; }
    bool isInAppTabBar(const uik::UIViewController &) const override { return true; }
};

/// What the collage screen is handed.
class FakeCollage : public uik::UIViewController, public CollageInputs
{
public:
    // Keeps what the screen hands over through CollageInputs in public fields, so a case can read
    // the platform, target profile and photos after the collage segue has run.
    UIK_CLASS_NAME("FakeCollage")
    void setPlatform(Platform value) override { platform = value; }
    void setTargetProfile(std::optional<Profile> profile) override { target = std::move(profile); }
    void setPhotos(QList<ContentItem> list) override { photos = std::move(list); }

    // Starts at none, so a case can tell whether setPlatform was called at all.
    Platform platform = Platform::none;
    std::optional<Profile> target;
    QList<ContentItem> photos;
};

/// A stored tweet of the user and its ranking.
struct Tweet
{
    // With a picture set, seed() stores a video attachment whose image is the picture when the
    // type is 2. For any other type it stores the picture itself as the tweet's media. The cases
    // use 0 for text, 1 for photos and 2 for videos.
    qint16 type = 0;
    QString text = {};
    // The ranking value. seed() sums these and takes their maximum for the manager, and the
    // fan-bar percentages and widths in the cases follow from those two numbers.
    float activity = 1;
    // The cases' movement marks compare rows by this value: a higher previous value means the row
    // stood higher before.
    float previous = -1; // none: new in the ranking
    // Copied into the tweet's likeCount and shareCount; the top-liked and top-shared lists order
    // by these.
    qint32 likes = 0;
    qint32 shares = 0;
    QString picture = {}; // the photo, or the video's still
    QString addressee = {}; // the name of the account the tweet was addressed to, if any
    QString album = {}; // the name of the album the post belongs to, if any
};

// Fills the bitmap with the colour and draws an ellipse 1.6 times darker over the middle 40 % of
// the width and 60 % of the height, so the picture is not one flat colour. For 300×100 the ellipse
// box is at (90, 20) with size 120×60.
platform::Image pictureOfSize(int width, int height, QColor color = QColor(97, 180, 224))
{
    QImage bitmap(width, height, QImage::Format_ARGB32);
    bitmap.fill(color);
    QPainter painter(&bitmap);
    painter.setBrush(color.darker(160));
    painter.drawEllipse(QRectF(width * 0.3, height * 0.2, width * 0.4, height * 0.6));
    return platform::Image(bitmap);
}

// Each case gets a new fixture, so the store, hooks, storyboard, pending downloads and loads,
// recorded collages and prompt times start empty every time.
class TopPostsScreenTest : public test::DialogsTest
{
protected:
    // One picture request from the screen: the address, the size asked for, and the completion a
    // case calls later with an image or an error.
    struct Load
    {
        QString url;
        QSizeF size;
        ContentItemsViewController::PictureCompletion completion;
    };

    // Order matters here: the store is set up before anything reads it, and the hooks are
    // installed before the storyboard scenes that may consult them. The own profile is saved last,
    // so ownRow is set before any seed() call uses it.
    TopPostsScreenTest()
    {
        // Like saveWithBlockAndWait below, setupStore must give a false result for the case to go
        // on.
        EXPECT_FALSE(DatabaseHelper::setupStore(test::testHome() + QStringLiteral("/TopPosts.sqlite")));
        // Copies the current hooks and overrides only what the screen would otherwise hand to a
        // real shell; the copy is installed below.
        ShellHooks hooks = ShellHooks::shared();
        hooks.tabBar = std::make_shared<TabBarStub>();
        hooks.currentAppPlatform = [] { return Platform::twitter; };
        // Records the clock's monotonic time each time the shell is asked for the rating prompt.
        // The cases measure the prompt delay from these times.
        hooks.showRateAppIfNeeded = [this] {
            prompts << clock->monotonicNow();
            return false;
        };
        hooks.showFollowPageAutomatically = [](bool) { return false; };
        hooks.showFanPageModalAutomatically = [] { return false; };
        hooks.showShareAppAutomatically = [](const std::shared_ptr<uik::UIBarButtonItem> &) { return false; };
        // install returns the hooks it replaces. They are kept in m_hooks and put back by the
        // destructor, so no hook here outlives the case.
        m_hooks = ShellHooks::install(std::move(hooks));
        board = uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
        registerDetailScenes(board);
        // Every collage the storyboard makes is kept in collages, so a case counts how often the
        // collage opened and reads what it was given.
        board->registerScene(CollageInputs::sceneIdentifier, [this] {
            auto made = std::make_shared<FakeCollage>();
            collages.push_back(made);
            return made;
        });
        // Lets any screen push the collage scene through the collage segue identifier.
        board->registerSegue(uik::UIStoryboard::AnySource, CollageInputs::segueIdentifier,
                             CollageInputs::sceneIdentifier, uik::UIStoryboard::SegueKind::push);
        // Pending deep links and visible tips are process-wide state, so both are cleared before
        // and after each case.
        DeepLinkManager::shared().clear();
        TipManager::hideAllTips();
        // ownRow becomes the actor of every seeded tweet and the reference profile of every
        // ranking row.
        EXPECT_FALSE(DatabaseHelper::saveWithBlockAndWait([&](StoreContext &context) {
            Profile own = Profile::findOrCreateEntityInContext(context, kOwnId);
            own.name = QStringLiteral("Ada Lindqvist");
            own.save(context);
            ownRow = own.rowId;
        }));
    }
    // Releases the screen and window before the last settle of the clock. The shell hooks are then
    // restored, and the store is cleaned up only after nothing holds the screen.
    ~TopPostsScreenTest() override
    {
        TipManager::hideAllTips();
        DeepLinkManager::shared().clear();
        screen.reset();
        window.reset();
        clock->settle();
        ShellHooks::install(m_hooks);
        DatabaseHelper::cleanUp();
    }

    // Writes all tweets in one store save. Each tweet gets a new ID, the own profile as actor,
    // optional addressee and album rows, a creation date, media attachments and a ranking row
    // against the own profile. The manager's sum and maximum cover only the tweets of this call,
    // so a second seed() replaces them instead of adding to them.
    void seed(const std::vector<Tweet> &tweets)
    {
        float sum = 0;
        float max = 0;
        ASSERT_FALSE(DatabaseHelper::saveWithBlockAndWait([&](StoreContext &context) {
            for (const Tweet &tweet : tweets) {
                // IDs start at 1000 and nextId only grows, so tweets from several seed() calls
                // never share an ID.
                ContentItem item = ContentItem::findOrCreateEntityInContext(context, QString::number(nextId++));
                item.type = tweet.type;
                item.text = tweet.text;
                item.likeCount = tweet.likes;
                item.shareCount = tweet.shares;
                item.actor = ownRow;
                if (!tweet.addressee.isEmpty()) {
                    // An addressee profile is found or made by the name itself, so two tweets to
                    // the same name share one profile row.
                    Profile addressed = Profile::findOrCreateEntityInContext(context, tweet.addressee);
                    addressed.name = tweet.addressee;
                    addressed.save(context);
                    item.target = addressed.rowId;
                }
                // Inserts the album unless it is there, then selects its id, with the name used as
                // both album_id and name. Two tweets naming "Coast" therefore point at the same
                // album row.
                if (!tweet.album.isEmpty())
                    item.album = context.insertOrFind(
                        "INSERT OR IGNORE INTO album(album_id, name) VALUES(?, ?)",
                        "SELECT id FROM album WHERE album_id = ? AND name = ?", tweet.album, tweet.album);
                // nextId has already been incremented, so later tweets get later dates, one minute
                // apart. The first tweet, ID 1000, is dated 1001 minutes after the base time, and
                // the next one 1002 minutes after it.
                item.createdDate = toStoreDate(QDateTime(QDate(2026, 3, 1), QTime(9, 0)).addSecs(60 * nextId));
                // Keeps the date as read back from the store format, so the cases compare row
                // labels with exactly what the screen formats.
                created.append(fromStoreDate(*item.createdDate));
                if (!tweet.picture.isEmpty()) {
                    Attachment picture;
                    picture.type = 1;
                    picture.url = tweet.picture;
                    picture.save(context);
                    // A video tweet stores two attachments: the picture, and a video at the
                    // picture's address plus ".mp4" whose image refers to the picture. The tweet's
                    // media is the video.
                    if (tweet.type == 2) {
                        Attachment video;
                        video.type = 2;
                        video.url = tweet.picture + QStringLiteral(".mp4");
                        video.image = picture.rowId;
                        video.save(context);
                        item.media = video.rowId;
                    } else {
                        item.media = picture.rowId;
                    }
                }
                item.save(context);
                // One ranking row per tweet, keyed by the own profile and the tweet's row, holding
                // the current and previous activity.
                TopContentItem ranked = TopContentItem::findOrCreateWithReferenceProfile(context, ownRow, item.rowId);
                ranked.activityIndex = tweet.activity;
                ranked.previousActivityIndex = tweet.previous;
                ranked.save(context);
                sum += tweet.activity;
                max = std::max(max, tweet.activity);
            }
        }));
        // The manager receives these two values only through here, so the cases that check
        // percentages depend on them. Three tweets of 60, 30 and 10 give a sum of 100 and a
        // maximum of 60.
        manager->setActivityIndexSum(sum);
        manager->setActivityIndexMax(max);
    }

    /// The screen in a navigation controller of a window of the device's size, its first load asked for.
    std::shared_ptr<ContentItemsViewController> open(const uik::DeviceProfile &device = uik::DeviceProfile::phone())
    {
        // The device profile is set before the window is made, so the window and screen take that
        // device's size.
        uik::UIDevice::setProfile(device);
        window = std::make_unique<uik::UIWindow>();
        // The download closure only queues its completion. Nothing is answered until answer() or a
        // case calls the completion, so a case can check the loading state in between.
        screen = std::make_shared<ContentItemsViewController>(
            manager, [this](const Profile &, ContentItemManager::CountCompletion completion) {
                downloads.push_back(std::move(completion));
            });
        screen->setStoryboard(board, ContentItemsViewController::sceneIdentifier);
        // Picture requests are queued the same way, so a case decides when each picture arrives
        // and whether it fails.
        screen->setPictureLoader(
            [this](const QString &url, const QSizeF &size, ContentItemsViewController::PictureCompletion completion) {
                loads.push_back({url, size, std::move(completion)});
            });
        screen->setFeature(QStringLiteral("Lunderwick"));
        // Settling after the screen is shown runs its appearance, which asks for the first
        // download.
        show(uik::UINavigationController::withRoot(screen));
        clock->settle();
        return screen;
    }
    /// Answers the pending download.
    void answer(OptionalError error = std::nullopt)
    {
        // Answers the oldest pending download. An error is passed with a count of 0, otherwise the
        // count is 1. The clock is then settled, so timers due after the answer, such as the
        // prompt check, run too.
        ASSERT_FALSE(downloads.empty());
        auto completion = std::move(downloads.front());
        downloads.erase(downloads.begin());
        completion(error ? 0 : 1, std::move(error));
        clock->settle();
    }
    /// Opens the screen and lets its first load succeed.
    std::shared_ptr<ContentItemsViewController> load(const uik::DeviceProfile &device = uik::DeviceProfile::phone())
    {
        // Opens the screen and answers its first download without an error.
        open(device);
        answer();
        return screen;
    }
    ContentItemsTableViewCell *cell(qint64 row) const
    {
        // Returns null when the row has no cell, for example after scrolling away, or when the
        // cell is the no-results cell.
        return dynamic_cast<ContentItemsTableViewCell *>(screen->contentItemsTable()->cellForRow({0, row}));
    }
    // Reads the recorded analytics events of one name from DialogsTest's analytics, in the order
    // they were logged.
    QList<test::AnalyticsCall> events(const QString &name) { return analytics.usage().eventsNamed(name); }
    // The screen's whole result in its current order, not only the rows on screen. A tweet without
    // text gives an empty string.
    QStringList texts() const
    {
        QStringList list;
        for (const RankedContentItem &row : screen->result())
            list << row.contentItem.text.value_or(QString());
        return list;
    }

    std::shared_ptr<uik::UIStoryboard> board;
    std::shared_ptr<SignedInManager> manager = std::make_shared<SignedInManager>();
    std::shared_ptr<ContentItemsViewController> screen;
    // First in, first out: answer() takes the front, and the cases index [0] or front() for the
    // first download.
    std::vector<ContentItemManager::CountCompletion> downloads;
    std::vector<Load> loads;
    std::vector<std::shared_ptr<FakeCollage>> collages;
    // 0 until the constructor saves the own profile.
    RowId ownRow = 0;
    // Grows with every seeded tweet and is never reset within a case, so nextId - 1 is the ID of
    // the last tweet seeded.
    int nextId = 1000;
    /// The creation dates of the seeded tweets, in order.
    QList<QDateTime> created;
    /// When the automatic prompts were checked (the rating prompt is the chain's first).
    QList<platform::Duration> prompts;

private:
    ShellHooks m_hooks;
};

// Two tweets, one text and one photo, checked before and after the first answer.
TEST_F(TopPostsScreenTest, FirstLoadBuildsTheTwitterFiltersAndRevealsTheSearch)
{
    seed({{.text = QStringLiteral("Morning run #running"), .activity = 40},
          {.type = 1, .text = QStringLiteral("Sunrise"), .activity = 20, .picture = QStringLiteral("https://p.test/1.jpg")}});
    open();
    // The pull-to-refresh control spins while the first download is still pending.
    EXPECT_TRUE(screen->refreshControl()->isRefreshing());
    ASSERT_EQ(downloads.size(), 1u);
    const platform::Duration answeredAt = clock->monotonicNow();
    answer();
    EXPECT_FALSE(screen->refreshControl()->isRefreshing());
    // The automatic prompts are checked 8 s after the data came.
    ASSERT_EQ(prompts.size(), 1);
    // The prompt chain runs 8 s after the data came, measured from the time just before answer();
    // answer() settles the clock, so the timer has fired by then.
    EXPECT_EQ(prompts[0] - answeredAt, std::chrono::seconds(8));

    // Type on the left without a selection ("All"), Order on the right at "Top"; no centre control.
    ASSERT_EQ(screen->filterSegmentedControls().size(), 2);
    EXPECT_EQ(screen->filterSegmentedControls()[0], screen->filterLeftSegmentedControl());
    EXPECT_EQ(screen->filterSegmentedControls()[1], screen->filterRightSegmentedControl());
    EXPECT_TRUE(screen->filterCenterSegmentedControl()->isHidden());
    EXPECT_EQ(screen->filterLeftSegmentedControl()->selectedSegmentIndex(), -1);
    EXPECT_EQ(screen->filterRightSegmentedControl()->selectedSegmentIndex(), 0);
    // On Twitter the order control is two thirds as wide as the type control.
    EXPECT_EQ(screen->filterRightSegmentedControl()->frame().width(),
              screen->filterLeftSegmentedControl()->frame().width() * 2 / 3);
    EXPECT_EQ(screen->titleStringKey(), QStringLiteral("_ORDERTOP"));
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("Top tweets"));
    EXPECT_EQ(texts(), QStringList({"Morning run #running", "Sunrise"}));

    // On Twitter: the mentioned-accounts picker, no album picker, no top-commented list.
    EXPECT_FALSE(screen->searchByTagView()->isHidden());
    EXPECT_TRUE(screen->tagPicker());
    EXPECT_TRUE(screen->searchByAlbumView()->isHidden());
    EXPECT_FALSE(screen->albumPicker());
    EXPECT_TRUE(screen->topCommentedButton()->isHidden());
    EXPECT_EQ(screen->topSharedButton()->currentTitle(), QStringLiteral("Most retweeted"));
    // The hashtag picker is built from the listed texts; of the two tweets only the first has a
    // hashtag.
    EXPECT_EQ(screen->hashtagPicker()->data(), QVariantList {QStringLiteral("#running")});

    // The first reload reveals the search panel; the collage has photos, so its button works.
    EXPECT_TRUE(screen->isSearchShown());
    // The first reload leaves the search panel open at its full height.
    EXPECT_GT(screen->searchView()->frame().height(), 200);
    EXPECT_TRUE(screen->searchActiveStateLabel()->isHidden());
    EXPECT_TRUE(screen->collageButton()->isEnabled());
    // The loaded event is logged once for the first load.
    EXPECT_EQ(events(QStringLiteral("v_lunderwickLoaded")).size(), 1);
}

// Checks how the order control, the top-list buttons and the type control reset each other and
// which filter events they log.
TEST_F(TopPostsScreenTest, FilterEventsAndTheTopListOrderInterlock)
{
    seed({{.text = QStringLiteral("Old favourite"), .activity = 10, .previous = 30, .likes = 1},
          {.text = QStringLiteral("Rising"), .activity = 30, .previous = 10, .likes = 9}});
    load();
    ASSERT_TRUE(cell(0));
    // In the previous activities (30 against 10) "Old favourite" stood first. Now "Rising" leads
    // with 30, so it moved up one place ("+1") and the other moved down one ("-1").
    EXPECT_EQ(cell(0)->rankingGapLabel()->text(), QStringLiteral("+1"));
    EXPECT_EQ(cell(1)->rankingGapLabel()->text(), QStringLiteral("-1"));

    // Chronological order: no movement marks, and the event names the value.
    ASSERT_TRUE(uik::drive::tapSegment(*screen->filterRightSegmentedControl(), 1));
    clock->settle();
    EXPECT_TRUE(screen->isChronologicalOrderSelected());
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("Latest tweets"));
    for (qint64 row : {0, 1}) {
        EXPECT_TRUE(cell(row)->rankingGapLabel()->text().isEmpty());
        EXPECT_FALSE(cell(row)->rankingGapIcon()->image());
    }
    auto filterEvents = events(QStringLiteral("a_lunderwickFilter"));
    ASSERT_EQ(filterEvents.size(), 1);
    EXPECT_EQ(filterEvents[0].parameters.value(QStringLiteral("Filter")), QStringLiteral("Order"));
    EXPECT_EQ(filterEvents[0].parameters.value(QStringLiteral("Value")), QStringLiteral("Chronological"));

    // A top list puts the order back to "Top"...
    screen->showSearchAnimated(false);
    clock->settle();
    ASSERT_TRUE(uik::drive::tap(*screen->topLikedButton()));
    clock->settle();
    EXPECT_TRUE(screen->topLikedButton()->isSelected());
    EXPECT_EQ(screen->filterRightSegmentedControl()->selectedSegmentIndex(), 0);
    EXPECT_FALSE(screen->isChronologicalOrderSelected());
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("Top tweets · most liked"));
    // Most liked first: "Rising" has 9 likes, "Old favourite" has 1.
    EXPECT_EQ(texts(), QStringList({"Rising", "Old favourite"}));
    // ...and the marks come back (a top list ranks outside the activity order: equal marks).
    EXPECT_FALSE(cell(0)->rankingGapIcon()->image().has_value() == false);

    // Choosing an order clears the top list.
    ASSERT_TRUE(uik::drive::tapSegment(*screen->filterRightSegmentedControl(), 1));
    clock->settle();
    EXPECT_FALSE(screen->topLikedButton()->isSelected());
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("Latest tweets"));

    // A type chosen, then taken back: "All".
    ASSERT_TRUE(uik::drive::tapSegment(*screen->filterLeftSegmentedControl(), 1));
    clock->settle();
    EXPECT_EQ(screen->titleStringKey(), QStringLiteral("_TYPEPHOTO_ORDERCHRONOLOGICAL"));
    ASSERT_TRUE(uik::drive::tapSegment(*screen->filterLeftSegmentedControl(), 1));
    clock->settle();
    filterEvents = events(QStringLiteral("a_lunderwickFilter"));
    ASSERT_GE(filterEvents.size(), 2);
    EXPECT_EQ(filterEvents.last().parameters.value(QStringLiteral("Filter")), QStringLiteral("Type"));
    EXPECT_EQ(filterEvents.last().parameters.value(QStringLiteral("Value")), QStringLiteral("All"));
}

// The longest titles of the list, on a phone: whole, up to the search button, or to the mark of an active
// search.
TEST_F(TopPostsScreenTest, TheListTitleShowsWholeBesideTheSearchButtonOnAPhone)
{
    // Phone width, a top-shared list and a text type chosen give the longest titles; the hashtag
    // search then adds the active-search mark.
    seed({{.text = QStringLiteral("Rising #running"), .activity = 30, .shares = 9},
          {.text = QStringLiteral("Resting #yoga"), .activity = 20, .shares = 3}});
    load();
    // The default phone profile is 375 points wide.
    ASSERT_EQ(screen->view()->bounds().width(), 375);
    uik::UILabel &title = *screen->titleLabel();
    // A title counts as whole when its text fits its frame at any width up to 1000, and its right
    // edge stays 8 points short of the neighbour. Its ink on a light background must also end
    // before the label's own right edge, so no glyph is clipped.
    const auto showsWhole = [&](const QString &text, const uik::UIView &rightOfIt) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(title.text(), text);
        EXPECT_LE(title.sizeThatFits(QSizeF(1000, title.frame().height())).width(), title.frame().width());
        EXPECT_LE(title.frame().right() + 8, rightOfIt.frame().left());
        EXPECT_LT(test::inkOf(title, QColor(245, 245, 245)).right(), title.bounds().width());
    };

    screen->showSearchAnimated(false);
    clock->settle();
    ASSERT_TRUE(uik::drive::tap(*screen->topSharedButton()));
    clock->settle();
    showsWhole(QStringLiteral("Top tweets · most retweeted"), *screen->searchButton());

    // Segment 0 of the type control is text tweets, which makes the title longer by one word.
    ASSERT_TRUE(uik::drive::tapSegment(*screen->filterLeftSegmentedControl(), 0));
    clock->settle();
    showsWhole(QStringLiteral("Top text tweets · most retweeted"), *screen->searchButton());

    // A search narrows the list: its mark stands between the title and the button.
    screen->showSearchAnimated(false);
    clock->settle();
    PickerTextField &hashtags = *screen->hashtagPicker();
    ASSERT_TRUE(uik::drive::tap(*hashtags.textField()));
    clock->settle();
    // The first offered hashtag is chosen and confirmed with Done. Deferred deletes are flushed so
    // the picker's views are gone before the layout is measured.
    uik::drive::select(*hashtags.tableView(), {0, 0});
    uik::drive::tap(*hashtags.doneItem());
    clock->settle();
    uik::drive::flushDeferredDeletes();
    ASSERT_FALSE(screen->searchActiveStateLabel()->isHidden());
    EXPECT_LE(title.frame().right() + 8, screen->searchActiveStateLabel()->frame().left());
}

// Grabs the search panel and checks the top-list buttons' corners and the selected button's
// outline pixel by pixel.
TEST_F(TopPostsScreenTest, TheTopListButtonsAreRoundedAndTheSelectedOneIsWhollyItsPicture)
{
    seed({{.text = QStringLiteral("Rising"), .activity = 30, .likes = 9}});
    load();
    screen->showSearchAnimated(false);
    clock->settle();
    ASSERT_TRUE(uik::drive::tap(*screen->topSharedButton()));
    clock->settle();
    ASSERT_TRUE(screen->topSharedButton()->isSelected());

    uik::UIView &panel = *screen->searchView();
    const QImage painted = panel.grab().toImage();
    const QColor panelColour = panel.backgroundColor();
    // Two colours count as near when their red, green and blue differences sum to less than 24.
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())
            < 24;
    };
    // "Most liked" is white, "Most retweeted" green with its darker outline.
    for (uik::UIButton *button : {screen->topLikedButton(), screen->topSharedButton()}) {
        SCOPED_TRACE(button->currentTitle().toStdString());
        // The button's rectangle in panel coordinates, so it indexes the panel's grabbed image.
        const QRect box(button->mapTo(&panel, QPoint(0, 0)), button->size());
        ASSERT_TRUE(painted.rect().contains(box));
        // Beyond the rounded corners the panel shows, not a square of the button's own.
        for (const QPoint corner : {box.topLeft() + QPoint(1, 1), box.topRight() + QPoint(-1, 1),
                                    box.bottomLeft() + QPoint(1, -1), box.bottomRight() + QPoint(-1, -1)})
            EXPECT_TRUE(near(painted.pixelColor(corner), panelColour))
                << corner.x() << "," << corner.y() << ": " << painted.pixelColor(corner).name().toStdString();
        if (!button->isSelected())
            continue;
        // The picture's outline closes both ends at the button's edges; inside, its green.
        const int middle = box.center().y();
        // The leftmost and rightmost columns at mid-height must show the outline colour, so the
        // outline reaches both ends of the button.
        for (const int x : {box.left(), box.right()})
            EXPECT_TRUE(near(painted.pixelColor(x, middle), QColor(0x1c, 0x8a, 0x3c)))
                << x << ": " << painted.pixelColor(x, middle).name().toStdString();
        // A few points inside both ends must be clearly green, with more than twice as much green
        // as red.
        for (const int x : {box.left() + 3, box.left() + 8, box.right() - 8, box.right() - 3})
            EXPECT_GT(painted.pixelColor(x, middle).green(), 2 * painted.pixelColor(x, middle).red()) << x;
    }
}

// Type and order are changed and a text is typed. A refresh then resets both filters but keeps the
// text, and the prompt timer is followed across leaving and returning.
TEST_F(TopPostsScreenTest, ControlsResetAfterALoadWhileTheSearchStays)
{
    seed({{.type = 1, .text = QStringLiteral("Lake"), .activity = 5, .picture = QStringLiteral("https://p.test/l.jpg")},
          {.text = QStringLiteral("Lake walk"), .activity = 3}});
    load();
    ASSERT_TRUE(uik::drive::tapSegment(*screen->filterLeftSegmentedControl(), 1));
    ASSERT_TRUE(uik::drive::tapSegment(*screen->filterRightSegmentedControl(), 1));
    clock->settle();
    uik::drive::typeText(*screen->textSearchTextField(), QStringLiteral("lake"));
    clock->settle();
    // Only "Lake" passes both filters: it is the only photo, and both texts contain "lake".
    EXPECT_EQ(texts(), QStringList({"Lake"}));

    // Pull to refresh: the event half a second later, then a new load.
    screen->refreshControl()->sendActions(uik::UIControl::valueChanged);
    // The refresh event is logged 0.5 s after the pull: not at 0.4 s, and once by 0.5 s.
    clock->advance(seconds(0.4));
    EXPECT_TRUE(events(QStringLiteral("a_lunderwickRefresh")).isEmpty());
    clock->advance(seconds(0.1));
    EXPECT_EQ(events(QStringLiteral("a_lunderwickRefresh")).size(), 1);
    // Answered without running the later timers: leaving 3 s later cancels the prompt check due at 8 s,
    // and coming back checks 6 s after the return.
    prompts.clear();
    ASSERT_EQ(downloads.size(), 1u);
    // The completion is called directly, without settling, so the prompt check due 8 s later is
    // still pending when the screen is left.
    std::exchange(downloads, {}).front()(1, std::nullopt);
    clock->advance(seconds(3));
    auto navigation = screen->navigationController();
    navigation->pushViewController(test::screen(QStringLiteral("Other")), false);
    clock->advance(seconds(1));
    navigation->popViewController(false);
    const platform::Duration returnedAt = clock->monotonicNow();
    // 5.9 s after the return no check has run, and by 6.1 s exactly one has, at 6 s.
    clock->advance(seconds(5.9));
    EXPECT_TRUE(prompts.isEmpty());
    clock->advance(seconds(0.2));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0] - returnedAt, std::chrono::seconds(6));
    EXPECT_EQ(screen->filterLeftSegmentedControl()->selectedSegmentIndex(), -1);
    EXPECT_EQ(screen->filterRightSegmentedControl()->selectedSegmentIndex(), 0);
    EXPECT_EQ(screen->textSearchTextField()->text(), QStringLiteral("lake"));
    // Both tweets are listed again, since the type reset to "All" and both texts contain "lake".
    EXPECT_EQ(texts(), QStringList({"Lake", "Lake walk"}));
}

// The free text filters from three characters on, counted as the user sees them, and clearing it
// lists everything.
TEST_F(TopPostsScreenTest, FreeTextSearchesFromThreeCharactersAndEmpty)
{
    seed({{.text = QStringLiteral("abc day"), .activity = 3},
          {.text = QString::fromUtf8("é1x and more"), .activity = 2},
          {.text = QStringLiteral("nothing"), .activity = 1}});
    load();
    uik::UITextField &field = *screen->textSearchTextField();
    struct Step
    {
        QString typed; // replaces the field's text
        QStringList listed;
    };
    // "ab" has fewer than three characters, so every tweet stays listed. "abc" narrows the list to
    // one.
    const Step steps[] = {
        {"ab", {"abc day", QString::fromUtf8("é1x and more"), "nothing"}},
        {"abc", {"abc day"}},
        // Two characters as the user sees them: no new search.
        {QString::fromUtf8("e\u0301x"), {"abc day"}},
        {QString::fromUtf8("é1x"), {QString::fromUtf8("é1x and more")}},
    };
    // Each step clears the field first, so the typed text replaces the last one.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.typed.toStdString());
        field.setText(QString());
        uik::drive::typeText(field, step.typed);
        clock->settle();
        EXPECT_EQ(texts(), step.listed);
    }
    // The clear button lists everything again; it reloads, so it logs no search event.
    ASSERT_TRUE(field.shouldClear);
    EXPECT_FALSE(field.shouldClear(field));
    clock->settle();
    EXPECT_EQ(texts().size(), 3);
    // Clearing reloads the list instead of searching, so no search event appears even though
    // searches were typed.
    EXPECT_TRUE(events(QStringLiteral("a_lunderwickSearch")).isEmpty());
}

// While the free text is edited, a click anywhere else on the screen ends the editing, so that the keys
// typed next no longer reach the field: on the filter bar, on the list's title, on a row (which then opens
// nothing) and below the rows.
TEST_F(TopPostsScreenTest, AClickAnywhereElseEndsTheFreeTextsEditing)
{
    seed({{.text = QStringLiteral("Sunny"), .activity = 3},
          {.text = QStringLiteral("Rainbow"), .activity = 2},
          {.text = QStringLiteral("Cloudy"), .activity = 1}});
    // Both devices in one case; load() replaces the screen and window each time.
    for (const uik::DeviceProfile &device : {uik::DeviceProfile::pad(), uik::DeviceProfile::phone()}) {
        SCOPED_TRACE(device.bounds.width());
        load(device);
        // Typed keys go to the active window, so it is made active before typing through the
        // window.
        QApplication::setActiveWindow(window.get());
        uik::UITextField &field = *screen->textSearchTextField();
        uik::UITableView &table = *screen->contentItemsTable();
        ASSERT_TRUE(uik::drive::tap(field));
        // Typed through the window, not into the field, so the keys reach whatever has the focus.
        ASSERT_TRUE(uik::drive::typeText(*window, QStringLiteral("rain")));
        clock->settle();
        const QStringList rained {QStringLiteral("Rainbow")};
        ASSERT_EQ(texts(), rained);
        const auto clickIn = [](uik::UIView &view, QPointF at) {
            return test::clickAt(view, at);
        };
        const struct
        {
            const char *where;
            std::function<bool()> click;
        } clicks[] = {
            {"the filter bar, between its controls",
             [&] {
                 uik::UIView &bar = *screen->filterView();
                 // The x midway between the type control's right edge and the order control's left
                 // edge, a point on the bar that hits no control.
                 const qreal gap = (screen->filterLeftSegmentedControl()->frame().right()
                                    + screen->filterRightSegmentedControl()->frame().left())
                     / 2;
                 return clickIn(bar, QPointF(gap, bar.height() / 2));
             }},
            {"the list's title",
             [&] {
                 return clickIn(*screen->titleLabel(), QRectF(screen->titleLabel()->rect()).center());
             }},
            {"a row",
             [&] {
                 // Selecting the only listed row while the field is edited must end the editing
                 // and open nothing; the last check of each pass confirms the screen is still on
                 // top.
                 return uik::drive::select(table, {0, 0});
             }},
            {"below the rows",
             [&] {
                 // 20 points below the first row, the only one listed after "rain". The content
                 // offset is subtracted to turn list content coordinates into view coordinates.
                 const QRectF last = table.rectForRow({0, 0});
                 return clickIn(table,
                                QPointF(last.center().x(), last.bottom() + 20) - table.contentOffset());
             }},
        };
        for (const auto &click : clicks) {
            SCOPED_TRACE(click.where);
            ASSERT_TRUE(uik::drive::tap(field));
            ASSERT_TRUE(field.isEditing());
            ASSERT_TRUE(click.click());
            clock->settle();
            EXPECT_FALSE(field.isEditing());
            // The screen adds a tap recognizer while the field is edited and removes it when the
            // editing ends.
            EXPECT_TRUE(screen->view()->gestureRecognizers().empty()) << "the tap goes with the editing";
            // Keys typed after the click must not change the field or the list.
            ASSERT_TRUE(uik::drive::typeText(*window, QStringLiteral("xyz")));
            clock->settle();
            EXPECT_EQ(field.text(), QStringLiteral("rain"));
            EXPECT_EQ(texts(), rained);
            EXPECT_EQ(screen->navigationController()->topViewController(), screen);
        }
    }
}

// The collage tip takes a tap on it before the screen does: the tip goes, and the text is still edited.
TEST_F(TopPostsScreenTest, ATapOnTheCollageTipWhileTheTextIsEditedIsTheTipsOwn)
{
    // The screen is loaded before any photo is seeded. The photo appears only on the reload below,
    // which is when the tip shows.
    load(uik::DeviceProfile::pad());
    QApplication::setActiveWindow(window.get());
    // The tip shows with the first photo listed, for 12 s.
    seed({{.type = 1,
           .text = QStringLiteral("Rain"),
           .activity = 1,
           .picture = QStringLiteral("https://p.test/a.jpg")}});
    screen->reloadTableViewData(nullptr);
    screen->showSearchAnimated(false);
    ASSERT_EQ(TipManager::visibleTips().size(), 1);
    // A QPointer, because the tip may be deleted when dismissed.
    const QPointer<PopTip> tip = TipManager::visibleTips()[0];
    uik::UITextField &field = *screen->textSearchTextField();
    ASSERT_TRUE(uik::drive::tap(field));
    // The click lands on the tip's centre while the field is being edited.
    ASSERT_TRUE(test::clickAt(*tip, QRectF(tip->rect()).center()));
    // The tip is either deleted already or marked dismissed.
    EXPECT_TRUE(!tip || tip->isDismissed());
    EXPECT_TRUE(TipManager::visibleTips().isEmpty());
    // Editing went on: the keys still reach the field.
    ASSERT_TRUE(uik::drive::typeText(*window, QStringLiteral("rain")));
    EXPECT_EQ(field.text(), QStringLiteral("rain"));
}

// A hashtag choice narrows the list, logs one search event, keeps the panel open and shows the
// active-search mark.
TEST_F(TopPostsScreenTest, PickerNarrowsTheListLogsItsSearchAndMarksTheSearchActive)
{
    seed({{.text = QStringLiteral("Track day #running"), .activity = 30, .previous = 10},
          {.text = QStringLiteral("Rest day #yoga"), .activity = 20, .previous = 30},
          {.text = QStringLiteral("Hills #running #yoga"), .activity = 10, .previous = 20}});
    load();
    ASSERT_TRUE(screen->isSearchShown());
    PickerTextField &hashtags = *screen->hashtagPicker();
    // Each hashtag is offered once, in this order, though "#running" and "#yoga" each appear in
    // two tweets.
    EXPECT_EQ(hashtags.data(), QVariantList({QStringLiteral("#running"), QStringLiteral("#yoga")}));
    ASSERT_TRUE(uik::drive::tap(*hashtags.textField()));
    clock->settle();
    ASSERT_TRUE(hashtags.isShown());
    // Row 1 is "#yoga".
    uik::drive::select(*hashtags.tableView(), {0, 1});
    uik::drive::tap(*hashtags.doneItem());
    clock->settle();
    uik::drive::flushDeferredDeletes();

    // The two tweets with "#yoga", in activity order: 20, then 10.
    EXPECT_EQ(texts(), QStringList({"Rest day #yoga", "Hills #running #yoga"}));
    const auto searches = events(QStringLiteral("a_lunderwickSearch"));
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches[0].parameters.value(QStringLiteral("Parameter")), QStringLiteral("Hashtag"));
    EXPECT_TRUE(screen->isSearchShown()) << "a picker leaves the panel as it is";
    EXPECT_FALSE(screen->searchActiveStateLabel()->isHidden());
    // The picker still offers every hashtag the rest of the search leaves.
    EXPECT_EQ(hashtags.data(), QVariantList({QStringLiteral("#running"), QStringLiteral("#yoga")}));
    // The narrowed list is numbered anew.
    ASSERT_TRUE(cell(0));
    // "Rest day #yoga" stood second in the full list, but as the first row of the narrowed list it
    // is ranked "01.".
    EXPECT_EQ(cell(0)->rankLabel()->text(), QStringLiteral("01."));
}

TEST_F(TopPostsScreenTest, TheChosenAlbumNarrowsTheListOnFacebook)
{
    // Only the platform is changed. The fixture's destructor installs the hooks it saved, which
    // also undoes this.
    ShellHooks hooks = ShellHooks::shared();
    hooks.currentAppPlatform = [] {
        return Platform::facebook;
    };
    ShellHooks::install(std::move(hooks));
    seed({{.type = 1,
           .text = QStringLiteral("Harbour"),
           .activity = 30,
           .picture = QStringLiteral("http://a/1.jpg"),
           .album = QStringLiteral("Coast")},
          {.type = 1,
           .text = QStringLiteral("Ridge"),
           .activity = 20,
           .picture = QStringLiteral("http://a/2.jpg"),
           .album = QStringLiteral("Mountains")},
          {.type = 1,
           .text = QStringLiteral("Dunes"),
           .activity = 10,
           .picture = QStringLiteral("http://a/3.jpg"),
           .album = QStringLiteral("Coast")}});
    load();
    ASSERT_TRUE(screen->albumPicker());
    PickerTextField &albums = *screen->albumPicker();
    // Three tweets in two albums: seed() stores "Coast" once for both of its tweets.
    ASSERT_EQ(albums.data().size(), 2);
    ASSERT_TRUE(uik::drive::tap(*albums.textField()));
    clock->settle();
    ASSERT_TRUE(albums.isShown());
    uik::drive::select(*albums.tableView(), {0, 0}); // by name: Coast first; one choice closes the picker
    clock->settle();
    uik::drive::flushDeferredDeletes();

    // The two "Coast" tweets in activity order: 30, then 10.
    EXPECT_EQ(texts(), QStringList({"Harbour", "Dunes"}));
    EXPECT_FALSE(screen->searchActiveStateLabel()->isHidden());
    const auto searches = events(QStringLiteral("a_lunderwickSearch"));
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches[0].parameters.value(QStringLiteral("Parameter")), QStringLiteral("Album"));
}

// 700 ranked tweets: the list shows at most 500 rows, while the collage receives every photo of
// the result.
TEST_F(TopPostsScreenTest, SevenHundredTweetsShowFiveHundredRowsWhileTheCollageGetsEveryPhoto)
{
    std::vector<Tweet> tweets;
    // Even i are text tweets without a picture and odd i are photos, so 350 photos. Activity 700 −
    // i makes the ranking follow i.
    for (int i = 0; i < 700; ++i)
        tweets.push_back({.type = qint16(i % 2), .text = QStringLiteral("Tweet %1").arg(i), .activity = float(700 - i),
                          .picture = i % 2 ? QStringLiteral("https://p.test/%1.jpg").arg(i) : QString()});
    seed(tweets);
    load();
    // The result holds all 700; only the table is capped at 500 rows.
    EXPECT_EQ(screen->result().size(), 700);
    EXPECT_EQ(screen->contentItemsTable()->numberOfRows(0), 500);

    // The button's action is sent directly, so no hit test is involved.
    screen->collageButton()->sendActions(uik::UIControl::touchUpInside);
    clock->settle();
    ASSERT_EQ(collages.size(), 1u);
    EXPECT_EQ(collages[0]->photos.size(), 350);
    // Tweet 0 is text, so the first photo is tweet 1.
    EXPECT_EQ(collages[0]->photos.first().text, QStringLiteral("Tweet 1"));
    EXPECT_EQ(collages[0]->platform, Platform::twitter);
    ASSERT_TRUE(collages[0]->target);
    // The collage targets the own profile's row.
    EXPECT_EQ(collages[0]->target->rowId, ownRow);
    EXPECT_EQ(events(QStringLiteral("a_lunderwickCollageButton")).size(), 1);
}

// A pending "collage" deep link opens the collage once after the first load, without the button's
// event.
TEST_F(TopPostsScreenTest, DeepLinkOpensTheCollageOnceWithoutItsEvent)
{
    seed({{.text = QStringLiteral("Just words"), .activity = 1}});
    // Queued before the screen exists; the first load handles it.
    DeepLinkManager::shared().addPathComponents({QStringLiteral("collage")});
    load();
    ASSERT_EQ(collages.size(), 1u);
    // The only tweet is text, so the collage gets no photo, yet the link opens it anyway.
    EXPECT_TRUE(collages[0]->photos.isEmpty());
    EXPECT_TRUE(events(QStringLiteral("a_lunderwickCollageButton")).isEmpty());

    screen->navigationController()->popViewController(false);
    clock->settle();
    // Back on the list, a refresh and a new answer must not open the collage again; the link was
    // used up.
    screen->refreshControl()->sendActions(uik::UIControl::valueChanged);
    clock->advance(seconds(0.5));
    answer();
    EXPECT_EQ(collages.size(), 1u);
}

TEST_F(TopPostsScreenTest, LoadErrorKeepsTheListWithOneAlert)
{
    seed({{.text = QStringLiteral("Kept"), .activity = 2}, {.text = QStringLiteral("Also kept"), .activity = 1}});
    load();
    screen->refreshControl()->sendActions(uik::UIControl::valueChanged);
    clock->advance(seconds(0.5));
    // A download error with one user-info entry. Its value comes back as the "Query" parameter of
    // the error event.
    answer(platform::Error {QStringLiteral("com.kelvor"), -1009, QStringLiteral("Offline"),
                            {{QStringLiteral("com.kelvor:ErrorQueryKey"), QStringLiteral("timeline")}}});

    // The earlier result stays listed after the failed refresh.
    EXPECT_EQ(texts(), QStringList({"Kept", "Also kept"}));
    EXPECT_EQ(screen->contentItemsTable()->numberOfRows(0), 2);
    EXPECT_FALSE(screen->refreshControl()->isRefreshing());
    // One alert, not one per failed step.
    EXPECT_EQ(ModalViewControllerManager::sharedInstance().controllers().size(), 1);
    const auto errorEvents = events(QStringLiteral("e_lunderwick"));
    ASSERT_EQ(errorEvents.size(), 1);
    EXPECT_EQ(errorEvents[0].parameters.value(QStringLiteral("Query")), QStringLiteral("timeline"));
    const auto reports = events(QStringLiteral("e_error"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].parameters.value(QStringLiteral("Notes")), QStringLiteral("User content data retrieval"));
}

// Breaks the store's profile table, so only the profile read fails and the failure is reported
// once.
TEST_F(TopPostsScreenTest, AStoreThatCannotReadTheProfileAlertsOnceAndStopsTheSpinner)
{
    // Signed in without a write: the failure is left to the profile's read.
    ASSERT_FALSE(DatabaseHelper::saveWithBlockAndWait([](StoreContext &context) {
        // Renaming a column of the profile table makes the profile unreadable while the store
        // itself still opens.
        context.execute("ALTER TABLE profile RENAME COLUMN follower_count TO follower_total");
    }));
    open();
    // 30 s lets any delayed retry or timeout run before the checks.
    clock->advance(seconds(30));

    // Without a profile the screen never asks for a download.
    EXPECT_TRUE(downloads.empty()) << "nothing to download for";
    EXPECT_FALSE(screen->isLoadingScreenVisible());
    EXPECT_FALSE(screen->refreshControl()->isRefreshing());
    EXPECT_FALSE(screen->refreshControl()->activityIndicator()->isAnimating());
    const auto &alerts = ModalViewControllerManager::sharedInstance().controllers();
    ASSERT_EQ(alerts.size(), 1);
    const auto alert = std::dynamic_pointer_cast<AlertViewController>(alerts.front());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->viewEventParamters()->value(QStringLiteral("Source")), QStringLiteral("lunderwick"));
    const auto reports = events(QStringLiteral("e_error"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].parameters.value(QStringLiteral("Notes")), QStringLiteral("Profile retrieval"));

    // After the alert is dismissed and another 30 s pass, no alert comes back. The empty row says
    // that nothing matches, not that a download runs.
    ASSERT_TRUE(uik::drive::tap(*alert->alertButton()));
    clock->advance(seconds(30));
    EXPECT_TRUE(ModalViewControllerManager::sharedInstance().controllers().empty());
    auto *empty
        = dynamic_cast<ContentItemsNoResultsTableViewCell *>(screen->contentItemsTable()->cellForRow({0, 0}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->noResultsLabel()->text(), QStringLiteral("No tweets match")) << "not downloading";
}

// The collage tip shows once, when a photo is first listed. It follows the button when the button
// moves and does not show again on a later screen.
TEST_F(TopPostsScreenTest, CollageTipShowsOncePerInstallation)
{
    seed({{.text = QStringLiteral("Words only"), .activity = 2}});
    load();
    // A text-only list disables the collage button and shows no tip.
    EXPECT_FALSE(screen->collageButton()->isEnabled());
    EXPECT_TRUE(TipManager::visibleTips().isEmpty());

    // This seed sets the manager's sum and maximum from this photo alone; only the reload below
    // shows it.
    seed({{.type = 1, .text = QStringLiteral("Photo"), .activity = 1, .picture = QStringLiteral("https://p.test/a.jpg")}});
    screen->reloadTableViewData(nullptr);
    EXPECT_TRUE(screen->collageButton()->isEnabled());
    ASSERT_EQ(TipManager::visibleTips().size(), 1);
    PopTip *collageTip = TipManager::visibleTips()[0];
    EXPECT_EQ(collageTip->text(), QStringLiteral("Make a collage of your best photos"));
    // The tab bar's tip lifts the button out of its way: the collage tip goes along, off the button.
    const QRectF before = collageTip->frame();
    // Moving the overlay buttons up by 40 points moves the tip up by the same amount, so it never
    // covers the button.
    screen->setOverlayButtonBottomOffset(-40);
    EXPECT_EQ(collageTip->frame().bottom(), before.bottom() - 40);
    EXPECT_FALSE(collageTip->frame().intersects(screen->collageButton()->frame()));
    screen->setOverlayButtonBottomOffset(0);
    EXPECT_EQ(collageTip->frame().bottom(), before.bottom());
    TipManager::hideAllTips();

    // Another screen, another load: the flag is kept.
    load();
    screen->reloadTableViewData(nullptr);
    EXPECT_TRUE(TipManager::visibleTips().isEmpty());
}

// The disabled collage button keeps the primary colour at 60 % alpha, looks dimmer in the window
// and ignores clicks.
TEST_F(TopPostsScreenTest, TheCollageButtonLooksDisabledWhileNoPhotoIsListed)
{
    seed({{.text = QStringLiteral("Words only"), .activity = 2},
          {.type = 1, .text = QStringLiteral("Photo"), .activity = 1, .picture = QStringLiteral("https://p.test/a.jpg")}});
    load();
    auto *button = screen->collageButton();
    const QColor primary = AppUI::color(AppUI::PaletteColor::primary);
    ASSERT_TRUE(button->isEnabled());
    EXPECT_EQ(button->backgroundColor(), primary);
    // What the window shows of the button's ground, left of its picture: how far it lies from white.
    const auto groundInk = [&] {
        const QPoint at = button->mapTo(window.get(), QPoint(10, button->height() / 2));
        const QColor seen = window->grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0);
        // 765 is three times 255, so white gives 0 and darker pixels give more. A pixel 10 points
        // from the button's left edge reads the ground, not the picture.
        return 765 - seen.red() - seen.green() - seen.blue();
    };
    const int enabledInk = groundInk();

    // The text filter leaves no photo: the button is disabled and looks it, its ground faded.
    ASSERT_TRUE(uik::drive::tapSegment(*screen->filterSegmentedControls().front(), 0));
    ASSERT_EQ(texts(), QStringList {QStringLiteral("Words only")});
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->backgroundColor().rgb(), primary.rgb());
    // Disabled means the same RGB at alpha about 0.6, not another colour.
    EXPECT_NEAR(button->backgroundColor().alphaF(), 0.6, 0.01);
    // The dimmed ground must have less than half the darkness it had while enabled.
    EXPECT_LT(groundInk(), enabledInk / 2) << "drawn dimmed, not as bright as when it works";
    test::writeGalleryShot(*screen->navigationController()->view(), QStringLiteral("top_posts_collage_button_disabled"));
    // A click on it opens nothing.
    ASSERT_TRUE(uik::drive::tapAt(*window, button->mapTo(window.get(), button->rect().center())));
    clock->settle();
    EXPECT_TRUE(collages.empty());
    EXPECT_TRUE(events(QStringLiteral("a_lunderwickCollageButton")).isEmpty());

    // Back to every type: enabled, in its full colour again.
    ASSERT_TRUE(uik::drive::tapSegment(*screen->filterSegmentedControls().front(), 0));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->backgroundColor(), primary);
}

// The collage button floats over the list: the wheel over it scrolls the list, while a click opens
// the collage and leaves the scroll position alone.
TEST_F(TopPostsScreenTest, TheWheelOverTheCollageButtonScrollsTheListAndAClickOnItOpensTheCollage)
{
    std::vector<Tweet> tweets;
    for (int i = 0; i < 20; ++i)
        tweets.push_back({.type = qint16(i == 0),
                          .text = QStringLiteral("Tweet %1").arg(i),
                          .activity = float(20 - i),
                          .picture = i == 0 ? QStringLiteral("https://p.test/a.jpg") : QString()});
    seed(tweets);
    load();
    uik::UIButton &button = *screen->collageButton();
    ASSERT_TRUE(button.isEnabled());
    const uik::UITableView &list = *screen->contentItemsTable();
    ASSERT_TRUE(
        list.convertRect(list.bounds(), nullptr).contains(button.convertRect(button.bounds(), nullptr)))
        << "the button floats over the list";

    const qreal top = list.contentOffset().y();
    for (int notch = 0; notch < 2; ++notch)
        ASSERT_TRUE(uik::drive::wheel(button, QPoint(0, -120)));
    EXPECT_EQ(list.contentOffset().y(), top + 80);
    EXPECT_TRUE(collages.empty()) << "the wheel is no click";

    ASSERT_TRUE(uik::drive::tap(button));
    clock->settle();
    EXPECT_EQ(collages.size(), 1u);
    EXPECT_EQ(list.contentOffset().y(), top + 80);
}

// Three rows on a pad: the fan bars stay hidden until 0.2 s after the last row shows, then count
// up once over about 2 s.
TEST_F(TopPostsScreenTest, FanBarsGrowOnceAfterTheLastVisibleRowShows)
{
    seed({{.text = QStringLiteral("Top"), .activity = 60}, {.text = QStringLiteral("Second"), .activity = 30},
          {.text = QStringLiteral("Third"), .activity = 10}});
    // The pad's list has room for all three rows below the search panel.
    open(uik::DeviceProfile::pad());
    ASSERT_EQ(downloads.size(), 1u);
    // Called directly, without settling, so the case steps the clock itself and catches the moment
    // the rows appear.
    downloads.front()(3, std::nullopt);
    // The rows come once the loading overlay has gone.
    for (int step = 0; step < 100 && !cell(2); ++step)
        clock->advance(seconds(0.01));
    ASSERT_TRUE(cell(2));
    ASSERT_EQ(screen->contentItemsTable()->indexPathsForVisibleRows().size(), 3u);
    // Until 0.2 s after the last row showed, the bars and labels are hidden.
    EXPECT_TRUE(cell(0)->fanBarImage()->isHidden());
    EXPECT_TRUE(cell(2)->fanBarLabel()->isHidden());
    clock->advance(seconds(0.2));
    EXPECT_FALSE(cell(0)->fanBarImage()->isHidden());
    // The labels start counting from zero.
    EXPECT_EQ(cell(0)->fanBarLabel()->text(), QStringLiteral("0.00%"));
    EXPECT_TRUE(screen->fanBarAnimation().isCounting());
    clock->advance(seconds(2.0));
    EXPECT_FALSE(screen->fanBarAnimation().isCounting());
    // 60 of the sum 100 is 60.00 %, and 30 is 30.00 %.
    EXPECT_EQ(cell(0)->fanBarLabel()->text(), QStringLiteral("60.00%"));
    EXPECT_EQ(cell(1)->fanBarLabel()->text(), QStringLiteral("30.00%"));
    // The top row's bar takes the pad's full 225 points. A bar's width follows activity over the
    // maximum, so 30 of 60 gives 112.5.
    EXPECT_NEAR(cell(0)->fanBarImage()->presentationFrame().width(), 225, 0.01);
    EXPECT_NEAR(cell(1)->fanBarImage()->presentationFrame().width(), 112.5, 0.01);

    // Later reloads show the bars at once.
    screen->reloadTableViewData(nullptr);
    clock->settle();
    EXPECT_FALSE(cell(0)->fanBarImage()->isHidden());
    EXPECT_EQ(cell(0)->fanBarLabel()->text(), QStringLiteral("60.00%"));
}

// The rows are scrolled before the bars start, so the top row's cell is gone; the count still runs
// and ends at each row's share of the sum.
TEST_F(TopPostsScreenTest, FanBarsCountUpWhenTheTopRowLeftTheViewBeforeTheyStart)
{
    std::vector<Tweet> tweets;
    for (int i = 0; i < 30; ++i)
        tweets.push_back({.text = QStringLiteral("Words %1").arg(i), .activity = float(30 - i)});
    seed(tweets);
    open();
    // The first download is answered directly, without settling, so the clock below decides when
    // each step runs.
    downloads.front()(30, std::nullopt);
    for (int step = 0; step < 100 && !cell(1); ++step)
        clock->advance(seconds(0.01));
    ASSERT_TRUE(cell(1));
    // Scrolled before the bars start: the top row has no cell any more, the second one still has (under
    // the pinned title bar, which covers the row above the one scrolled to).
    screen->contentItemsTable()->scrollToRow({0, 2}, uik::UITableView::ScrollPosition::top, false);
    clock->advance(seconds(0.01));
    ASSERT_FALSE(cell(0));
    ASSERT_TRUE(cell(1));
    clock->advance(seconds(0.2));
    EXPECT_TRUE(screen->fanBarAnimation().isCounting());
    EXPECT_EQ(cell(1)->fanBarLabel()->text(), QStringLiteral("0.00%"));
    clock->advance(seconds(2.0));
    EXPECT_FALSE(screen->fanBarAnimation().isCounting());
    EXPECT_EQ(cell(1)->fanBarLabel()->text(), QStringLiteral("6.24%")); // 29 of 465
}

// Reordering the rows while the labels count makes every label show its own row's final value.
TEST_F(TopPostsScreenTest, AReloadWhileTheBarsCountShowsTheirValues)
{
    seed({{.text = QStringLiteral("Top"), .activity = 60, .likes = 1},
          {.text = QStringLiteral("Second"), .activity = 30, .likes = 3},
          {.text = QStringLiteral("Third"), .activity = 10, .likes = 2}});
    open(uik::DeviceProfile::pad());
    downloads.front()(3, std::nullopt);
    for (int step = 0; step < 100 && !cell(2); ++step)
        clock->advance(seconds(0.01));
    // 0.35 s after the rows showed, past the 0.2 s start, the count is running.
    clock->advance(seconds(0.35));
    ASSERT_TRUE(screen->fanBarAnimation().isCounting());

    // The most liked first: the rows change places while the labels were still counting.
    ASSERT_TRUE(uik::drive::tap(*screen->topLikedButton()));
    clock->advance(seconds(2.0));
    // Most liked first: 3 likes, 2, then 1.
    ASSERT_EQ(texts(), QStringList({"Second", "Third", "Top"}));
    // Each label shows its row's share of the sum 100, not the value counted for the row that sat
    // there before.
    EXPECT_EQ(cell(0)->fanBarLabel()->text(), QStringLiteral("30.00%"));
    EXPECT_EQ(cell(1)->fanBarLabel()->text(), QStringLiteral("10.00%"));
    EXPECT_EQ(cell(2)->fanBarLabel()->text(), QStringLiteral("60.00%"));
}

// The fan bar's full width is 180 points on a phone and 225 on a pad. Photo rows are taller than
// text rows, which are 129 points on both.
TEST_F(TopPostsScreenTest, FanBarWidthOnPhoneAndPad)
{
    seed({{.type = 1, .text = QStringLiteral("Top"), .activity = 50, .picture = QStringLiteral("https://p.test/t.jpg")},
          {.text = QStringLiteral("Half"), .activity = 25}});
    for (const auto &[device, width, photoHeight] :
         {std::tuple {uik::DeviceProfile::phone(), 180.0, 144.0}, std::tuple {uik::DeviceProfile::pad(), 225.0, 204.0}}) {
        SCOPED_TRACE(width);
        load(device);
        EXPECT_EQ(screen->fanBarMaxWitdh(), float(width));
        EXPECT_EQ(cell(0)->fanBarImageWidth()->constant, width);
        // The second tweet has 25 of the maximum 50, so its bar is half the full width.
        EXPECT_EQ(cell(1)->fanBarImageWidth()->constant, width / 2);
        EXPECT_EQ(screen->contentItemsTable()->rectForRow({0, 0}).height(), photoHeight);
        EXPECT_EQ(screen->contentItemsTable()->rectForRow({0, 1}).height(), 129);
    }
}

TEST_F(TopPostsScreenTest, VideoRowShowsItsStillAndPlayMarkUntilReused)
{
    // A video tweet at the top with 30 text tweets below, so scrolling to row 25 makes the video's
    // cell show a text row.
    std::vector<Tweet> tweets {{.type = 2, .text = QStringLiteral("Dive"), .activity = 100,
                                .picture = QStringLiteral("https://p.test/dive.jpg")}};
    for (int i = 0; i < 30; ++i)
        tweets.push_back({.text = QStringLiteral("Words %1").arg(i), .activity = float(50 - i)});
    seed(tweets);
    load();
    ContentItemsTableViewCell *video = cell(0);
    ASSERT_TRUE(video);
    EXPECT_FALSE(video->playVideoButtonImage()->isHidden());
    EXPECT_TRUE(video->photoActivityIndicator()->isAnimating());
    // The video row asks for its still, not the video, at the size of its image view.
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].url, QStringLiteral("https://p.test/dive.jpg"));
    EXPECT_EQ(loads[0].size, video->photoImage()->frame().size());
    loads[0].completion(pictureOfSize(300, 100), std::nullopt);
    EXPECT_FALSE(video->photoImage()->isHidden());
    EXPECT_FALSE(video->photoActivityIndicator()->isAnimating());

    // Scrolled away, the cell goes on to show a text tweet: no still, no play mark, no spinner.
    QPointer<ContentItemsTableViewCell> reused = video;
    screen->contentItemsTable()->scrollToRow({0, 25}, uik::UITableView::ScrollPosition::top, false);
    clock->settle();
    ASSERT_TRUE(reused);
    // The same cell object now shows another row.
    ASSERT_NE(reused->index(), 0);
    ASSERT_EQ(cell(reused->index()), reused.data());
    EXPECT_TRUE(reused->playVideoButtonImage()->isHidden());
    EXPECT_TRUE(reused->photoImage()->isHidden());
    EXPECT_FALSE(reused->photoActivityIndicator()->isAnimating());

    // Back at the top, the video row asks for its still again and shows its play mark.
    screen->contentItemsTable()->scrollToRow({0, 0}, uik::UITableView::ScrollPosition::top, false);
    clock->settle();
    ASSERT_TRUE(cell(0));
    EXPECT_FALSE(cell(0)->playVideoButtonImage()->isHidden());
    // Back at the top, a second request for the still: the reused cell dropped the picture.
    EXPECT_EQ(loads.size(), 2u);
}

// A failed picture stops the spinner, leaves the image hidden and reports one managed error.
TEST_F(TopPostsScreenTest, PictureThatFailsIsLoggedAndStopsTheSpinner)
{
    seed({{.type = 1, .text = QStringLiteral("Gone"), .activity = 3, .picture = QStringLiteral("https://p.test/gone.jpg")},
          {.text = QStringLiteral("Words"), .activity = 1}});
    load();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_TRUE(cell(0)->photoActivityIndicator()->isAnimating());
    // A 404 from the picture domain.
    loads[0].completion(std::nullopt, platform::Error {QStringLiteral("velmorant.images"), 404, QStringLiteral("Not found"), {}});
    EXPECT_FALSE(cell(0)->photoActivityIndicator()->isAnimating());
    EXPECT_TRUE(cell(0)->photoImage()->isHidden());
    const auto reports = events(QStringLiteral("e_error"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].parameters.value(QStringLiteral("Notes")), QStringLiteral("Photo download"));
    EXPECT_EQ(reports[0].parameters.value(QStringLiteral("Is managed")), QStringLiteral("Yes"));
}

// A cancelled download is not a failure. The row keeps its spinner and asks again the next time it
// is drawn, and only until its picture arrives.
TEST_F(TopPostsScreenTest, ARowWhosePictureWasCancelledKeepsItsSpinnerAndAsksAgainWhenDrawn)
{
    seed({{.type = 1,
           .text = QStringLiteral("Lake"),
           .activity = 3,
           .picture = QStringLiteral("https://p.test/lake.jpg")},
          {.text = QStringLiteral("Words"), .activity = 1}});
    load();
    ASSERT_EQ(loads.size(), 1u);
    // Cancelled, as every download is at a reload: the picture is still to come, and no failure.
    loads[0].completion(
        std::nullopt,
        platform::Error {
            platform::UrlErrorDomain, platform::UrlError::Cancelled, QStringLiteral("cancelled"), {}});
    EXPECT_TRUE(cell(0)->photoActivityIndicator()->isAnimating());
    EXPECT_TRUE(events(QStringLiteral("e_error")).isEmpty());
    (void)screen->view()->grab();
    ASSERT_EQ(loads.size(), 2u) << "the row asks again as it is drawn";
    EXPECT_EQ(loads[1].url, QStringLiteral("https://p.test/lake.jpg"));
    loads[1].completion(pictureOfSize(300, 100), std::nullopt);
    EXPECT_FALSE(cell(0)->photoImage()->isHidden());
    EXPECT_FALSE(cell(0)->photoActivityIndicator()->isAnimating());
    (void)screen->view()->grab();
    EXPECT_EQ(loads.size(), 2u) << "once there, nothing more is asked";
}

// The tweets' attachments are replaced while they are listed. Rows, the photo browser and the
// collage must use the new picture addresses, not those read earlier.
TEST_F(TopPostsScreenTest, RowsTheBrowserAndTheCollageShowThePicturesOfTweetsConvertedAgainWhileListed)
{
    seed({{.type = 1,
           .text = QStringLiteral("Lake"),
           .activity = 2,
           .picture = QStringLiteral("https://p.test/lake.jpg")},
          {.type = 2,
           .text = QStringLiteral("Dive"),
           .activity = 1,
           .picture = QStringLiteral("https://p.test/dive.jpg")}});
    load();
    ASSERT_EQ(loads.size(), 2u);
    // Another download converts the tweets again: each gets new attachments (here at new addresses), while
    // the list keeps the tweets it read.
    ASSERT_FALSE(DatabaseHelper::saveWithBlockAndWait([&](StoreContext &context) {
        // For each listed tweet a new picture is stored at the old address plus "?again". A video
        // tweet also gets a new video attachment that keeps the video address and refers to the
        // new picture. The old rows are deleted and the tweet's media points at the new one.
        for (const RankedContentItem &row : screen->result()) {
            ContentItem item = *ContentItem::fetch(context, row.contentItem.rowId);
            const Attachment old = *Attachment::fetch(context, *item.media);
            // For a video the picture is the attachment's image; for a photo it is the attachment
            // itself.
            const RowId oldPicture = old.image.value_or(old.rowId);
            Attachment picture;
            picture.type = 1;
            picture.url = Attachment::fetch(context, oldPicture)->url.value() + QStringLiteral("?again");
            picture.save(context);
            Attachment media = picture;
            if (old.type == 2) {
                media = Attachment {};
                media.type = 2;
                media.url = old.url;
                media.image = picture.rowId;
                media.save(context);
            }
            context.execute("DELETE FROM attachment WHERE id IN (?, ?)", old.rowId, oldPicture);
            item.media = media.rowId;
            item.save(context);
        }
    }));
    // The reload asks for both pictures again, at the new addresses.
    screen->contentItemsTable()->reloadData();
    clock->settle();
    ASSERT_EQ(loads.size(), 4u);
    EXPECT_EQ(loads[2].url, QStringLiteral("https://p.test/lake.jpg?again"));
    EXPECT_EQ(loads[3].url, QStringLiteral("https://p.test/dive.jpg?again"));
    ASSERT_TRUE(uik::drive::select(*screen->contentItemsTable(), {0, 0}));
    clock->settle();
    auto browser = std::dynamic_pointer_cast<PhotoBrowserViewController>(
        screen->navigationController()->topViewController());
    ASSERT_TRUE(browser);
    ASSERT_EQ(browser->numberOfPhotos(), 1);
    // Row 0 opens the browser with the one photo, at its new address.
    EXPECT_EQ(screen->photoAtIndex(*browser, 0).url, QUrl(QStringLiteral("https://p.test/lake.jpg?again")));
    EXPECT_EQ(CollageViewController::storedPhotoAddress(screen->result().at(0).contentItem),
              QStringLiteral("https://p.test/lake.jpg?again"));
}

// A text row shows its addressee and dark counts and opens the tweet's detail. A photo row shows
// white counts and opens the browser at its photo.
TEST_F(TopPostsScreenTest, TextRowOpensTheTweetAndPhotoRowTheBrowser)
{
    seed({{.text = QStringLiteral("Words first"), .activity = 3, .likes = 5, .shares = 2,
           .addressee = QStringLiteral("Bo Sandell")},
          {.type = 1, .text = QStringLiteral("Lake"), .activity = 2, .likes = 7, .shares = 1,
           .picture = QStringLiteral("https://p.test/lake.jpg")},
          {.type = 1, .text = QStringLiteral("Hill"), .activity = 1, .picture = QStringLiteral("https://p.test/hill.jpg")}});
    load();
    // The panel is hidden so the first rows have cells at the top.
    screen->hideSearchAnimated(false);
    clock->settle();

    // Beside its text a row shows whom the tweet was addressed to, its date, and its counts in a colour
    // that reads on the row (dark on a text row, white on a picture); Twitter has no comment count.
    ContentItemsTableViewCell *words = cell(0);
    ContentItemsTableViewCell *lake = cell(1);
    ASSERT_TRUE(words && lake);
    EXPECT_FALSE(words->sourceLabel()->isHidden());
    // The addressee's name follows the "► " mark.
    EXPECT_EQ(words->sourceLabel()->text(), QStringLiteral("► Bo Sandell"));
    EXPECT_TRUE(words->datetime()->textAlignment() & Qt::AlignRight);
    EXPECT_TRUE(lake->sourceLabel()->isHidden());
    EXPECT_TRUE(lake->datetime()->textAlignment() & Qt::AlignLeft);
    for (qsizetype i : {0, 1}) {
        ContentItemsTableViewCell *row = i == 0 ? words : lake;
        // created[i] is the i-th seeded tweet's date, and the rows follow the seeding order here.
        EXPECT_EQ(row->datetime()->text(), Utils::shortDateTimeString(created[i]));
        // Twitter has no comment count, so label and icon are hidden on both rows.
        EXPECT_TRUE(row->commentCountLabel()->isHidden());
        EXPECT_TRUE(row->commentCountIcon()->isHidden());
    }
    EXPECT_EQ(words->likeCountLabel()->text(), QStringLiteral("5"));
    EXPECT_EQ(words->shareCountLabel()->text(), QStringLiteral("2"));
    EXPECT_EQ(lake->likeCountLabel()->text(), QStringLiteral("7"));
    for (uik::UILabel *count : {words->likeCountLabel(), words->shareCountLabel()})
        EXPECT_EQ(count->textColor(), QColor(Qt::darkGray));
    EXPECT_EQ(words->likeCountIcon()->tintColor(), QColor(Qt::darkGray));
    for (uik::UILabel *count : {lake->likeCountLabel(), lake->shareCountLabel()})
        EXPECT_EQ(count->textColor(), QColor(Qt::white));
    EXPECT_EQ(lake->shareCountIcon()->tintColor(), QColor(Qt::white));
    auto navigation = screen->navigationController();
    ASSERT_TRUE(uik::drive::select(*screen->contentItemsTable(), {0, 0}));
    clock->settle();
    auto detail = std::dynamic_pointer_cast<ElementDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->element().text, QStringLiteral("Words first"));
    navigation->popViewController(false);
    clock->settle();

    // Row 2, "Hill": the browser holds both photos, "Lake" and "Hill", and opens at index 1.
    ASSERT_TRUE(uik::drive::select(*screen->contentItemsTable(), {0, 2}));
    clock->settle();
    auto browser = std::dynamic_pointer_cast<PhotoBrowserViewController>(navigation->topViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->numberOfPhotos(), 2);
    EXPECT_EQ(browser->currentIndex(), 1);
    EXPECT_EQ(screen->photoAtIndex(*browser, 1).caption, QStringLiteral("Hill"));
}

// The browser's action button shares the photo alone, at full size: with the tweet's text as its caption,
// the sheet would offer to mail the text without the photo, and Copy would put both on the clipboard. On
// the tablet the sheet hangs from the button, on the bar at the top.
TEST_F(TopPostsScreenTest, ThePhotoBrowsersActionButtonSharesTheFullPhotoAlone)
{
    // A local HTTP server serves a 1200×800 PNG, so the share sheet must fetch the full picture.
    test::HttpTestServer server;
    const QImage full = pictureOfSize(1200, 800).bitmap().convertToFormat(QImage::Format_RGB32);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    full.save(&buffer, "PNG");
    server.route("GET", QStringLiteral("/lake.png"),
                 test::HttpTestResponse {200, {{"Content-Type", "image/png"}}, png});
    seed({{.type = 1,
           .text = QStringLiteral("Lake at dawn"),
           .activity = 1,
           .picture = server.url(QStringLiteral("/lake.png")).toString()}});
    // A mail program is there, so that a text would bring its E-mail… choice.
    test::ScopedRecordingUrlOpener opener;
    // With a mail scheme installed, a shared text would bring a mail choice. The sheet's choices
    // must show that none was offered.
    opener->installedSchemes.insert(QStringLiteral("mailto"));

    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "tablet" : "phone");
        load(pad ? uik::DeviceProfile::pad() : uik::DeviceProfile::phone());
        screen->hideSearchAnimated(false);
        clock->settle();
        ASSERT_TRUE(uik::drive::select(*screen->contentItemsTable(), {0, 0}));
        clock->settle();
        auto browser = std::dynamic_pointer_cast<PhotoBrowserViewController>(
            screen->navigationController()->topViewController());
        ASSERT_TRUE(browser);
        ASSERT_TRUE(uik::drive::tap(*browser->actionButton()));
        // Events add up across both passes, so the tablet pass sees two.
        EXPECT_EQ(events(QStringLiteral("a_lunderwickPhotoBrowserActionButton")).size(), pad ? 2 : 1);

        const auto root = window->rootViewController();
        std::shared_ptr<ShareDialogViewController> sheet;
        // The sheet comes only after the picture is fetched over the network, so events are
        // processed and the clock settled until it is presented.
        ASSERT_TRUE(test::processEventsUntil([&] {
            clock->settle();
            sheet = std::dynamic_pointer_cast<ShareDialogViewController>(root->presentedViewController());
            return sheet != nullptr;
        }));
        ASSERT_TRUE(sheet->previewView() && sheet->previewView()->image());
        EXPECT_EQ(sheet->previewView()->image()->image().bitmap().size(), full.size());
        // Copy, save and open in Books are what the sheet offers for a picture alone.
        EXPECT_EQ(sheet->activityTypes(),
                  (QStringList {ShareActivityType::copyToPasteboard, ShareActivityType::saveToFile,
                                ShareActivityType::openInIBooks}))
            << "what a picture alone gets: no text to mail";
        if (pad) {
            uik::UIView *button = uik::UIBarItemView::showing(*browser->actionButton());
            ASSERT_TRUE(button);
            EXPECT_EQ(sheet->modalPresentationStyle(), uik::ModalPresentationStyle::popover);
            EXPECT_EQ(sheet->popoverAnchor().sourceView, root->view());
            // On the tablet the sheet is a popover anchored at the action button's rectangle in
            // the root view.
            EXPECT_EQ(sheet->popoverAnchor().sourceRect, button->convertRect(button->bounds(), root->view()));
        }
        ASSERT_TRUE(uik::drive::tap(*sheet->button(ShareActivityType::copyToPasteboard)));
        clock->settle();
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        ASSERT_TRUE(copied);
        // The clipboard holds the image and no text.
        EXPECT_FALSE(copied->hasText());
        EXPECT_EQ(qvariant_cast<QImage>(copied->imageData()).convertToFormat(QImage::Format_RGB32), full);
        EXPECT_FALSE(root->presentedViewController());
    }
}

// A tweet of 09:01 UTC must show as 6:01 PM in the row and in the detail.
TEST_F(TopPostsScreenTest, RowAndDetailShowTheTweetTimeInTheUsersZoneAndFormats)
{
    // A tweet of 09:01 UTC read in Tokyo (UTC+9) with American formats.
    struct TokyoInAmericanFormats
    {
        // Sets the default locale and the calendar's time zone. The destructor restores both, and
        // the object is built before anything is formatted.
        TokyoInAmericanFormats()
        {
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
            Calendar::setTimeZoneForTesting(QTimeZone("Asia/Tokyo"));
        }
        ~TokyoInAmericanFormats()
        {
            Calendar::setTimeZoneForTesting(std::nullopt);
            QLocale::setDefault(previous);
        }
        QLocale previous;
    } const reader;
    seed({{.text = QStringLiteral("Words first"), .activity = 3}});
    ASSERT_FALSE(DatabaseHelper::saveWithBlockAndWait([&](StoreContext &context) {
        // nextId − 1 is the ID of the tweet just seeded; its date is replaced with one in UTC.
        ContentItem item = ContentItem::findOrCreateEntityInContext(context, QString::number(nextId - 1));
        item.createdDate = toStoreDate(QDateTime(QDate(2026, 3, 1), QTime(9, 1), Qt::UTC));
        item.save(context);
    }));
    load();
    screen->hideSearchAnimated(false);
    clock->settle();
    ContentItemsTableViewCell *row = cell(0);
    ASSERT_TRUE(row);
    const QString listed = row->datetime()->text();
    // 09:01 UTC plus nine hours is 18:01, or 6:01 PM in the US short format.
    EXPECT_TRUE(listed.startsWith(QStringLiteral("3/1/26 6:01"))) << listed.toStdString();
    EXPECT_TRUE(listed.endsWith(QStringLiteral("PM"))) << listed.toStdString();

    auto navigation = screen->navigationController();
    ASSERT_TRUE(uik::drive::select(*screen->contentItemsTable(), {0, 0}));
    clock->settle();
    auto detail = std::dynamic_pointer_cast<ElementDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->datetimeLabel()->text(), listed);
}

// Two long texts, one on a text row and one on a photo row, and a short text: each stays inside
// its row, between the date and the counts, with no line cut by the label's edges.
TEST_F(TopPostsScreenTest, ALongTweetsTextStaysWholeInsideItsRowBetweenTheDateAndTheCounts)
{
    const QString longText = QStringLiteral(
        "Smorgasbord draft crème update idea draft idea release idea coffee rain city idea draft idea "
        "@bytes_tp #sunset river naïve garden notes idea notes train river coffee river weekend notes "
        "and the longest words the tweet could hold until its last character");
    seed({{.text = longText, .activity = 9},
          {.text = QStringLiteral("Short"), .activity = 8},
          {.type = 1, .text = longText, .activity = 7, .picture = QStringLiteral("https://p.test/a.jpg")}});
    load();
    screen->hideSearchAnimated(false);
    clock->settle();
    for (qint64 row : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        ContentItemsTableViewCell *shown = cell(row);
        ASSERT_TRUE(shown);
        uik::UILabel *message = shown->messageLabel();
        const QRectF frame = message->frame();
        // Drawn alone: a line cut by the label's edge would leave ink on that edge.
        const QRectF ink = test::inkOf(*message, QColor(128, 128, 128)).translated(frame.topLeft());
        ASSERT_FALSE(ink.isEmpty());
        // Ink touching the label's top or bottom edge would mean a line cut by it.
        EXPECT_GT(ink.top(), frame.top());
        EXPECT_LT(ink.bottom(), frame.bottom());
        EXPECT_TRUE(shown->contentView()->bounds().contains(frame));
        EXPECT_GE(frame.top(), shown->datetime()->frame().bottom());
        EXPECT_LE(frame.bottom(), shown->likeCountLabel()->frame().top());
    }
    // The text tweet shows three whole lines, the last one cut short; the short one stands at the top.
    const QFontMetricsF metrics(cell(0)->messageLabel()->font().qfont());
    const QRectF longInk = test::inkOf(*cell(0)->messageLabel(), QColor(128, 128, 128));
    // More than two line spacings of ink means three lines shown.
    EXPECT_GT(longInk.height(), 2 * metrics.lineSpacing());
    const QRectF shortInk = test::inkOf(*cell(1)->messageLabel(), QColor(128, 128, 128));
    // The short text's ink ends within the first line.
    EXPECT_LT(shortInk.bottom(), metrics.height() + 1);
}

// The search panel sits at the top of the list's content and scrolls away with the rows. The title
// bar with the search button stays pinned, and the button toggles the panel.
TEST_F(TopPostsScreenTest, TheSearchPanelScrollsAwayWithTheRowsAndItsButtonBringsItBack)
{
    std::vector<Tweet> tweets;
    for (int i = 0; i < 12; ++i)
        tweets.push_back({.text = QStringLiteral("Tweet %1").arg(i), .activity = float(20 - i)});
    seed(tweets);
    load();
    uik::UITableView &list = *screen->contentItemsTable();
    const qreal panel = screen->searchView()->frame().height();
    ASSERT_TRUE(screen->isSearchShown());
    ASSERT_EQ(list.contentOffset().y(), 0);
    EXPECT_EQ(screen->searchView()->superview(), list.contentView()) << "the panel is the top of the list";

    // A drag on the rows takes the panel away; the title bar with the search button stays on top.
    ASSERT_TRUE(uik::drive::drag(*cell(1), QPointF(0, -(panel + 100))));
    clock->settle();
    EXPECT_GT(list.contentOffset().y(), panel);
    EXPECT_FALSE(screen->isSearchShown());
    // The search button stays at the list's top edge.
    EXPECT_EQ(screen->searchButton()->convertRect(screen->searchButton()->bounds(), &list).top(), 0);

    // The search button brings it back, and from the top scrolls it away again.
    ASSERT_TRUE(uik::drive::tap(*screen->searchButton()));
    clock->settle();
    EXPECT_EQ(list.contentOffset().y(), 0);
    EXPECT_TRUE(screen->isSearchShown());
    ASSERT_TRUE(uik::drive::tap(*screen->searchButton()));
    clock->settle();
    // From the top, the second tap scrolls exactly the panel's height.
    EXPECT_EQ(list.contentOffset().y(), panel);

    // A drag that starts on a control of the panel scrolls; the control does nothing.
    screen->showSearchAnimated(false);
    // A drag that starts on a top-list button scrolls the list and does not select the button.
    ASSERT_TRUE(uik::drive::drag(*screen->topLikedButton(), QPointF(0, -120)));
    clock->settle();
    EXPECT_GT(list.contentOffset().y(), 80);
    EXPECT_FALSE(screen->topLikedButton()->isSelected());
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("Top tweets"));
    // A tap on it acts.
    screen->showSearchAnimated(false);
    ASSERT_TRUE(uik::drive::tap(*screen->topLikedButton()));
    clock->settle();
    EXPECT_TRUE(screen->topLikedButton()->isSelected());
}

// Every part spans the new width after the window shrinks from 375 to 320.
TEST_F(TopPostsScreenTest, TheScreenFollowsAChangeOfItsSize)
{
    seed({{.text = QStringLiteral("Wide"), .activity = 2},
          {.type = 1,
           .text = QStringLiteral("Lake"),
           .activity = 1,
           .picture = QStringLiteral("https://p.test/lake.jpg")}});
    load();
    // The views fill the width. The margins are fixed: 10 points after the order control, 15 after
    // the text field, 20 after the collage button.
    const auto fills = [&](qreal width) {
        EXPECT_EQ(screen->view()->bounds().width(), width);
        EXPECT_EQ(screen->filterView()->frame().width(), width);
        EXPECT_EQ(screen->contentItemsTable()->frame().width(), width);
        EXPECT_EQ(screen->searchView()->frame().width(), width);
        EXPECT_EQ(screen->searchButton()->frame().right(), width);
        EXPECT_EQ(screen->filterRightSegmentedControl()->frame().right(), width - 10);
        EXPECT_EQ(screen->textSearchTextField()->frame().right(), width - 15);
        EXPECT_EQ(screen->collageButton()->frame().right(), width - 20);
        ASSERT_TRUE(cell(0));
        EXPECT_EQ(cell(0)->frame().width(), width);
    };
    fills(375);
    // A narrower phone size; settling lets the layout run.
    window->setFrame(QRectF(0, 0, 320, 568));
    clock->settle();
    fills(320);
    EXPECT_EQ(screen->contentItemsTable()->frame().bottom(), screen->view()->bounds().height());
}

// Top posts hide the author. A row made to show its author opens the author's profile with its tag
// as the row index, and leaves no row selected.
TEST_F(TopPostsScreenTest, TheAuthorsPictureOfARowOpensTheAuthorsProfile)
{
    seed({{.text = QStringLiteral("First"), .activity = 2},
          {.text = QStringLiteral("Second"), .activity = 1}});
    load();
    screen->hideSearchAnimated(false);
    clock->settle();
    // Top posts lists the user's own tweets and hides who wrote them; a row that shows its author offers
    // the author's profile.
    ContentItemsTableViewCell *row = cell(1);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->isActorVisible());
    EXPECT_TRUE(row->profilePictureButton()->isHidden());
    // The actor is shown by hand, since the screen hides it on its own tweets.
    row->setIsActorVisible(true);
    row->layoutIfNeeded();
    auto navigation = screen->navigationController();
    ASSERT_TRUE(uik::drive::tap(*row->profilePictureButton()));
    EXPECT_EQ(events(QStringLiteral("a_lunderwickUserDetailButton")).size(), 1);
    // The button's tag is the row index, 1.
    EXPECT_EQ(row->profilePictureButton()->tag(), 1);
    EXPECT_TRUE(screen->contentItemsTable()->indexPathsForSelectedRows().empty());
    auto detail = std::dynamic_pointer_cast<UserDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->platform, 3);
    EXPECT_EQ(detail->profile.profileID, kOwnId);
    EXPECT_EQ(detail->referenceProfile.rowId, ownRow);
}

// An empty list has one 160-point row saying why. It reads downloading while a download runs and
// no match afterwards.
TEST_F(TopPostsScreenTest, EmptyListHasOneRowThatSaysWhy)
{
    const QString downloading = QStringLiteral("Your tweets are on their way…");
    const auto emptyRowText = [this] {
        auto *row = dynamic_cast<ContentItemsNoResultsTableViewCell *>(
            screen->contentItemsTable()->cellForRow({0, 0}));
        return row ? row->noResultsLabel()->text() : QString();
    };
    open();
    EXPECT_EQ(emptyRowText(), downloading) << "while the first download runs";
    answer();
    EXPECT_EQ(screen->contentItemsTable()->numberOfRows(0), 1);
    EXPECT_EQ(screen->contentItemsTable()->rectForRow({0, 0}).height(), 160);
    auto *empty = dynamic_cast<ContentItemsNoResultsTableViewCell *>(screen->contentItemsTable()->cellForRow({0, 0}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->noResultsLabel()->text(), QStringLiteral("No tweets match"));
    EXPECT_TRUE(empty->noResultsButton()->isHidden());

    // A pull down the list downloads again, and the row says so until the download ends.
    ASSERT_TRUE(uik::drive::drag(*screen->contentItemsTable(), QPointF(0, 150)));
    clock->advance(seconds(0.5));
    ASSERT_TRUE(screen->refreshControl()->isRefreshing());
    EXPECT_EQ(emptyRowText(), downloading);
    answer();
    EXPECT_EQ(emptyRowText(), QStringLiteral("No tweets match"));

    // Asking for the permissions signs in again, then loads as the first appearance does.
    ShellHooks hooks = ShellHooks::shared();
    int signIns = 0;
    // Counts sign-ins and completes each one at once without an error.
    hooks.ensureLogin = [&](int, const QSet<QString> &, ShellHooks::LoginCompletion completion) {
        ++signIns;
        completion(std::nullopt);
    };
    // install returns the hooks it replaces, and they are put back at the end of the case.
    const ShellHooks before = ShellHooks::install(std::move(hooks));
    screen->askForPermissions();
    clock->settle();
    EXPECT_EQ(signIns, 1);
    EXPECT_TRUE(screen->refreshControl()->isRefreshing());
    EXPECT_EQ(emptyRowText(), downloading);
    EXPECT_EQ(downloads.size(), 1u);
    ShellHooks::install(before);
}

// An override table in English supplies two texts. Keys missing from it show as themselves.
TEST_F(TopPostsScreenTest, TextsComeFromTheOverrideTableFirstAndAMissingOneShowsItsKey)
{
    const test::ScopedLocalization tables(
        QStringList {QStringLiteral("en")},
        {{QStringLiteral("en"), QStringLiteral("OverrideLocalizable"),
          test::tableTexts({{"CONTENT_ITEMS_SEARCH_BUTTON", "Find"},
                            {"CONTENT_ITEMS_NO_RESULTS_POSTS", "Nothing yet"}})}});
    load();
    EXPECT_EQ(screen->searchButton()->currentTitle(), QStringLiteral("Find"));
    // This key is missing from the override table, and the screen shows the key itself.
    EXPECT_EQ(screen->topLikedButton()->currentTitle(), QStringLiteral("CONTENT_ITEMS_TOP_LIKED_BUTTON"));
    EXPECT_EQ(screen->searchActiveStateLabel()->text(), QStringLiteral("CONTENT_ITEMS_SEARCH_ACTIVE_LABEL"));
    auto *empty
        = dynamic_cast<ContentItemsNoResultsTableViewCell *>(screen->contentItemsTable()->cellForRow({0, 0}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->noResultsLabel()->text(), QStringLiteral("Nothing yet"));
    EXPECT_EQ(empty->noResultsButton()->currentTitle(), QStringLiteral("CONTENT_ITEMS_NO_RESULTS_BUTTON"));
}

// The storyboard scenes registered for top posts make the tab's navigation controller with the
// screen as root, and a screen alone for a push.
TEST_F(TopPostsScreenTest, ScenesForTheTabAndThePushedScreen)
{
    registerTopPostsScenes(board);
    auto navigation = std::dynamic_pointer_cast<uik::UINavigationController>(
        board->instantiate(QStringLiteral("ContentItemsNavigationController")));
    ASSERT_TRUE(navigation);
    auto top = std::dynamic_pointer_cast<ContentItemsViewController>(navigation->topViewController());
    ASSERT_TRUE(top);
    EXPECT_EQ(top->storyboard(), board);
    EXPECT_EQ(top->name(), QStringLiteral("lunderwick"));
    EXPECT_TRUE(std::dynamic_pointer_cast<ContentItemsViewController>(
        board->instantiate(QStringLiteral("ContentItemsViewController"))));
}

// Screenshots for people to view; only the writing of the images runs here.
TEST_F(TopPostsScreenTest, Pictures)
{
    seed({{.type = 1, .text = QStringLiteral("First light over the lake #sunrise"), .activity = 48, .previous = 20,
           .likes = 128, .shares = 14, .picture = QStringLiteral("https://p.test/lake.jpg")},
          {.text = QStringLiteral("Ten kilometres before breakfast, and the lake was still asleep. #running"),
           .activity = 30, .previous = 60, .likes = 64, .shares = 5},
          {.type = 2, .text = QStringLiteral("Diving with the club"), .activity = 12, .likes = 31, .shares = 2,
           .picture = QStringLiteral("https://p.test/dive.jpg")},
          {.text = QStringLiteral("Which book should I take to the lake this weekend?"), .activity = 6, .previous = 6,
           .likes = 9, .shares = 1}});
    // Downloads and pictures answer on the next turn of the main queue, as they do in the app.
    const auto answering = [this] {
        // Each screen answers its download with four tweets, and each picture, on a later turn of
        // the main queue.
        auto made = std::make_shared<ContentItemsViewController>(
            manager, [](const Profile &, ContentItemManager::CountCompletion completion) {
                platform::MainQueue::async([completion = std::move(completion)] { completion(4, std::nullopt); });
            });
        made->setStoryboard(board, ContentItemsViewController::sceneIdentifier);
        made->setPictureLoader(
            [](const QString &url, const QSizeF &, ContentItemsViewController::PictureCompletion completion) {
                // Pictures whose address contains "dive" are blue; all others are amber.
                const QColor color = url.contains(QLatin1String("dive")) ? QColor(40, 110, 160) : QColor(230, 170, 90);
                platform::MainQueue::async([completion = std::move(completion), color] {
                    completion(pictureOfSize(600, 300, color), std::nullopt);
                });
            });
        made->setFeature(QStringLiteral("Lunderwick"));
        return made;
    };
    // Pictures for people to look at; what the rows show is claimed by the tests above.
    test::writeScreenShot(answering(), uik::DeviceProfile::phone(), QStringLiteral("top_posts_list"));
    test::writeScreenShot(answering(), uik::DeviceProfile::pad(), QStringLiteral("top_posts_list_pad"));

    // The search text is set after loading the view and before showing, so the first load already
    // searches.
    const auto searching = [&](const QString &text) {
        auto made = answering();
        made->loadViewIfNeeded();
        made->textSearchTextField()->setText(text);
        return made;
    };
    test::writeScreenShot(searching(QStringLiteral("lake")), uik::DeviceProfile::phone(),
                          QStringLiteral("top_posts_search_highlights"));
    test::writeScreenShot(searching(QStringLiteral("marathon")), uik::DeviceProfile::phone(),
                          QStringLiteral("top_posts_no_results"));
}

// Every text key the screen uses, and every list title the filters can ask for, must have an
// English text.
TEST(TopPostsTexts, EveryKeyHasAnEnglishText)
{
    const test::ScopedPreferredLanguages english {QStringList {QStringLiteral("en")}};
    for (const char *key :
         {"CONTENT_ITEMS_SEARCH_BUTTON", "CONTENT_ITEMS_SEARCH_ACTIVE_LABEL", "CONTENT_ITEMS_TOP_LIKED_BUTTON",
          "CONTENT_ITEMS_TOP_COMMENTED_BUTTON", "CONTENT_ITEMS_TOP_SHARED_BUTTON",
          "CONTENT_ITEMS_TOP_SHARED_BUTTON_TWITTER", "CONTENT_ITEMS_SEARCH_ALBUM",
          "CONTENT_ITEMS_SEARCH_ALBUM_NO_RESULTS", "CONTENT_ITEMS_SEARCH_HASHTAG",
          "CONTENT_ITEMS_SEARCH_HASHTAG_NO_RESULTS", "CONTENT_ITEMS_SEARCH_PLACE",
          "CONTENT_ITEMS_SEARCH_PLACE_NO_RESULTS", "CONTENT_ITEMS_SEARCH_TAG", "CONTENT_ITEMS_SEARCH_TAG_NO_RESULTS",
          "CONTENT_ITEMS_SEARCH_DATE", "CONTENT_ITEMS_SEARCH_TEXT", "CONTENT_ITEMS_COLLAGE_TIP",
          "CONTENT_ITEMS_DOWNLOADING_TEXT", "CONTENT_ITEMS_NO_RESULTS_POSTS", "CONTENT_ITEMS_NO_RESULTS_PHOTOS",
          "CONTENT_ITEMS_NO_RESULTS_VIDEOS", "CONTENT_ITEMS_NO_RESULTS_BUTTON", "RESULTS_NEW_FAN",
          "CONTENT_ITEMS_TITLE_TOP_LIKED", "CONTENT_ITEMS_TITLE_TOP_COMMENTED", "CONTENT_ITEMS_TITLE_TOP_SHARED",
          "CONTENT_ITEMS_TITLE_TOP_SHARED_TWITTER"}) {
        const QString text = getLocalizedString(QString::fromLatin1(key));
        EXPECT_FALSE(text.isEmpty()) << key;
        // A missing text would fall back to the key, which this check rejects.
        EXPECT_NE(text, QString::fromLatin1(key)) << key;
    }
    // Every title the filters can ask for.
    for (const QString &type : {QString(), QStringLiteral("Post"), QStringLiteral("Photo"), QStringLiteral("Video")}) {
        for (const QString &order : {QStringLiteral("Top"), QStringLiteral("Chronological")}) {
            // Builds the title key part the filters use: an optional type part, then the order
            // part.
            const QString part = TopPostsQuery::addStringKeyPartToString(
                type.isEmpty() ? QString() : TopPostsQuery::addStringKeyPartToString({}, QStringLiteral("Type"), type),
                QStringLiteral("Order"), order);
            EXPECT_TRUE(TopPostsQuery::getListTitleWithStringKeyPart(part, 3)) << part.toStdString();
        }
    }
    // An empty key part must still give a title.
    EXPECT_TRUE(TopPostsQuery::getListTitleWithStringKeyPart(QString(), 3));
}

} // namespace
} // namespace velmorant
