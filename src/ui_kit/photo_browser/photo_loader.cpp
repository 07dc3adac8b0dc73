/*
 * Turns a browser photo into a picture sized for its view. load() converts the view's size in
 * points to pixels with the screen scale; an image the photo already holds is scaled at once,
 * otherwise the image manager downloads and decodes it near that size and the result is scaled.
 * Scaling runs on a background queue and each result comes back on the main queue. A cancelled
 * flag shared by the Load and every callback is checked on the main thread before each completion,
 * so cancel() silences a load at any stage; start() wraps load() as a PictureRequest start.
 */
#include "photo_loader.h"

#include "platform/dispatch/dispatch_queue.h"
#include "platform/dispatch/scheduler.h"
#include "platform/images/image_manager.h"
#include "platform/qtuikit/ui_screen.h"

#include <QtMath>

namespace velmorant {

namespace {
using platform::Image;

void scaleInBackground(Image picture, QSize pixels, PhotoLoader::Scaling scaling, qreal scale,
                       std::shared_ptr<bool> cancelled, PhotoLoader::Completion completion)
{
    platform::DispatchQueue::runInBackground([picture = std::move(picture), pixels, scaling, scale,
                                              cancelled = std::move(cancelled),
                                              completion = std::move(completion)]() mutable {
        // The scaled bitmap is paired with the screen scale, so its size in points matches the
        // view it was scaled for.
        Image sized(PhotoLoader::scaled(picture.uprightBitmap(), pixels, scaling), scale);
        platform::MainQueue::async([sized = std::move(sized), cancelled, completion] {
            // Read on the main queue, where cancel() also runs, so a cancel made while the scaling
            // ran still keeps the completion from firing.
            if (!*cancelled)
                completion(sized, std::nullopt);
        });
    });
}
} // namespace

void PhotoLoader::Load::cancel()
{
    *m_cancelled = true;
    // std::exchange empties m_download first, so a second cancel() finds no download to cancel
    // again.
    if (auto download = std::exchange(m_download, {}))
        download->cancel();
}

QImage PhotoLoader::scaled(const QImage &picture, QSize pixels, Scaling scaling)
{
    // A null picture or an empty target size comes back unchanged.
    if (picture.isNull() || pixels.isEmpty())
        return picture;
    // Example: a 4000×3000 picture into 300×300 pixels gives 300×225 to fit and 400×300 to fill.
    const QSize size = picture.size().scaled(
        pixels, scaling == Scaling::fit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    // A picture no larger than the view is kept as it is: enlarging adds bytes, not detail.
    if (scaling == Scaling::fit && picture.width() <= pixels.width() && picture.height() <= pixels.height())
        return picture;
    // expandedTo keeps a very thin picture from reaching zero pixels: 10000×1 fitted into 300×300
    // rounds to 300×0 and is made 300×1.
    QImage result
        = picture.scaled(size.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaling == Scaling::fill) {
        const QSize cut = pixels.boundedTo(result.size());
        // The fill is cropped around its centre: 400×300 cut to 300×300 starts at x = (400 - 300)
        // / 2 = 50. boundedTo keeps the cut inside the scaled picture when rounding leaves it
        // short of the target.
        result = result.copy(
            QRect(QPoint((result.width() - cut.width()) / 2, (result.height() - cut.height()) / 2), cut));
    }
    return result;
}

std::shared_ptr<PhotoLoader::Load> PhotoLoader::load(const PhotoBrowserPhoto &photo, QSizeF points,
                                                     Scaling scaling, Completion completion)
{
    auto load = std::make_shared<Load>();
    const qreal scale = platform::uik::UIScreen::scale();
    // Rounded up, so the picture never falls short of the view: 160.5×120 points at scale 2 gives
    // 321×240 pixels.
    const QSize pixels(qCeil(points.width() * scale), qCeil(points.height() * scale));
    // The callbacks hold the flag, not the Load, so they can read it after the Load itself is
    // released.
    auto cancelled = load->m_cancelled;
    // A photo with an image at hand needs no download, so m_download stays empty and cancel() only
    // sets the flag.
    if (photo.image) {
        scaleInBackground(*photo.image, pixels, scaling, scale, cancelled, std::move(completion));
        return load;
    }
    // Decoded at about the view's size already; the scaling then only makes it exact.
    const platform::ImageDecodeSize decodeSize = scaling == Scaling::fit
        ? platform::ImageDecodeSize::fitting(pixels)
        : platform::ImageDecodeSize::covering(pixels);
    load->m_download = platform::ImageManager::shared().loadImageWithURL(
        photo.url, platform::retryFailed,
        [pixels, scaling, scale, cancelled, completion](std::optional<Image> image, QByteArray,
                                                        platform::OptionalError error) {
            // Checked first, so a cancelled load reports neither its picture nor its error.
            if (*cancelled)
                return;
            if (!image) {
                completion(std::nullopt, std::move(error));
                return;
            }
            // The decoded image still takes a second hop to a background queue for the exact
            // scaling, and the flag is checked again when that result returns.
            scaleInBackground(std::move(*image), pixels, scaling, scale, cancelled, completion);
        },
        decodeSize);
    return load;
}

PictureRequest::Start PhotoLoader::start(PhotoBrowserPhoto photo, QSizeF points, Scaling scaling)
{
    // The photo is moved into the start function, so the load can begin after the caller's copy is
    // gone; each call starts a fresh load.
    return [photo = std::move(photo), points, scaling](PictureRequest::Completion completion) {
        const std::shared_ptr<Load> load = PhotoLoader::load(photo, points, scaling, std::move(completion));
        // The returned function holds the Load alive until it is called or dropped, and calling it
        // cancels that load.
        return std::function<void()>([load] { load->cancel(); });
    };
}

} // namespace velmorant
