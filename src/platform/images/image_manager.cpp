/*
 * Loads http and https pictures through a memory cache, a disk cache of encoded bytes and the
 * network. loadImageWithURL answers at once from the memory cache or the failed set. Otherwise it
 * joins or opens a Load keyed by the fragment-free address plus decoding size. start reads the
 * disk file in the background, and download is the fallback; both paths decode in the background
 * and end in setOriginal. transformPending runs the delegate once per full key, and transformed
 * caches the result and completes the matching waiters. State's maps are changed only from callers
 * and from closures posted with MainQueue::async, which check a weak pointer and the load's
 * generation first.
 */
#include "image_manager.h"

#include "platform/dispatch/dispatch_queue.h"
#include "platform/dispatch/scheduler.h"
#include "platform/files/app_folders.h"
#include "platform/foundation/network_error.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <climits>
#include <map>

namespace velmorant::platform {

namespace {
bool isFetchable(const QUrl &url)
{
    // Only absolute http or https addresses with a host are fetched; any other address fails at
    // once with UnsupportedUrl.
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

Error imageError(qint64 code, const QString &description)
{
    return Error {ImageErrorDomain, code, description, {}};
}

Error cancelledError()
{
    return Error {UrlErrorDomain, UrlError::Cancelled, QStringLiteral("The picture load was cancelled."), {}};
}

/// Failures that say nothing about the address itself: trying it again later may work.
bool isPassing(const Error &error)
{
    // Errors in this range, and cancellation, leave the key out of the failed set, so a later
    // request tries again. Any other error blocks the key until retryFailed or clearFailedURLs.
    return (error.code >= UrlError::NotConnectedToInternet && error.code <= -1000)
        || error.code == UrlError::Cancelled;
}

QString diskName(const QString &address)
{
    // The file name is the hex SHA-256 of the address without fragment. Every fragment and every
    // decoding size of one address therefore share one file of original encoded bytes.
    return QString::fromLatin1(
        QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex());
}

/// What tells a decoding size apart in the keys of the loads and of the memory cache: a space, which no
/// encoded address holds.
QString sizeKey(const ImageDecodeSize &size)
{
    // Whole decoding adds nothing, so its key is the bare address.
    if (size.isWhole())
        return {};
    // For example, fit into 100×80 pixels gives the suffix " fit 100x80".
    return QStringLiteral(" %1 %2x%3")
        .arg(size.mode == Qt::KeepAspectRatioByExpanding ? QStringLiteral("cover") : QStringLiteral("fit"))
        .arg(size.pixels.width())
        .arg(size.pixels.height());
}
} // namespace

QSize ImageDecodeSize::decodedSize(const QSize &full) const
{
    if (isWhole() || full.isEmpty())
        return full;
    // Scales the full size into pixels by the mode, with at least 1×1. The result is used only
    // when both sides shrink. For 4000×3000 fit into 400×400 that gives 400×300, while 8000×8000
    // keeps 4000×3000, so decoding never enlarges.
    const QSize scaled = full.scaled(pixels, mode).expandedTo(QSize(1, 1));
    return scaled.width() < full.width() && scaled.height() < full.height() ? scaled : full;
}

void ImageLoadOperation::cancel()
{
    // Only the first call goes on. The handler is taken out before it runs, so it can run only
    // once.
    if (m_cancelled.exchange(true))
        return;
    if (auto onCancel = std::exchange(m_onCancel, nullptr))
        onCancel();
}

struct ImageManager::State : std::enable_shared_from_this<ImageManager::State>
{
    // One caller's request. operation is the caller's handle, and completion is cleared once it
    // has been called.
    struct Waiter
    {
        quint64 id = 0;
        QUrl url;
        QString key; // the whole address: the memory cache's key
        std::shared_ptr<ImageLoadOperation> operation;
        Completion completion;
    };

    /// The loads of one address without fragment at one decoding size: one disk read or download, then one
    /// transform per key.
    struct Load
    {
        // A unique value from nextId. Every posted closure carries it, so find ignores answers
        // meant for a load that was erased and later recreated under the same key.
        quint64 generation = 0;
        QUrl downloadUrl;
        /// The address without fragment, which names the disk cache's file.
        QString address;
        ImageDecodeSize decodeSize;
        QList<Waiter> waiters;
        QPointer<QNetworkReply> reply;
        bool cutOff = false; // the download grew beyond the limit
        bool abandoned = false; // every waiter went away
        // Set once the bytes decode. Waiters that join after that go straight to transformPending.
        std::optional<QImage> original;
        QByteArray data;
        // Full keys with a delegate transform in flight, so a key shared by several waiters is
        // transformed once.
        QSet<QString> transforming;
    };

    Configuration configuration;
    std::atomic<ImageManager *> owner {nullptr};
    std::atomic<ImageManagerDelegate *> delegate {nullptr};
    QCache<QString, Image> memory; // costs in bytes
    // Full keys whose last load failed for an error that isPassing does not accept.
    QSet<QString> failed;
    // Keyed by the download key: the fragment-free address plus the sizeKey suffix.
    std::map<QString, Load> loads;
    std::unique_ptr<QNetworkAccessManager> network;
    // One counter for both generations and waiter ids, so no id is ever handed out twice.
    quint64 nextId = 1;

    QString diskFolder() const
    {
        // A configured path wins. An empty caches folder means there is no disk cache, and start
        // goes straight to download.
        if (!configuration.diskCachePath.isEmpty())
            return configuration.diskCachePath;
        const QString caches = AppFolders::cachesFolder();
        return caches.isEmpty() ? QString() : caches + QStringLiteral("/ImageCache");
    }

    Load *find(const QString &downloadKey, quint64 generation)
    {
        const auto it = loads.find(downloadKey);
        return it != loads.end() && it->second.generation == generation ? &it->second : nullptr;
    }

    static void complete(Waiter &waiter, std::optional<Image> image, const QByteArray &data,
                         OptionalError error)
    {
        // Once a waiter is completed, cancelling its operation only sets the flag.
        waiter.operation->m_onCancel = nullptr;
        if (auto completion = std::exchange(waiter.completion, nullptr))
            completion(std::move(image), data, std::move(error));
    }

    void start(const QString &downloadKey)
    {
        Load &load = loads.at(downloadKey);
        const QString folder = diskFolder();
        if (folder.isEmpty()) {
            download(downloadKey);
            return;
        }
        const QString path = folder + QLatin1Char('/') + diskName(load.address);
        const quint64 generation = load.generation;
        // A file larger than maxDownloadBytes is treated as missing. Any read or decode failure
        // falls back to a download, and the decode error is discarded.
        DispatchQueue::runInBackground(
            [weak = weak_from_this(), downloadKey, generation, path, limits = configuration,
             decodeSize = load.decodeSize] {
                QFile file(path);
                QByteArray data;
                std::optional<QImage> image;
                if (file.open(QIODevice::ReadOnly) && file.size() <= limits.maxDownloadBytes) {
                    data = file.readAll();
                    image = decode(data, limits, nullptr, decodeSize);
                }
                MainQueue::async([weak, downloadKey, generation, image = std::move(image), data] {
                    const std::shared_ptr<State> self = weak.lock();
                    // The load was finished, cancelled or replaced by a newer generation while the
                    // disk read ran, so the result is dropped.
                    if (!self || !self->find(downloadKey, generation))
                        return;
                    if (image)
                        self->setOriginal(downloadKey, generation, *image, data);
                    else
                        self->download(downloadKey);
                });
            });
    }

    void download(const QString &downloadKey)
    {
        Load &load = loads.at(downloadKey);
        if (!network)
            network = std::make_unique<QNetworkAccessManager>();
        QNetworkRequest request(load.downloadUrl);
        // Clamped so that a zero or negative timeout becomes 1 and a huge one fits
        // setTransferTimeout's int.
        request.setTransferTimeout(int(std::clamp<Duration::rep>(configuration.timeout.count(), 1, INT_MAX)));
        QNetworkReply *reply = network->get(request);
        load.reply = reply;
        const quint64 generation = load.generation;
        const qint64 limit = configuration.maxDownloadBytes;
        QObject::connect(
            reply, &QNetworkReply::downloadProgress, reply,
            [weak = weak_from_this(), downloadKey, generation, reply, limit](qint64 received, qint64 total) {
                // Aborts once the bytes received or the announced total exceed the limit; an
                // unknown total of -1 passes. cutOff lets downloaded report tooLarge instead of
                // the abort's error.
                if (received <= limit && total <= limit)
                    return;
                const std::shared_ptr<State> self = weak.lock();
                if (Load *cut = self ? self->find(downloadKey, generation) : nullptr)
                    cut->cutOff = true;
                reply->abort();
            });
        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [weak = weak_from_this(), downloadKey, generation, reply] {
                             // deleteLater keeps the reply valid while downloaded reads it during
                             // this call.
                             reply->deleteLater();
                             if (const std::shared_ptr<State> self = weak.lock())
                                 self->downloaded(downloadKey, generation, *reply);
                         });
    }

    void downloaded(const QString &downloadKey, quint64 generation, QNetworkReply &reply)
    {
        Load *load = find(downloadKey, generation);
        // After a cancellation the load is erased before the reply is aborted, so the finish that
        // follows the abort stops here.
        if (!load || load->abandoned)
            return;
        const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (load->cutOff)
            return fail(
                downloadKey,
                imageError(ImageError::tooLarge, QStringLiteral("The picture is too large to download.")));
        // A status of 300 or above fails in HttpErrorDomain with the status as its code. A status
        // of 0 without a transport error fails with code 0.
        if (status >= 300 || (status == 0 && reply.error() == QNetworkReply::NoError)) {
            Error error {HttpErrorDomain,
                         status,
                         QStringLiteral("The picture server answered with status %1.").arg(status),
                         {}};
            return fail(downloadKey, error);
        }
        if (reply.error() != QNetworkReply::NoError) {
            // Only the transfer time-out cancels a reply that this service did not abort.
            Error error = reply.error() == QNetworkReply::OperationCanceledError
                ? Error {UrlErrorDomain,
                         UrlError::TimedOut,
                         QStringLiteral("The picture download timed out."),
                         {}}
                : *errorFromNetworkError(reply.error(), reply.errorString());
            // Other transport errors are mapped through errorFromNetworkError.
            return fail(downloadKey, error);
        }
        const QByteArray data = reply.readAll();
        const QString file
            = diskFolder().isEmpty() ? QString() : diskFolder() + QLatin1Char('/') + diskName(load->address);
        // Decoding and the disk write both run in the background, on copies of the bytes and the
        // limits.
        DispatchQueue::runInBackground(
            [weak = weak_from_this(), downloadKey, generation, data, file, limits = configuration,
             decodeSize = load->decodeSize] {
                Error error;
                const std::optional<QImage> image = decode(data, limits, &error, decodeSize);
                // Only data that decodes is kept; a failed write just means a later download.
                if (image && !file.isEmpty())
                    AppFolders::writePrivateFile(file, data);
                MainQueue::async([weak, downloadKey, generation, image, data, error] {
                    const std::shared_ptr<State> self = weak.lock();
                    if (!self || !self->find(downloadKey, generation))
                        return;
                    if (image)
                        self->setOriginal(downloadKey, generation, *image, data);
                    else
                        self->fail(downloadKey, error);
                });
            });
    }

    void fail(const QString &downloadKey, const Error &error)
    {
        // The load is extracted before any completion runs, so a completion that asks for the same
        // address again creates a fresh Load.
        auto node = loads.extract(downloadKey);
        for (Waiter &waiter : node.mapped().waiters) {
            if (!isPassing(error))
                failed.insert(waiter.key);
            complete(waiter, std::nullopt, {}, error);
        }
    }

    void setOriginal(const QString &downloadKey, quint64 generation, const QImage &image,
                     const QByteArray &data)
    {
        Load *load = find(downloadKey, generation);
        // Keeps the decoded original and the encoded bytes, which every completion of this load
        // receives.
        load->original = image;
        load->data = data;
        transformPending(downloadKey);
    }

    void transformPending(const QString &downloadKey)
    {
        Load &load = loads.at(downloadKey);
        for (const Waiter &waiter : std::as_const(load.waiters)) {
            // A key already in flight is skipped; its waiters are completed together when its
            // transform returns.
            if (load.transforming.contains(waiter.key))
                continue;
            load.transforming.insert(waiter.key);
            DispatchQueue::runInBackground([weak = weak_from_this(), downloadKey,
                                            generation = load.generation, original = *load.original,
                                            url = waiter.url, key = waiter.key] {
                const std::shared_ptr<State> self = weak.lock();
                if (!self)
                    return;
                // Scale 1 and up, since the reader has already turned the picture upright.
                Image image(original);
                ImageManager *manager = self->owner.load();
                // While the manager is being destroyed, owner is null and the image is kept
                // untransformed.
                if (ImageManagerDelegate *delegate = self->delegate.load(); delegate && manager)
                    image = delegate->imageManager(*manager, image, url);
                MainQueue::async([weak, downloadKey, generation, key, image] {
                    if (const std::shared_ptr<State> alive = weak.lock())
                        alive->transformed(downloadKey, generation, key, image);
                });
            });
        }
    }

    void transformed(const QString &downloadKey, quint64 generation, const QString &key, const Image &image)
    {
        Load *load = find(downloadKey, generation);
        if (!load)
            return;
        load->transforming.remove(key);
        OptionalError error;
        // A transform with no bitmap fails only this key's waiters, with notAnImage, and does not
        // add the key to failed.
        if (image.hasBitmap())
            memory.insert(key, new Image(image), qMax<qsizetype>(1, image.bitmap().sizeInBytes()));
        else
            error = imageError(ImageError::notAnImage, QStringLiteral("The picture could not be shaped."));
        const QByteArray data = load->data;
        QList<Waiter> done;
        // The matching waiters are moved out before any completion runs, so a completion cannot
        // change the list being walked.
        for (auto it = load->waiters.begin(); it != load->waiters.end();) {
            if (it->key == key) {
                done.append(std::move(*it));
                it = load->waiters.erase(it);
            } else {
                ++it;
            }
        }
        // The load goes only when no waiter and no transform remain. Waiters of other keys keep it
        // alive until their own transforms return.
        if (load->waiters.isEmpty() && load->transforming.isEmpty())
            loads.erase(downloadKey);
        for (Waiter &waiter : done)
            complete(waiter, error ? std::nullopt : std::optional(image), data, error);
    }

    void cancelWaiter(const QString &downloadKey, quint64 generation, quint64 waiterId)
    {
        Load *load = find(downloadKey, generation);
        if (!load)
            return;
        const auto it = std::find_if(load->waiters.begin(), load->waiters.end(),
                                     [&](const Waiter &waiter) { return waiter.id == waiterId; });
        if (it == load->waiters.end())
            return;
        Waiter waiter = std::move(*it);
        load->waiters.erase(it);
        // The last waiter leaving with nothing in flight tears the load down. The reply pointer is
        // copied first, because the load is gone after the erase.
        if (load->waiters.isEmpty() && load->transforming.isEmpty()) {
            load->abandoned = true;
            const QPointer<QNetworkReply> reply = load->reply;
            loads.erase(downloadKey);
            if (reply)
                reply->abort();
        }
        // The cancelled caller itself is always completed, with Cancelled.
        complete(waiter, std::nullopt, {}, cancelledError());
    }
};

ImageManager::ImageManager()
    : ImageManager(Configuration())
{
}

ImageManager::ImageManager(Configuration configuration)
    : m_state(std::make_shared<State>())
{
    m_state->configuration = std::move(configuration);
    m_state->owner = this;
    // The maximum cost is at least 1, so a zero or negative setting still gives a valid cache.
    m_state->memory.setMaxCost(qMax<qint64>(1, m_state->configuration.memoryCacheBytes));
}

ImageManager::~ImageManager()
{
    // owner is cleared first, so background transforms no longer call the delegate with this
    // manager. cancelAll then completes every waiter with Cancelled.
    m_state->owner = nullptr;
    cancelAll();
    // Work still running in the background may hold the state a little longer; the network access is a
    // main-thread object and goes now, here.
    m_state->network.reset();
}

ImageManager &ImageManager::shared()
{
    // Kept for the life of the process: its network access must not be torn down after the application
    // object, as a destructor at exit would. That access goes with the application object instead, and
    // with it the thread it runs its connections on, so that no thread is left running at exit.
    static ImageManager *manager = [] {
        qAddPostRoutine([] { shared().m_state->network.reset(); });
        return new ImageManager;
    }();
    return *manager;
}

void ImageManager::setDelegate(ImageManagerDelegate *delegate)
{
    m_state->delegate = delegate;
}

ImageManagerDelegate *ImageManager::delegate() const
{
    return m_state->delegate.load();
}

std::shared_ptr<ImageLoadOperation> ImageManager::loadImageWithURL(const QUrl &url, int options,
                                                                   Completion completion,
                                                                   ImageDecodeSize decodeSize)
{
    auto operation = std::make_shared<ImageLoadOperation>();
    // Answers known at once reach the caller on a later turn, as cancelled when it cancelled first.
    const auto later = [&operation, &completion](std::optional<Image> image, OptionalError error) {
        MainQueue::async([operation, completion = std::move(completion), image = std::move(image),
                          error = std::move(error)] {
            if (!completion)
                return;
            // A caller that cancelled before this posted answer runs gets Cancelled instead. At
            // that point m_onCancel is empty, so cancelling only set the flag.
            if (operation->isCancelled())
                completion(std::nullopt, {}, cancelledError());
            else
                completion(image, {}, error);
        });
    };
    if (!isFetchable(url)) {
        later(std::nullopt,
              Error {UrlErrorDomain,
                     UrlError::UnsupportedUrl,
                     QStringLiteral("Only http and https pictures are loaded."),
                     {}});
        return operation;
    }
    // The memory key keeps the fragment. ".../a.png#small" and ".../a.png" share one download but
    // are transformed and cached separately.
    const QString key = url.toString(QUrl::FullyEncoded) + sizeKey(decodeSize);
    if (const Image *cached = m_state->memory.object(key)) {
        later(*cached, std::nullopt);
        return operation;
    }
    // retryFailed skips this check, and the key is removed so that a retry starts clean.
    if (!(options & retryFailed) && m_state->failed.contains(key)) {
        later(std::nullopt,
              imageError(ImageError::failedBefore, QStringLiteral("The picture failed to load before.")));
        return operation;
    }
    m_state->failed.remove(key);

    const QUrl downloadUrl = url.adjusted(QUrl::RemoveFragment);
    const QString address = downloadUrl.toString(QUrl::FullyEncoded);
    const QString downloadKey = address + sizeKey(decodeSize);
    // A second request for the same download key joins the existing load instead of fetching
    // again.
    auto [it, fresh] = m_state->loads.try_emplace(downloadKey);
    State::Load &load = it->second;
    if (fresh) {
        load.generation = m_state->nextId++;
        load.downloadUrl = downloadUrl;
        load.address = address;
        load.decodeSize = decodeSize;
    }
    const quint64 waiterId = m_state->nextId++;
    load.waiters.append({waiterId, url, key, operation, std::move(completion)});
    // Holds only a weak pointer and the ids, so cancelling after the manager or the load has gone
    // does nothing more.
    operation->m_onCancel
        = [weak = std::weak_ptr(m_state), downloadKey, generation = load.generation, waiterId] {
              if (const std::shared_ptr<State> state = weak.lock())
                  state->cancelWaiter(downloadKey, generation, waiterId);
          };
    // A new load starts with the disk read. A load that already decoded transforms for the new
    // waiter now. Otherwise the waiter is served when setOriginal runs.
    if (fresh)
        m_state->start(downloadKey);
    else if (load.original)
        m_state->transformPending(downloadKey);
    return operation;
}

void ImageManager::cancelAll()
{
    // The operations are collected first, because each cancel erases waiters, and sometimes loads,
    // from the maps being walked.
    QList<std::shared_ptr<ImageLoadOperation>> operations;
    for (const auto &[key, load] : m_state->loads) {
        for (const State::Waiter &waiter : load.waiters)
            operations.append(waiter.operation);
    }
    for (const auto &operation : operations)
        operation->cancel();
}

QString ImageManager::diskCacheFileForURL(const QUrl &url) const
{
    const QString folder = m_state->diskFolder();
    if (folder.isEmpty())
        return {};
    // The decoding size plays no part: every size shares the one file.
    return folder + QLatin1Char('/')
        + diskName(url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded));
}

std::optional<Image> ImageManager::memoryCachedImage(const QUrl &url, ImageDecodeSize decodeSize) const
{
    if (const Image *image = m_state->memory.object(url.toString(QUrl::FullyEncoded) + sizeKey(decodeSize)))
        return *image;
    return std::nullopt;
}

qint64 ImageManager::memoryCacheBytes() const
{
    return m_state->memory.totalCost();
}

void ImageManager::clearMemory()
{
    m_state->memory.clear();
}

void ImageManager::clearDisk(Task completion)
{
    const QString folder = m_state->diskFolder();
    // The folder is deleted in the background, and the completion is posted to the main queue
    // afterwards.
    DispatchQueue::runInBackground([folder, completion = std::move(completion)]() mutable {
        if (!folder.isEmpty())
            AppFolders::deleteContentsOfDirectory(folder);
        if (completion)
            MainQueue::async(std::move(completion));
    });
}

void ImageManager::clearFailedURLs()
{
    m_state->failed.clear();
}

std::optional<QImage> ImageManager::decode(const QByteArray &data, const Configuration &limits, Error *error,
                                           ImageDecodeSize decodeSize)
{
    const auto fail = [error](qint64 code, const QString &text) -> std::optional<QImage> {
        if (error)
            *error = imageError(code, text);
        return std::nullopt;
    };
    if (data.isEmpty())
        return fail(ImageError::notAnImage, QStringLiteral("The picture data is empty."));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, so decoded pictures come out upright.
    reader.setAutoTransform(true);
    const auto tooLarge = [&](const QSize &size, QImage::Format format) {
        // maxSide and maxPixels are checked first, then Qt's allocation limit.
        if (size.width() > limits.maxSide || size.height() > limits.maxSide
            || qint64(size.width()) * size.height() > limits.maxPixels)
            return true;
        // Qt's readers make no bitmap larger than their allocation limit (128 MB unless set otherwise):
        // at 4 bytes a pixel, fewer pixels than maxPixels may allow.
        const qint64 limitBytes = qint64(QImageReader::allocationLimit()) << 20;
        // A limit of 0 or less means no allocation limit, and an unknown format cannot be sized,
        // so neither counts as too large.
        if (limitBytes <= 0 || format == QImage::Format_Invalid)
            return false;
        const qint64 bitsPerPixel = QImage::toPixelFormat(format).bitsPerPixel();
        // Lines are rounded up to 32 bits. For example, 1001 pixels at 24 bits give (24024 + 31) /
        // 32 = 751 words, which is 3004 bytes.
        const qint64 bytesPerLine = (size.width() * bitsPerPixel + 31) / 32 * 4;
        return bytesPerLine * size.height() > limitBytes;
    };
    if (!reader.canRead())
        return fail(ImageError::notAnImage, QStringLiteral("The data is not a picture."));
    // When the header gives a size, the picture is checked before anything is decoded and a
    // smaller decoding size is set.
    if (const QSize size = reader.size(); size.isValid()) {
        if (tooLarge(size, reader.imageFormat()))
            return fail(ImageError::tooLarge, QStringLiteral("The picture is too large."));
        // The reader scales before it turns the picture upright: a quarter turn swaps the sides asked for.
        ImageDecodeSize stored = decodeSize;
        // For example, a picture stored as 3000×4000 with a quarter turn, asked to fit 400×300,
        // scales to 300×400 and is then turned to 400×300.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            stored.pixels.transpose();
        if (const QSize decoded = stored.decodedSize(size); decoded != size)
            reader.setScaledSize(decoded);
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return fail(ImageError::notAnImage,
                    QStringLiteral("The picture could not be decoded: %1").arg(reader.errorString()));
    // Checked again after decoding, because the header may give no size at all.
    if (tooLarge(image.size(), image.format()))
        return fail(ImageError::tooLarge, QStringLiteral("The picture is too large."));
    return image;
}

} // namespace velmorant::platform
