/*
 * Tests the photo browser end to end through a delegate and a share sheet that only record what
 * they are told. The delegate hands the browser its photos and its first selection, and logs the
 * selection changes, action presses and displayed indices the browser reports. The share sheet
 * keeps each request and its presenter. Each test fills the delegate's photo list, then push
 * builds the browser over that delegate, lets a callback configure it before it is shown, and
 * pushes it onto a navigation stack in a shown window. Images load and scale asynchronously, so
 * checks on what a page shows poll through pageShows instead of reading the view at once.
 */
#include "platform/images/image_manager.h"
#include "support/gallery.h"
#include "support/http_test_server.h"
#include "support/uikit_fixture.h"
#include "ui_kit/photo_browser/photo_browser_view_controller.h"
#include "ui_kit/photo_browser/photo_grid_cell.h"
#include "ui_kit/photo_browser/photo_page_view.h"
#include "ui_kit/share/share_activity_sheet.h"

#include <QBuffer>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using namespace velmorant;
namespace uik = platform::uik;
using test::processEventsUntil;

/// A picture of one colour with a white band across its top, so that its orientation and scaling show.
QImage picture(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // The band covers the top tenth of the rows (120 of 1200 for the served photos), so the middle
    // pixel keeps the fill colour at any scale.
    QPainter(&image).fillRect(QRect(0, 0, size.width(), size.height() / 10), Qt::white);
    return image;
}

// Encodes the picture as PNG bytes, which the test HTTP server returns as an image/png body.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// The middle pixel's colour of what the view shows.
QColor middleColour(uik::UIImageView &view)
{
    // Reads the bitmap the view actually holds, which is the scaled copy. Its middle pixel stays
    // in the fill colour because the white band never reaches half the height.
    const QImage bitmap = view.image()->image().bitmap();
    return bitmap.pixelColor(bitmap.width() / 2, bitmap.height() / 2);
}

/// The screen that opens the browser: its photos, a fixed first selection, and what it heard.
class Photos final : public PhotoBrowserDelegate
{
public:
    // Counts straight from the photos list, so the browser sees whatever a test appended before
    // push.
    qint64 numberOfPhotosInPhotoBrowser(PhotoBrowserViewController &) override { return photos.size(); }
    PhotoBrowserPhoto photoAtIndex(PhotoBrowserViewController &, qint64 index) override
    {
        return photos.at(index);
    }
    bool isPhotoSelectedAtIndex(PhotoBrowserViewController &, qint64 index) override
    {
        // Only the starting selection: the grid test shows that later changes live in the browser,
        // not here.
        return initiallySelected.contains(index);
    }
    void photoAtIndexSelectedChanged(PhotoBrowserViewController &, qint64 index, bool selected) override
    {
        // Appended in call order, so tests compare whole sequences of reported changes.
        selectionChanges.append({index, selected});
    }
    bool actionButtonPressedForPhotoAtIndex(PhotoBrowserViewController &, qint64 index) override
    {
        actions.append(index);
        // With false the browser shares the photo itself. The action test shows that true keeps
        // its share sheet from being asked.
        return handlesAction;
    }
    void didDisplayPhotoAtIndex(PhotoBrowserViewController &, qint64 index) override
    {
        // Records each index the browser reports displaying. Swipes that turn no page add nothing,
        // as the first test's expected list shows.
        displayed.append(index);
    }

    QList<PhotoBrowserPhoto> photos;
    QSet<qint64> initiallySelected;
    bool handlesAction = false;
    QList<std::pair<qint64, bool>> selectionChanges;
    QList<qint64> actions;
    QList<qint64> displayed;
};

/// A share sheet that keeps what it was asked to share.
class KeptShareSheet final : public ShareActivitySheet
{
public:
    void share(const std::shared_ptr<uik::UIViewController> &presenter, const QRectF &,
               const ShareSheetRequest &request, Completion) override
    {
        // Keeps the request and presenter and never calls the completion, so tests can inspect
        // exactly what was asked.
        requests.append(request);
        presenters.append(presenter);
    }
    QList<ShareSheetRequest> requests;
    QList<std::shared_ptr<uik::UIViewController>> presenters;
};

class PhotoBrowserTest : public test::UIKitTest
{
protected:
    // Empties the shared image manager's memory cache, so the byte count checked in the first test
    // covers only images that test loaded.
    PhotoBrowserTest() { platform::ImageManager::shared().clearMemory(); }

    /// Pushes a browser of the delegate's photos on a navigation stack in a shown window.
    std::shared_ptr<PhotoBrowserViewController>
    push(const std::function<void(PhotoBrowserViewController &)> &setUp = {})
    {
        // The browser takes the fixture's delegate, so photos must be in place before push is
        // called.
        auto browser = std::make_shared<PhotoBrowserViewController>(photos);
        // Runs before the push, so options such as startOnGrid or the starting index apply to the
        // first display.
        if (setUp)
            setUp(*browser);
        auto holder = test::screen(QStringLiteral("Posts"));
        show(uik::UINavigationController::withRoot(holder));
        holder->navigationController()->pushViewController(browser, false);
        // Lets the push finish without animation time left over, before any test inspects the
        // browser.
        clock->settle();
        return browser;
    }
    bool pageShows(PhotoBrowserViewController &browser, QColor colour)
    {
        // Polls the event loop, because the page image arrives after loading and background
        // scaling. It fails the caller's assertion if the colour never shows.
        return processEventsUntil([&] {
            auto *view = browser.pageView()->imageView();
            // Checks for an image first, since middleColour dereferences it.
            return view->image() && middleColour(*view) == colour;
        });
    }

    std::shared_ptr<Photos> photos = std::make_shared<Photos>();
};

TEST_F(PhotoBrowserTest, SwipesPageThroughPhotosLoadedAtTheirViewSize)
{
    // Each photo is served at 1600 by 1200, larger than the page, so the test can see it decoded
    // smaller.
    test::HttpTestServer server;
    const QList<QColor> colours {Qt::red, Qt::green};
    for (int i = 0; i < colours.size(); ++i) {
        const QString path = QStringLiteral("/photo%1.png").arg(i);
        server.route("GET", path,
                     test::HttpTestResponse {
                         200, {{"Content-Type", "image/png"}}, png(picture({1600, 1200}, colours[i]))});
        photos->photos.append(
            PhotoBrowserPhoto::withURL(server.url(path), QStringLiteral("Caption %1").arg(i)));
    }
    // No route is registered for this path, so its load fails and the page must cope with a
    // missing photo.
    photos->photos.append(
        PhotoBrowserPhoto::withURL(server.url(QStringLiteral("/gone.png")), QStringLiteral("Gone")));

    auto browser = push([](PhotoBrowserViewController &b) { b.setCurrentPhotoIndex(1); });
    PhotoPageView &page = *browser->pageView();
    EXPECT_EQ(browser->currentIndex(), 1) << "opens on the photo it is given";
    ASSERT_TRUE(pageShows(*browser, Qt::green));
    EXPECT_EQ(page.captionLabel()->text(), QStringLiteral("Caption 1"));
    // The title counts from one: index 1 of three photos reads "2 of 3".
    EXPECT_EQ(browser->navigationItem().title(), QStringLiteral("2 of 3"));
    // Fitted into the page: as wide as the page in pixels, its proportions kept; no larger.
    const QSizeF pagePixels = page.bounds().size() * uik::UIScreen::scale();
    const QImage shown = page.imageView()->image()->image().bitmap();
    // The page width in pixels, rounded up, fixes the width. The 4:3 source gives a height of
    // width times 0.75, within one pixel of rounding.
    EXPECT_EQ(shown.width(), qCeil(pagePixels.width()));
    EXPECT_NEAR(shown.height(), shown.width() * 0.75, 1);
    EXPECT_FALSE(page.activityIndicator()->isAnimating());
    // Nor does the image manager keep the photo at its full size: it was decoded at the page's.
    const platform::ImageManager &images = platform::ImageManager::shared();
    // No full-size copy is cached under the photo's URL. The cache holds at most about two
    // page-sized bitmaps.
    EXPECT_FALSE(images.memoryCachedImage(photos->photos.at(1).url));
    EXPECT_LE(images.memoryCacheBytes(), 2 * shown.sizeInBytes());

    // A right swipe moves to the earlier photo; from index 1 it reaches index 0.
    uik::drive::swipe(page, uik::drive::SwipeDirection::right);
    EXPECT_EQ(browser->currentIndex(), 0);
    ASSERT_TRUE(pageShows(*browser, Qt::red));
    EXPECT_EQ(page.captionLabel()->text(), QStringLiteral("Caption 0"));
    uik::drive::swipe(page, uik::drive::SwipeDirection::right);
    EXPECT_EQ(browser->currentIndex(), 0) << "no page before the first";
    uik::drive::swipe(page, uik::drive::SwipeDirection::up);
    EXPECT_EQ(browser->currentIndex(), 0) << "an upward swipe turns no page";

    // The missing photo: the spinner stops and the page stays empty, with its caption.
    uik::drive::swipe(page, uik::drive::SwipeDirection::left);
    uik::drive::swipe(page, uik::drive::SwipeDirection::left);
    EXPECT_EQ(browser->currentIndex(), 2);
    ASSERT_TRUE(processEventsUntil([&] { return !page.activityIndicator()->isAnimating(); }));
    EXPECT_FALSE(page.imageView()->image());
    EXPECT_EQ(page.captionLabel()->text(), QStringLiteral("Gone"));
    uik::drive::swipe(page, uik::drive::SwipeDirection::left);
    EXPECT_EQ(browser->currentIndex(), 2) << "no page after the last";
    // Opening showed 1, then the swipes showed 0, 1 and 2. The swipes that turned no page left no
    // entries.
    EXPECT_EQ(photos->displayed, (QList<qint64> {1, 0, 1, 2}));

    uik::drive::swipe(page, uik::drive::SwipeDirection::right);
    ASSERT_TRUE(pageShows(*browser, Qt::green));
    // The screenshot is taken once the green page shows again, so the gallery image has a loaded
    // photo.
    EXPECT_FALSE(test::writeGalleryShot(*window, QStringLiteral("photo_browser_page")).isEmpty());

    // The arrow keys page as the swipes do, within the photos there are; on the grid they page nothing.
    struct Step
    {
        Qt::Key key;
        qint64 index;
    };
    // Starting at index 1: Left goes to 0 and stays there, then Right goes to 1 and 2 and stays at
    // 2, the same bounds as the swipes.
    for (const Step step : {Step {Qt::Key_Left, 0}, Step {Qt::Key_Left, 0}, Step {Qt::Key_Right, 1},
                            Step {Qt::Key_Right, 2}, Step {Qt::Key_Right, 2}}) {
        ASSERT_TRUE(uik::drive::pressKey(*window, step.key));
        EXPECT_EQ(browser->currentIndex(), step.index);
    }
    EXPECT_EQ(page.captionLabel()->text(), QStringLiteral("Gone"));
    // Once the grid shows, Left no longer changes the current index from 2.
    browser->showGrid();
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Left));
    EXPECT_EQ(browser->currentIndex(), 2);
}

TEST_F(PhotoBrowserTest, TheGridKeepsTheSelectionAndOpensAPhoto)
{
    // Five photos are given as in-memory images, so no server is involved.
    const QList<QColor> colours {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
    for (const QColor &colour : colours)
        photos->photos.append(PhotoBrowserPhoto::withImage(platform::Image(picture({900, 600}, colour))));
    // The delegate reports only photo 2 as selected at the start.
    photos->initiallySelected = {2};
    auto browser = push([](PhotoBrowserViewController &b) {
        b.startOnGrid = true;
        b.displaySelectionButtons = true;
        b.setTitle(QStringLiteral("Pick a photo"));
    });
    ASSERT_TRUE(browser->isShowingGrid());
    EXPECT_EQ(browser->navigationItem().title(), QStringLiteral("Pick a photo"));
    // On the grid there is no current photo, so the bar carries no right items.
    EXPECT_TRUE(browser->navigationItem().rightBarButtonItems().empty()) << "no photo to act on in the grid";
    uik::UICollectionView &grid = *browser->gridView();
    const auto cell = [&](qint64 index) {
        return dynamic_cast<PhotoGridCell *>(grid.cellForItem(uik::IndexPath {0, index}));
    };
    // All five items fit on screen, so each index has a live cell.
    ASSERT_EQ(grid.visibleCells().size(), colours.size());
    EXPECT_TRUE(cell(2)->selectionButton()->isSelected());
    EXPECT_FALSE(cell(0)->selectionButton()->isSelected());

    // Thumbnails are cut to the cell's square in pixels.
    ASSERT_TRUE(processEventsUntil([&] { return cell(4)->imageView()->image().has_value(); }));
    const QSize thumbnail = cell(4)->imageView()->image()->image().bitmap().size();
    // The layout's item size in points times the screen scale gives the thumbnail's pixel size:
    // the 900 by 600 photo is cut to that square.
    EXPECT_EQ(thumbnail, (grid.layout().itemSize * uik::UIScreen::scale()).toSize());
    EXPECT_EQ(middleColour(*cell(4)->imageView()), QColor(Qt::magenta));

    // Tapping 0 selects it and tapping 2 deselects it; each change reaches the delegate once, in
    // tap order.
    uik::drive::tap(*cell(0)->selectionButton());
    uik::drive::tap(*cell(2)->selectionButton());
    EXPECT_TRUE(browser->isPhotoSelected(0));
    EXPECT_FALSE(browser->isPhotoSelected(2));
    EXPECT_EQ(photos->selectionChanges, (QList<std::pair<qint64, bool>> {{0, true}, {2, false}}));
    // The browser keeps the state; the delegate is not asked again when the cells are made anew.
    grid.reloadData();
    EXPECT_TRUE(cell(0)->selectionButton()->isSelected());
    EXPECT_FALSE(cell(2)->selectionButton()->isSelected());
    ASSERT_TRUE(processEventsUntil([&] { return cell(4)->imageView()->image().has_value(); }));
    EXPECT_FALSE(test::writeGalleryShot(*window, QStringLiteral("photo_browser_grid")).isEmpty());

    // A thumbnail opens its photo, whose selection button shows and changes the same state.
    uik::drive::select(grid, uik::IndexPath {0, 3});
    EXPECT_FALSE(browser->isShowingGrid());
    EXPECT_EQ(browser->currentIndex(), 3);
    ASSERT_TRUE(pageShows(*browser, Qt::yellow));
    uik::drive::tap(*browser->selectionButton());
    EXPECT_TRUE(browser->isPhotoSelected(3));
    EXPECT_EQ(photos->selectionChanges.last(), (std::pair<qint64, bool> {3, true}));
    // The grid button returns to the grid, where cell 3 shows the selection made on the page.
    uik::drive::tap(*browser->gridButton());
    EXPECT_TRUE(browser->isShowingGrid());
    EXPECT_TRUE(cell(3)->selectionButton()->isSelected());
}

TEST_F(PhotoBrowserTest, TheActionButtonSharesTheFullPhotoUnlessTheDelegateDoes)
{
    auto sheet = std::make_shared<KeptShareSheet>();
    // Installs the recording sheet and keeps the one it replaced, which is put back at the end.
    const auto previous = ShareActivitySheet::install(sheet);
    const QImage full = picture({1200, 800}, Qt::cyan);
    photos->photos = {PhotoBrowserPhoto::withImage(platform::Image(full), QStringLiteral("Sunset")),
                      PhotoBrowserPhoto::withImage(platform::Image(full))};
    // With the grid off, the action button is the only right bar item.
    auto browser = push([](PhotoBrowserViewController &b) { b.enableGrid = false; });
    // Each page is scaled in the background: the test waits for it, so none outlives the test's clock.
    ASSERT_TRUE(pageShows(*browser, Qt::cyan));
    EXPECT_EQ(browser->navigationItem().rightBarButtonItems().size(), 1U) << "the action button alone";

    // The delegate does not handle the action, so the browser shares the first photo itself: its
    // caption as text and the 1200 by 800 image rather than the page's scaled one.
    uik::drive::tap(*browser->actionButton());
    ASSERT_EQ(sheet->requests.size(), 1);
    EXPECT_EQ(sheet->requests.first().text, QStringLiteral("Sunset"));
    ASSERT_TRUE(sheet->requests.first().image);
    EXPECT_EQ(sheet->requests.first().image->bitmap().size(), full.size())
        << "the full photo, not the page's";
    // The browser itself presents the share sheet.
    EXPECT_EQ(sheet->presenters.first(), browser);

    photos->handlesAction = true;
    browser->showNextPhoto();
    uik::drive::tap(*browser->actionButton());
    // The delegate is asked on every press, including the first, where it declined.
    EXPECT_EQ(photos->actions, (QList<qint64> {0, 1}));
    EXPECT_EQ(sheet->requests.size(), 1) << "the delegate shared it";
    EXPECT_TRUE(pageShows(*browser, Qt::cyan));
    // Puts the earlier share sheet back so later tests do not reach the recording one.
    ShareActivitySheet::install(previous);
}

} // namespace
