/*
 * Tests the collage screen through what a user sees and does, using photos generated in memory.
 * The fixture installs a share sheet that only records what it is asked. It also builds screens
 * whose photo loader paints each photo in one colour or four quartered colours, and can fail it,
 * cancel it once or hold its delivery. Each test shows a screen and calls clock->settle so posted
 * deliveries and layout take effect. It then drives taps, wheel notches, drags, template
 * selections and window resizes, and checks tiles, zoom limits, rendered pixels, share and publish
 * requests and analytics events.
 */
#include "core/utils/utils.h"
#include "platform/foundation/network_error.h"
#include "platform/images/image_manager.h"
#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_scroll_view.h"
#include "platform/qtuikit/ui_switch.h"
#include "platform/qtuikit/ui_tab_bar_controller.h"
#include "publication_fixture.h"
#include "sharing/collage/collage_scenes.h"
#include "sharing/collage/collage_view_controller.h"
#include "sharing/publish_modal/publish_photo_modal_view_controller.h"
#include "support/gallery.h"
#include "support/http_test_server.h"
#include "support/uikit_fixture.h"
#include "ui_kit/closures/view_utilities.h"
#include "ui_kit/dialogs/modal_view_controller.h"
#include "ui_kit/photo_browser/photo_browser_view_controller.h"
#include "ui_kit/share/desktop_share_sheet.h"
#include "ui_kit/share/share_activity_sheet.h"
#include "ui_kit/share/share_activity_type.h"
#include "ui_kit/share/share_dialog_view_controller.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>

using namespace velmorant;
namespace uik = platform::uik;
namespace drive = uik::drive;

namespace {

/// The app's share sheet, kept from showing; the test ends it.
class KeptCollageShareSheet final : public ShareActivitySheet
{
public:
    // Stores the presenter and the request and keeps the completion without calling it, so the
    // test sees exactly what the screen asked for and decides when the sheet ends. A second share
    // before an answer overwrites the stored completion.
    void share(const std::shared_ptr<uik::UIViewController> &presenter, const QRectF &,
               const ShareSheetRequest &request, Completion completion) override
    {
        presenters.append(presenter);
        requests.append(request);
        pending = std::move(completion);
    }
    void answer(std::optional<QString> activityType, bool completed, platform::OptionalError error = {})
    {
        // ASSERT_TRUE in a void function returns from it on failure, so answering with nothing
        // pending fails the test without calling anything.
        ASSERT_TRUE(pending) << "no share sheet is on screen";
        // std::exchange clears pending before the call, so each stored completion runs at most
        // once and a second answer without a new share trips the assertion above.
        std::exchange(pending, nullptr)(std::move(activityType), completed, std::move(error));
    }
    // Each share call appends to these lists and nothing clears them during a test, so tests read
    // first() for the earliest request and last() for the latest.
    QList<std::shared_ptr<uik::UIViewController>> presenters;
    QList<ShareSheetRequest> requests;
    Completion pending;
};

// Photo n is filled with photoColors[(n - 1) % 5]: photo 1 red, photo 5 cyan, photo 6 red again.
// Tests compare rendered pixels against these.
const QList<QColor> photoColors {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};

/// Tweets with photos, the photos generated: each of its own colour and, unless set, 200 x 100 points.
class CollageScreenTest : public test::UIKitTest
{
protected:
    // Whatever install returns is kept, so the destructor can put it back even when a test
    // installs another sheet of its own.
    CollageScreenTest() { m_previousSheet = ShareActivitySheet::install(sheet); }
    ~CollageScreenTest() override
    {
        ShareActivitySheet::install(m_previousSheet);
        // Clears the shared modal stack, so a modal a test left open is not found by the next
        // test's top().
        ModalViewControllerManager::sharedInstance().setControllers({});
    }

    // Item ids are the decimal numbers 1, 2, 3 and so on. The loader parses them back with toInt
    // to choose colour, size and failure behaviour.
    static ContentItem photoItem(int number)
    {
        ContentItem item;
        item.contentItemID = QString::number(number);
        item.type = 1;
        return item;
    }

    // Builds the screen without showing it, with photos 1 to photoCount, the platform, a fake
    // address per item and an in-memory loader. The loader reads the fixture's fields each time it
    // runs, so tests set sizes, failures, cancellations, quartering and holding before the
    // download is requested.
    std::shared_ptr<CollageViewController> makeScreen(int photoCount, Platform platform = Platform::twitter)
    {
        auto screen = std::make_shared<CollageViewController>();
        QList<ContentItem> photos;
        for (int i = 1; i <= photoCount; ++i)
            photos.append(photoItem(i));
        screen->setPhotos(photos);
        screen->setPlatform(platform);
        screen->setPhotoAddress(
            [](const ContentItem &item) { return QStringLiteral("test-photo:") + item.contentItemID; });
        // Captures this, so the screen must not outlive the fixture.
        screen->setPhotoLoader([this](const ContentItem &item, CollageElementView::PictureCompletion completion) {
            // Counts every request, including the ones that fail, are cancelled or are held.
            ++downloads;
            const int number = item.contentItemID.toInt();
            const QSize size = photoSizes.value(number, QSize(200, 100));
            QImage image(size, QImage::Format_RGB32);
            // For photo 7, (7 - 1) % 5 = 1, which gives green.
            image.fill(photoColors.at((number - 1) % photoColors.size()));
            if (quarteredPhotos)
                quarter(image);
            // QSet::remove returns true only when the number was present, so only the first
            // request for it is cancelled. The retry falls through to a normal delivery.
            if (cancelledOnce.remove(number)) {
                // Posted rather than called at once, so the completion arrives asynchronously as a
                // real download's would, and only when the test clock runs pending tasks.
                platform::Scheduler::shared().post([completion] {
                    completion(std::nullopt,
                               platform::Error {platform::UrlErrorDomain,
                                                platform::UrlError::Cancelled,
                                                QStringLiteral("cancelled"),
                                                {}});
                });
                return;
            }
            // A failing number fails on every request, with an error outside the URL domain,
            // unlike the cancellation above.
            if (failingPhotos.contains(number)) {
                platform::Scheduler::shared().post([completion] {
                    completion(std::nullopt, platform::Error {QStringLiteral("test"), 404, QStringLiteral("gone"), {}});
                });
                return;
            }
            // The closure holds its own image and completion, so a held delivery stays usable
            // after the loader has returned.
            auto deliver = [completion, image] { completion(platform::Image(image), std::nullopt); };
            // Held deliveries wait in order until a test runs them. Otherwise the image is posted,
            // just as the failures are.
            if (holdPhotos)
                heldPhotos.append(deliver);
            else
                platform::Scheduler::shared().post(deliver);
        });
        return screen;
    }

    /// Shows the screen pushed in a navigation controller, as the top-posts screen opens it.
    std::shared_ptr<CollageViewController> showScreen(int photoCount, Platform platform = Platform::twitter)
    {
        auto screen = makeScreen(photoCount, platform);
        placeOnBar(screen);
        // Settling runs the first appearance and the deliveries it asked for, so callers get a
        // screen with its photos already in place.
        clock->settle();
        return screen;
    }

    // Lists each tile's photo id in tile order, with "+" for a tile without a photo. It covers
    // only the tiles of the current template.
    static QStringList shownPhotos(const CollageViewController &screen)
    {
        QStringList shown;
        for (const CollageElementView *tile : screen.elementViews())
            shown.append(tile->photo() ? tile->photo()->contentItemID : QStringLiteral("+"));
        return shown;
    }

    // Lists every photo slot, with "-" for an empty one. Unlike shownPhotos it includes slots the
    // current template has no tile for, so it shows what a smaller template keeps hidden.
    static QStringList slotIds(const CollageViewController &screen)
    {
        QStringList ids;
        for (const std::optional<ContentItem> &slot : screen.collagePhotos())
            ids.append(slot ? slot->contentItemID : QStringLiteral("-"));
        return ids;
    }

    // Returns the usage events recorded so far under one name by the environment's analytics.
    QList<test::AnalyticsCall> events(const QString &name) { return env.analytics.usage().eventsNamed(name); }

    test::PublicationEnvironment env;
    std::shared_ptr<KeptCollageShareSheet> sheet = std::make_shared<KeptCollageShareSheet>();
    // Sizes by photo number. Numbers without an entry get 200 x 100.
    QHash<int, QSize> photoSizes;
    // These numbers fail on every request, not just the first.
    QSet<int> failingPhotos;
    /// The first download of each of these photos is cancelled, as a reload of the top tweets cancels every
    /// download.
    QSet<int> cancelledOnce;
    // Tests compare this count before and after an action to see how many new requests it made.
    int downloads = 0;
    /// The four quarters of a photo in their own colours, clockwise from the top left.
    static inline const QList<QColor> quarterColors {Qt::red, Qt::green, Qt::yellow, Qt::blue};
    // With odd sizes the right and bottom quarters take the extra pixel. A 201 x 101 image gets w
    // = 100 and h = 50, so the right column is 101 wide and the bottom row 51 tall, and the four
    // rectangles cover the image exactly.
    static void quarter(QImage &image)
    {
        const int w = image.width() / 2;
        const int h = image.height() / 2;
        QPainter painter(&image);
        painter.fillRect(0, 0, w, h, quarterColors[0]);
        painter.fillRect(w, 0, image.width() - w, h, quarterColors[1]);
        painter.fillRect(w, h, image.width() - w, image.height() - h, quarterColors[2]);
        painter.fillRect(0, h, w, image.height() - h, quarterColors[3]);
    }
    bool quarteredPhotos = false;
    /// While set, the photos come only when the test lets the held ones go.
    bool holdPhotos = false;
    // Each entry delivers one photo when called. Tests empty the list before running it.
    QList<std::function<void()>> heldPhotos;

private:
    // Put back by the destructor, so a test's sheet never reaches the next test.
    std::shared_ptr<ShareActivitySheet> m_previousSheet;
};

TEST_F(CollageScreenTest, TheFirstAppearanceFillsTheTilesAndPicksKeepTheOtherTiles)
{
    auto screen = showScreen(3);
    // Eleven templates are expected. The first appearance selects template 0 and, with the switch
    // on, fills its single tile with photo 1.
    ASSERT_EQ(screen->collages().size(), 11);
    EXPECT_TRUE(screen->automaticCollageSwitch()->isOn());
    EXPECT_EQ(screen->currentCollageIndex(), 0);
    EXPECT_EQ(shownPhotos(*screen), QStringList {"1"});
    EXPECT_EQ(screen->automaticCollageSwitchButton()->currentTitle(), "Fill the tiles with my photos");
    EXPECT_EQ(screen->publishButton()->currentTitle(), "Tweet the collage");

    // Three photos in four tiles: the fourth keeps its "+".
    ASSERT_TRUE(drive::select(*screen->collagesCollectionViews(), uik::IndexPath {0, 5}));
    // Settling lets the posted deliveries reach the newly made tiles before they are checked.
    clock->settle();
    EXPECT_EQ(shownPhotos(*screen), (QStringList {"1", "2", "3", "+"}));
    // There are six slots whatever the template. Automatic filling puts photos 1 to 3 into the
    // first three in order.
    EXPECT_EQ(slotIds(*screen), (QStringList {"1", "2", "3", "-", "-", "-"}));
    const QList<CollageElementView *> tiles = screen->elementViews();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A filled tile hides its label and shows a white background, while the empty tile below
        // shows "+" on black at alpha 128.
        EXPECT_TRUE(tiles[i]->textLabel()->isHidden());
        EXPECT_EQ(tiles[i]->backgroundColor(), QColor(Qt::white));
        EXPECT_TRUE(tiles[i]->imageView()->image());
    }
    EXPECT_FALSE(tiles[3]->textLabel()->isHidden());
    EXPECT_EQ(tiles[3]->textLabel()->text(), "+");
    EXPECT_EQ(tiles[3]->backgroundColor(), QColor(0, 0, 0, 128));
    // writeGalleryShot returns the written file's path, so an empty result means no shot was
    // saved.
    EXPECT_FALSE(test::writeGalleryShot(*window, QStringLiteral("collage_three_photos_in_four_tiles")).isEmpty());

    // A tap on tile 2 opens the photo browser on its grid; choosing the first photo there brings it in.
    ASSERT_TRUE(drive::tap(*tiles[2]));
    clock->settle();
    // The browser is pushed onto the screen's own navigation controller, so it is found as its top
    // controller.
    auto browser = std::dynamic_pointer_cast<PhotoBrowserViewController>(
        screen->navigationController()->topViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->title(), "Pick a photo");
    EXPECT_TRUE(browser->isShowingGrid());
    EXPECT_TRUE(browser->displaySelectionButtons);
    EXPECT_FALSE(browser->displayActionButton);
    EXPECT_EQ(browser->numberOfPhotos(), 3);
    // Picking photo index 0 puts photo 1 into tile 2 and pops back. A manual pick also turns the
    // switch off, and the other slots keep their photos.
    browser->setPhotoSelected(0, true);
    clock->settle();
    EXPECT_EQ(screen->navigationController()->topViewController(), screen);
    EXPECT_FALSE(screen->automaticCollageSwitch()->isOn());
    EXPECT_EQ(slotIds(*screen), (QStringList {"1", "2", "1", "-", "-", "-"}));
    EXPECT_EQ(shownPhotos(*screen), (QStringList {"1", "2", "1", "+"}));

    // With the switch off, a template of fewer tiles shows what its slots hold.
    ASSERT_TRUE(drive::select(*screen->collagesCollectionViews(), uik::IndexPath {0, 1}));
    // This is checked straight after the selection, with no settle, so the tiles must take their
    // slots' already delivered photos at once.
    EXPECT_EQ(shownPhotos(*screen), (QStringList {"1", "2"}));
    EXPECT_EQ(slotIds(*screen), (QStringList {"1", "2", "1", "-", "-", "-"}));

    // Back to four tiles, the switch on again refills them all from the first photos.
    ASSERT_TRUE(drive::select(*screen->collagesCollectionViews(), uik::IndexPath {0, 5}));
    // Tapping the switch's button turns the switch on, and the tiles are refilled from photo 1
    // onward.
    ASSERT_TRUE(drive::tap(*screen->automaticCollageSwitchButton()));
    EXPECT_TRUE(screen->automaticCollageSwitch()->isOn());
    EXPECT_EQ(shownPhotos(*screen), (QStringList {"1", "2", "3", "+"}));

    // Reset empties every tile and turns the switch off.
    ASSERT_TRUE(drive::tap(*screen->resetButton()));
    EXPECT_FALSE(screen->automaticCollageSwitch()->isOn());
    EXPECT_EQ(shownPhotos(*screen), (QStringList {"+", "+", "+", "+"}));
    EXPECT_EQ(slotIds(*screen), (QStringList {"-", "-", "-", "-", "-", "-"}));
}

TEST_F(CollageScreenTest, APhotoFillsItsTileAndZoomsUpToThreeTimesThat)
{
    struct Case
    {
        const char *name;
        QSize photo;
    };
    // The minimum zoom is the larger of the two bounds-to-photo ratios. For a tile of, say, 300
    // points square, 1600 x 400 gives max(0.1875, 0.75) = 0.75 with a maximum of 2.25. 60 x 40
    // gives 7.5 with a maximum of 22.5. 900 x 900 fills at 1/3, so the maximum is max(1, 1) = 1.
    const QList<Case> cases {
        {"wide and large", QSize(1600, 400)},
        {"tall and large", QSize(300, 1200)},
        {"smaller than the tile", QSize(60, 40)},
        {"large, filling at a third", QSize(900, 900)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before showScreen because the loader reads the size when the download is requested.
        // Each case builds a fresh screen.
        photoSizes[1] = c.photo;
        auto screen = showScreen(1);
        const CollageElementView *tile = screen->elementViews().first();
        const uik::UIScrollView *scroll = tile->scrollView();
        const QSizeF bounds = scroll->bounds().size();
        // Requiring real width keeps the ratios below from being taken before layout has given the
        // tile its size.
        ASSERT_GT(bounds.width(), 100);
        // Taking the larger ratio makes the photo cover the tile in both directions, cropping it
        // along the other one.
        const qreal minimum
            = std::max(bounds.width() / c.photo.width(), bounds.height() / c.photo.height());
        EXPECT_DOUBLE_EQ(scroll->minimumZoomScale(), minimum);
        // Three times the filling zoom, but never below 1, so a photo larger than its tile can
        // always be zoomed to its own pixel size.
        EXPECT_DOUBLE_EQ(scroll->maximumZoomScale(), std::max<qreal>(3 * minimum, 1));
        EXPECT_DOUBLE_EQ(scroll->zoomScale(), minimum);
        // The photo covers the tile, and the tile shows its middle.
        const QRectF shown = tile->tilePicture().photoRect;
        // The 1e-6 margins allow for floating-point error at the tile's edges.
        EXPECT_LE(shown.left(), 1e-6);
        EXPECT_LE(shown.top(), 1e-6);
        EXPECT_GE(shown.right(), bounds.width() - 1e-6);
        EXPECT_GE(shown.bottom(), bounds.height() - 1e-6);
        EXPECT_NEAR(shown.center().x(), bounds.width() / 2, 0.5);
        EXPECT_NEAR(shown.center().y(), bounds.height() / 2, 0.5);
        // Clearing the root controller removes this case's screen before the next case shows its
        // own.
        window->setRootViewController(nullptr);
    }
}

// The collage does not scroll: the wheel over a tile zooms its photo, with or without Ctrl, from filling
// the tile up to its maximum and no further either way.
TEST_F(CollageScreenTest, TheWheelOverATileZoomsItsPhotoWithinItsLimits)
{
    auto screen = showScreen(1);
    CollageElementView *tile = screen->elementViews().first();
    const uik::UIScrollView *scroll = tile->scrollView();
    const qreal filling = scroll->zoomScale();
    const qreal widthFilling = tile->imageView()->frame().width();
    // Room above twice the filling zoom keeps the first notch from being cut off by the maximum.
    ASSERT_GT(scroll->maximumZoomScale(), filling * 2);

    // One notch is an angle delta of 120, and each notch is expected to multiply the zoom by 1.25.
    // The image view's frame grows by the same factor.
    ASSERT_TRUE(drive::wheel(*tile, QPoint(0, 120)));
    EXPECT_NEAR(scroll->zoomScale(), filling * 1.25, 1e-9);
    EXPECT_NEAR(tile->imageView()->frame().width(), widthFilling * 1.25, 1e-6);
    // Ten more notches push far past the maximum, so the zoom must stop there rather than
    // overshoot.
    for (int notch = 0; notch < 10; ++notch)
        ASSERT_TRUE(drive::wheel(*tile, QPoint(0, 120)));
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), scroll->maximumZoomScale());
    // Twenty notches down is more than enough to reach the floor, which is the filling zoom and
    // not anything smaller.
    for (int notch = 0; notch < 20; ++notch)
        ASSERT_TRUE(drive::wheel(*tile, QPoint(0, -120)));
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), filling);
    // The photo still covers its tile.
    const QRectF shown = tile->tilePicture().photoRect;
    EXPECT_LE(shown.left(), 1e-6);
    EXPECT_GE(shown.right(), scroll->bounds().width() - 1e-6);

    // Holding Ctrl gives the same 1.25 step, so wheel zooming does not depend on the modifier.
    ASSERT_TRUE(drive::wheel(*tile, QPoint(0, 120), Qt::ControlModifier));
    EXPECT_NEAR(scroll->zoomScale(), filling * 1.25, 1e-9);
}

TEST_F(CollageScreenTest, ADownloadedPhotoKeepsItsSizeSoItsTileZoomsFromThat)
{
    // A camera photo far larger than the collage: shrunk to the collage's pixels, it would allow only three
    // times the fill, not three times its own size's.
    const QSize camera(2048, 1536);
    QImage photo(camera, QImage::Format_RGB32);
    photo.fill(Qt::red);
    // The PNG is encoded in memory and served by a local HTTP server, so the screen's own download
    // path is used instead of the fixture's loader.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo.save(&buffer, "PNG"));
    test::HttpTestServer server;
    server.route("GET", QStringLiteral("/photo.png"),
                 test::HttpTestResponse {200, {{"Content-Type", "image/png"}}, png});

    // Clearing the image manager's memory keeps an image cached by an earlier test from standing
    // in for the download.
    platform::ImageManager::shared().clearMemory();
    // No photo loader is set here, so the photo comes from the address given below.
    auto screen = std::make_shared<CollageViewController>();
    screen->setPhotos({photoItem(1)});
    screen->setPhotoAddress(
        [&server](const ContentItem &) { return server.url(QStringLiteral("/photo.png")).toString(); });
    placeOnBar(screen);
    clock->settle();
    ASSERT_EQ(screen->elementViews().size(), 1);
    const CollageElementView *tile = screen->elementViews().first();
    // Polls the event loop until the tile has an image, since the photo arrives over a real local
    // connection.
    ASSERT_TRUE(test::processEventsUntil([&] { return tile->imageView()->image().has_value(); }));

    // The image keeps the camera's 2048 x 1536 pixels rather than being shrunk to the tile.
    EXPECT_EQ(tile->imageView()->image()->size(), QSizeF(camera));
    const uik::UIScrollView *scroll = tile->scrollView();
    const QSizeF bounds = scroll->bounds().size();
    const qreal fill = std::max(bounds.width() / camera.width(), bounds.height() / camera.height());
    EXPECT_DOUBLE_EQ(scroll->minimumZoomScale(), fill);
    EXPECT_DOUBLE_EQ(scroll->maximumZoomScale(), std::max<qreal>(3 * fill, 1));
    // This holds only when the maximum is the floor of 1. For a tile of, say, 360 points square,
    // fill = max(360/2048, 360/1536) ≈ 0.234, and 3 x fill ≈ 0.70, so the maximum is 1, above 4 x
    // fill ≈ 0.94.
    EXPECT_GT(scroll->maximumZoomScale(), 4 * fill);
}

TEST_F(CollageScreenTest, TheScreenFollowsAChangeOfItsSize)
{
    auto screen = showScreen(2);
    // The publish button and the collage container must keep equal left and right margins (right =
    // width - left), and the template strip must span the full width.
    const auto fills = [&](qreal width) {
        EXPECT_EQ(screen->view()->bounds().width(), width);
        EXPECT_EQ(screen->publishButton()->frame().right(), width - screen->publishButton()->frame().left());
        EXPECT_EQ(screen->collagesCollectionViews()->frame().width(), width);
        EXPECT_EQ(screen->collageContainerView()->frame().right(),
                  width - screen->collageContainerView()->frame().left());
    };
    fills(375);
    // The window narrows from 375 to 320. After settling, every measure must follow the new width.
    window->setFrame(QRectF(0, 0, 320, 568));
    clock->settle();
    fills(320);
    // The publish button's bottom margin equals its left margin.
    EXPECT_EQ(screen->publishButton()->frame().bottom() + screen->publishButton()->frame().left(),
              screen->view()->bounds().height());
}

TEST_F(CollageScreenTest, OnATabletMadeWiderThanTallTheCollageFitsTheWindowWithEveryTileWhole)
{
    uik::UIDevice::setProfile(uik::DeviceProfile::pad());
    // A new window takes the tablet profile's size. The old window would keep the size it had.
    window = std::make_unique<uik::UIWindow>(); // the device's size
    auto screen = showScreen(4);
    ASSERT_TRUE(drive::select(*screen->collagesCollectionViews(), uik::IndexPath {0, 5}));
    clock->settle();
    const QList<CollageElementView *> tiles = screen->elementViews();
    ASSERT_EQ(tiles.size(), 4);
    const QStringList photos = shownPhotos(*screen);
    // The collage and each of its tiles lie wholly inside the container, the collage as large as fits.
    const auto fits = [&] {
        const QRectF container = screen->collageContainerView()->bounds();
        const QRectF collage = screen->collageView()->frame();
        // Half-point margins absorb rounding in the layout.
        EXPECT_TRUE(container.adjusted(-0.5, -0.5, 0.5, 0.5).contains(collage));
        // The collage is a square as wide as the container's shorter side.
        EXPECT_NEAR(collage.width(), std::min(container.width(), container.height()), 0.5);
        EXPECT_NEAR(collage.height(), collage.width(), 0.5);
        EXPECT_NEAR(collage.center().x(), container.center().x(), 0.5);
        EXPECT_NEAR(collage.center().y(), container.center().y(), 0.5);
        for (CollageElementView *tile : tiles) {
            const QRectF inContainer = tile->convertRect(tile->bounds(), screen->collageContainerView());
            EXPECT_TRUE(container.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inContainer)) << tile->index();
            // Each tile's width is its relative frame's width times the collage's width, so the
            // tiles scale with the collage.
            EXPECT_NEAR(tile->frame().width(), relativeFrame(*tile).width() * collage.width(), 0.5);
        }
    };
    fits();
    // The collage's width in the tall window, kept to compare after the turns.
    const qreal tall = screen->collageView()->frame().width();

    // At 1024 x 768 the height is now the shorter side, so the collage must shrink to fit it.
    window->setFrame(QRectF(0, 0, 1024, 768));
    clock->settle();
    fits();
    EXPECT_LT(screen->collageView()->frame().height(), tall) << "it shrinks with the shorter window";
    // The same tiles, with their photos.
    EXPECT_EQ(screen->elementViews(), tiles);
    EXPECT_EQ(shownPhotos(*screen), photos);

    // Turning back must restore the first size, within half a point.
    window->setFrame(QRectF(0, 0, 768, 1024));
    clock->settle();
    fits();
    EXPECT_NEAR(screen->collageView()->frame().width(), tall, 0.5);
}

// A tablet turned back and forth: every tile shows the same part of its photo in either shape, the parts
// the user panned to included, however many times it turns.
TEST_F(CollageScreenTest, ATabletTurnedBackAndForthLeavesEachTileShowingTheSamePartOfItsPhoto)
{
    uik::UIDevice::setProfile(uik::DeviceProfile::pad());
    window = std::make_unique<uik::UIWindow>(); // the device's size
    // Wide and tall photos, so that the tiles pan across and down; their quarters show where they are.
    quarteredPhotos = true;
    // Wide photos 1 and 4 and tall photos 2 and 3 leave each tile room to pan in one direction,
    // and the quarter colours show which part is visible.
    photoSizes = {{1, QSize(200, 100)}, {2, QSize(100, 300)}, {3, QSize(120, 360)}, {4, QSize(300, 200)}};
    auto screen = showScreen(4);
    ASSERT_TRUE(drive::select(*screen->collagesCollectionViews(), uik::IndexPath {0, 5}));
    clock->settle();
    const QList<CollageElementView *> tiles = screen->elementViews();
    ASSERT_EQ(tiles.size(), 4);
    // The part of its photo a tile shows, in the photo's pixels.
    const auto visiblePart = [](const CollageElementView &tile) {
        const CollageTilePicture shown = tile.tilePicture();
        // Pixels per point is the photo's pixel width over its drawn width. A 200-pixel photo
        // drawn 400 points wide gives 0.5, so a photoRect at (-40, 0) shows from pixel 20. Without
        // a photo the factor is 0 and the rectangle is empty.
        const qreal pixelsPerPoint = shown.photo ? shown.photo->width() / shown.photoRect.width() : 0;
        return QRectF(-shown.photoRect.topLeft() * pixelsPerPoint, shown.frame.size() * pixelsPerPoint);
    };
    // Lower tiles panned down and up, an upper one across; the last stays in its middle.
    ASSERT_TRUE(drive::drag(*tiles[2]->scrollView(), QPointF(0, 40)));
    ASSERT_TRUE(drive::drag(*tiles[3]->scrollView(), QPointF(-30, 0)));
    ASSERT_TRUE(drive::drag(*tiles[1]->scrollView(), QPointF(0, -50)));
    clock->settle();
    QList<QRectF> before;
    for (const CollageElementView *tile : tiles)
        before.append(visiblePart(*tile));
    // Tile i shows photo i + 1. Each panned tile must sit more than 10 pixels (Manhattan) from its
    // photo's middle, or the pan did not take effect and the later checks would prove nothing.
    for (int i : {1, 2, 3}) {
        const QPointF photoMiddle(photoSizes[i + 1].width() / 2.0, photoSizes[i + 1].height() / 2.0);
        ASSERT_GT((before[i].center() - photoMiddle).manhattanLength(), 10) << "tile " << i << " was panned";
    }
    // Tile 2's size in the tall window, kept to check that turning back restores it exactly.
    const QSizeF tall = tiles[2]->frame().size();

    const auto showsAsBefore = [&](const char *shape) {
        for (int i = 0; i < tiles.size(); ++i) {
            const QRectF now = visiblePart(*tiles[i]);
            EXPECT_NEAR(now.left(), before[i].left(), 0.5) << shape << ", tile " << i;
            EXPECT_NEAR(now.top(), before[i].top(), 0.5) << shape << ", tile " << i;
            EXPECT_NEAR(now.width(), before[i].width(), 0.5) << shape << ", tile " << i;
            EXPECT_NEAR(now.height(), before[i].height(), 0.5) << shape << ", tile " << i;
        }
    };
    // Five rounds, so that a small drift added on each turn would grow past the half-pixel
    // tolerance.
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        window->setFrame(QRectF(0, 0, 1024, 768));
        clock->settle();
        // The wide window must shrink tile 2 by more than 20 points, so the turn really changes
        // each tile's geometry.
        ASSERT_LT(tiles[2]->frame().height(), tall.height() - 20);
        showsAsBefore("wide");
        window->setFrame(QRectF(0, 0, 768, 1024));
        clock->settle();
        ASSERT_EQ(tiles[2]->frame().size(), tall);
        showsAsBefore("tall");
    }
    EXPECT_EQ(screen->elementViews(), tiles);
    EXPECT_FALSE(test::writeGalleryShot(*window, QStringLiteral("collage_tablet_after_turns")).isEmpty());
}

TEST_F(CollageScreenTest, ATileWhosePhotoFailsToDownloadKeepsItsPlus)
{
    // Photo 2 fails on every request, so no retry can fill its tile.
    failingPhotos = {2};
    auto screen = showScreen(2);
    // Template 1 has two tiles, so photo 2 gets a tile and is requested.
    ASSERT_TRUE(drive::select(*screen->collagesCollectionViews(), uik::IndexPath {0, 1}));
    const QList<CollageElementView *> tiles = screen->elementViews();
    ASSERT_EQ(tiles.size(), 2);
    // Before settling, the failure is still queued, so the tile spins with its label hidden.
    EXPECT_TRUE(tiles[1]->activityIndicatorView()->isAnimating());
    EXPECT_TRUE(tiles[1]->textLabel()->isHidden());
    // Settling delivers the error. The tile then stops its spinner and goes back to the "+" on
    // half-transparent black of an empty tile.
    clock->settle();
    EXPECT_FALSE(tiles[1]->activityIndicatorView()->isAnimating());
    EXPECT_FALSE(tiles[1]->textLabel()->isHidden());
    EXPECT_FALSE(tiles[1]->imageView()->image());
    EXPECT_EQ(tiles[1]->backgroundColor(), QColor(0, 0, 0, 128));
    EXPECT_TRUE(tiles[0]->textLabel()->isHidden());
    // A failed tile gives no photo to the rendered collage either.
    EXPECT_FALSE(tiles[1]->tilePicture().photo);
}

TEST_F(CollageScreenTest, ATileWhoseDownloadWasCancelledKeepsItsSpinnerAndAsksAgainWhenDrawn)
{
    cancelledOnce = {2};
    auto screen = showScreen(2);
    ASSERT_TRUE(drive::select(*screen->collagesCollectionViews(), uik::IndexPath {0, 1}));
    const QList<CollageElementView *> tiles = screen->elementViews();
    ASSERT_EQ(tiles.size(), 2);
    // Requests made so far, so the check below counts only the retry.
    const int asked = downloads;
    // Runs the posted tasks, including the cancellation. The cancelled number has then been used
    // up, which the next line confirms.
    clock->runPending();
    ASSERT_TRUE(cancelledOnce.isEmpty());
    (void)window->grab();
    clock->settle();
    // Exactly one new request, for the cancelled photo, and no repeat of the others.
    EXPECT_EQ(downloads, asked + 1);
    EXPECT_TRUE(tiles[1]->imageView()->image());
    EXPECT_FALSE(tiles[1]->activityIndicatorView()->isAnimating());
    EXPECT_TRUE(tiles[1]->textLabel()->isHidden());
    EXPECT_FALSE(screen->elementViews()[1]->isLoadingPhoto());
    EXPECT_TRUE(events(QStringLiteral("e_error")).isEmpty()) << "a cancellation is no failure";
}

TEST_F(CollageScreenTest, TheCollagePictureShowsEachPhotoInItsTile)
{
    auto screen = showScreen(4);
    ASSERT_TRUE(drive::select(*screen->collagesCollectionViews(), uik::IndexPath {0, 5}));
    clock->settle();
    // getCollage renders the collage as it is shown now.
    const platform::Image picture = screen->getCollage();
    const QSizeF size = screen->collageView()->bounds().size();
    // The picture's size is in points and equals the collage's bounds. Its bitmap has
    // picture.scale() pixels per point.
    EXPECT_EQ(picture.size(), size);
    const QImage bitmap = picture.bitmap();
    const QList<CollageElementView *> tiles = screen->elementViews();
    ASSERT_EQ(tiles.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // A tile's centre in collage points, times the scale, gives its pixel. Tile i holds photo
        // i + 1, whose colour is photoColors[i].
        const QPointF middle = tiles[i]->frame().center() * picture.scale();
        EXPECT_EQ(bitmap.pixelColor(middle.toPoint()), photoColors[i]);
    }
    // The corner and the exact middle are expected to show white background, not any photo's
    // colour.
    EXPECT_EQ(bitmap.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(bitmap.pixelColor(bitmap.width() / 2, bitmap.height() / 2), QColor(Qt::white));
}

TEST_F(CollageScreenTest, TheCollagePictureKeepsEachPhotoZoomedAndPannedAsTheTileShowsIt)
{
    // A photo of four colours: a picture drawn with a wrong sign or scale shows other colours where the
    // tile shows these.
    quarteredPhotos = true;
    auto screen = showScreen(1);
    CollageElementView *tile = screen->elementViews().first();
    uik::UIScrollView *scroll = tile->scrollView();
    const qreal filling = scroll->zoomScale();
    // Pinching by 2 and dragging leaves a zoom and offset that a sign or scale error in drawing
    // would get wrong.
    ASSERT_TRUE(drive::pinch(*scroll, 2));
    ASSERT_TRUE(drive::drag(*scroll, QPointF(-40, -25)));
    clock->settle();
    const qreal zoom = scroll->zoomScale();
    const QPointF offset = scroll->contentOffset();
    // Requiring zoom above 1.5 times filling confirms the pinch took effect.
    ASSERT_GT(zoom, filling * 1.5);

    const platform::Image picture = screen->getCollage();
    const QImage bitmap = picture.bitmap();
    // Photo 1 has no size entry, so it has the default 200 x 100.
    const QSizeF photo(200, 100);
    const QSizeF bounds = scroll->bounds().size();
    QSet<QRgb> seen;
    for (int i = 1; i < 8; ++i) {
        for (int j = 1; j < 8; ++j) {
            // Samples a 7 x 7 grid at eighths of the tile, leaving out the tile's edges.
            const QPointF inTile(bounds.width() * i / 8, bounds.height() * j / 8);
            // Undoes the tile's display: adding the content offset and dividing by the zoom gives
            // a photo pixel. At zoom 3 with offset (60, 30), tile point (90, 45) maps to (50, 25),
            // which is in the top-left quarter, red.
            const QPointF inPhoto = (inTile + offset) / zoom;
            // Away from the quarters' borders, which the smoothing blends.
            if (std::abs(inPhoto.x() - photo.width() / 2) < 2 || std::abs(inPhoto.y() - photo.height() / 2) < 2
                || inPhoto.x() < 2 || inPhoto.y() < 2 || inPhoto.x() > photo.width() - 2
                || inPhoto.y() > photo.height() - 2)
                continue;
            const bool right = inPhoto.x() > photo.width() / 2;
            const bool bottom = inPhoto.y() > photo.height() / 2;
            // The clockwise indices follow quarter(): top left 0, top right 1, bottom right 2,
            // bottom left 3.
            const QColor expected = quarterColors[bottom ? (right ? 2 : 3) : (right ? 1 : 0)];
            // The tile's frame origin plus the tile point, scaled to the picture's pixels, gives
            // the same spot in the bitmap.
            const QPoint pixel = ((tile->frame().topLeft() + inTile) * picture.scale()).toPoint();
            EXPECT_EQ(bitmap.pixelColor(pixel), expected) << "at " << inTile.x() << ", " << inTile.y();
            seen.insert(expected.rgb());
        }
    }
    // At least two colours must be seen, so the samples straddle a quarter border and an offset
    // error cannot pass unnoticed.
    EXPECT_GE(seen.size(), 2) << "the samples cross a border of the quarters";
}

TEST_F(CollageScreenTest, SharingAndPublishingWaitForThePhotosStillComing)
{
    holdPhotos = true;
    auto screen = showScreen(2);
    // Held deliveries leave the screen loading, with the first tile's spinner running.
    ASSERT_TRUE(screen->isLoadingPhotos());
    const CollageElementView *tile = screen->elementViews().first();
    ASSERT_TRUE(tile->activityIndicatorView()->isAnimating());

    // Drawn meanwhile, the waiting tile is dimmed as on screen, without the "+" of an empty tile.
    const platform::Image waiting = screen->getCollage();
    const QPoint middle = (tile->frame().center() * waiting.scale()).toPoint();
    const QColor dimmed = waiting.bitmap().pixelColor(middle);
    // Red and green at most 128 rule out an undimmed white or bright tile.
    EXPECT_LE(dimmed.red(), 128);
    EXPECT_LE(dimmed.green(), 128);

    // Both taps come while photos are missing. Each is logged at once, but neither sheet nor modal
    // appears yet.
    ASSERT_TRUE(drive::tap(*screen->actionButton()));
    ASSERT_TRUE(drive::tap(*screen->publishButton()));
    clock->settle();
    EXPECT_EQ(events("a_collageActionButton").size(), 1);
    EXPECT_EQ(events("a_collagePostToTwitterButton").size(), 1);
    EXPECT_TRUE(sheet->requests.isEmpty());
    EXPECT_FALSE(ModalViewControllerManager::sharedInstance().top());

    // The photos come: the last tap's publication goes on with them; the share it replaced does not.
    ASSERT_FALSE(heldPhotos.isEmpty());
    // std::exchange empties the held list before the deliveries run, so the loop does not walk a
    // list that changes under it.
    for (const std::function<void()> &deliver : std::exchange(heldPhotos, {}))
        deliver();
    clock->settle();
    auto modal = std::dynamic_pointer_cast<PublishPhotoModalViewController>(
        ModalViewControllerManager::sharedInstance().top());
    ASSERT_TRUE(modal);
    ASSERT_TRUE(modal->photo());
    // The modal's photo was rendered after the deliveries, so tile 0's middle now shows photo 1's
    // red.
    EXPECT_EQ(modal->photo()->bitmap().pixelColor(middle), photoColors[0]);
    // The earlier share tap was replaced by the publish tap, so the sheet never receives a
    // request.
    EXPECT_TRUE(sheet->requests.isEmpty());
}

TEST_F(CollageScreenTest, TheShareButtonSharesTheCollageWithItsMessage)
{
    auto screen = showScreen(2);
    // The share request is expected straight after the tap, without settling.
    ASSERT_TRUE(drive::tap(*screen->actionButton()));
    EXPECT_EQ(events("a_collageActionButton").size(), 1);
    ASSERT_EQ(sheet->requests.size(), 1);
    const ShareSheetRequest &request = sheet->requests.first();
    EXPECT_EQ(request.text, screen->getMessage());
    // The shared text is the screen's message, starting with the fixed prefix.
    EXPECT_TRUE(request.text->startsWith("My photos in one collage via "));
    ASSERT_TRUE(request.image);
    // The shared image is the rendered collage, sized to the collage's bounds.
    EXPECT_EQ(request.image->size(), screen->collageView()->bounds().size());
    EXPECT_TRUE(request.excludedActivityTypes.isEmpty());

    // Dismissing without completing logs no completed event.
    sheet->answer(std::nullopt, false);
    EXPECT_TRUE(events("a_collageActionCompleted").isEmpty());

    ASSERT_TRUE(drive::tap(*screen->actionButton()));
    // A completed share logs one event whose Type is the activity chosen.
    sheet->answer(ShareActivityType::postToTwitter, true);
    const auto completed = events("a_collageActionCompleted");
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed.first().parameters.value("Type"), ShareActivityType::postToTwitter);

    // On Facebook the sheet leaves out Facebook itself.
    auto facebook = showScreen(2, Platform::facebook);
    ASSERT_TRUE(drive::tap(*facebook->actionButton()));
    EXPECT_EQ(sheet->requests.last().excludedActivityTypes, QStringList {ShareActivityType::postToFacebook});
}

// On the tablet the share sheet is a popover hanging from the share button at the top right, clear of the
// publish button at the bottom; on the phone it is the sheet at the bottom of the screen.
TEST_F(CollageScreenTest, TheShareSheetPointsAtTheShareButtonOnTheTabletAndSitsAtTheBottomOnThePhone)
{
    // Replaces the fixture's recording sheet with the real desktop sheet. The destructor still
    // reinstalls the sheet that was there before the fixture.
    ShareActivitySheet::install(std::make_shared<DesktopShareSheet>());
    for (const bool pad : {true, false}) {
        SCOPED_TRACE(pad ? "tablet" : "phone");
        uik::UIDevice::setProfile(pad ? uik::DeviceProfile::pad() : uik::DeviceProfile::phone());
        window = std::make_unique<uik::UIWindow>(); // the device's size
        auto screen = showScreen(2);
        ASSERT_TRUE(drive::tap(*screen->actionButton()));
        clock->settle();
        auto dialog = std::dynamic_pointer_cast<ShareDialogViewController>(
            window->rootViewController()->presentedViewController());
        ASSERT_TRUE(dialog);
        // The dialog's panel, mapped into window coordinates for comparison with the buttons.
        const QRectF panel(dialog->view()->mapTo(window.get(), QPoint()), dialog->view()->size());
        if (pad) {
            // The bar item's own view gives the button's on-screen rectangle.
            const uik::UIView *shown = uik::UIBarItemView::showing(*screen->actionButton());
            ASSERT_TRUE(shown && shown->isVisible());
            const QRectF button = shown->convertRect(shown->bounds(), nullptr);
            // These guards confirm the layout the test assumes: the button in the right quarter of
            // the window and the top eighth of its height.
            ASSERT_GT(button.center().x(), window->width() * 3 / 4) << "the button is at the top right";
            ASSERT_LT(button.center().y(), window->height() / 8);
            EXPECT_EQ(dialog->modalPresentationStyle(), uik::ModalPresentationStyle::popover);
            const uik::PopoverAnchor &anchor = dialog->popoverAnchor();
            ASSERT_TRUE(anchor.sourceView);
            const QRectF pointedAt = anchor.sourceView->convertRect(anchor.sourceRect, nullptr);
            EXPECT_TRUE(button.adjusted(-0.5, -0.5, 0.5, 0.5).contains(pointedAt))
                << "points at " << pointedAt.x() << ", " << pointedAt.y();
            // Just below the button, across its middle.
            EXPECT_NEAR(panel.top(), button.bottom() + 8, 1);
            EXPECT_LT(panel.left(), button.center().x());
            EXPECT_GT(panel.right(), button.center().x());
            const QRectF publish
                = screen->publishButton()->convertRect(screen->publishButton()->bounds(), nullptr);
            // The popover must not cover the publish button.
            EXPECT_FALSE(panel.intersects(publish));
            EXPECT_FALSE(
                test::writeGalleryShot(*window, QStringLiteral("collage_share_popover_tablet")).isEmpty());
        } else {
            EXPECT_EQ(dialog->modalPresentationStyle(), uik::ModalPresentationStyle::overFullScreen);
            // button with no activity is taken as the dialog's cancel button, which must sit
            // within 60 points of the window's bottom.
            uik::UIButton *cancel = dialog->button(std::nullopt);
            ASSERT_TRUE(cancel);
            EXPECT_GT(cancel->convertRect(cancel->bounds(), nullptr).bottom(), window->height() - 60);
        }
        // Escape closes the dialog on either device.
        ASSERT_TRUE(drive::pressKey(*window, Qt::Key_Escape));
        clock->settle();
        EXPECT_FALSE(window->rootViewController()->presentedViewController());
        // Removes the screen before the next device gets a new window.
        window->setRootViewController(nullptr);
    }
}

TEST_F(CollageScreenTest, PublishingOnTwitterPresentsTheModalWithTheCollage)
{
    auto screen = showScreen(2);
    ASSERT_TRUE(drive::tap(*screen->publishButton()));
    clock->settle();
    EXPECT_EQ(events("a_collagePostToTwitterButton").size(), 1);
    auto modal = std::dynamic_pointer_cast<PublishPhotoModalViewController>(
        ModalViewControllerManager::sharedInstance().top());
    ASSERT_TRUE(modal);
    EXPECT_EQ(modal->eventName, "collage");
    EXPECT_EQ(modal->titleLabel()->text(), "Tweet your collage");
    EXPECT_EQ(modal->message, screen->getMessage());
    EXPECT_EQ(modal->messageTextView()->text(), screen->getMessage());
    EXPECT_EQ(modal->allowedActivityTypes, QStringList {ShareActivityType::postToTwitter});
    ASSERT_TRUE(modal->photo());
    EXPECT_EQ(modal->photo()->size(), screen->collageView()->bounds().size());
    EXPECT_TRUE(modal->pictureView()->image());
    EXPECT_TRUE(modal->publishButton()->isControlEnabled());
    EXPECT_EQ(modal->publishButton()->currentTitle(), "Tweet");
    // One media type and no strip: neither is shown, nor is the tags switch.
    EXPECT_TRUE(modal->typeSegmentedControl()->isHidden());
    EXPECT_TRUE(modal->pictureCollectionView()->isHidden());
    EXPECT_TRUE(modal->addTagsSwitch()->isHidden());
    EXPECT_TRUE(sheet->requests.isEmpty());
}

TEST_F(CollageScreenTest, ThePublishModalDimsTheTabBarWithTheScreenAndTakesItsTaps)
{
    // The modal covers the whole window: a tab bar left bright would look live under a dim that takes its
    // taps.
    const auto meanColor = [](const QImage &image, const QRect &area) {
        qint64 r = 0, g = 0, b = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                r += c.red();
                g += c.green();
                b += c.blue();
            }
        }
        const qint64 n = qint64(area.width()) * area.height();
        return QColor(int(r / n), int(g / n), int(b / n));
    };
    const struct
    {
        const char *device;
        uik::DeviceProfile profile;
    } devices[] = {{"phone", uik::DeviceProfile::phone()}, {"tablet", uik::DeviceProfile::pad()}};
    for (const auto &device : devices) {
        SCOPED_TRACE(device.device);
        uik::UIDevice::setProfile(device.profile);
        window = std::make_unique<uik::UIWindow>(); // the device's size
        auto screen = makeScreen(2);
        // The collage screen goes in the first tab and a plain screen in the second, so the tap
        // below has a tab to switch to.
        auto tabs = std::make_shared<uik::UITabBarController>();
        tabs->setViewControllers(
            {uik::UINavigationController::withRoot(screen),
             uik::UINavigationController::withRoot(test::screen(QStringLiteral("Other")))});
        tabs->viewControllers()[0]->tabBarItem().setTitle(QStringLiteral("Collage"));
        tabs->viewControllers()[1]->tabBarItem().setTitle(QStringLiteral("Other"));
        show(tabs);
        clock->settle();
        uik::UITabBar *bar = tabs->tabBar();
        // The tab bar's area in window coordinates, sampled before and after the modal opens.
        const QRect barArea = QRect(bar->mapTo(window.get(), QPoint()), bar->size());
        const QColor bright = meanColor(window->grab().toImage(), barArea);

        ASSERT_TRUE(drive::tap(*screen->publishButton()));
        clock->settle();
        auto modal = std::dynamic_pointer_cast<PublishPhotoModalViewController>(
            ModalViewControllerManager::sharedInstance().top());
        ASSERT_TRUE(modal);
        const QColor dimmed = meanColor(window->grab().toImage(), barArea);
        // The dim keeps 40 percent of each channel, so a channel of 255 becomes about 102, give or
        // take 3.
        EXPECT_NEAR(dimmed.red(), bright.red() * 0.4, 3) << "the bar is dimmed as the screen is";
        EXPECT_NEAR(dimmed.green(), bright.green() * 0.4, 3);
        EXPECT_NEAR(dimmed.blue(), bright.blue() * 0.4, 3);
        const QPoint otherTab = bar->mapTo(window.get(), bar->itemRect(1).center().toPoint());
        // The modal's background view must be what lies under the other tab's item, so it takes
        // that tap.
        EXPECT_EQ(window->childAt(otherTab), modal->modalView()->backgroundView()) << "the dim takes the tap";

        // Once the modal is dismissed, the tab bar must take taps again.
        modal->dismissViewControllerAnimated(false);
        clock->settle();
        EXPECT_TRUE(drive::tapTab(*tabs, 1));
        EXPECT_EQ(tabs->selectedIndex(), 1);
        window->setRootViewController(nullptr);
        clock->settle();
    }
}

TEST_F(CollageScreenTest, PublishingElsewhereGoesThroughTheModalWithoutShowingIt)
{
    // Facebook: the share sheet at once, over the root screen, with Facebook on offer.
    auto screen = showScreen(2, Platform::facebook);
    EXPECT_EQ(screen->publishButton()->currentTitle(), "Share on Facebook");
    ASSERT_TRUE(drive::tap(*screen->publishButton()));
    clock->settle();
    EXPECT_EQ(events("a_collagePostToFacebookButton").size(), 1);
    EXPECT_FALSE(ModalViewControllerManager::sharedInstance().top());
    ASSERT_EQ(sheet->requests.size(), 1);
    // No text is shared for this platform, only the image.
    EXPECT_FALSE(sheet->requests.first().text);
    EXPECT_TRUE(sheet->requests.first().image);
    EXPECT_FALSE(sheet->requests.first().excludedActivityTypes.contains(ShareActivityType::postToFacebook));
    // The sheet is presented from the window's root controller.
    EXPECT_EQ(sheet->presenters.first(), window->rootViewController());
    const auto button = events("a_collagePublishButton");
    ASSERT_EQ(button.size(), 1);
    EXPECT_FALSE(button.first().parameters.contains("Type")); // the modal's views never loaded
    // Completing the share logs the collage as sent, with Type "Photo" and the application chosen.
    sheet->answer(ShareActivityType::postToFacebook, true);
    clock->settle();
    const auto sent = events("a_collageSentToApplication");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().parameters.value("Type"), "Photo");
    EXPECT_EQ(sent.first().parameters.value("Application"), ShareActivityType::postToFacebook);

    // No network: the button is logged and nothing else happens.
    auto none = showScreen(2, Platform::none);
    EXPECT_EQ(none->publishButton()->currentTitle(), "Share the collage");
    ASSERT_TRUE(drive::tap(*none->publishButton()));
    clock->settle();
    EXPECT_EQ(events("a_collagePostToNoneButton").size(), 1);
    // The count covers both screens in this test, while the share requests stay at the first
    // screen's one.
    EXPECT_EQ(events("a_collagePublishButton").size(), 2);
    EXPECT_EQ(sheet->requests.size(), 1);
    EXPECT_FALSE(ModalViewControllerManager::sharedInstance().top());
}

TEST_F(CollageScreenTest, WithoutTemplatesTheScreenShowsAnEmptyCollageAndOffersNothing)
{
    QTemporaryDir folder;
    const QString empty = folder.filePath("Collages.plist");
    QFile file(empty);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A property list holding an empty array gives no templates.
    file.write("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>");
    file.close();
    // Both an empty list and a path that does not exist must leave the screen empty.
    for (const QString &path : {empty, folder.filePath("missing.plist")}) {
        SCOPED_TRACE(path.toStdString());
        auto screen = makeScreen(3);
        screen->setTemplatesPath(path);
        placeOnBar(screen);
        clock->settle();
        EXPECT_TRUE(screen->collages().isEmpty());
        // currentCollageIndex is expected to be empty, not 0.
        EXPECT_FALSE(screen->currentCollageIndex());
        EXPECT_TRUE(screen->elementViews().isEmpty());
        EXPECT_TRUE(screen->collagePhotos().isEmpty());
        EXPECT_EQ(screen->collagesCollectionViews()->numberOfItems(0), 0);
        EXPECT_FALSE(screen->publishButton()->isControlEnabled());
        EXPECT_FALSE(screen->actionButton()->isEnabled());
        // With no template, no tile exists, so no photo is requested.
        EXPECT_EQ(downloads, 0);
        // The switch still turns, with nothing to fill.
        ASSERT_TRUE(drive::tap(*screen->automaticCollageSwitchButton()));
        ASSERT_TRUE(drive::tap(*screen->resetButton()));
        EXPECT_TRUE(screen->elementViews().isEmpty());
    }
}

TEST_F(CollageScreenTest, TheTopPostsScreensSegueOpensTheCollage)
{
    auto storyboard = uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
    // Registers the collage scenes so the storyboard can instantiate them by identifier.
    registerCollageScenes(storyboard);
    // The scene must cast to CollageInputs and also be a CollageViewController.
    auto collage = std::dynamic_pointer_cast<CollageInputs>(storyboard->instantiate(CollageInputs::sceneIdentifier));
    ASSERT_TRUE(collage);
    EXPECT_TRUE(std::dynamic_pointer_cast<CollageViewController>(collage));
    EXPECT_TRUE(std::dynamic_pointer_cast<PublishPhotoModalViewController>(
        storyboard->instantiate(PublishPhotoModalViewController::sceneIdentifier)));
    EXPECT_TRUE(PublishPhotoModalViewController::instantiate());
}

TEST_F(CollageScreenTest, EveryTextOfTheCollageAndTheModalIsInTheTable)
{
    const QStringList keys {
        "COLLAGE_AUTOMATIC_BUTTON",
        "COLLAGE_PUBLISH_BUTTON_NONE",
        "COLLAGE_PUBLISH_BUTTON_FACEBOOK",
        "COLLAGE_PUBLISH_BUTTON_INSTAGRAM",
        "COLLAGE_PUBLISH_BUTTON_TWITTER",
        "COLLAGE_PHOTO_PICKER_TITLE",
        "COLLAGE_PUBLISH_MESSAGE_TWITTER",
        "COLLAGE_PREVIEW_PUBLISH_BUTTON_TWITTER",
        "COLLAGE_PREVIEW_PUBLISH_BUTTON",
        "PublishMedia.Message.Source",
        "PublishMedia.Message.Placeholder",
        "PublishMedia.Type.Photo",
        "PublishMedia.Type.Video",
        "PublishMedia.TagSwitch",
        "PublishMedia.PublishBtutton.None",
        "PublishMedia.PublishBtutton.Facebook",
        "PublishMedia.PublishBtutton.Instagram",
        "PublishMedia.PublishBtutton.Twitter",
        "PublishMedia.Done",
        "PublishMedia.Error",
    };
    for (const QString &key : keys) {
        SCOPED_TRACE(key.toStdString());
        // Each key must give non-empty text that differs from the key itself, so an entry missing
        // from the table fails whether the lookup gives an empty string or echoes the key.
        const QString text = Utils::getLocalizedString(key);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_NE(text, key);
    }
}

TEST_F(CollageScreenTest, Screenshot)
{
    auto screen = makeScreen(3);
    // Loads the view before the shot, so the screen has its subviews when it is drawn.
    screen->loadViewIfNeeded();
    const QString path = test::writeScreenShot(screen, uik::DeviceProfile::phone(), QStringLiteral("collage_phone"));
    // The first appearance fills the first template's one tile with the first photo: the shot shows it,
    // over most of the phone's width.
    const QImage shot = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    const QRgb photo = photoColors[0].rgb();
    qsizetype shown = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        // Counts only pixels exactly equal to photo 1's red. Blended edge pixels do not count.
        shown += std::count(line, line + shot.width(), photo);
    }
    // More than half of a width-by-width square. For a 375-pixel-wide shot that is over 70,312 red
    // pixels, a square of at least about 266 pixels on a side.
    EXPECT_GT(shown, qsizetype(shot.width()) * shot.width() / 2);
}

} // namespace
