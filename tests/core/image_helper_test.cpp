/*
 * Tests ImageHelper. It covers where a picture lands when scaled to cover a target, the crop that
 * uses detected faces to choose what stays visible, and the size fragment that carries a size and
 * face flag to the image manager's transform. It also covers round and pixelated variants and
 * downloads from a local HTTP server. ScopedFaces installs a FedFaceDetector that returns fixed
 * boxes and counts its calls. bandedPicture draws a red band so a test can tell which source rows
 * reached a given pixel. Downloads are awaited by processing events until their completion has
 * run.
 */
#include "core/images/image_helper.h"
#include "platform/dispatch/scheduler.h"
#include "platform/faces/face_detector.h"
#include "platform/foundation/network_error.h"
#include "platform/images/screen.h"
#include "support/http_test_server.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <gtest/gtest.h>

using namespace velmorant;
using platform::FaceFeature;
using velmorant::test::HttpTestResponse;
using velmorant::test::HttpTestServer;
using velmorant::test::processEventsUntil;

namespace {

/// Answers the boxes the test gives, whatever the picture; counts its calls.
class FedFaceDetector final : public platform::FaceDetector
{
public:
    explicit FedFaceDetector(QList<QRectF> boxes)
        : m_boxes(std::move(boxes))
    {
    }
    // The picture is ignored; each box becomes one feature with empty remaining fields, in the
    // order given.
    QList<FaceFeature> featuresInImage(const QImage &) const override
    {
        // calls is mutable so that this const override can count, and atomic so that the test can
        // read it without racing a count made on another thread.
        ++calls;
        QList<FaceFeature> faces;
        for (const QRectF &box : m_boxes)
            faces.append({box, {}, {}});
        return faces;
    }
    mutable std::atomic<int> calls {0};

private:
    QList<QRectF> m_boxes;
};

// Installs a FedFaceDetector for its lifetime and reinstates the detector that install returned
// when it is destroyed. Members are initialised in declaration order, so detector exists before it
// is installed.
class ScopedFaces
{
public:
    explicit ScopedFaces(QList<QRectF> boxes)
        : detector(std::make_shared<FedFaceDetector>(std::move(boxes)))
        , m_previous(platform::FaceDetector::install(detector))
    {
    }
    ~ScopedFaces() { platform::FaceDetector::install(m_previous); }
    std::shared_ptr<FedFaceDetector> detector;

private:
    std::shared_ptr<platform::FaceDetector> m_previous;
};

/// A picture whose rows (or columns) show where they came from: blue, with a red band.
QImage bandedPicture(QSize size, QRect redBand)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QPainter(&picture).fillRect(redBand, Qt::red);
    return picture;
}

// Saves the image into an in-memory buffer in the given format, PNG by default.
QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Thresholds rather than an exact colour allow for the blending that scaling brings at the band's
// edges.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qBlue(pixel) < 60;
}

TEST(ImageHelperPlacement, CoversTheTargetAndKeepsTheMostFacesInView)
{
    struct Case
    {
        const char *name;
        QSizeF image;
        QSizeF target;
        QList<QRectF> faces;
        QRectF placement;
    };
    // The scale is whichever of the two ratios is larger, so the picture covers the target. For
    // 1000×500 into 200×200 that is max(0.2, 0.4) = 0.4, which gives 400×200, centred at x = (200
    // - 400) / 2 = -100. For the middle face, 500×1000 scales to 200×400 and the face's rows
    // 600-700 become 240-280 with centre 260, so y = 100 - 260 = -160.
    const QList<Case> cases {
        {"wide picture, no face: centred", {1000, 500}, {200, 200}, {}, {-100, 0, 400, 200}},
        {"tall picture, no face: centred", {500, 1000}, {200, 200}, {}, {0, -100, 200, 400}},
        {"same ratio: no crop", {400, 200}, {200, 100}, {{0, 0, 10, 10}}, {0, 0, 200, 100}},
        {"a face in the middle is centred",
         {500, 1000},
         {200, 200},
         {{100, 600, 100, 100}},
         {0, -160, 200, 400}},
        {"a face at the bottom: the picture's bottom meets the target's",
         {500, 1000},
         {200, 200},
         {{100, 950, 100, 50}},
         {0, -200, 200, 400}},
        {"a face at the top: no gap above", {500, 1000}, {200, 200}, {{0, 0, 100, 100}}, {0, 0, 200, 400}},
        // Scaled by 0.4: faces at 20-40, 240-260 and 280-300; the window from 240 holds two.
        {"two close faces win over a lone one",
         {1000, 500},
         {200, 200},
         {{50, 0, 50, 50}, {600, 0, 50, 50}, {700, 0, 50, 50}},
         {-170, 0, 400, 200}},
        // A face longer than the crop: none fits, the first face's box is centred.
        {"a face larger than the crop", {500, 1000}, {200, 200}, {{0, 200, 500, 600}}, {0, -100, 200, 400}},
    };
    // Clamping, traced: the bottom face maps to 380-400 with centre 390, so y would be 100 - 390 =
    // -290, but the picture's 400 rows stop it at 200 - 400 = -200. The top face's 100 - 20 = 80
    // is likewise clamped to 0, and the two close faces span 240-300, centre 270, giving x = -170.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageHelper::scaleAndCropPlacement(c.image, c.target, c.faces), c.placement);
    }
}

TEST(ImageHelperShapes, ScaleAndCropDrawsTheFacesIntoAnImageOfExactlyTheSize)
{
    // Rows 600-700 of a 500 × 1000 picture are red; the crop to 200 × 200 shows them at rows 80-120.
    const Image picture(bandedPicture({500, 1000}, {0, 600, 500, 100}));
    ScopedFaces faces({{150, 600, 200, 100}});
    // Judging by the calls below, the third argument applies the screen scale and the fourth turns
    // face detection on.
    const Image cropped = ImageHelper::scaleAndCrop(picture, {200, 200}, false, true);
    ASSERT_EQ(cropped.bitmap().size(), QSize(200, 200));
    // At scale 1 the bitmap's pixels equal the target size.
    EXPECT_EQ(cropped.scale(), 1.0);
    EXPECT_TRUE(isRed(cropped.bitmap().pixel(100, 100)));
    EXPECT_FALSE(isRed(cropped.bitmap().pixel(100, 70)));
    EXPECT_FALSE(isRed(cropped.bitmap().pixel(100, 130)));

    // Without face detection the middle rows show, and the detector is not asked.
    const int asked = faces.detector->calls;
    const Image centred = ImageHelper::scaleAndCrop(picture, {200, 200}, false, false);
    EXPECT_FALSE(isRed(centred.bitmap().pixel(100, 100)));
    EXPECT_EQ(faces.detector->calls, asked);

    // A picture of the size already is returned as it is, detector or not; the screen scale applies.
    const Image exact(bandedPicture({200, 100}, {}));
    // Equal cache keys show that the same bitmap came back, not a redrawn copy.
    EXPECT_EQ(ImageHelper::scaleAndCrop(exact, {200, 100}, false, true).bitmap().cacheKey(),
              exact.bitmap().cacheKey());
    // At screen scale 2, a 100×50 target needs 200×100 pixels, which the exact picture already
    // has, so it too comes back unchanged; the 500×1000 picture is cropped to 200×100 pixels.
    platform::Screen::setMainScale(2);
    EXPECT_EQ(ImageHelper::scaleAndCrop(exact, {100, 50}, true, true).bitmap().cacheKey(),
              exact.bitmap().cacheKey());
    EXPECT_EQ(ImageHelper::scaleAndCrop(picture, {100, 50}, true).bitmap().size(), QSize(200, 100));
    // Sets the scale back to 0, as ScopedMainScale does, so later tests are unaffected.
    platform::Screen::setMainScale(0);
}

TEST(ImageHelperShapes, TheTransformReadsTheSizeAndFaceFlagFromTheFragment)
{
    const Image picture(bandedPicture({500, 1000}, {0, 600, 500, 100}));
    ScopedFaces faces({{150, 600, 200, 100}});
    ImageHelper &helper = ImageHelper::sharedInstance();
    platform::ImageManager &manager = platform::ImageManager::shared();
    // imageManager is the transform that receives a picture with its address; a fragment of the
    // form width_height_flag chooses the crop, with F turning faces on and N leaving them off.
    const auto transformed = [&](const char *address) {
        return helper.imageManager(manager, picture, QUrl(QString::fromLatin1(address)));
    };
    EXPECT_EQ(transformed("http://h/p.png#200_100_F").bitmap().size(), QSize(200, 100));
    EXPECT_TRUE(isRed(transformed("http://h/p.png#200_200_F").bitmap().pixel(100, 100)));
    EXPECT_FALSE(isRed(transformed("http://h/p.png#200_200_N").bitmap().pixel(100, 100)));
    // A missing fragment, numbers that don't parse, a missing part or an extra part all leave the
    // picture untouched.
    for (const char *unchanged :
         {"http://h/p.png", "http://h/p.png#a_b", "http://h/p.png#200_100", "http://h/p.png#1_2_F_4"}) {
        SCOPED_TRACE(unchanged);
        EXPECT_EQ(transformed(unchanged).bitmap().cacheKey(), picture.bitmap().cacheKey());
    }
    // The size is rounded to whole numbers, 199.6 to 200 and 100.2 to 100, and F is appended when
    // faces are wanted.
    EXPECT_EQ(ImageHelper::sizedAddress("http://h/p.png", {199.6, 100.2}, true), "http://h/p.png#200_100_F");
    // The shared manager's delegate is this helper, which is how downloaded pictures reach the
    // transform.
    EXPECT_EQ(platform::ImageManager::shared().delegate(), &helper);
}

TEST(ImageHelperShapes, RoundImageAddsTheBorderAroundAnEllipse)
{
    QImage square(100, 100, QImage::Format_RGB32);
    square.fill(Qt::green);
    const Image round = ImageHelper::roundImage(Image(square), 4, Qt::red);
    // A 4-pixel border on each side gives 100 + 2 × 4 = 108 pixels square.
    ASSERT_EQ(round.bitmap().size(), QSize(108, 108));
    const QImage bitmap = round.bitmap().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(bitmap.pixel(1, 1)), 0); // outside the ellipse
    EXPECT_EQ(bitmap.pixel(54, 54), qRgb(0, 255, 0)); // the picture inside
    EXPECT_TRUE(isRed(bitmap.pixel(4, 54))); // the border on the ellipse
    EXPECT_EQ(qAlpha(bitmap.pixel(4, 54)), 255);
}

TEST(ImageHelperShapes, PixelationRunsInTheBackgroundAndAnswersOnTheMainThread)
{
    QImage gradient(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            gradient.setPixel(x, y, qRgb(x * 4, y * 4, 0));
    std::optional<Image> result;
    bool onMain = false;
    ImageHelper::pixelate(Image(gradient), 8, false, [&](Image image) {
        // Compares the thread that runs the callback with the application's main thread.
        onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        result = std::move(image);
    });
    // The callback is delivered through the main thread's event loop, so events must be processed
    // before it arrives.
    ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(onMain);
    const QImage out = result->bitmap();
    ASSERT_EQ(out.size(), QSize(64, 64));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(out.pixel(x, y), out.pixel(x / 8 * 8, y / 8 * 8)) << x << "," << y;
    EXPECT_NE(out.pixel(0, 0), out.pixel(63, 63));
    EXPECT_EQ(qAlpha(out.pixel(63, 63)), 255); // the edge square is no more transparent than the picture
}

class ImageHelperDownloads : public ::testing::Test
{
protected:
    struct Result
    {
        bool done = false;
        std::optional<Image> image;
        platform::OptionalError error;
    };

    // Starts a download through the shared helper and waits for it. The result sits in a shared
    // pointer held by the completion, so it stays alive if the completion comes after a timed-out
    // wait, and a second call to the completion fails the test.
    Result download(const QString &address, QSizeF size = {}, bool faces = false)
    {
        auto result = std::make_shared<Result>();
        ImageHelper::sharedInstance().downloadWithURL(
            address, size, false, faces,
            [result](std::optional<Image> image, platform::OptionalError error, QByteArray) {
                EXPECT_FALSE(result->done) << "a second completion";
                *result = {true, std::move(image), std::move(error)};
            });
        EXPECT_TRUE(processEventsUntil([&] { return result->done; }));
        return *result;
    }

    HttpTestServer server;
};

TEST_F(ImageHelperDownloads, APictureComesBackAtTheSizeItsAddressAsksFor)
{
    server.route("GET", "/p.png",
                 HttpTestResponse {200,
                                   {{"Content-Type", "image/png"}},
                                   encoded(bandedPicture({500, 1000}, {0, 600, 500, 100}))});
    ScopedFaces faces({{150, 600, 200, 100}});
    const QString address = server.url("/p.png").toString();

    // The 200×200 face crop shows the red band in its middle, just as the direct scaleAndCrop did.
    const Result sized = download(address, {200, 200}, true);
    ASSERT_TRUE(sized.image);
    EXPECT_EQ(sized.image->bitmap().size(), QSize(200, 200));
    EXPECT_TRUE(isRed(sized.image->bitmap().pixel(100, 100)));

    // Size 0 × 0 sends the address as it is and leaves the picture unchanged; one download served both.
    const Result plain = download(address);
    ASSERT_TRUE(plain.image);
    EXPECT_EQ(plain.image->bitmap().size(), QSize(500, 1000));
    EXPECT_EQ(server.requestCount("/p.png"), 1);
    // The size travels only in the fragment, which stays on the client: no request target contains
    // a #.
    for (const auto &request : server.requests())
        EXPECT_FALSE(request.target.contains('#'));
}

TEST_F(ImageHelperDownloads, CorruptHugeAndNonHttpPicturesGiveErrorsNotCrashes)
{
    const QByteArray png = encoded(bandedPicture({50, 50}, {}));
    // Half of a valid PNG breaks the data part way through.
    server.route("GET", "/truncated.png", HttpTestResponse {200, {}, png.left(png.size() / 2)});
    // 3000 identical bytes that no image format accepts.
    server.route("GET", "/noise.png", HttpTestResponse {200, {}, QByteArray(3000, '\x5a')});
    // A 74-byte PNG whose header announces 40000 × 40000 pixels.
    const QByteArray huge
        = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200009c4000009c400800000000746751d900000011"
                              "49444154789c63601805a360140c77000003e80001b3a6d3460000000049454e44ae426082");
    server.route("GET", "/huge.png", HttpTestResponse {200, {}, huge});
    server.route("GET", "/missing.png", HttpTestResponse {404, {}, "Not Found"});
    struct Case
    {
        QString address;
        QString domain;
        qint64 code;
    };
    // Each case expects no image and an error in the named domain. Undecodable or oversized
    // pictures fall in the image domain, a 404 is an HTTP error with the status as its code, and
    // addresses that aren't HTTP, or aren't addresses at all, are unsupported URLs.
    const QList<Case> cases {
        {server.url("/truncated.png").toString(), platform::ImageErrorDomain,
         platform::ImageError::notAnImage},
        {server.url("/noise.png").toString(), platform::ImageErrorDomain, platform::ImageError::notAnImage},
        {server.url("/huge.png").toString(), platform::ImageErrorDomain, platform::ImageError::tooLarge},
        {server.url("/missing.png").toString(), platform::HttpErrorDomain, 404},
        {QStringLiteral("file:///etc/hostname"), platform::UrlErrorDomain,
         platform::UrlError::UnsupportedUrl},
        {QStringLiteral("not an address"), platform::UrlErrorDomain, platform::UrlError::UnsupportedUrl},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        const Result result = download(c.address, {100, 100}, true);
        EXPECT_FALSE(result.image);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->domain, c.domain);
        EXPECT_EQ(result.error->code, c.code);
    }
}

} // namespace
