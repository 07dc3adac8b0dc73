/*
 * Tests the image utilities. Drawing contexts form a stack, opened by prepareGraphicsContext and
 * closed by getImageFromGraphicsContext. Further tests cover images filled with a colour or drawn
 * as a circle, alpha detection, drawing each of the eight orientations upright, mirroring, and
 * trimming to the visible pixels. ScopedMainScale sets the screen scale for one test and sets it
 * to 0 afterwards. numberedBitmap gives each pixel its own colour, so any pixel that moves changes
 * a comparison.
 */
#include "core/ui/image_utils.h"
#include "platform/images/graphics_context.h"
#include "platform/images/screen.h"

#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

using namespace velmorant;
using platform::GraphicsContext;
using platform::ImageOrientation;

namespace {
class ScopedMainScale
{
public:
    explicit ScopedMainScale(qreal scale) { platform::Screen::setMainScale(scale); }
    ~ScopedMainScale() { platform::Screen::setMainScale(0); }
};

/// A bitmap whose every pixel has its own colour, so that any move of a pixel shows.
QImage numberedBitmap(int width, int height, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage bitmap(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, qRgb(40 * x, 40 * y, 200));
    return bitmap;
}
} // namespace

TEST(ImageContext, AColourImageHasThePixelsAskedForAtScaleOneWithAlpha)
{
    ScopedMainScale scale(3);
    const QColor orange(255, 136, 0);

    // The returned rectangle is in points: 300 pixels at screen scale 3 make 100 points. The image
    // taken from the context keeps scale 3 with 300×300 pixels.
    EXPECT_EQ(prepareGraphicsContext(QSizeF(300, 300)), QRectF(0, 0, 100, 100));
    GraphicsContext::current()->fillRect(QRectF(0, 0, 100, 100), orange);
    const std::optional<Image> drawn = getImageFromGraphicsContext();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->scale(), 3);
    EXPECT_EQ(drawn->bitmap().size(), QSize(300, 300));
    // Taking the image closes the context and leaves none current.
    EXPECT_EQ(GraphicsContext::current(), nullptr);

    // Unlike the raw context, initWithColor gives a scale-1 image whose pixels equal the requested
    // size, whatever the screen scale.
    const std::optional<Image> image = initWithColor(orange, QSizeF(300, 300));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitmap().size(), QSize(300, 300));
    EXPECT_EQ(image->scale(), 1);
    EXPECT_EQ(image->orientation(), ImageOrientation::up);
    EXPECT_TRUE(hasAlpha(*image));
    for (const QPoint p : {QPoint(0, 0), QPoint(299, 299), QPoint(150, 150)})
        EXPECT_EQ(image->bitmap().pixel(p), orange.rgba());
    EXPECT_EQ(GraphicsContext::current(), nullptr);
}

TEST(ImageContext, NoPixelsGiveNoImageAndLeaveNoContextOpen)
{
    // A zero width or a zero diameter gives no image, and must not leave a context on the stack.
    EXPECT_EQ(initWithColor(Qt::red, QSizeF(0, 10)), std::nullopt);
    EXPECT_EQ(initWithColor(Qt::red, 0.0), std::nullopt);
    EXPECT_EQ(GraphicsContext::current(), nullptr);
}

TEST(ImageContext, ContextsNestAndTheOuterOneIsCurrentAgainAfterTheInner)
{
    // The inner context stays current until its image is taken; then the outer one is current
    // again, and its own image comes out 4×4.
    prepareGraphicsContext(QSizeF(4, 4));
    QPainter *outer = GraphicsContext::current();
    prepareGraphicsContext(QSizeF(2, 2));
    EXPECT_NE(GraphicsContext::current(), outer);
    getImageFromGraphicsContext();
    EXPECT_EQ(GraphicsContext::current(), outer);
    EXPECT_EQ(getImageFromGraphicsContext()->bitmap().size(), QSize(4, 4));
    EXPECT_EQ(GraphicsContext::current(), nullptr);
}

TEST(ImageContext, ACircleImageFillsItsMiddleAndLeavesItsCornersClear)
{
    ScopedMainScale scale(2);
    // The number overload draws a circle of that diameter: 10 points at scale 2 make 20 pixels,
    // yet the image's scale is 1.
    const std::optional<Image> circle = initWithColor(Qt::blue, 10.0);
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->bitmap().size(), QSize(20, 20));
    EXPECT_EQ(circle->scale(), 1);
    EXPECT_EQ(circle->bitmap().pixel(10, 10), QColor(Qt::blue).rgba());
    EXPECT_GT(qAlpha(circle->bitmap().pixel(0, 10)), 0); // touches the side
    for (const QPoint corner : {QPoint(0, 0), QPoint(19, 0), QPoint(0, 19), QPoint(19, 19)})
        EXPECT_EQ(qAlpha(circle->bitmap().pixel(corner)), 0);
}

TEST(ImageAlpha, OnlyABitmapWithAnAlphaChannelHasAlpha)
{
    // Alpha follows the bitmap's format, not its pixels: numberedBitmap's pixels are all opaque,
    // yet an ARGB format counts as having alpha.
    EXPECT_TRUE(hasAlpha(Image(numberedBitmap(2, 2, QImage::Format_ARGB32))));
    EXPECT_TRUE(hasAlpha(Image(numberedBitmap(2, 2, QImage::Format_RGBA8888_Premultiplied))));
    EXPECT_FALSE(hasAlpha(Image(numberedBitmap(2, 2, QImage::Format_RGB32))));
    EXPECT_FALSE(hasAlpha(Image()));
}

TEST(ImageOrientations, NormalizingDrawsEachOrientationUprightAtTheSameScale)
{
    constexpr int W = 3, H = 2;
    const QImage raw = numberedBitmap(W, H);
    // Display position → bitmap position, as the eight orientations are defined.
    using Map = std::function<QPoint(int, int)>;
    // Worked example for left: the upright bitmap is 2×3, and display pixel (0,0) takes bitmap
    // pixel (W - 1 - 0, 0) = (2,0), the source's top-right pixel.
    const std::pair<ImageOrientation, Map> cases[] = {
        {ImageOrientation::up,
         [](int x, int y) {
             return QPoint(x, y);
         }},
        {ImageOrientation::down,
         [](int x, int y) {
             return QPoint(W - 1 - x, H - 1 - y);
         }},
        {ImageOrientation::left,
         [](int x, int y) {
             return QPoint(W - 1 - y, x);
         }},
        {ImageOrientation::right,
         [](int x, int y) {
             return QPoint(y, H - 1 - x);
         }},
        {ImageOrientation::upMirrored,
         [](int x, int y) {
             return QPoint(W - 1 - x, y);
         }},
        {ImageOrientation::downMirrored,
         [](int x, int y) {
             return QPoint(x, H - 1 - y);
         }},
        {ImageOrientation::leftMirrored,
         [](int x, int y) {
             return QPoint(y, x);
         }},
        {ImageOrientation::rightMirrored,
         [](int x, int y) {
             return QPoint(W - 1 - y, H - 1 - x);
         }},
    };
    for (const auto &[orientation, sourceOf] : cases) {
        // The orientation must become up while scale 2 is kept.
        const Image upright = normalizedImage(Image(raw, 2, orientation));
        EXPECT_EQ(upright.orientation(), ImageOrientation::up);
        EXPECT_EQ(upright.scale(), 2);
        const QImage &bitmap = upright.bitmap();
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                ASSERT_EQ(bitmap.pixel(x, y), raw.pixel(sourceOf(x, y)))
                    << int(orientation) << " " << x << "," << y;
        // Quarter turns swap width and height; telling them apart this way relies on W differing
        // from H.
        const bool quarterTurn = bitmap.width() == H;
        EXPECT_EQ(bitmap.size(), quarterTurn ? QSize(H, W) : QSize(W, H)) << int(orientation);
    }
}

TEST(ImageOrientations, NormalizingKeepsAnUprightImageAndGivesNoAlphaToAnOpaqueOne)
{
    const Image upright(numberedBitmap(3, 2));
    // An upright image comes back with the very same bitmap, not a redrawn copy.
    EXPECT_EQ(normalizedImage(upright).bitmap().cacheKey(), upright.bitmap().cacheKey());
    // Redrawing an opaque image must not switch it to a format with alpha.
    EXPECT_FALSE(hasAlpha(
        normalizedImage(Image(numberedBitmap(3, 2, QImage::Format_RGB32), 1, ImageOrientation::down))));
    EXPECT_FALSE(normalizedImage(Image(QImage(), 1, ImageOrientation::down)).hasBitmap());
}

TEST(ImageFlip, MirrorsLeftToRightAtTheSameScale)
{
    const QImage raw = numberedBitmap(3, 2);
    // In a 3-wide bitmap, mirroring sends column x to 2 - x; scale 2 and orientation up are kept.
    const Image mirrored = flipped(Image(raw, 2));
    EXPECT_EQ(mirrored.scale(), 2);
    EXPECT_EQ(mirrored.orientation(), ImageOrientation::up);
    ASSERT_EQ(mirrored.bitmap().size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(mirrored.bitmap().pixel(x, y), raw.pixel(2 - x, y));
    EXPECT_FALSE(flipped(Image()).hasBitmap());
}

TEST(ImageTrim, CropsToTheVisiblePixelsKeepingScaleAndOrientation)
{
    struct Case
    {
        QList<QPoint> visible;
        QRect expected; // in the source bitmap
    };
    // Each expected rectangle is the bounding box of the visible pixels: (1,3) and (2,1) span x
    // 1-2 and y 1-3, giving QRect(1,1,2,3). With nothing visible, the whole 5×5 bitmap is kept.
    const Case cases[] = {
        {{QPoint(0, 0)}, QRect(0, 0, 1, 1)},
        {{QPoint(4, 4)}, QRect(4, 4, 1, 1)},
        {{QPoint(1, 3), QPoint(2, 1)}, QRect(1, 1, 2, 3)},
        {{}, QRect(0, 0, 5, 5)},
    };
    for (const Case &c : cases) {
        QImage bitmap(5, 5, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::transparent);
        for (const QPoint p : c.visible)
            bitmap.setPixel(p, qRgba(0, 0, 1, 1)); // the faintest alpha counts
        // Trimming works on the stored bitmap, so the left orientation doesn't rotate the expected
        // rectangle, and scale 3 and the orientation carry over.
        const Image result = trimmed(Image(bitmap, 3, ImageOrientation::left));
        EXPECT_EQ(result.bitmap(), bitmap.copy(c.expected)) << c.visible.size();
        EXPECT_EQ(result.scale(), 3);
        EXPECT_EQ(result.orientation(), ImageOrientation::left);
    }
    // An opaque format has no invisible pixels, so the full size is kept.
    EXPECT_EQ(trimmed(Image(numberedBitmap(3, 2, QImage::Format_RGB32))).bitmap().size(), QSize(3, 2));
    EXPECT_FALSE(trimmed(Image()).hasBitmap());
}
