/*
 * Tests scroll views in the Qt port of the UIKit-style toolkit: scrolls nested in a scrolling
 * screen, pull to refresh, zoom, panning, tap recognizers, scroll indicators, gestures no user
 * could make, and gallery pictures. The Scroll fixture builds a table, a collection or a zooming
 * photo in the test window through place(). The table and collection share the fixture's data
 * sources, whose counts a test may change before reloadData. drive:: helpers play input into a
 * view and return false when they refuse it. The fixture's clock is advanced by hand to time the
 * indicators.
 */
#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_gesture_recognizer.h"
#include "platform/qtuikit/ui_refresh_control.h"
#include "platform/qtuikit/ui_switch.h"
#include "platform/qtuikit/ui_table_view.h"
#include "support/gallery.h"
#include "support/uikit_fixture.h"

#include <QPainter>

using namespace velmorant;
using namespace velmorant::platform::uik;
using namespace std::chrono_literals;

namespace {

// Table source with a row count tests can change. Every row dequeues the "row" identifier, so a
// cell must be registered under "row" before the table reloads. Labels count from one: row 0 reads
// "Follower 1".
struct ScrollRows final : UITableViewDataSource
{
    qint64 numberOfRows(UITableView &, qint64) override { return count; }
    // Tests set this and then call reloadData, so the table asks for the new number.
    qint64 count = 40;
    UITableViewCell *cellForRow(UITableView &table, const IndexPath &path) override
    {
        UITableViewCell *cell = table.dequeueReusableCell("row");
        cell->textLabel()->setText(QStringLiteral("Follower %1").arg(path.row + 1));
        return cell;
    }
};

// Collection source whose items are told apart by colour alone; each item dequeues "item", which
// must be registered first.
struct ScrollItems final : UICollectionViewDataSource
{
    qint64 numberOfItems(UICollectionView &, qint64) override { return count; }
    qint64 count = 200;
    UICollectionViewCell *cellForItem(UICollectionView &view, const IndexPath &path) override
    {
        UICollectionViewCell *cell = view.dequeueReusableCell("item");
        // Hue steps 37 degrees per item and wraps at 360: item 10 gives 370 % 360 = 10.
        cell->setBackgroundColor(QColor::fromHsv(int(path.item() * 37 % 360), 90, 230));
        return cell;
    }
};

/// A picture with something to see at every scale: a gradient, a grid and a circle.
UIImage photo(QSize size)
{
    // The whole image is painted by the gradient fill below, so its first pixels never show.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(40, 110, 200));
    gradient.setColorAt(1, QColor(250, 190, 60));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(QColor(255, 255, 255, 120), 2));
    // A line every 50 px from the left edge: a 400 px width gets lines at 0, 50 … 350, eight in
    // all; 300 px of height gets six across.
    for (int x = 0; x < size.width(); x += 50)
        painter.drawLine(x, 0, x, size.height());
    for (int y = 0; y < size.height(); y += 50)
        painter.drawLine(0, y, size.width(), y);
    painter.setBrush(QColor(220, 40, 60));
    painter.setPen(Qt::NoPen);
    // A circle in the middle with a radius of a quarter of the height: 75 px for a 300 px picture.
    painter.drawEllipse(QPointF(size.width() / 2.0, size.height() / 2.0), size.height() / 4.0,
                        size.height() / 4.0);
    return UIImage(image);
}

// Fixture whose helpers put ready-made scroll views into the window through the inherited place().
// rows and items are held in shared pointers and handed to the views, so a test can change a count
// after building a list.
class Scroll : public test::UIKitTest
{
protected:
    // Registers the cell, sets the source and places the table at 375 x 600 before reloadData, so
    // the reload has all it needs.
    UITableView *placeTable()
    {
        auto *table = new UITableView();
        table->registerCell("row", [](const QString &id) { return new UITableViewCell({}, id); });
        table->setDataSource(rows);
        place(*table, QRectF(0, 0, 375, 600));
        table->reloadData();
        return table;
    }
    UICollectionView *placeCollection()
    {
        auto *collection = new UICollectionView();
        collection->registerCell("item", [](const QString &id) { return new UICollectionViewCell(id); });
        collection->setDataSource(items);
        place(*collection, QRectF(0, 0, 375, 600));
        collection->reloadData();
        return collection;
    }
    /// A 200 x 200 view showing a 400 x 300 picture that zooms between half and twice its size.
    UIScrollView *placeZoomingPhoto()
    {
        // The content size equals the picture's frame, so at scale 1 the content is exactly the
        // picture; the test cases below read image->frame() to see the zoom.
        auto *scroll = new UIScrollView();
        image = new UIImageView(photo(QSize(400, 300)));
        image->setFrame(QRectF(0, 0, 400, 300));
        scroll->addSubview(image);
        scroll->setContentSize(QSizeF(400, 300));
        scroll->setMinimumZoomScale(0.5);
        scroll->setMaximumZoomScale(2);
        // The zooming view is the fixture's image member, so a later call of placeZoomingPhoto
        // changes what an older scroll view would zoom.
        scroll->viewForZooming = [this](UIScrollView &) {
            return image;
        };
        // At scale 1 the 400 x 300 content in a 200 x 200 view can scroll by at most (200, 100).
        place(*scroll, QRectF(20, 100, 200, 200));
        return scroll;
    }

    std::shared_ptr<ScrollRows> rows = std::make_shared<ScrollRows>();
    std::shared_ptr<ScrollItems> items = std::make_shared<ScrollItems>();
    // Set by placeZoomingPhoto; each call replaces it with the newest picture.
    UIImageView *image = nullptr;
};

// Scroll views inside scroll views.

TEST_F(Scroll, AWheelTurnOrADragThatAListCannotFollowScrollsTheScreenAroundIt)
{
    // A long screen with, at its top, a list of each kind that shows all it holds, and a plain scroll view
    // whose content is its size, holding a switch.
    auto *screen = new UIScrollView();
    // 600 points on view over 2000 of content leaves the screen 1400 points to scroll.
    place(*screen, QRectF(0, 0, 375, 600));
    screen->setContentSize(QSizeF(375, 2000));
    // 3 rows and 4 items fit in the 300-point lists, so neither can scroll.
    rows->count = 3;
    items->count = 4;
    auto *table = new UITableView();
    table->registerCell("row", [](const QString &id) { return new UITableViewCell({}, id); });
    table->setDataSource(rows);
    auto *collection = new UICollectionView();
    collection->registerCell("item", [](const QString &id) { return new UICollectionViewCell(id); });
    collection->setDataSource(items);
    auto *plain = new UIScrollView();
    // Content exactly as big as the plain view's frame: nothing to scroll.
    plain->setContentSize(QSizeF(375, 300));
    auto *toggle = new UISwitch();
    plain->addSubview(toggle);
    toggle->setFrame(QRectF(QPointF(150, 130), toggle->intrinsicContentSize()));
    // Each case names the view that holds the content and the view the input lands on; the last
    // one lands on the switch inside the plain view.
    const struct
    {
        const char *what;
        UIScrollView *inner;
        UIView *touched;
    } cases[] = {
        {"table", table, table},
        {"collection", collection, collection},
        {"plain scroll view", plain, plain},
        {"switch in a plain scroll view", plain, toggle},
    };
    // All three lists share the same frame at the screen's top, so each starts hidden and is shown
    // alone when its case runs.
    for (UIScrollView *inner :
         {static_cast<UIScrollView *>(table), static_cast<UIScrollView *>(collection), plain}) {
        screen->addSubview(inner);
        inner->setFrame(QRectF(0, 0, 375, 300));
        inner->setHidden(true);
    }
    table->reloadData();
    collection->reloadData();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.inner->setHidden(false);
        screen->setContentOffset({});

        // A wheel notch of -120 moves 40 points; the drags then move 1:1 with the pointer: 40 +
        // 100 = 140, 140 - 60 = 80, and the notch back gives 40.
        ASSERT_TRUE(drive::wheel(*c.touched, QPoint(0, -120)));
        EXPECT_EQ(screen->contentOffset().y(), 40) << "a notch down";
        ASSERT_TRUE(drive::drag(*c.touched, QPointF(0, -100)));
        EXPECT_EQ(screen->contentOffset().y(), 140);
        ASSERT_TRUE(drive::drag(*c.touched, QPointF(0, 60)));
        EXPECT_EQ(screen->contentOffset().y(), 80);
        ASSERT_TRUE(drive::wheel(*c.touched, QPoint(0, 120)));
        EXPECT_EQ(screen->contentOffset().y(), 40) << "a notch up";
        // The inner view never moved: all of it went to the screen.
        EXPECT_EQ(c.inner->contentOffset(), QPointF(0, 0));
        // Only the last case touches the switch, but the check holds for all.
        EXPECT_FALSE(toggle->isOn()) << "a drag is no tap";
        c.inner->setHidden(true);
    }

    // A list that can follow takes the wheel and the drag until its end, and then the screen does.
    rows->count = 40;
    table->setHidden(false);
    table->reloadData();
    screen->setContentOffset({});
    // The table takes both: 40 for the notch plus 100 for the drag makes 140, while the screen
    // stays at 0.
    ASSERT_TRUE(drive::wheel(*table, QPoint(0, -120)));
    ASSERT_TRUE(drive::drag(*table, QPointF(0, -100)));
    EXPECT_EQ(table->contentOffset().y(), 140);
    EXPECT_EQ(screen->contentOffset().y(), 0);
    // At its end the table cannot follow further down, so the same 40 + 100 goes to the screen.
    table->setContentOffset(table->maximumContentOffset());
    ASSERT_TRUE(drive::wheel(*table, QPoint(0, -120)));
    ASSERT_TRUE(drive::drag(*table, QPointF(0, -100)));
    EXPECT_EQ(screen->contentOffset().y(), 140);
    EXPECT_EQ(table->contentOffset(), table->maximumContentOffset());

    // At its top, a list with a refresh control takes a pull down: it refreshes, and the screen stays.
    table->setContentOffset({});
    // The screen is left at 140 from above, which the last check expects to be unchanged.
    auto *refresh = new UIRefreshControl();
    table->setRefreshControl(refresh);
    ASSERT_TRUE(drive::drag(*table, QPointF(0, 300)));
    EXPECT_TRUE(refresh->isRefreshing());
    EXPECT_EQ(screen->contentOffset().y(), 140);
}

// Pull to refresh.

TEST_F(Scroll, APullPastTheThresholdRefreshesTablesAndCollectionsAndAShortOneDoesNot)
{
    // The same steps run once on a table and once on a collection.
    for (const bool isTable : {true, false}) {
        SCOPED_TRACE(isTable ? "table" : "collection");
        // Both are placed in the same frame; removeFromSuperview at the end of each pass takes the
        // first away before the second.
        UIScrollView *list = isTable ? static_cast<UIScrollView *>(placeTable()) : placeCollection();
        auto *refresh = new UIRefreshControl();
        list->setRefreshControl(refresh);
        int pulls = 0;
        refresh->addAction(UIControl::valueChanged, [&](UIControl &) { ++pulls; });
        UIActivityIndicatorView *spinner = refresh->activityIndicator();

        // Scrolling up the list and a pull that stops short of the threshold refresh nothing.
        ASSERT_TRUE(drive::drag(*list, QPointF(0, -200)));
        // Content follows the pointer 1:1: a drag up of 200 scrolls 200.
        EXPECT_EQ(list->contentOffset().y(), 200);
        ASSERT_TRUE(drive::drag(*list, QPointF(0, 200)));
        EXPECT_EQ(list->contentOffset().y(), 0);
        // Ten points short of the threshold: the content springs back and no action fires.
        ASSERT_TRUE(drive::drag(*list, QPointF(0, UIRefreshControl::pullThreshold - 10)));
        EXPECT_EQ(pulls, 0);
        EXPECT_FALSE(refresh->isRefreshing());
        EXPECT_EQ(list->contentOffset().y(), 0) << "the content springs back";
        EXPECT_FALSE(spinner->isVisible());

        // A long pull refreshes once, and the content stays down with the spinner turning on view.
        ASSERT_TRUE(drive::drag(*list, QPointF(0, 300)));
        EXPECT_EQ(pulls, 1);
        EXPECT_TRUE(refresh->isRefreshing());
        // While refreshing, the content is held down by the strip's height so the spinner has
        // room.
        EXPECT_EQ(list->contentOffset().y(), -UIRefreshControl::stripHeight);
        EXPECT_TRUE(spinner->isAnimating());
        EXPECT_TRUE(spinner->isVisible());
        // The spinner's top lies at or below the list's top, so it is on view.
        EXPECT_GE(spinner->mapTo(list, QPoint(0, 0)).y(), 0);

        // Pulling again while it refreshes starts nothing more.
        ASSERT_TRUE(drive::drag(*list, QPointF(0, 300)));
        // A pull during a refresh sends no second valueChanged.
        EXPECT_EQ(pulls, 1);

        refresh->endRefreshing();
        // Ending the refresh gives the strip's room back.
        EXPECT_EQ(list->contentOffset().y(), 0);
        EXPECT_FALSE(spinner->isAnimating());
        EXPECT_FALSE(spinner->isVisible());
        list->removeFromSuperview();
    }
}

// beginRefreshing from code never sends valueChanged, which pulls counts.
TEST_F(Scroll, RefreshingBegunInCodeShowsTheSpinnerWithoutSendingAnything)
{
    UITableView *table = placeTable();
    auto *refresh = new UIRefreshControl();
    table->setRefreshControl(refresh);
    int pulls = 0;
    refresh->addAction(UIControl::valueChanged, [&](UIControl &) { ++pulls; });

    refresh->beginRefreshing();
    // With the top on view, the content moves down by the strip's height, and row 0 stays the
    // first visible row.
    EXPECT_EQ(table->contentOffset().y(), -UIRefreshControl::stripHeight)
        << "the top was on view: it makes room";
    EXPECT_TRUE(refresh->activityIndicator()->isVisible());
    EXPECT_TRUE(refresh->activityIndicator()->isAnimating());
    EXPECT_EQ(table->indexPathsForVisibleRows().front().row, 0);
    refresh->endRefreshing();
    EXPECT_EQ(table->contentOffset().y(), 0);

    // Deep in the list, the reader's place is kept both ways.
    table->setContentOffset(QPointF(0, 500));
    // Deep in the list the offset stays at 500 on begin and end.
    refresh->beginRefreshing();
    EXPECT_EQ(table->contentOffset().y(), 500);
    EXPECT_TRUE(refresh->activityIndicator()->isAnimating());
    refresh->endRefreshing();
    EXPECT_EQ(table->contentOffset().y(), 500);
    EXPECT_FALSE(refresh->activityIndicator()->isVisible());
    EXPECT_EQ(pulls, 0);
}

// Zoom.

struct ZoomCase
{
    // Name printed by SCOPED_TRACE when a case fails.
    const char *name;
    // Acts on the view and returns whether the input was taken; setZoomScale cases always return
    // true.
    std::function<bool(UIScrollView &)> act;
    // Expected zoom scale after the act; the image frame must be 400 x 300 times this.
    qreal scale;
    // Expected content offset; each case starts from (100, 100).
    QPointF offset;
};

// Each case places a fresh photo at offset (100, 100), so the view's middle sits over content
// point (200, 200); zooms without a pointer keep that point in the middle.
TEST_F(Scroll, ZoomStaysWithinItsLimitsAndKeepsThePointUnderThePointer)
{
    const QPoint notch(0, 120);
    const auto ctrl = Qt::ControlModifier;
    // Worked numbers: at the maximum 2 the middle (200, 200) becomes (400, 400), minus half the
    // view 100 gives (300, 300); a pinch of 1.5 gives 300 - 100 = 200; at 0.5 the content is 200 x
    // 150 and fits, so the offset is (0, 0); a plain notch up scrolls 40, from 100 to 60 down and
    // none across.
    const ZoomCase cases[] = {
        {"a notch of the wheel with Ctrl, about the pointer",
         [&](UIScrollView &s) { return drive::wheel(s, notch, ctrl, QPointF(50, 50)); }, 1.25,
         // (100 + 50) * 1.25 - 50: the point under the pointer stays there.
         QPointF(137.5, 137.5)},
        {"many notches in stop at the maximum",
         [&](UIScrollView &s) { return drive::wheel(s, notch * 10, ctrl); }, 2, QPointF(300, 300)},
        {"many notches out stop at the minimum, the small content at its top left",
         [&](UIScrollView &s) { return drive::wheel(s, -notch * 10, ctrl); }, 0.5, QPointF(0, 0)},
        {"the wheel without Ctrl scrolls", [&](UIScrollView &s) { return drive::wheel(s, notch); }, 1,
         QPointF(100, 60)},
        {"a pinch", [&](UIScrollView &s) { return drive::pinch(s, 1.5); }, 1.5, QPointF(200, 200)},
        {"setZoomScale above the maximum", [](UIScrollView &s) { return s.setZoomScale(5), true; }, 2,
         QPointF(300, 300)},
        {"setZoomScale below the minimum", [](UIScrollView &s) { return s.setZoomScale(0.1), true; }, 0.5,
         QPointF(0, 0)},
    };
    for (const ZoomCase &c : cases) {
        SCOPED_TRACE(c.name);
        UIScrollView *scroll = placeZoomingPhoto();
        int zooms = 0;
        // Counts zooms; the case without zoom must see none, every other case exactly one.
        scroll->onZoom = [&](UIScrollView &) {
            ++zooms;
        };
        scroll->setContentOffset(QPointF(100, 100));
        ASSERT_TRUE(c.act(*scroll));
        EXPECT_DOUBLE_EQ(scroll->zoomScale(), c.scale);
        // The zoomed view grows from its origin, and the content size follows it.
        EXPECT_EQ(image->frame(), QRectF(0, 0, 400 * c.scale, 300 * c.scale));
        EXPECT_EQ(scroll->contentSize(), image->frame().size());
        EXPECT_EQ(scroll->contentOffset(), c.offset);
        EXPECT_EQ(zooms, c.scale == 1 ? 0 : 1);
        scroll->removeFromSuperview();
    }
}

TEST_F(Scroll, WithoutAViewToZoomNothingZooms)
{
    // Dropping the zoom callback makes setZoomScale do nothing and leaves Ctrl with the wheel to
    // scroll 40 as a plain notch does.
    UIScrollView *scroll = placeZoomingPhoto();
    scroll->viewForZooming = nullptr;
    scroll->setZoomScale(2);
    EXPECT_EQ(scroll->zoomScale(), 1);
    // Ctrl with the wheel scrolls as the wheel alone does.
    ASSERT_TRUE(drive::wheel(*scroll, QPoint(0, -120), Qt::ControlModifier));
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 40));
    EXPECT_EQ(image->frame(), QRectF(0, 0, 400, 300));

    // A delegate that gives no view zooms nothing either, nor do limits that leave no room.
    scroll->viewForZooming = [](UIScrollView &) {
        return nullptr;
    };
    ASSERT_TRUE(drive::pinch(*scroll, 2));
    scroll->viewForZooming = [this](UIScrollView &) {
        return image;
    };
    // Maximum 0.5 and minimum 0.5 leave a single scale, and the pinch leaves the scale at 1.
    scroll->setMaximumZoomScale(0.5);
    ASSERT_TRUE(drive::pinch(*scroll, 2));
    EXPECT_EQ(scroll->zoomScale(), 1);
}

TEST_F(Scroll, ADelegateCentresAContentSmallerThanTheViewThroughItsInsets)
{
    UIScrollView *scroll = placeZoomingPhoto();
    // A quarter scale shrinks the content to 100 x 75, smaller than the 200 x 200 view both ways.
    scroll->setMinimumZoomScale(0.25);
    // As a photo tile does after every zoom step.
    scroll->onZoom = [](UIScrollView &s) {
        // Insets of half the spare room each way: (200 - 100) / 2 = 50 across and (200 - 75) / 2 =
        // 62.5 down; zero once the content is at least as big.
        const QSizeF content = s.contentSize();
        const qreal h = std::max(0.0, (s.bounds().width() - content.width()) / 2);
        const qreal v = std::max(0.0, (s.bounds().height() - content.height()) / 2);
        s.setContentInset({v, h, v, h});
    };
    scroll->setContentOffset(QPointF(100, 100));
    scroll->setZoomScale(0.25);
    EXPECT_EQ(scroll->contentSize(), QSizeF(100, 75));
    // The offset becomes minus the insets, (-50, -62.5), so the picture sits at (50, 62.5), which
    // rounds to (50, 63) as a QPoint.
    EXPECT_EQ(scroll->contentOffset(), QPointF(-50, -62.5));
    EXPECT_EQ(image->mapTo(scroll, QPoint(0, 0)), QPoint(50, 63)) << "the picture sits in the middle";

    // A centred content does not move under a drag.
    ASSERT_TRUE(drive::drag(*scroll, QPointF(60, -80)));
    // Content smaller than the view both ways has nowhere to go.
    EXPECT_EQ(scroll->contentOffset(), QPointF(-50, -62.5));

    // Zoomed in again, wider than the view across and smaller down: centred down only.
    scroll->setZoomScale(0.5);
    // At 0.5 the content is 200 x 150: (200 - 200) / 2 = 0 across, (200 - 150) / 2 = 25 down.
    EXPECT_EQ(scroll->contentInset(), (EdgeInsets {25, 0, 25, 0}));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, -25));
}

TEST_F(Scroll, ADragPansAZoomedContentWithinItsBounds)
{
    UIScrollView *scroll = placeZoomingPhoto();
    // Offsets can run from (0, 0) to (800 - 200, 600 - 200) = (600, 400); the zoom about the
    // middle leaves (100, 100).
    scroll->setZoomScale(2); // 800 x 600 in a view of 200 x 200
    const struct
    {
        QPointF by;
        QPointF offset;
    } drags[] = {
        {{-50, -30}, {150, 130}}, // the zoom kept the middle where it was; the content follows the pointer
        {{-1000, -1000}, {600, 400}},
        {{2000, 2000}, {0, 0}},
        {{-120, 0}, {120, 0}},
    };
    // The drags run in order, each from where the one before left the content.
    for (const auto &d : drags) {
        ASSERT_TRUE(drive::drag(*scroll, d.by));
        EXPECT_EQ(scroll->contentOffset(), d.offset);
    }
}

TEST_F(Scroll, APhotoTilePansUnderADragAndTakesATapThatBarelyMoves)
{
    UIScrollView *scroll = placeZoomingPhoto();
    // A tap recognizer on the scroll view itself, beside its own panning.
    auto tap = std::make_shared<UIGestureRecognizer>();
    int taps = 0;
    tap->addTarget([&](UIGestureRecognizer &) { ++taps; });
    scroll->addGestureRecognizer(tap);

    // A real drag pans and is no tap.
    ASSERT_TRUE(drive::drag(*scroll, QPointF(-60, -40)));
    EXPECT_EQ(scroll->contentOffset(), QPointF(60, 40));
    EXPECT_EQ(taps, 0);
    // A move of (4, -3) still counts as a tap, yet the content also moves with it: 60 - 4 = 56, 40
    // + 3 = 43.
    ASSERT_TRUE(drive::drag(*scroll, QPointF(4, -3)));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(scroll->contentOffset(), QPointF(56, 43));
}

TEST_F(Scroll, ARecognizerOnTwoViewsTakesTapsOnEachAndAnEditedTextKeepsItsOwn)
{
    auto *plain = new UIView();
    place(*plain, QRectF(0, 40, 200, 60));
    auto *text = new UITextView();
    text->setText(QStringLiteral("Tap to write"));
    place(*text, QRectF(0, 120, 200, 60));
    // A single recognizer added to two views; view() then reports the one it last took a tap on.
    auto tap = std::make_shared<UIGestureRecognizer>();
    QList<UIView *> tapped;
    tap->addTarget([&](UIGestureRecognizer &recognizer) { tapped.append(recognizer.view()); });
    plain->addGestureRecognizer(tap);
    text->addGestureRecognizer(tap);

    // A drag of zero length in each view, text first.
    ASSERT_TRUE(drive::drag(*text, QPointF(), std::nullopt, 1));
    ASSERT_TRUE(drive::drag(*plain, QPointF(), std::nullopt, 1));
    EXPECT_EQ(tapped, (QList<UIView *> {text, plain}));
    // The tap went to the recognizer, so the text view did not start editing.
    EXPECT_FALSE(text->isFirstResponder()) << "the tap was the recognizer's";

    // Once editing, the text view keeps its taps and the recognizer gets none.
    ASSERT_TRUE(text->becomeFirstResponder());
    ASSERT_TRUE(drive::drag(*text, QPointF(), std::nullopt, 1));
    EXPECT_EQ(tapped.size(), 2);

    // After leaving the plain view the recognizer ignores it and still reports the text view.
    plain->removeGestureRecognizer(tap);
    ASSERT_TRUE(drive::drag(*plain, QPointF(), std::nullopt, 1));
    EXPECT_EQ(tapped.size(), 2);
    EXPECT_EQ(tap->view(), text);
}

// As on the phone, a recognizer on a view takes the taps on the views inside it, whatever they do with a
// press, and a tap it takes is theirs no more: a row is not selected. A button keeps its own single tap.
TEST_F(Scroll, ARecognizerTakesTapsInsideItsViewButNotAButtonsOwn)
{
    auto *screen = new UIView();
    place(*screen, QRectF(0, 0, 375, 600));
    rows->count = 3;
    auto *table = new UITableView(QRectF(0, 0, 375, 400));
    table->registerCell("row", [](const QString &id) { return new UITableViewCell({}, id); });
    table->setDataSource(rows);
    screen->addSubview(table);
    table->reloadData();
    auto *button = new UIButton();
    button->setFrame(QRectF(20, 450, 120, 44));
    int pressed = 0;
    button->addAction(UIControl::touchUpInside, [&](UIControl &) { ++pressed; });
    screen->addSubview(button);
    auto tap = std::make_shared<UIGestureRecognizer>();
    QList<QPointF> taps;
    tap->addTarget([&](UIGestureRecognizer &recognizer) { taps << recognizer.locationInView(); });
    screen->addGestureRecognizer(tap);

    // The table sits at the screen's origin, so the row's centre in the table is also where the
    // recognizer sees the tap.
    ASSERT_TRUE(drive::select(*table, {0, 1}));
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps[0], table->rectForRow({0, 1}).center().toPoint());
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty()) << "the tap was the recognizer's";
    // A tap at (200, 350) falls below the three rows but still inside the table, and the
    // recognizer takes it.
    ASSERT_TRUE(drive::drag(*table, QPointF(), QPointF(200, 350), 1));
    EXPECT_EQ(taps.size(), 2) << "below the rows";
    // The button keeps its single tap: it fires once and the recognizer counts nothing.
    ASSERT_TRUE(drive::tap(*button));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(taps.size(), 2);
    ASSERT_TRUE(drive::drag(*table, QPointF(0, -40), QPointF(200, 60)));
    EXPECT_EQ(taps.size(), 2) << "a drag is no tap";

    // Without it, the same tap selects the row: the table had its touch back whole.
    screen->removeGestureRecognizer(tap);
    ASSERT_TRUE(drive::select(*table, {0, 1}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<IndexPath>({{0, 1}}));
    EXPECT_EQ(taps.size(), 2);
}

// Indicators.

TEST_F(Scroll, IndicatorsShowForAMomentAfterAFlashOrAMove)
{
    UIScrollView *scroll = placeZoomingPhoto();
    UIView *vertical = scroll->verticalScrollIndicator();
    UIView *horizontal = scroll->horizontalScrollIndicator();
    // Lets any showing left from placing the view run out first.
    clock->advance(UIScrollView::indicatorLinger);
    EXPECT_FALSE(vertical->isVisible());
    EXPECT_FALSE(horizontal->isVisible());

    scroll->flashScrollIndicators();
    EXPECT_TRUE(vertical->isVisible());
    EXPECT_TRUE(horizontal->isVisible());
    // One millisecond short of the linger they still show; at the linger exactly they are gone.
    clock->advance(UIScrollView::indicatorLinger - 1ms);
    EXPECT_TRUE(vertical->isVisible());
    clock->advance(1ms);
    EXPECT_FALSE(vertical->isVisible());
    EXPECT_FALSE(horizontal->isVisible());

    // A drag shows them; each move starts their moment again.
    ASSERT_TRUE(drive::drag(*scroll, QPointF(0, -50)));
    clock->advance(UIScrollView::indicatorLinger / 2);
    ASSERT_TRUE(drive::drag(*scroll, QPointF(0, -50)));
    clock->advance(UIScrollView::indicatorLinger / 2);
    EXPECT_TRUE(vertical->isVisible());
    clock->advance(UIScrollView::indicatorLinger / 2);
    EXPECT_FALSE(vertical->isVisible());

    // Down at its bottom, the bar stands at the bottom of the view.
    scroll->setContentOffset(scroll->maximumContentOffset());
    // The bar ends 2 points above the view's bottom edge.
    EXPECT_EQ(vertical->frame().bottom(), scroll->bounds().height() - 2);

    // A content that fits has nothing to show; nor has a view told to show no indicators.
    scroll->setZoomScale(0.5);
    scroll->flashScrollIndicators();
    EXPECT_FALSE(vertical->isVisible());
    EXPECT_FALSE(horizontal->isVisible());
    // At 2 the content overflows both ways; with the vertical bar turned off only the horizontal
    // one shows.
    scroll->setZoomScale(2);
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->flashScrollIndicators();
    EXPECT_FALSE(vertical->isVisible());
    EXPECT_TRUE(horizontal->isVisible());
}

// Gestures.

TEST_F(Scroll, GesturesAreRefusedWhereNoUserCouldBeginThem)
{
    QStringList refusals;
    // Collects each refusal message instead of the usual handling; the previous handler is put
    // back before the checks.
    const auto previous = drive::setRefusalHandler(
        [&](const QString &message, const std::source_location &) { refusals << message; });
    UIScrollView *scroll = placeZoomingPhoto();
    // The 375 x 250 cover overlies the scroll view's middle at (120, 200) in the window.
    auto *cover = new UIView(QRectF(0, 0, 375, 250));
    window->rootViewController()->view()->addSubview(cover);
    EXPECT_FALSE(drive::wheel(*scroll, QPoint(0, -120)));
    // The cover goes before the drag, so being hidden is the only thing left to refuse the drag
    // for.
    cover->setHidden(true);
    scroll->setHidden(true);
    EXPECT_FALSE(drive::drag(*scroll, QPointF(0, -100)));
    scroll->setHidden(false);
    // The point (500, 100) in the view is (520, 200) in the window, past its 375-point width.
    EXPECT_FALSE(drive::pinch(*scroll, 2, QPointF(500, 100)));
    drive::setRefusalHandler(previous);

    EXPECT_EQ(refusals,
              QStringList({
                  "wheel on UIScrollView in Screen is covered at (120, 200): a tap there reaches "
                  "UIView in Screen",
                  "drag on UIScrollView in Screen is hidden",
                  "pinch on UIScrollView in Screen lies outside its window: its middle is at (520, "
                  "200), the window is 375 x 667",
              }));
    // No refused gesture moved or zoomed the view.
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(scroll->zoomScale(), 1);
}

// Pictures.

TEST_F(Scroll, GalleryShowsARefreshingTableAndAZoomedPhoto)
{
    UITableView *table = placeTable();
    // A table refreshing from code, pictured with its spinner on view.
    table->setRefreshControl(new UIRefreshControl());
    table->refreshControl()->beginRefreshing();
    EXPECT_FALSE(test::writeGalleryShot(*window, "scroll_refreshing_table").isEmpty());
    // Removed so the photo picture shows the photo alone.
    table->removeFromSuperview();

    UIScrollView *scroll = placeZoomingPhoto();
    // A bigger frame with a black background, so the zoomed photo and its insets show.
    scroll->setFrame(QRectF(20, 100, 335, 335));
    scroll->setBackgroundColor(Qt::black);
    // Two notches with Ctrl zoom in about (250, 120), and the flash puts both bars in the picture.
    ASSERT_TRUE(drive::wheel(*scroll, QPoint(0, 240), Qt::ControlModifier, QPointF(250, 120)));
    scroll->flashScrollIndicators();
    EXPECT_FALSE(test::writeGalleryShot(*window, "scroll_zoomed_photo").isEmpty());
}

} // namespace
