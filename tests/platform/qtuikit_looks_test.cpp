/*
 * Checks how the Qt-based UIKit layer draws and lays out views: gradient and border layers, a
 * view's own border, pattern backgrounds, image content modes, image segments, disabled tab items
 * and buttons, autoresizing masks and a tab bar hidden by a pushed screen. Each test builds views,
 * adds them to the root view of a shown screen from the UIKitTest fixture, and reads single pixels
 * through pixel(), which grabs that root view. Pixels are compared with near(), which allows small
 * rounding differences. Some tests also write a gallery picture, either of a view on a white card
 * through shootOnCard or of a view directly.
 */
#include "platform/qtuikit/gradient_layer.h"
#include "platform/qtuikit/ui_switch.h"
#include "platform/qtuikit/ui_tab_bar_controller.h"
#include "support/gallery.h"
#include "support/uikit_fixture.h"

#include <QPainter>

using namespace velmorant;
using namespace velmorant::platform::uik;
using test::screen;

namespace {

/// A picture of one colour, or of two halves side by side.
UIImage picture(QSize pixels, QColor left, QColor right = {}, qreal scale = 1)
{
    // The whole bitmap is filled with the left colour first, then the right half is painted over
    // it; for a width of 5 the right part starts at 2 and is 3 wide, so it takes the odd column.
    QImage bitmap(pixels, QImage::Format_ARGB32);
    bitmap.fill(left);
    // The default QColor is invalid, so a call without a right colour gives a picture of one
    // colour.
    if (right.isValid()) {
        QPainter painter(&bitmap);
        painter.fillRect(QRect(pixels.width() / 2, 0, pixels.width() - pixels.width() / 2, pixels.height()),
                         right);
    }
    // A caller that doubles the pixel size and passes scale 2 keeps the same size in points, as
    // the pattern test does.
    return UIImage(std::move(bitmap), scale);
}

/// Whether two colours agree within a few steps per channel (gradients and smoothing round).
::testing::AssertionResult near(QColor actual, QColor expected, int tolerance = 4)
{
    // Only red, green and blue are compared, and the tolerance is inclusive: 254 against 255
    // passes, and alpha is ignored.
    if (std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "got " << qPrintable(actual.name()) << ", expected " << qPrintable(expected.name());
}

// Uses window, show, clock and the drive helpers from the UIKitTest fixture.
class Looks : public test::UIKitTest
{
protected:
    /// A shown screen with a white background, whose pixels the tests read.
    UIView &canvas()
    {
        // A screen is shown only on the first call; later calls reuse its root view, and the white
        // background is set again each time, since every expected colour assumes white behind the
        // views.
        if (!window->rootViewController())
            show(screen(QStringLiteral("Canvas")));
        UIView &root = *window->rootViewController()->view();
        root.setBackgroundColor(Qt::white);
        return root;
    }
    QColor pixel(const QPoint &at)
    {
        // The point is in root-view coordinates, so callers add the frame origin of the view they
        // test, for example (20, 100).
        return canvas().grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0);
    }
    /// Writes a gallery picture of the view on a white card with a margin around it.
    void shootOnCard(UIView *view, const QString &name, qreal margin = 20)
    {
        // The card is sized only after it is on the canvas: a 100 x 100 view with margin 20 gives
        // a 140 x 140 card, with the view at (20, 20) inside it.
        auto *card = new UIView(QRectF(0, 0, 0, 0));
        card->setBackgroundColor(Qt::white);
        canvas().addSubview(card);
        card->setFrame(QRectF(QPointF(0, 0), view->frame().size() + QSizeF(2 * margin, 2 * margin)));
        card->addSubview(view);
        view->setFrame(QRectF(QPointF(margin, margin), view->frame().size()));
        // The view is left inside the card, so removing the card also takes the view off the
        // canvas.
        test::writeGalleryShot(*card, name);
        card->removeFromSuperview();
    }
};

TEST_F(Looks, GradientLayerBlendsItsColoursAlongItsAxisUnderTheSubviews)
{
    struct Case
    {
        const char *name;
        std::vector<QColor> colors;
        std::vector<qreal> locations;
        QPointF start, end;
        // Each sample is read at its point plus (20, 100), where the view is placed on the canvas.
        std::vector<std::pair<QPoint, QColor>> samples; // in the 100 x 100 view
    };
    // With alpha 128 over white, each channel comes to 255 - 128 = 127, the grey expected under
    // the shade.
    const QColor halfBlack(0, 0, 0, 128);
    // In the first case the start and end points are in unit coordinates, (0.5, 0) to (0.5, 1);
    // the middle row is about half red and half blue, 127 and 128.
    const std::vector<Case> cases {
        {"top to bottom, even stops",
         {Qt::red, Qt::blue},
         {},
         {0.5, 0},
         {0.5, 1},
         {{{50, 0}, QColor(254, 0, 1)}, {{50, 50}, QColor(127, 0, 128)}, {{50, 99}, QColor(1, 0, 254)}}},
        {"left to right",
         {Qt::red, Qt::green, Qt::blue},
         {},
         {0, 0.5},
         {1, 0.5},
         {{{0, 50}, Qt::red}, {{50, 50}, Qt::green}, {{99, 50}, Qt::blue}}},
        // A shade over the lower part of a picture that fades out towards the top, the end colours going
        // on beyond the two points.
        {"held shade from the bottom",
         {halfBlack, halfBlack, Qt::transparent},
         {0, 0.7, 1},
         {0.5, 1},
         {0.5, 0.4},
         {{{50, 99}, QColor(127, 127, 127)}, {{50, 60}, QColor(127, 127, 127)}, {{50, 20}, Qt::white}}},
    };
    // In the held-shade case the axis runs 60 points, from y 100 up to y 40, so the 0.7 stop lies
    // at y 58; y 60 is still at the first colour, and y 20 lies past the end point, where the
    // transparent end colour lets the white show.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *view = new UIView(QRectF(0, 0, 100, 100));
        // The yellow child covers the view's top-right 20 x 20 corner; on the canvas, (110, 110)
        // falls inside it, which shows that the gradient stays under the subviews.
        auto *child = new UIView(QRectF(80, 0, 20, 20));
        child->setBackgroundColor(Qt::yellow);
        view->addSubview(child);
        auto gradient = std::make_shared<CAGradientLayer>();
        gradient->setColors(c.colors);
        gradient->setLocations(c.locations);
        gradient->setStartPoint(c.start);
        gradient->setEndPoint(c.end);
        // Inserting at index 0 puts the gradient below everything else in the view; its frame is
        // set afterwards to fill the bounds.
        view->insertSublayer(gradient, 0);
        gradient->setFrame(view->bounds());
        canvas().addSubview(view);
        view->setFrame(QRectF(20, 100, 100, 100));
        for (const auto &[at, expected] : c.samples)
            EXPECT_TRUE(near(pixel(at + QPoint(20, 100)), expected)) << "at " << at.x() << ", " << at.y();
        EXPECT_TRUE(near(pixel(QPoint(110, 110)), Qt::yellow)) << "the subview stays over the gradient";
        // Only the first case stays on screen for the gallery shot; shootOnCard takes it off
        // afterwards.
        if (&c == &cases.front())
            shootOnCard(view, QStringLiteral("looks_gradient_layer"));
        else
            view->removeFromSuperview();
    }
}

TEST_F(Looks, OuterBorderLayerIsDrawnAroundTheViewAndFollowsItWhileTouchesPassThrough)
{
    // The photo fills (50, 50) to (90, 90) on the canvas; the border layer is one point larger on
    // every side with a width of 1, so its ring covers the columns 49 and 90 and the rows 49 and
    // 90.
    const QColor rim(97, 180, 224);
    // The button spans y 80 to 120, partly under the photo, and counts its taps so that the test
    // can check touches pass through layers.
    auto *under = new UIButton(UIButton::ButtonType::custom);
    int taps = 0;
    under->addAction(UIControl::touchUpInside, [&](UIControl &) { ++taps; });
    canvas().addSubview(under);
    under->setFrame(QRectF(0, 80, 300, 40));
    auto *photo = new UIImageView(picture(QSize(40, 40), Qt::darkGreen));
    canvas().addSubview(photo);
    photo->setFrame(QRectF(50, 50, 40, 40));
    auto border = std::make_shared<CALayer>();
    border->setBorderWidth(1);
    border->setBorderColor(rim);
    border->setFrame(QRectF(-1, -1, 42, 42));
    photo->addSublayer(border);
    EXPECT_EQ(border->superlayerView(), photo);

    for (const QPoint at : {QPoint(49, 49), QPoint(49, 70), QPoint(90, 70), QPoint(70, 90)})
        EXPECT_TRUE(near(pixel(at), rim)) << "at " << at.x() << ", " << at.y();
    EXPECT_TRUE(near(pixel(QPoint(70, 70)), Qt::darkGreen));
    // Column 48 lies one point beyond the ring, so white there shows that the border is not wider
    // than its layer.
    EXPECT_TRUE(near(pixel(QPoint(48, 70)), Qt::white));

    // A layer reaching far out lies over the button placed before the picture, yet a tap goes through.
    auto wide = std::make_shared<CALayer>();
    wide->setBackgroundColor(QColor(255, 0, 0, 60));
    // In photo coordinates this frame covers the canvas from (0, 0) to (300, 120), over the whole
    // button; the tap must still reach the button.
    wide->setFrame(QRectF(-50, -50, 300, 120));
    photo->addSublayer(wide);
    EXPECT_TRUE(drive::tap(*under));
    EXPECT_EQ(taps, 1);
    // Removing the layer also clears superlayerView.
    wide->removeFromSuperlayer();
    EXPECT_EQ(wide->superlayerView(), nullptr);

    // Moving the photo by 100 points must move the ring to column 149 and leave the old column 49
    // white.
    photo->setFrame(QRectF(150, 50, 40, 40));
    EXPECT_TRUE(near(pixel(QPoint(149, 70)), rim)) << "the border moves with the view";
    EXPECT_TRUE(near(pixel(QPoint(49, 70)), Qt::white));
    photo->setHidden(true);
    EXPECT_TRUE(near(pixel(QPoint(149, 70)), Qt::white)) << "and hides with it";
    photo->setHidden(false);
    // The ring lies outside the photo's bounds, so clipping makes it vanish.
    photo->setClipsToBounds(true);
    EXPECT_TRUE(near(pixel(QPoint(149, 70)), Qt::white)) << "a clipping view keeps its layers inside";
    photo->setClipsToBounds(false);
    border->removeFromSuperlayer();
    EXPECT_TRUE(near(pixel(QPoint(149, 70)), Qt::white));
    // The wide layer was removed earlier, so after the border goes the photo holds no sublayers.
    EXPECT_TRUE(photo->sublayers().empty());

    // The border is added again only for the gallery picture.
    photo->addSublayer(border);
    shootOnCard(photo, QStringLiteral("looks_outer_border_layer"));
}

TEST_F(Looks, AViewsBorderLiesOverItsContentItsSublayersAndItsSubviewsWhileTouchesPassThrough)
{
    const QColor rim(36, 147, 207);
    const QPoint origin(20, 100);
    // The view's own content (its picture), a sublayer over it and a subview over both, each filling it.
    auto *view = new UIImageView(picture(QSize(100, 100), Qt::darkGreen));
    view->setUserInteractionEnabled(true);
    auto fill = std::make_shared<CALayer>();
    fill->setBackgroundColor(Qt::magenta);
    fill->setFrame(QRectF(0, 0, 100, 100));
    view->addSublayer(fill);
    auto *button = new UIButton(UIButton::ButtonType::custom);
    button->setBackgroundColor(Qt::yellow);
    int taps = 0;
    button->addAction(UIControl::touchUpInside, [&](UIControl &) { ++taps; });
    view->addSubview(button);
    button->setFrame(QRectF(0, 0, 100, 100));
    // The layer fields are set directly, so setNeedsDisplay is called to ask for a redraw.
    view->layer().borderWidth = 4;
    view->layer().borderColor = rim;
    view->setNeedsDisplay();
    canvas().addSubview(view);
    view->setFrame(QRectF(origin, QSizeF(100, 100)));

    const auto expectRing = [&](const QColor &ring, const QColor &inside) {
        // With width 4 the ring is the band of 4 points along each edge: 1, 3, 98 and 96 lie in
        // it, while 5 and 50 lie inside it.
        for (const QPoint at : {QPoint(1, 50), QPoint(50, 3), QPoint(98, 50), QPoint(50, 96)})
            EXPECT_TRUE(near(pixel(origin + at), ring)) << "at " << at.x() << ", " << at.y();
        EXPECT_TRUE(near(pixel(origin + QPoint(5, 50)), inside)) << "inside the ring";
        EXPECT_TRUE(near(pixel(origin + QPoint(50, 50)), inside));
    };
    expectRing(rim, Qt::yellow);
    // The tap lands on the button although the border is drawn over its edge.
    EXPECT_TRUE(drive::tap(*button)) << "the border takes no touch";
    EXPECT_EQ(taps, 1);

    // A subview added later, and one raised later, still lie under the border.
    auto *later = new UIView(QRectF(0, 0, 100, 100));
    later->setBackgroundColor(Qt::cyan);
    view->addSubview(later);
    expectRing(rim, Qt::cyan);
    view->bringSubviewToFront(button);
    expectRing(rim, Qt::yellow);
    // A 10 x 10 view inserted at index 0 lies under the button and must not cover the ring.
    view->insertSubview(new UIView(QRectF(0, 0, 10, 10)), 0);
    expectRing(rim, Qt::yellow);

    // A new colour shows with the next redraw, also one the view was not told of; no width, no border.
    view->layer().borderColor = Qt::red;
    // Only update() is called after the colour changes, and the red ring must still show.
    view->update();
    expectRing(Qt::red, Qt::yellow);
    // With width 0 the ring samples show the yellow button, so no border is drawn.
    view->layer().borderWidth = 0;
    view->setNeedsDisplay();
    expectRing(Qt::yellow, Qt::yellow);
    view->removeFromSuperview();

    // A border given to a view already on screen, with its subviews, and a round one whose corners show
    // the content under the ring's curve.
    auto *round = new UIView();
    canvas().addSubview(round);
    round->setFrame(QRectF(origin, QSizeF(100, 100)));
    round->setBackgroundColor(Qt::white);
    auto *inner = new UIView(QRectF(0, 0, 100, 100));
    inner->setBackgroundColor(Qt::yellow);
    round->addSubview(inner);
    EXPECT_TRUE(near(pixel(origin + QPoint(1, 50)), Qt::yellow));
    round->layer().borderWidth = 4;
    round->layer().borderColor = rim;
    round->layer().cornerRadius = 20;
    round->update();
    EXPECT_TRUE(near(pixel(origin + QPoint(1, 50)), rim));
    EXPECT_TRUE(near(pixel(origin + QPoint(50, 50)), Qt::yellow));
    // With corner radius 20 the corner pixel (0, 0) lies outside the ring's curve, and nothing
    // clips the view, so the yellow subview shows there.
    EXPECT_TRUE(near(pixel(origin + QPoint(0, 0)), Qt::yellow)) << "the ring follows the corner radius";
    shootOnCard(round, QStringLiteral("looks_view_border_over_subviews"));
}

TEST_F(Looks, PatternBackgroundTilesThePictureInPointsFromTheTopLeftCorner)
{
    // Scale 2 uses an 8 x 4 pixel picture at scale 2, so both runs tile the same 4 x 2 points.
    for (const qreal scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        auto *view = new UIView(QRectF(0, 0, 20, 10));
        view->setBackgroundColor(Qt::green);
        // 4 x 2 points: red on the left half, blue on the right.
        view->setBackgroundPatternImage(picture(QSize(4, 2) * scale, Qt::red, Qt::blue, scale));
        canvas().addSubview(view);
        view->setFrame(QRectF(100, 100, 20, 10));
        // Tiles repeat every 4 points from the view's left edge: columns 0 to 1 of each tile are
        // red and 2 to 3 are blue, so x 0, 4, 8 and 16 give red and x 2, 7 and 19 give blue, since
        // 7 and 19 both leave 3 after dividing by 4.
        for (const int x : {0, 4, 8, 16})
            EXPECT_TRUE(near(pixel(QPoint(100 + x, 100 + 7)), Qt::red)) << "at x " << x;
        for (const int x : {2, 7, 19})
            EXPECT_TRUE(near(pixel(QPoint(100 + x, 100 + 3)), Qt::blue)) << "at x " << x;
        // Only the scale-1 run is widened to 120 x 60 for the gallery picture.
        if (scale == 1.0) {
            view->setFrame(QRectF(100, 100, 120, 60));
            test::writeGalleryShot(*view, QStringLiteral("looks_pattern_background"));
        }
        // Clearing the pattern must bring back the green background colour.
        view->setBackgroundPatternImage(std::nullopt);
        EXPECT_TRUE(near(pixel(QPoint(102, 103)), Qt::green)) << "without the picture the colour is back";
        view->removeFromSuperview();
    }
}

TEST_F(Looks, ImageContentModesPlaceThePictureAndClippingCutsItToTheRoundedBounds)
{
    // A picture twice as wide as high, red on the left half and blue on the right, in a 100 x 100 view.
    struct Case
    {
        ContentMode mode;
        QRectF placed;
        std::vector<std::pair<QPoint, QColor>> samples;
    };
    // A 40 x 20 picture in 100 x 100: fitting scales it by 2.5 to 100 x 50, centred at y 25;
    // filling scales it by 5 to 200 x 100, starting at x -50; centring keeps 40 x 20 at (30, 40).
    const std::vector<Case> cases {
        {ContentMode::scaleToFill, {0, 0, 100, 100}, {{{10, 10}, Qt::red}, {{90, 90}, Qt::blue}}},
        {ContentMode::scaleAspectFit,
         {0, 25, 100, 50},
         {{{10, 10}, Qt::white}, {{10, 50}, Qt::red}, {{90, 50}, Qt::blue}, {{90, 90}, Qt::white}}},
        {ContentMode::scaleAspectFill,
         {-50, 0, 200, 100},
         {{{10, 10}, Qt::red}, {{90, 90}, Qt::blue}, {{-5, 50}, Qt::white}, {{105, 50}, Qt::white}}},
        {ContentMode::center,
         {30, 40, 40, 20},
         {{{10, 50}, Qt::white}, {{35, 50}, Qt::red}, {{65, 50}, Qt::blue}}},
    };
    const QPoint origin(100, 100);
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto *view = new UIImageView(picture(QSize(40, 20), Qt::red, Qt::blue));
        view->setContentMode(c.mode);
        canvas().addSubview(view);
        view->setFrame(QRectF(origin, QSizeF(100, 100)));
        // imageRect must give the placed rectangle in the view's own coordinates, compared
        // exactly.
        EXPECT_EQ(view->imageRect(), c.placed);
        for (const auto &[at, expected] : c.samples)
            EXPECT_TRUE(near(pixel(origin + at), expected)) << "at " << at.x() << ", " << at.y();
        view->removeFromSuperview();
    }

    auto *round = new UIImageView(picture(QSize(40, 20), Qt::red, Qt::blue));
    round->setContentMode(ContentMode::scaleAspectFill);
    round->layer().cornerRadius = 30;
    canvas().addSubview(round);
    round->setFrame(QRectF(origin, QSizeF(100, 100)));
    // Without clipping, a corner radius of 30 leaves the corner pixel (2, 2) red.
    EXPECT_TRUE(near(pixel(origin + QPoint(2, 2)), Qt::red)) << "the corner radius alone cuts nothing";
    round->setClipsToBounds(true);
    // With clipping, (2, 2) falls outside the rounded corner and shows white, while (60, 2) lies
    // on the straight top edge, right of the centre at 50, so it shows the blue half.
    EXPECT_TRUE(near(pixel(origin + QPoint(2, 2)), Qt::white));
    EXPECT_TRUE(near(pixel(origin + QPoint(60, 2)), Qt::blue));
    shootOnCard(round, QStringLiteral("looks_image_aspect_fill_clipped"));
}

TEST_F(Looks, ImageSegmentIsDrawnInTheTitleColourAndSelectedByATap)
{
    const QColor tint(200, 0, 0);
    // The view starts with the text segment; the picture inserted at 0 moves the text to index 1,
    // and the original-mode picture is inserted at 2, which makes three segments.
    auto *control = new UISegmentedControl({"Text"});
    UISegmentedControl &segments = *control;
    segments.insertSegment(picture(QSize(12, 12), Qt::black), 0);
    segments.insertSegment(
        picture(QSize(12, 12), Qt::darkGreen).withRenderingMode(UIImage::RenderingMode::alwaysOriginal), 2);
    segments.setTintColor(tint);
    segments.setSelectedSegmentTintColor(tint);
    ASSERT_EQ(segments.numberOfSegments(), 3);
    EXPECT_TRUE(segments.imageForSegment(0));
    EXPECT_FALSE(segments.imageForSegment(1));
    QList<int> changes;
    // Each valueChanged event records the index selected at that moment, so the list shows both
    // how many events fired and which index each one reported.
    segments.addAction(UIControl::valueChanged, [&](UIControl &c) {
        changes << static_cast<UISegmentedControl &>(c).selectedSegmentIndex();
    });
    canvas().addSubview(control);
    segments.setFrame(QRectF(20, 100, 180, 30));
    const auto middle = [&](int index) {
        // The segment centre is moved by the control's frame origin to give a canvas point.
        return (segments.segmentRect(index).center() + QPointF(20, 100)).toPoint();
    };
    EXPECT_TRUE(near(pixel(middle(0)), tint)) << "a template picture takes the title colour";
    EXPECT_TRUE(near(pixel(middle(2)), Qt::darkGreen)) << "an original one keeps its own";

    EXPECT_TRUE(drive::tapSegment(segments, 0));
    EXPECT_EQ(changes, QList<int>({0}));
    EXPECT_TRUE(near(pixel(middle(0)), Qt::white)) << "selected: the selected title colour";
    test::writeGalleryShot(segments, QStringLiteral("looks_image_segments"));

    segments.setImage(std::nullopt, 0);
    EXPECT_FALSE(segments.imageForSegment(0));
    // Once all segments are gone, index 0 must also report no picture.
    segments.removeAllSegments();
    EXPECT_FALSE(segments.imageForSegment(0));
    segments.removeFromSuperview();
}

TEST_F(Looks, ADisabledTabItemKeepsTheColourItIsGivenAndFadesTheBarsOwn)
{
    auto *bar = new UITabBar();
    bar->appearance().barTintColor = Qt::white;
    bar->appearance().shadowColor = QColor();
    bar->appearance().unselectedItemTintColor = Qt::black;
    // The item's own colour is black at alpha 0.6; the plain item uses the bar's black, which must
    // be faded because the item is disabled.
    QColor given(Qt::black);
    given.setAlphaF(0.6);
    UITabBarItem coloured, plain;
    coloured.setTitleColors(given, given);
    for (UITabBarItem *item : {&coloured, &plain}) {
        item->setImage(picture(QSize(25, 25), Qt::black));
        item->setEnabled(false);
    }
    canvas().addSubview(bar);
    bar->setFrame(QRectF(0, 100, 200, 49));
    bar->setItems({&coloured, &plain}, -1);
    // The middle of each icon: black over white at the alpha it is drawn with.
    const auto alphaOfIcon = [&](int index) {
        // The icon is 25 high; the sample assumes it starts 5 points below the bar's top at y 100,
        // so y 117.5 is its middle.
        const QPointF middle(bar->itemRect(index).center().x(), 100 + 5 + 12.5);
        // Black at alpha a over white has value 1 - a, so 1 - valueF gives the alpha back: 0.6 for
        // the given colour and 0.4 for the faded black.
        return 1 - pixel(middle.toPoint()).valueF();
    };
    EXPECT_NEAR(alphaOfIcon(0), 0.6, 0.02);
    EXPECT_NEAR(alphaOfIcon(1), 0.4, 0.02);
    bar->removeFromSuperview();
}

TEST_F(Looks, ADisabledButtonIsDrawnFadedSaveWhatItGivesForTheDisabledState)
{
    // How far the pixels of the button and its shadow lie from the white behind them, summed.
    const auto ink = [&](UIButton &button) {
        // The grabbed area is widened by 6 points left, right and above and by 8 below, to take in
        // the shadow, which is offset 2 points down.
        const QImage image = canvas().grab(button.geometry().adjusted(-6, -6, 6, 8)).toImage();
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // White adds 0 and black adds 765 per pixel, so the sum grows with how dark the
                // area is.
                sum += 765 - c.red() - c.green() - c.blue();
            }
        return sum;
    };
    const auto make = [&] {
        auto *button = new UIButton(UIButton::ButtonType::custom);
        button->setBackgroundColor(QColor(0x1e, 0x6f, 0xd9));
        button->setTitle(QStringLiteral("Publish"));
        button->setTitleColor(Qt::white);
        button->setImage(picture(QSize(16, 16), Qt::black));
        canvas().addSubview(button);
        button->setFrame(QRectF(20, 100, 160, 44));
        return button;
    };
    // A ground, a picture and a title with no look of their own for the disabled state: all of it fades,
    // and a shadow goes, so that nothing darkens the faded ground again.
    for (const bool shadow : {false, true}) {
        SCOPED_TRACE(shadow ? "with a shadow" : "flat");
        UIButton *button = make();
        if (shadow) {
            button->layer().shadowColor = QColor(0, 46, 86);
            button->layer().shadowOpacity = 0.67;
            button->layer().shadowRadius = 1;
            button->layer().shadowOffset = QPointF(0, 2);
            button->setNeedsDisplay();
        }
        const qint64 enabled = ink(*button);
        button->setEnabled(false);
        const qint64 disabled = ink(*button);
        // Disabled, the ink must fall to between 30% and 60% of the enabled amount.
        EXPECT_LT(disabled, enabled * 0.6) << enabled << " then " << disabled;
        EXPECT_GT(disabled, enabled * 0.3) << "faded, not gone";
        // The middle of the ground, beside the picture: the blue at the faded opacity over white.
        const QColor ground = pixel(QPoint(20 + 150, 100 + 5));
        // The expected ground is the blue at opacity 0.45 over white: for red 0x1e, 1 - 0.45 * (1
        // - 30/255) is about 0.60, or about 154, with a tolerance of 6.
        EXPECT_TRUE(near(ground,
                         QColor::fromRgbF(1 - 0.45 * (1 - 0x1e / 255.0), 1 - 0.45 * (1 - 0x6f / 255.0),
                                          1 - 0.45 * (1 - 0xd9 / 255.0)),
                         6));
        button->removeFromSuperview();
    }
    // A title colour given for the disabled state is the button's own look: drawn as given.
    UIButton *tile = make();
    // With the ground given an invalid colour and no picture, the comparison turns on the title
    // alone.
    tile->setBackgroundColor(QColor());
    tile->setImage(std::nullopt);
    tile->setTitleColor(Qt::black, UIControl::disabled);
    const qint64 enabledTile = ink(*tile);
    tile->setEnabled(false);
    EXPECT_GT(ink(*tile), 0);
    // The darkest value inside the button must be near black, which shows the disabled title
    // colour is not faded.
    const QImage text = canvas().grab(tile->geometry()).toImage();
    int darkest = 255;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            darkest = std::min(darkest, text.pixelColor(x, y).value());
    EXPECT_LT(darkest, 40) << "black text, not faded";
    EXPECT_GT(ink(*tile), enabledTile) << "the white title became the black one";
    tile->removeFromSuperview();
}

TEST_F(Looks, AutoresizingMaskSharesTheSuperviewsChangeOfSize)
{
    using M = UIView::AutoresizingMask;
    struct Case
    {
        unsigned mask;
        // Growing 100 x 100 to 200 x 150 adds 100 in width and 50 in height; at the start the
        // right margin is 60 and the bottom margin 40.
        QRectF expected; // a 30 x 40 view at (10, 20) in 100 x 100 grown to 200 x 150
    };
    const std::vector<Case> cases {
        {M::flexibleNone, {10, 20, 30, 40}},
        {M::flexibleWidth, {10, 20, 130, 40}},
        {M::flexibleLeftMargin, {110, 20, 30, 40}},
        {M::flexibleRightMargin | M::flexibleBottomMargin, {10, 20, 30, 40}},
        // Margins 10 and 60 share 100 as 1 : 6.
        {M::flexibleLeftMargin | M::flexibleRightMargin, {10 + 100.0 / 7, 20, 30, 40}},
        {M::flexibleLeftMargin | M::flexibleWidth | M::flexibleRightMargin, {20, 20, 60, 40}},
        {M::flexibleTopMargin | M::flexibleHeight, {10, 20 + 50.0 / 3, 30, 40 + 100.0 / 3}},
        {M::flexibleWidth | M::flexibleHeight, {10, 20, 130, 90}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        UIView super(QRectF(0, 0, 100, 100));
        auto *view = new UIView(QRectF(10, 20, 30, 40));
        view->setAutoresizingMask(c.mask);
        super.addSubview(view);
        super.setFrame(QRectF(0, 0, 200, 150));
        EXPECT_EQ(view->frame(), c.expected);
        // Shrinking back must give the first frame again exactly, fractions included.
        super.setFrame(QRectF(0, 0, 100, 100));
        EXPECT_EQ(view->frame(), QRectF(10, 20, 30, 40)) << "and back";
    }

    // A tile made with no size whose parts fill it as it gets its frame, down two levels.
    UIView tile;
    auto *scroll = new UIView;
    scroll->setAutoresizingMask(M::flexibleWidth | M::flexibleHeight);
    auto *label = new UIView;
    label->setAutoresizingMask(M::flexibleWidth | M::flexibleHeight);
    scroll->addSubview(label);
    tile.addSubview(scroll);
    // The subviews were made with no size and flexible width and height, so when the tile gets 120
    // x 80 both fill it, one level after the other.
    tile.setFrame(QRectF(5, 5, 120, 80));
    EXPECT_EQ(scroll->frame(), QRectF(0, 0, 120, 80));
    EXPECT_EQ(label->frame(), QRectF(0, 0, 120, 80));

    // With autoresizing of subviews turned off, shrinking the tile leaves the scroll view at 120 x
    // 80.
    tile.setAutoresizesSubviews(false);
    tile.setFrame(QRectF(5, 5, 60, 40));
    EXPECT_EQ(scroll->frame(), QRectF(0, 0, 120, 80));

    auto *shown = new UIView(QRectF(0, 0, 20, 40));
    shown->setBackgroundColor(Qt::darkCyan);
    // The band starts 0 wide with a right margin of 10; widening its superview from 20 to 200 adds
    // 180 to its width, and its height stays 20 because the bottom margin takes the growth.
    auto *band = new UIView(QRectF(10, 10, 0, 20));
    band->setBackgroundColor(Qt::yellow);
    band->setAutoresizingMask(M::flexibleWidth | M::flexibleBottomMargin);
    shown->addSubview(band);
    canvas().addSubview(shown);
    shown->setFrame(QRectF(20, 100, 200, 80));
    EXPECT_EQ(band->frame(), QRectF(10, 10, 180, 20));
    test::writeGalleryShot(*shown, QStringLiteral("looks_autoresizing"));
}

TEST_F(Looks, PushedScreenThatHidesTheTabBarTakesTheFullHeightUntilPopped)
{
    auto first = screen(QStringLiteral("First"));
    auto navigation = UINavigationController::withRoot(first);
    auto other = screen(QStringLiteral("Other"));
    first->tabBarItem().setTitle(QStringLiteral("First"));
    other->tabBarItem().setTitle(QStringLiteral("Other"));
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({navigation, other});
    show(tabs);
    UIView &root = *tabs->view();
    auto bottomInRoot = [&](UIView &view) {
        return view.convertRect(view.bounds(), &root).bottom();
    };
    UITabBar &bar = *tabs->tabBar();
    ASSERT_TRUE(bar.isVisible());
    const qreal barTop = bar.frame().top();
    // Before any push, the first screen's view ends where the tab bar begins.
    EXPECT_EQ(bottomInRoot(*first->view()), barTop);

    auto detail = screen(QStringLiteral("Detail"));
    detail->setHidesBottomBarWhenPushed(true);
    detail->view()->setBackgroundColor(QColor(255, 236, 179));
    navigation->pushViewController(detail, true);
    // The push is animated, so the clock is settled before the bar is checked.
    clock->settle();
    EXPECT_FALSE(bar.isVisible());
    EXPECT_FALSE(tabs->isTabBarShown());
    // The bar is hidden by the pushed screen, not by code, so only isTabBarShown changes.
    EXPECT_FALSE(tabs->isTabBarHidden()) << "nothing hid it in code";
    EXPECT_EQ(bottomInRoot(*detail->view()), root.frame().height());
    test::writeGalleryShot(root, QStringLiteral("looks_hidden_tab_bar"));

    // A screen pushed above it keeps the bar hidden: the bar comes back when the hiding screen goes.
    auto deeper = screen(QStringLiteral("Deeper"));
    navigation->pushViewController(deeper, false);
    EXPECT_FALSE(bar.isVisible());
    // Going back to the hiding screen leaves the bar hidden; only popping that screen with the
    // back button brings it back.
    navigation->popViewController(false);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_TRUE(drive::tapBack(*navigation));
    clock->settle();
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bottomInRoot(*first->view()), barTop);
    EXPECT_TRUE(drive::tapTab(*tabs, 1));
    EXPECT_EQ(tabs->selectedIndex(), 1);

    // A screen that runs on under opaque bars at the bottom lies under the bar, which stays on top.
    other->setExtendedLayoutIncludesOpaqueBars(true);
    EXPECT_TRUE(bar.isVisible());
    // Running on under opaque bars, the screen reaches the bottom of the root view while the bar
    // stays visible over it.
    EXPECT_EQ(bottomInRoot(*other->view()), root.frame().height());
    // Limiting the extended edges to the top makes the view end at the bar's top again.
    other->setEdgesForExtendedLayout(UIRectEdge::top);
    EXPECT_EQ(bottomInRoot(*other->view()), barTop);
}

} // namespace
