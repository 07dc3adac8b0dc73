/*
 * Runs ImageManager against a local HTTP test server, with the disk cache under the test home. It
 * covers downloads, memory and disk caching, remembered failures, cancellation, download and
 * bitmap size limits, decoding at a requested size and the memory budget. ImagePrefetcher and the
 * face module loader are tested as well. Each fixture test gets a fresh server, a HalvingDelegate
 * set on the manager and a manager built from configuration(). Loads report through callbacks that
 * fill a shared Result, and the test pumps the event loop until the callback has run.
 */
#include "platform/faces/face_detector.h"
#include "platform/foundation/network_error.h"
#include "platform/images/image_manager.h"
#include "platform/images/image_prefetcher.h"
#include "support/http_test_server.h"
#include "support/temp_home.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace velmorant::platform;
using velmorant::test::HttpTestRequest;
using velmorant::test::HttpTestResponse;
using velmorant::test::HttpTestServer;
using velmorant::test::processEventsUntil;

namespace {

// Encodes a solid picture of width by height as PNG. A test compares downloaded bytes with a
// second call of the same size.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// The start of a PNG file: the signature, the header that gives the size and depth, and the first
/// bytes of a data chunk, not a picture. Enough for a reader to tell the size and the bitmap it would
/// make, without anything that large being made.
QByteArray pngHeader(quint32 width, quint32 height, quint8 bitDepth, quint8 colourType)
{
    // Four bytes, most significant first, which is how PNG stores its numbers.
    const auto bigEndian = [](quint32 value) {
        const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        return QByteArray(bytes, 4);
    };
    // A chunk is its data length, then type and data, then a checksum over type and data. The
    // checksum is computed a bit at a time and inverted at the end.
    const auto chunk = [&](const QByteArray &type, const QByteArray &data) {
        const QByteArray checked = type + data;
        quint32 crc = 0xffffffffu;
        for (const char byte : checked) {
            crc ^= quint8(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return bigEndian(quint32(data.size())) + checked + bigEndian(~crc);
    };
    // The five header bytes after width and height: bit depth, colour type, and zeros for
    // compression, filter and interlace.
    const char header[] = {char(bitDepth), char(colourType), 0, 0, 0};
    return QByteArray("\x89PNG\r\n\x1a\n", 8)
        + chunk("IHDR", bigEndian(width) + bigEndian(height) + QByteArray(header, 5))
        + chunk("IDAT", QByteArray(16, '\0'));
}

// calls counts callbacks, so a test can see that a load completed exactly once; the other fields
// hold the last callback's arguments.
struct Result
{
    int calls = 0;
    std::optional<Image> image;
    QByteArray data;
    OptionalError error;
};

/// Halves every picture it is given, so a test sees that the transform ran, and for which address.
class HalvingDelegate final : public ImageManagerDelegate
{
public:
    // Returns the picture unchanged unless the address's fragment is half. Every call is counted,
    // so a test can see whether the transform ran again.
    Image imageManager(ImageManager &, const Image &image, const QUrl &url) override
    {
        ++calls;
        if (url.fragment() != QLatin1String("half"))
            return image;
        return Image(image.bitmap().scaled(image.bitmap().size() / 2));
    }
    std::atomic<int> calls {0};
};

class ImageManagerTest : public ::testing::Test
{
protected:
    // /a.png serves a 40 x 20 PNG and /missing.png answers 404; tests add further routes as
    // needed.
    ImageManagerTest()
    {
        server.route("GET", "/a.png", HttpTestResponse {200, {}, png(40, 20)});
        server.route("GET", "/missing.png", HttpTestResponse {404, {}, {}});
        manager.setDelegate(&delegate);
    }

    // Starts a load and returns at once. The callback rewrites every field in one assignment,
    // adding 1 to calls. operation keeps only the latest load, so a test can cancel it.
    std::shared_ptr<Result> load(const QUrl &url, int options = 0)
    {
        auto result = std::make_shared<Result>();
        operation = manager.loadImageWithURL(
            url, options, [result](std::optional<Image> image, QByteArray data, OptionalError error) {
                *result = {result->calls + 1, std::move(image), std::move(data), std::move(error)};
            });
        return result;
    }

    // If the callback has not run within the wait, the expectation fails and the unfilled result
    // is returned.
    std::shared_ptr<Result> loadAndWait(const QUrl &url, int options = 0)
    {
        auto result = load(url, options);
        EXPECT_TRUE(processEventsUntil([&] { return result->calls > 0; }));
        return result;
    }

    static ImageManager::Configuration configuration()
    {
        ImageManager::Configuration configuration;
        configuration.diskCachePath = velmorant::test::testHome() + QStringLiteral("/images");
        return configuration;
    }

    HttpTestServer server;
    HalvingDelegate delegate;
    // Members initialize in declaration order, so the server and delegate exist before the
    // manager; the constructor body then sets the delegate.
    ImageManager manager {configuration()};
    std::shared_ptr<ImageLoadOperation> operation;
};

TEST_F(ImageManagerTest, CachesInMemoryByWholeAddressAndOnDiskUnderAHashOfTheDownloadAddress)
{
    const QUrl address = server.url("/a.png");
    // The same download address with and without the half fragment: each gets its own memory
    // entry, but they share one download.
    QUrl half = address;
    half.setFragment(QStringLiteral("half"));

    const auto whole = load(address);
    const auto halved = load(half);
    ASSERT_TRUE(processEventsUntil([&] { return whole->calls && halved->calls; }));
    ASSERT_TRUE(whole->image && halved->image);
    EXPECT_EQ(whole->image->bitmap().size(), QSize(40, 20));
    EXPECT_EQ(halved->image->bitmap().size(), QSize(20, 10));
    EXPECT_EQ(whole->data, png(40, 20));
    EXPECT_EQ(server.requestCount("/a.png"), 1); // one download for both

    const QStringList files = QDir(configuration().diskCachePath).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The file name is 64 lowercase hex digits. The half address maps to the same file, so the
    // fragment is not part of the disk key.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(files.first()).hasMatch());
    EXPECT_EQ(QFileInfo(manager.diskCacheFileForURL(half)).fileName(), files.first());

    // From memory, then from disk: the server is not asked again, and the transform runs again per address.
    EXPECT_EQ(loadAndWait(half)->image->bitmap().size(), QSize(20, 10));
    // With memory emptied, the next load comes from the disk file. The delegate runs once more
    // while the server's count stays at 1.
    manager.clearMemory();
    const int transforms = delegate.calls;
    EXPECT_EQ(loadAndWait(half)->image->bitmap().size(), QSize(20, 10));
    EXPECT_EQ(delegate.calls, transforms + 1);
    EXPECT_EQ(server.requestCount("/a.png"), 1);
}

TEST_F(ImageManagerTest, AFailedAddressIsRetriedOnlyWhenAskedAndOthersAreNeverRead)
{
    // A 404 comes back as an error in the HTTP domain, with the status as its code.
    const auto first = loadAndWait(server.url("/missing.png"));
    ASSERT_TRUE(first->error);
    EXPECT_EQ(first->error->domain, HttpErrorDomain);
    EXPECT_EQ(first->error->code, 404);

    const auto again = loadAndWait(server.url("/missing.png"));
    // The second try is answered from the remembered failure with failedBefore and no request.
    // retryFailed skips that memory and asks the server again, giving 404 once more.
    EXPECT_EQ(again->error->code, ImageError::failedBefore);
    EXPECT_EQ(server.requestCount("/missing.png"), 1);
    EXPECT_EQ(loadAndWait(server.url("/missing.png"), retryFailed)->error->code, 404);
    EXPECT_EQ(server.requestCount("/missing.png"), 2);

    // A local file is never read, whatever it holds.
    const QString file = velmorant::test::testHome() + QStringLiteral("/picture.png");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(png(4, 4));
    out.close();
    // A file address gets UnsupportedUrl even though the file holds a valid PNG.
    const auto local = loadAndWait(QUrl::fromLocalFile(file));
    EXPECT_FALSE(local->image);
    EXPECT_EQ(local->error->code, UrlError::UnsupportedUrl);
}

TEST_F(ImageManagerTest, CancellingCompletesOnceWithTheCancellationAndAnOversizedDownloadFails)
{
    server.route("GET", "/slow.png", [](const HttpTestRequest &) {
        HttpTestResponse response {200, {}, png(8, 8)};
        // The 300 ms delay keeps the load in flight while it is cancelled.
        response.delay = std::chrono::milliseconds(300);
        return response;
    });
    const auto cancelled = load(server.url("/slow.png"));
    operation->cancel();
    // Cancelling a second time must still give a single completion.
    operation->cancel();
    ASSERT_TRUE(processEventsUntil([&] { return cancelled->calls > 0; }));
    // Waits past the response delay, 400 ms against 300 ms, so a late callback from the finished
    // download would show up in calls.
    processEventsUntil([] { return false; }, std::chrono::milliseconds(400));
    EXPECT_EQ(cancelled->calls, 1);
    EXPECT_EQ(cancelled->error->code, UrlError::Cancelled);
    // A cancelled load is no failure of the address.
    EXPECT_TRUE(loadAndWait(server.url("/slow.png"))->image);

    ImageManager::Configuration small = configuration();
    small.maxDownloadBytes = 1000;
    // A separate manager allows 1000 bytes per download. The 5000-byte body, which is no picture,
    // must fail as tooLarge and not as notAnImage.
    ImageManager limited(small);
    server.route("GET", "/big.png", HttpTestResponse {200, {}, QByteArray(5000, 'x')});
    auto big = std::make_shared<Result>();
    limited.loadImageWithURL(server.url("/big.png"), 0,
                             [big](std::optional<Image>, QByteArray, OptionalError error) {
                                 big->error = std::move(error);
                                 ++big->calls;
                             });
    ASSERT_TRUE(processEventsUntil([&] { return big->calls > 0; }));
    EXPECT_EQ(big->error->code, ImageError::tooLarge);
}

TEST_F(ImageManagerTest, APictureIsDecodedAtTheSizeItIsShownAndKeptApartFromItsOtherSizes)
{
    // A 4:3 picture of 1600 x 1200, so each requested size has one right answer.
    QImage photo(1600, 1200, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG");
    server.route("GET", "/photo.jpg", HttpTestResponse {200, {}, jpeg});
    const QUrl address = server.url("/photo.jpg");

    // Fitting 400 x 400 scales the longer side to 400, giving 400 x 300. Covering 300 x 300 scales
    // the shorter side to 300, also giving 400 x 300. A larger box keeps 1600 x 1200, and an empty
    // size decodes the whole picture.
    const struct
    {
        const char *name;
        ImageDecodeSize size;
        QSize decoded;
    } cases[] = {
        {"fitting a page", ImageDecodeSize::fitting({400, 400}), {400, 300}},
        {"covering a square tile", ImageDecodeSize::covering({300, 300}), {400, 300}},
        {"larger than the picture: never enlarged", ImageDecodeSize::fitting({4000, 4000}), {1600, 1200}},
        {"whole", ImageDecodeSize(), {1600, 1200}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto result = std::make_shared<Result>();
        manager.loadImageWithURL(
            address, 0,
            [result](std::optional<Image> image, QByteArray, OptionalError error) {
                *result = {result->calls + 1, std::move(image), {}, std::move(error)};
            },
            c.size);
        ASSERT_TRUE(processEventsUntil([&] { return result->calls > 0; }));
        ASSERT_TRUE(result->image) << result->error->description.toStdString();
        EXPECT_EQ(result->image->bitmap().size(), c.decoded);
        // Each decoded size is kept in memory under its own key, the address together with the
        // size.
        const std::optional<Image> kept = manager.memoryCachedImage(address, c.size);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->bitmap().size(), c.decoded);
    }
    EXPECT_EQ(server.requestCount("/photo.jpg"), 1) << "one download; the other sizes are read from disk";
    // A size never requested finds nothing in memory, even though other sizes of the same address
    // are there.
    EXPECT_EQ(manager.memoryCachedImage(address, ImageDecodeSize::fitting({200, 200})), std::nullopt);
}

TEST_F(ImageManagerTest, TheMemoryCacheKeepsToItsByteBudget)
{
    // Room for three pictures of 100 x 100 at 4 bytes a pixel.
    ImageManager::Configuration budgeted = configuration();
    // Three 100 x 100 pictures take 120,000 bytes. The extra 1000 is far less than a fourth
    // picture's 40,000, so only three fit.
    budgeted.memoryCacheBytes = 3 * 100 * 100 * 4 + 1000;
    ImageManager limited(budgeted);
    const auto loadFrom = [&](const QString &path, const QByteArray &body) {
        server.route("GET", path, HttpTestResponse {200, {}, body});
        auto result = std::make_shared<Result>();
        limited.loadImageWithURL(server.url(path), 0,
                                 [result](std::optional<Image> image, QByteArray, OptionalError) {
                                     result->image = std::move(image);
                                     ++result->calls;
                                 });
        EXPECT_TRUE(processEventsUntil([&] { return result->calls > 0; }));
        EXPECT_TRUE(result->image);
        // Checked after every load, so the budget must hold at each step and not only at the end.
        EXPECT_LE(limited.memoryCacheBytes(), budgeted.memoryCacheBytes);
        return server.url(path);
    };
    QList<QUrl> loaded;
    for (int i = 0; i < 6; ++i)
        loaded << loadFrom(QStringLiteral("/budget%1.png").arg(i), png(100, 100));
    // After six loads only pictures 3 to 5 remain; the three loaded first were dropped.
    EXPECT_EQ(limited.memoryCacheBytes(), 3 * 100 * 100 * 4);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(limited.memoryCachedImage(loaded.at(i)).has_value(), i >= 3) << "picture " << i;

    // A picture larger than the whole budget is handed over but not kept, and leaves the others.
    const QUrl huge = loadFrom(QStringLiteral("/huge.png"), png(400, 400));
    EXPECT_FALSE(limited.memoryCachedImage(huge));
    EXPECT_TRUE(limited.memoryCachedImage(loaded.last()));
}

TEST_F(ImageManagerTest, ThePrefetcherFillsTheCachesAFewAtATime)
{
    QList<QUrl> addresses;
    for (int i = 0; i < 5; ++i) {
        const QString path = QStringLiteral("/p%1.png").arg(i);
        server.route("GET", path, HttpTestResponse {200, {}, png(10 + i, 10)});
        addresses.append(server.url(path));
    }
    addresses.append(server.url("/missing.png"));
    ImagePrefetcher prefetcher(manager, 2);
    std::optional<std::pair<int, int>> counts;
    // The completion reports 5 finished and 1 skipped; the 404 address is the skipped one.
    prefetcher.prefetchURLs(addresses, [&](int finished, int skipped) { counts = {finished, skipped}; });
    ASSERT_TRUE(processEventsUntil([&] { return counts.has_value(); }));
    EXPECT_EQ(*counts, std::make_pair(5, 1));
    // Each address that downloaded is left in the manager's memory cache.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(manager.memoryCachedImage(addresses.at(i)));
}

TEST(ImageDecode, PicturesWhoseBitmapQtWouldNotMakeAreTooLarge)
{
    // Within the manager's own limits of pixels and sides; the bitmap bytes decide.
    const struct
    {
        quint32 width, height;
        quint8 bitDepth, colourType;
        qint64 code;
    } cases[] = {
        {6000, 6000, 8, 2, ImageError::tooLarge}, // 36 M pixels at 4 bytes: 144 MB
        {4500, 4500, 16, 6, ImageError::tooLarge}, // 20 M pixels at 8 bytes: 162 MB
        {6000, 6000, 8, 0, ImageError::notAnImage}, // 36 MB of grey: read, and the data is no picture
    };
    // Only a header is decoded, so the first two cases must be refused from the declared size
    // alone. The grey case passes that check and then fails on its data.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " depth " << int(c.bitDepth));
        Error error;
        EXPECT_FALSE(ImageManager::decode(pngHeader(c.width, c.height, c.bitDepth, c.colourType),
                                          ImageManager::Configuration(), &error));
        EXPECT_EQ(error.code, c.code) << error.description.toStdString();
    }
}

TEST(FaceDetector, TheModuleOpensWithItsCascadeAndAFacelessOrEmptyPictureHasNoFaces)
{
    QString error;
    // Needs the face module and its cascade where searchPaths and defaultCascadePath point; both a
    // plain white image and a null image give no features.
    const std::shared_ptr<FaceDetector> detector = FaceDetectionModule::load(
        FaceDetectionModule::searchPaths(), FaceDetectionModule::defaultCascadePath(), &error);
    ASSERT_TRUE(detector) << error.toStdString();
    QImage plain(800, 600, QImage::Format_RGB32);
    plain.fill(Qt::white);
    EXPECT_TRUE(detector->featuresInImage(plain).isEmpty());
    EXPECT_TRUE(detector->featuresInImage(QImage()).isEmpty());
}

TEST(FaceDetector, AMissingModuleOrCascadeGivesNoDetectorAndSaysWhy)
{
    // Each load must fail and give a reason containing reasonPart. The cases are an absent path,
    // the cascade file offered as a module, and a missing cascade whose path appears in the
    // reason.
    const struct
    {
        const char *name;
        QStringList paths;
        QString cascade;
        QString reasonPart;
    } cases[] = {
        {"no module",
         {QStringLiteral("/nonexistent/libvelmorant_faces.so")},
         FaceDetectionModule::defaultCascadePath(),
         QStringLiteral("not installed")},
        {"a file that is no module",
         {FaceDetectionModule::defaultCascadePath()},
         FaceDetectionModule::defaultCascadePath(),
         QStringLiteral("did not open")},
        {"no cascade", FaceDetectionModule::searchPaths(), QStringLiteral("/nonexistent.xml"),
         QStringLiteral("/nonexistent.xml")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(FaceDetectionModule::load(c.paths, c.cascade, &error));
        EXPECT_TRUE(error.contains(c.reasonPart)) << error.toStdString();
    }
}

} // namespace
