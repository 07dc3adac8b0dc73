/*
 * Exercises the tweet detail screen against a real store and scripted picture downloads. The
 * fixture resets shared statistics, defaults and view tracking and recreates the store file. Each
 * test saves a tweet through save, which writes its author, addressee, tag and attachment rows in
 * one write. open then shows the screen in a fresh window sized to a device profile. The screen's
 * picture loader only records each request in loads; deliver later answers one by address and
 * settles the clock so layout follows, and tests clear loads themselves before opening another
 * screen because open never does.
 */
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/localized_string.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/network_error.h"
#include "platform/qtuikit/ca_layer.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_switch.h"
#include "platform/qtuikit/ui_text_view.h"
#include "platform/settings/user_defaults.h"
#include "screens/detail/element_detail_view_controller.h"
#include "social/model/database_helper.h"
#include "social/model/tag.h"
#include "support/fake_media_player.h"
#include "support/gallery.h"
#include "support/recording_analytics.h"
#include "support/recording_url_opener.h"
#include "support/scoped_localization.h"
#include "support/temp_home.h"
#include "support/uikit_fixture.h"
#include "ui_kit/tracking/view_controller_manager.h"

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

namespace uik = platform::uik;

/// What a tweet in the store is made of, before it is saved.
struct TweetParts
{
    QString text = {};
    QString story = {};
    // Every tweet gets this author picture address unless a test sets it to nullopt, so a plain
    // tweet already makes one picture request and one with media makes two.
    std::optional<QString> actorPicture = QStringLiteral("https://pictures.test/ada.jpg");
    std::optional<QString> target = {};
    QStringList tags = {};
    std::optional<Attachment> link = {};
    std::optional<Attachment> media = {};
    // still is saved as its own attachment and hung on media as its image; save reads media
    // whenever still is set, so tests set both together.
    std::optional<Attachment> still = {};
};

// Fixed title, text and note with only the address varying, so tests can compare the screen's
// labels against these texts.
Attachment linkTo(const QString &url)
{
    Attachment link;
    link.url = url;
    link.title = QStringLiteral("A reading list for the winter");
    link.text = QStringLiteral("Twelve books to read by the fire.");
    link.note = QStringLiteral("books.example.com");
    return link;
}

Attachment mediaOfType(qint16 type, const QString &url)
{
    Attachment media;
    media.type = type;
    media.url = url;
    return media;
}

// Fills a bitmap of the given size, cut down to whole pixels, with a two-colour diagonal gradient;
// tests choose sizes to steer layout, such as 300 by 150 for a picture twice as wide as tall.
platform::Image gradientPictureOfSize(qreal width, qreal height)
{
    QImage bitmap(int(width), int(height), QImage::Format_ARGB32);
    QPainter painter(&bitmap);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(97, 180, 224));
    gradient.setColorAt(1, QColor(30, 60, 120));
    painter.fillRect(bitmap.rect(), gradient);
    return platform::Image(bitmap);
}

class ElementDetailTest : public test::UIKitTest
{
protected:
    // One picture request as the screen made it: the address, the size it asked for if any, and
    // the callback that finishes it, kept until deliver calls it.
    struct Load
    {
        QString url;
        std::optional<QSizeF> size;
        ElementDetailViewController::PictureCompletion completion;
    };

    // Resets the shared singletons and user defaults and deletes the store file before setting it
    // up again, so each test starts on an empty store; the check expects setupStore to report no
    // error.
    ElementDetailTest()
    {
        StatisticsHelper::resetSharedInstanceForTesting();
        StatisticsHelperSwift::resetSharedInstanceForTesting();
        platform::UserDefaults::resetStandardForTesting();
        ViewControllerManager::shared().reset();
        QFile::remove(storePath());
        EXPECT_FALSE(DatabaseHelper::setupStore(storePath()));
    }
    // Drops the window first, then runs what the clock still holds and flushes deferred deletes,
    // so the screen and the work it queued are gone before the store is cleaned up and the
    // singletons reset.
    ~ElementDetailTest() override
    {
        window.reset();
        clock->settle();
        uik::drive::flushDeferredDeletes();
        DatabaseHelper::cleanUp();
        ViewControllerManager::shared().reset();
        platform::UserDefaults::resetStandardForTesting();
    }
    static QString storePath() { return test::testHome() + QStringLiteral("/ElementDetail.sqlite"); }

    // Writes the tweet and its related rows in one blocking save and returns the item with its
    // rowId; parts is taken by value because its attachments are saved, and given rowIds, in
    // place.
    static ContentItem save(TweetParts parts)
    {
        ContentItem item;
        const OptionalError error = DatabaseHelper::saveWithBlockAndWait([&](StoreContext &context) {
            // Finds or creates the profile with that id and overwrites its name and picture, so
            // profile 1 is always the author, 2 the addressee and 100 upwards the tagged people,
            // with the last save winning.
            const auto profile = [&](const QString &id, const QString &name, std::optional<QString> picture) {
                Profile saved = Profile::findOrCreateEntityInContext(context, id);
                saved.name = name;
                saved.pictureUrl = std::move(picture);
                saved.save(context);
                return saved.rowId;
            };
            // Lives across every test of the run while the store is recreated each time, so each
            // saved tweet gets a fresh id such as 1001, then 1002, and findOrCreate always makes a
            // new row.
            static int nextId = 1001;
            item = ContentItem::findOrCreateEntityInContext(context, QString::number(nextId++));
            item.text = parts.text;
            item.story = parts.story;
            item.createdDate = toStoreDate(QDateTime(QDate(2026, 3, 14), QTime(9, 26)));
            item.actor = profile(QStringLiteral("1"), QStringLiteral("Ada Lindqvist"), parts.actorPicture);
            if (parts.target)
                item.target = profile(QStringLiteral("2"), *parts.target, std::nullopt);
            if (parts.link) {
                parts.link->save(context);
                item.link = parts.link->rowId;
            }
            // The still is saved before the media so its rowId exists when the media points at it,
            // and the media is saved before the item for the same reason.
            if (parts.still) {
                parts.still->save(context);
                parts.media->image = parts.still->rowId;
            }
            if (parts.media) {
                parts.media->save(context);
                item.media = parts.media->rowId;
            }
            // The item is saved before the tags because each tag needs its rowId; position keeps
            // the order of the names, 0 for the first.
            item.save(context);
            for (qsizetype i = 0; i < parts.tags.size(); ++i) {
                Tag tag;
                tag.object = item.rowId;
                tag.position = qint32(i);
                tag.profile = profile(QString::number(100 + i), parts.tags.at(i), std::nullopt);
                tag.save(context);
            }
        });
        EXPECT_FALSE(error);
        return item;
    }

    /// The screen pushed on a navigation controller in a window of the device's size, pictures held back
    /// until the test answers them.
    std::shared_ptr<ElementDetailViewController>
    open(const ContentItem &item, const uik::DeviceProfile &device = uik::DeviceProfile::phone())
    {
        // The device profile is set before the window is made, so the window takes that device's
        // size; the new window replaces any window from an earlier open, taking its screen down
        // with it.
        uik::UIDevice::setProfile(device);
        window = std::make_unique<uik::UIWindow>();
        auto screen = makeScreen(item);
        show(uik::UINavigationController::withRoot(screen));
        // Settling runs layout and the screen's first picture requests, so callers can count loads
        // as soon as this returns.
        clock->settle();
        return screen;
    }
    std::shared_ptr<ElementDetailViewController> makeScreen(const ContentItem &item)
    {
        auto screen = std::make_shared<ElementDetailViewController>();
        screen->setElement(item);
        // Every request lands in loads unanswered, which keeps the activity indicator running
        // until a test calls deliver.
        screen->setPictureLoader([this](const QString &url, const std::optional<QSizeF> &size,
                                        ElementDetailViewController::PictureCompletion completion) {
            loads.push_back({url, size, std::move(completion)});
        });
        return screen;
    }
    /// Answers the load of that address.
    void deliver(const QString &url, std::optional<platform::Image> image, OptionalError error = std::nullopt)
    {
        // Takes the first request with that address; requests are never removed, so answering the
        // same address twice calls the same completion again.
        const auto load
            = std::find_if(loads.begin(), loads.end(), [&](const Load &l) { return l.url == url; });
        // A fatal assertion in a helper only returns from deliver, so the calling test carries on
        // after a missing request is reported.
        ASSERT_NE(load, loads.end()) << url.toStdString();
        load->completion(std::move(image), std::move(error));
        clock->settle();
    }
    // Only analytics events named e_error count; tests read their Source, Notes and Is managed
    // parameters.
    QList<test::AnalyticsCall> errors() { return analytics.usage().eventsNamed(QStringLiteral("e_error")); }

    std::vector<Load> loads;
    test::ScopedRecordingAnalytics analytics;
    // English is forced so that compared texts such as Open link are the English ones.
    test::ScopedPreferredLanguages languages {QStringList {QStringLiteral("en")}};
    // Media players are fakes, which lets tests cast the screen's player to FakeMediaPlayer and
    // read its state.
    test::ScopedFakeMediaPlayers players;
};

TEST_F(ElementDetailTest, PhotoTakesTheWidthItDeservesOnPhoneAndPad)
{
    // The pad profile with width and height swapped stands for the pad turned on its side.
    uik::DeviceProfile padLandscape = uik::DeviceProfile::pad();
    padLandscape.bounds = padLandscape.bounds.transposed();
    struct Row
    {
        const char *device;
        uik::DeviceProfile profile;
        QSizeF photo;
        qreal shownWidth; // 0: no picture area
    };
    // The expected height is shownWidth times the photo's height over its width: 375 times 150
    // over 300 gives 187.5 on the phone, 704 times 250 over 500 gives 352 on the turned pad, and
    // the 80 by 60 photo gets 0 on both devices.
    const Row rows[] = {
        {"phone", uik::DeviceProfile::phone(), {80, 60}, 0},
        {"phone", uik::DeviceProfile::phone(), {100, 50}, 200},
        {"phone", uik::DeviceProfile::phone(), {300, 150}, 375},
        {"pad", uik::DeviceProfile::pad(), {80, 60}, 0},
        {"pad", uik::DeviceProfile::pad(), {100, 50}, 200},
        {"pad", uik::DeviceProfile::pad(), {300, 150}, 600},
        // Wider than the screen's short side (768 less the 64 of the bars): held to it, so turning the
        // pad keeps the picture whole.
        {"pad landscape", padLandscape, {500, 250}, 704},
    };
    const ContentItem item
        = save({.text = QStringLiteral("Sunrise"),
                .media = mediaOfType(1, QStringLiteral("https://pictures.test/sunrise.jpg"))});
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.device << " " << row.photo.width());
        // Each row opens a new screen, so the previous row's requests are dropped first; otherwise
        // deliver could answer a stale completion for the same address.
        loads.clear();
        auto screen = open(item, row.profile);
        deliver(QStringLiteral("https://pictures.test/sunrise.jpg"),
                gradientPictureOfSize(row.photo.width(), row.photo.height()));

        EXPECT_EQ(screen->imageViewHeight()->constant,
                  row.shownWidth * row.photo.height() / row.photo.width());
        if (row.shownWidth > 0) {
            EXPECT_EQ(screen->imageViewWidth()->constant, row.shownWidth);
            EXPECT_FALSE(screen->imageView()->isHidden());
            EXPECT_TRUE(screen->imageView()->image());
            // The picture sits below the message.
            EXPECT_EQ(screen->imageView()->frame().top(), screen->messageTextView()->frame().bottom() + 8);
        } else {
            EXPECT_TRUE(screen->imageView()->isHidden());
        }
        EXPECT_FALSE(screen->activityIndicator()->isAnimating());
        EXPECT_TRUE(errors().isEmpty());
    }
}

TEST_F(ElementDetailTest, TheTextFollowsAChangeOfTheScreensSize)
{
    auto screen = open(save({.text = QStringLiteral("A tweet that runs across the screen")}));
    const qreal before = screen->messageTextView()->frame().width();
    // The phone profile is 375 wide, so shrinking the window to 320 must narrow the message by 55
    // while its right edge stays lined up with the name's.
    window->setFrame(QRectF(0, 0, 320, 568));
    clock->settle();
    EXPECT_EQ(screen->scrollView()->frame().width(), 320);
    EXPECT_EQ(screen->messageTextView()->frame().width(), before + 320 - 375);
    EXPECT_EQ(screen->nameLabel()->frame().right(), screen->messageTextView()->frame().right());
}

TEST_F(ElementDetailTest, PhotoThatFailsIsLoggedAndLeavesNoPictureArea)
{
    auto screen = open(save({.media = mediaOfType(1, QStringLiteral("https://pictures.test/gone.jpg"))}));
    // The indicator runs until the answer arrives; a 404 then leaves a height of 0 and exactly one
    // error event naming this screen and the photo download.
    EXPECT_TRUE(screen->activityIndicator()->isAnimating());
    deliver(QStringLiteral("https://pictures.test/gone.jpg"), std::nullopt,
            Error {QStringLiteral("velmorant.images"), 404, QStringLiteral("Not found"), {}});

    EXPECT_EQ(screen->imageViewHeight()->constant, 0);
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());
    ASSERT_EQ(errors().size(), 1);
    const QVariantMap logged = errors().first().parameters;
    EXPECT_EQ(logged.value(QStringLiteral("Source")), QStringLiteral("elementDetail"));
    EXPECT_EQ(logged.value(QStringLiteral("Notes")), QStringLiteral("Photo download"));
}

TEST_F(ElementDetailTest, PicturesWhoseDownloadsWereCancelledAreAskedAgainWhenDrawn)
{
    const QString photo = QStringLiteral("https://pictures.test/sunrise.jpg");
    const QString author = QStringLiteral("https://pictures.test/ada.jpg");
    auto screen = open(save({.media = mediaOfType(1, photo)}));
    ASSERT_EQ(loads.size(), 2u);

    // A reload of the top tweets beneath cancels every running download.
    const Error cancelled {
        platform::UrlErrorDomain, platform::UrlError::Cancelled, QStringLiteral("cancelled"), {}};
    // The requests are moved into a temporary before their completions run, so anything a
    // completion adds to loads cannot disturb the loop; clear then puts the moved-from vector in a
    // known empty state.
    for (Load &load : std::vector<Load>(std::move(loads)))
        load.completion(std::nullopt, cancelled);
    loads.clear();
    clock->settle();
    // A cancellation counts as not yet loaded: the indicator keeps running and nothing is logged.
    EXPECT_TRUE(screen->activityIndicator()->isAnimating()) << "still to come, not failed";
    EXPECT_TRUE(errors().isEmpty());

    (void)window->grab();
    clock->settle();
    ASSERT_EQ(loads.size(), 2u);
    deliver(photo, gradientPictureOfSize(300, 150));
    deliver(author, gradientPictureOfSize(80, 80));
    EXPECT_TRUE(screen->imageView()->image());
    EXPECT_TRUE(screen->profilePictureImage()->image());
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(ElementDetailTest, ATweetDownloadedAgainSinceItWasReadShowsItsNewPictureAndLink)
{
    // read keeps the item as first saved, with link and media ids that the next write deletes.
    const ContentItem read = save({.link = linkTo(QStringLiteral("https://books.example.com/old")),
                                   .media = mediaOfType(1, QStringLiteral("https://pictures.test/old.jpg"))});
    // Another download converts the tweet again: new attachments under the same row, the old ones gone.
    ASSERT_FALSE(DatabaseHelper::saveWithBlockAndWait([&](StoreContext &context) {
        ContentItem item = *ContentItem::fetch(context, read.rowId);
        Attachment link = linkTo(QStringLiteral("https://books.example.com/new"));
        link.title = QStringLiteral("Twelve more books");
        link.save(context);
        Attachment media = mediaOfType(1, QStringLiteral("https://pictures.test/new.jpg"));
        media.save(context);
        // The old attachment rows are deleted and the item is pointed at new ones, so the screen,
        // opened with the stale copy, passes only by showing the new photo and title.
        context.execute("DELETE FROM attachment WHERE id IN (?, ?)", *item.link, *item.media);
        item.link = link.rowId;
        item.media = media.rowId;
        item.save(context);
    }));

    auto screen = open(read);
    deliver(QStringLiteral("https://pictures.test/new.jpg"), gradientPictureOfSize(300, 150));
    EXPECT_TRUE(screen->imageView()->image());
    EXPECT_EQ(screen->attachmentTitleLabel()->text(), QStringLiteral("Twelve more books"));
}

TEST_F(ElementDetailTest, MessageJoinsTheTextAndTheMentionedAccounts)
{
    struct Row
    {
        QString text;
        QStringList tags;
        std::optional<QString> message; // none: no message shown
    };
    // Tags follow the text after a blank line as With and the names joined by comma and space;
    // without text they stand alone, and with neither the message view is hidden.
    const Row rows[] = {
        {"Off to the lake", {"Brian Moss", "Carla Ruiz"}, "Off to the lake\n\nWith Brian Moss, Carla Ruiz"},
        {"", {"Brian Moss", "Carla Ruiz"}, "With Brian Moss, Carla Ruiz"},
        {"Off to the lake", {}, "Off to the lake"},
        {"", {}, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.toStdString() + " / " + row.tags.join(',').toStdString());
        auto screen = open(save({.text = row.text, .tags = row.tags}));
        EXPECT_EQ(screen->messageTextView()->isHidden(), !row.message);
        if (row.message) {
            EXPECT_EQ(screen->messageTextView()->text(), *row.message);
        }
    }
}

TEST_F(ElementDetailTest, HeaderShowsTheAuthorTheAddresseeAndTheDate)
{
    auto screen = open(save({.text = QStringLiteral("Thanks!"), .target = QStringLiteral("Brian Moss")}));
    EXPECT_EQ(screen->nameLabel()->text(), QStringLiteral("Ada Lindqvist"));
    EXPECT_FALSE(screen->sourceLabel()->isHidden());
    EXPECT_EQ(screen->sourceLabel()->text(), QStringLiteral("► Brian Moss"));
    EXPECT_TRUE(screen->datetimeLabel()->textAlignment() & Qt::AlignRight);
    EXPECT_TRUE(screen->datetimeLabel()->text().contains(QStringLiteral("9:26")))
        << screen->datetimeLabel()->text().toStdString();

    // The author's picture: asked at the picture's size, framed by a border just outside it.
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].url, QStringLiteral("https://pictures.test/ada.jpg"));
    EXPECT_EQ(loads[0].size, QSizeF(40, 40));
    ASSERT_EQ(screen->profilePictureImage()->sublayers().size(), 1u);
    // The border layer is one point larger on every side of the 40 point picture: it starts at -1
    // and spans 40 plus 2, so 42.
    EXPECT_EQ(screen->profilePictureImage()->sublayers()[0]->frame(), QRectF(-1, -1, 42, 42));
    deliver(loads[0].url, gradientPictureOfSize(80, 80));
    EXPECT_TRUE(screen->profilePictureImage()->image());

    // Without an addressee or a picture, neither shows.
    loads.clear();
    auto plain = open(save({.text = QStringLiteral("Hello"), .actorPicture = std::nullopt}));
    EXPECT_TRUE(plain->sourceLabel()->isHidden());
    EXPECT_TRUE(plain->profilePictureImage()->isHidden());
    EXPECT_TRUE(loads.empty());
}

TEST_F(ElementDetailTest, LinkBringsTheToolbarWhoseButtonOpensIt)
{
    test::ScopedRecordingUrlOpener opener;
    // Without a link the phone keeps the toolbar hidden, yet the screen still holds one toolbar
    // item.
    auto plain = open(save({.text = QStringLiteral("No link here")}));
    auto navigation = plain->navigationController();
    EXPECT_TRUE(navigation->isToolbarHidden());
    EXPECT_TRUE(plain->attachmentTitleLabel()->isHidden());
    EXPECT_EQ(plain->toolbarItems().size(), 1);
    // The pad drops the items of a toolbar it will not show.
    EXPECT_TRUE(open(save({.text = QStringLiteral("No link here")}), uik::DeviceProfile::pad())
                    ->toolbarItems()
                    .isEmpty());

    auto screen = open(save({.text = QStringLiteral("Worth a read"),
                             .link = linkTo(QStringLiteral("https://books.example.com/winter"))}));
    navigation = screen->navigationController();
    EXPECT_FALSE(navigation->isToolbarHidden());
    EXPECT_EQ(screen->openLinkButton()->title(), QStringLiteral("Open link"));
    EXPECT_EQ(screen->attachmentTitleLabel()->text(), QStringLiteral("A reading list for the winter"));
    EXPECT_FALSE(screen->attachmentDescriptionTextView()->isHidden());
    EXPECT_FALSE(screen->attachmentCaptionTextView()->isHidden());
    // The content height is how far the caption's bottom reaches past the visible scroll area: a
    // caption ending at 900 in a 600 tall scroll view gives 300.
    EXPECT_EQ(screen->contentViewHeight()->constant,
              screen->attachmentCaptionTextView()->frame().bottom()
                  - screen->scrollView()->bounds().height());

    // Tapping must hand exactly the link's address to the recording opener.
    ASSERT_TRUE(uik::drive::tap(*screen->openLinkButton()));
    EXPECT_EQ(opener->opened, (QList<QUrl> {QUrl(QStringLiteral("https://books.example.com/winter"))}));

    // Leaving the screen takes the toolbar away with it.
    navigation->pushViewController(test::screen(QStringLiteral("Next")), false);
    clock->settle();
    EXPECT_TRUE(navigation->isToolbarHidden());
}

TEST_F(ElementDetailTest, AddressThatIsNotAWebAddressIsNeverOpenedNorPlayed)
{
    test::ScopedRecordingUrlOpener opener;
    // Both schemes are reported as installed, so the opener itself would accept them; the screen
    // must refuse them, log one managed error and, for a video, make no player.
    opener->installedSchemes = {QStringLiteral("file"), QStringLiteral("javascript")};
    for (const QString &url : {QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:x")}) {
        SCOPED_TRACE(url.toStdString());
        // Events are cleared before each screen so each count covers only that screen.
        analytics.usage().clear();
        auto screen = open(save({.link = linkTo(url)}));
        ASSERT_TRUE(uik::drive::tap(*screen->openLinkButton()));
        EXPECT_TRUE(opener->opened.isEmpty());
        ASSERT_EQ(errors().size(), 1);
        EXPECT_EQ(errors().first().parameters.value(QStringLiteral("Source")),
                  QStringLiteral("elementDetail"));
        EXPECT_EQ(errors().first().parameters.value(QStringLiteral("Is managed")), QStringLiteral("Yes"));

        analytics.usage().clear();
        auto video = open(save({.media = mediaOfType(2, url)}));
        EXPECT_FALSE(video->player());
        ASSERT_EQ(errors().size(), 1);
        EXPECT_EQ(errors().first().parameters.value(QStringLiteral("Source")),
                  QStringLiteral("elementDetail"));
    }
}

TEST_F(ElementDetailTest, VideoPlaysBelowTheLastTextShown)
{
    struct Row
    {
        QString text;
        bool belowMessage;
        bool still; // without a still picture the video still takes the screen's width
    };
    // An empty text puts the video under the description label that holds the story; a text puts
    // it under the message.
    for (const Row &row :
         {Row {"", false, true}, Row {"Our first dive", true, true}, Row {"", false, false}}) {
        SCOPED_TRACE(row.text.toStdString() + (row.still ? " with still" : " without still"));
        loads.clear();
        auto screen
            = open(save({.text = row.text,
                         .story = QStringLiteral("Ada Lindqvist shared a video"),
                         .media = mediaOfType(2, QStringLiteral("https://video.test/dive.mp4")),
                         .still = row.still
                             ? std::optional(mediaOfType(1, QStringLiteral("https://pictures.test/dive.jpg")))
                             : std::nullopt}));
        // With a still, no player exists until the still has been answered.
        if (row.still) {
            EXPECT_FALSE(screen->player()); // the still comes first
            deliver(QStringLiteral("https://pictures.test/dive.jpg"), gradientPictureOfSize(300, 200));
        }

        const uik::UIView *above = row.belowMessage ? static_cast<uik::UIView *>(screen->messageTextView())
                                                    : screen->descriptionLabel();
        ASSERT_FALSE(above->isHidden());
        QWidget *layer = screen->playerLayer();
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->parentWidget(), screen->view()); // does not scroll with the texts
        // The player's square is 375 on each side, 8 below the last text shown and at the picture
        // view's x, converted to pixels because the layer is a plain widget.
        EXPECT_EQ(layer->geometry(),
                  uik::UIView::toPixels(
                      QRectF(screen->imageView()->frame().x(), above->frame().bottom() + 8, 375, 375)));
        // The still never fills the picture view, even after it has been delivered.
        EXPECT_FALSE(screen->imageView()->image());

        // The static_cast relies on the fixture's fake players standing in for every player the
        // screen makes.
        auto &player = *static_cast<test::FakeMediaPlayer *>(screen->player());
        EXPECT_EQ(player.currentItem(), QUrl(QStringLiteral("https://video.test/dive.mp4")));
        EXPECT_EQ(player.timeControlStatus(), platform::MediaPlayer::TimeControlStatus::playing);
        EXPECT_FALSE(player.isMuted());
        EXPECT_EQ(player.actionAtItemEnd, platform::MediaPlayer::ActionAtItemEnd::pause);
        // The whole video shows in its square.
        EXPECT_EQ(player.videoGravity(), platform::MediaPlayer::VideoGravity::resizeAspect);
    }
}

// Runs without the fixture; each key must resolve to a non-empty English text, and the check
// rejects a lookup that returns the key unchanged.
TEST(ElementDetailTexts, EveryKeyHasAnEnglishText)
{
    const test::ScopedPreferredLanguages english {QStringList {QStringLiteral("en")}};
    for (const char *key : {"ELEMENT_DETAIL_OPEN_LINK_BUTTON", "ELEMENT_DETAIL_TAG_WITH_TEXT"}) {
        const QString text = getLocalizedString(QString::fromLatin1(key));
        EXPECT_FALSE(text.isEmpty()) << key;
        EXPECT_NE(text, QString::fromLatin1(key));
    }
}

// Writes screenshots only; the screens here use their own loader, so the fixture's loads stay
// untouched.
TEST_F(ElementDetailTest, Pictures)
{
    // Pictures arrive on the next turn of the main queue, as downloads do.
    const auto answering = [](const ContentItem &item) {
        auto screen = std::make_shared<ElementDetailViewController>();
        screen->setElement(item);
        screen->setPictureLoader([](const QString &url, const std::optional<QSizeF> &,
                                    ElementDetailViewController::PictureCompletion completion) {
            // The author's picture is answered at 80 by 80 and every other picture at 600 by 400,
            // each on a later turn of the main queue.
            const bool author = url.endsWith(QStringLiteral("ada.jpg"));
            platform::MainQueue::async([author, completion = std::move(completion)] {
                completion(author ? gradientPictureOfSize(80, 80) : gradientPictureOfSize(600, 400),
                           std::nullopt);
            });
        });
        return screen;
    };
    const ContentItem withLink
        = save({.text = QStringLiteral("Twelve books for the long evenings, picked by readers"
                                       " of the club. Which one would you start with?"),
                .target = QStringLiteral("Book Club"),
                .tags = {QStringLiteral("Brian Moss"), QStringLiteral("Carla Ruiz")},
                .link = linkTo(QStringLiteral("https://books.example.com/winter"))});
    // Pictures for people to look at; what the screen shows is claimed by the tests above.
    test::writeScreenShot(answering(withLink), uik::DeviceProfile::phone(),
                          QStringLiteral("element_detail_text_tags_link"));

    const ContentItem withPhoto
        = save({.text = QStringLiteral("First light over the lake"),
                .story = QStringLiteral("Ada Lindqvist shared a photo"),
                .media = mediaOfType(1, QStringLiteral("https://pictures.test/lake.jpg"))});
    test::writeScreenShot(answering(withPhoto), uik::DeviceProfile::phone(), QStringLiteral("element_detail_photo"));
    test::writeScreenShot(answering(withPhoto), uik::DeviceProfile::pad(), QStringLiteral("element_detail_photo_pad"));
}

} // namespace
} // namespace velmorant
