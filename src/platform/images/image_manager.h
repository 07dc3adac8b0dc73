#pragma once

#include "image.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/error.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant::platform {

class ImageManager;

/// Transforms every picture an image manager downloads, before the manager keeps it in its memory cache
/// and hands it over. Called on a background thread, for each distinct address (fragment included).
class ImageManagerDelegate
{
public:
    virtual ~ImageManagerDelegate() = default;
    /// The picture to keep for the address; the downloaded one when nothing is to change.
    virtual Image imageManager(ImageManager &manager, const Image &transformDownloadedImage,
                               const QUrl &withURL)
        = 0;
};

/// Domain of the image service's own failures.
inline const QString ImageErrorDomain = QStringLiteral("velmorant.images");
namespace ImageError {
/// The data is not a picture that can be decoded (corrupt, truncated, unknown format).
constexpr qint64 notAnImage = 1;
/// The picture or its download is larger than the service takes.
constexpr qint64 tooLarge = 2;
/// The address failed before and the load did not ask to retry it.
constexpr qint64 failedBefore = 3;
} // namespace ImageError

/// Options of one load.
enum ImageLoadOption : int {
    /// Try again an address that failed before, instead of failing it at once.
    retryFailed = 1,
};

/// The size a load wants its picture decoded at: scaled down, never up, its proportions kept, to fit inside
/// the pixels or to cover them. Decoding at that size (JPEG decodes at a fraction of its size directly)
/// keeps a picture shown small from costing the memory of its full size. No pixels: the whole picture.
struct ImageDecodeSize
{
    QSize pixels;
    Qt::AspectRatioMode mode = Qt::KeepAspectRatio;

    static ImageDecodeSize fitting(QSize pixels) { return {pixels, Qt::KeepAspectRatio}; }
    static ImageDecodeSize covering(QSize pixels) { return {pixels, Qt::KeepAspectRatioByExpanding}; }
    bool isWhole() const { return pixels.isEmpty(); }
    /// The size a picture of `full` pixels is decoded at.
    QSize decodedSize(const QSize &full) const;
};

/// One load as the caller sees it: it can be cancelled until its completion has run.
class ImageLoadOperation
{
public:
    /// The completion then runs with the cancellation error (-999), unless it already ran. Main thread.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

private:
    friend class ImageManager;
    std::atomic<bool> m_cancelled {false};
    std::function<void()> m_onCancel;
};

/// The app's image download-and-cache service: it loads pictures from http(s) addresses, decodes them off
/// the main thread within size limits, lets its delegate transform them, and keeps them in a memory cache
/// (by the whole address, fragment included, since the fragment selects the transform) and the downloaded
/// bytes in a disk cache (files named by the SHA-256 of the address without fragment, which never reaches
/// the server). Loads of one address share one download.
///
/// Main thread only; every completion runs once, on the main queue, never before load returns.
class ImageManager
{
public:
    using Completion = std::function<void(std::optional<Image> image, QByteArray data, OptionalError error)>;

    struct Configuration
    {
        /// Folder of the disk cache; empty: "ImageCache" in the app's caches folder, as it is when a load
        /// starts.
        QString diskCachePath;
        /// The bytes of the pictures the memory cache keeps, the least recently used going first; a picture
        /// larger than that is handed over but not kept. Pictures are kept at the size they are shown: this
        /// holds a few screens of them.
        qint64 memoryCacheBytes = 32LL * 1024 * 1024;
        /// A download that moves no byte for this long fails as timed out.
        Duration timeout = std::chrono::seconds(30);
        /// Downloads larger than this fail (too large) and are cut off.
        qint64 maxDownloadBytes = 20LL * 1024 * 1024;
        /// Pictures with more pixels than this, or a side above maxSide, are not decoded (too large); nor
        /// are those whose bitmap would exceed the allocation limit of Qt's image readers.
        qint64 maxPixels = 40LL * 1000 * 1000;
        int maxSide = 16384;
    };

    ImageManager();
    explicit ImageManager(Configuration configuration);
    ~ImageManager();
    ImageManager(const ImageManager &) = delete;
    ImageManager &operator=(const ImageManager &) = delete;

    /// The manager the app uses, made on first use.
    static ImageManager &shared();

    /// The delegate must outlive its use; null removes it. Safe from any thread.
    void setDelegate(ImageManagerDelegate *delegate);
    ImageManagerDelegate *delegate() const;

    /// Loads the picture: from the memory cache, else the disk cache, else the network. Only http(s)
    /// addresses are fetched; any other address fails without a read (unsupported URL, -1030). The picture
    /// is decoded at the size asked for, and kept in memory at it, apart from the same address's other sizes.
    std::shared_ptr<ImageLoadOperation> loadImageWithURL(const QUrl &url, int options, Completion completion,
                                                         ImageDecodeSize decodeSize = {});
    /// Cancels every running load.
    void cancelAll();

    /// The file the disk cache uses for an address.
    QString diskCacheFileForURL(const QUrl &url) const;
    /// The picture kept in memory for an address, fragment included, at the decoding size.
    std::optional<Image> memoryCachedImage(const QUrl &url, ImageDecodeSize decodeSize = {}) const;
    /// The bytes of the pictures kept in memory, which stay within `memoryCacheBytes`.
    qint64 memoryCacheBytes() const;
    void clearMemory();
    /// Empties the disk cache's folder off the main thread, only where it lies inside the app's own
    /// folders and without following links; the completion, if any, runs on the main queue once done.
    void clearDisk(Task completion = {});
    /// Forgets the addresses that failed.
    void clearFailedURLs();

    /// Decodes picture data within the size limits, at the decoding size; the error says why not.
    static std::optional<QImage> decode(const QByteArray &data, const Configuration &limits, Error *error,
                                        ImageDecodeSize decodeSize = {});

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace velmorant::platform
