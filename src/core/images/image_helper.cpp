/*
 * Loads pictures through the shared image manager and reshapes them. A sized download writes the
 * pixel size and face flag into the address's fragment with sizedAddress. The constructor makes
 * this helper the manager's delegate, so each downloaded picture passes through imageManager,
 * which reads the fragment back and calls scaleAndCrop. scaleAndCrop asks scaleAndCropPlacement
 * where to draw the scaled picture, around detected faces when asked. roundImage and the
 * pixelation work on pictures already in hand and do not use the manager.
 */
#include "image_helper.h"

#include "platform/dispatch/dispatch_queue.h"
#include "platform/dispatch/scheduler.h"
#include "platform/faces/face_detector.h"
#include "platform/images/screen.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>

namespace velmorant {

namespace {
int wholePixels(qreal length)
{
    return qMax(0, qCeil(length - 1e-6));
}

/// A face's extent along the crop axis, scaled and cut to whole numbers.
struct Span
{
    qint64 start = 0;
    qint64 end = 0;
};
} // namespace

// Routes every picture the manager downloads, sized or not, through imageManager; the private
// constructor leaves sharedInstance as the only place this runs.
ImageHelper::ImageHelper()
{
    platform::ImageManager::shared().setDelegate(this);
}

ImageHelper &ImageHelper::sharedInstance()
{
    // A function-local static is initialised once even when threads race for it. It is never
    // deleted, so the delegate the manager holds stays valid.
    static ImageHelper *instance = new ImageHelper; // the manager's delegate for the life of the process
    return *instance;
}

std::shared_ptr<platform::ImageLoadOperation> ImageHelper::downloadWithURL(const QString &url,
                                                                           Completion completionHandler)
{
    // A default decode size, the same the sized overload passes when it wants the picture decoded
    // whole.
    return downloadWithURL(url, platform::ImageDecodeSize(), std::move(completionHandler));
}

std::shared_ptr<platform::ImageLoadOperation>
ImageHelper::downloadWithURL(const QString &url, platform::ImageDecodeSize decodeSize,
                             Completion completionHandler)
{
    // The raw bytes the manager reports are dropped here, and an empty completion is skipped.
    return platform::ImageManager::shared().loadImageWithURL(
        QUrl(url), platform::retryFailed,
        [completionHandler = std::move(completionHandler)](std::optional<Image> image, QByteArray,
                                                           OptionalError error) {
            if (completionHandler)
                completionHandler(std::move(image), std::move(error));
        },
        decodeSize);
}

std::shared_ptr<platform::ImageLoadOperation>
ImageHelper::downloadWithURL(const QString &url, const QSizeF &scaleAndCropToSize, bool adaptToScreenScale,
                             bool useFaceDetection, DataCompletion completionHandler)
{
    // Example: 100×50 points on a screen of scale 2 become 200×100 pixels, so the address becomes
    // "<url>#200_100_N".
    const QSizeF pixels
        = adaptToScreenScale ? scaleAndCropToSize * platform::Screen::mainScale() : scaleAndCropToSize;
    // A side of 0, below 0 or NaN fails these tests and keeps the plain address, so imageManager
    // finds no fragment and leaves the picture as downloaded.
    const bool sized = pixels.width() > 0 && pixels.height() > 0;
    const QString address = sized ? sizedAddress(url, pixels, useFaceDetection) : url;
    // The picture is decoded just large enough to be cropped to the size; one searched for faces is decoded
    // whole, as a face too small to find in a smaller picture could still decide the crop.
    const platform::ImageDecodeSize decodeSize = sized && !useFaceDetection
        ? platform::ImageDecodeSize::covering(
            QSize(wholePixels(pixels.width()), wholePixels(pixels.height())))
        : platform::ImageDecodeSize();
    // Unlike the other overloads, this one passes the downloaded bytes on to the completion, after
    // the image and the error.
    return platform::ImageManager::shared().loadImageWithURL(
        QUrl(address), platform::retryFailed,
        [completionHandler = std::move(completionHandler)](std::optional<Image> image, QByteArray data,
                                                           OptionalError error) {
            if (completionHandler)
                completionHandler(std::move(image), std::move(error), std::move(data));
        },
        decodeSize);
}

void ImageHelper::cancelAllDownloads()
{
    platform::ImageManager::shared().cancelAll();
}

PictureRequest::Start ImageHelper::sizedDownload(const QString &url, const QSizeF &scaleAndCropToSize,
                                                 bool adaptToScreenScale, bool useFaceDetection)
{
    // The address, size and flags are captured by value, so the start can run long after the
    // caller's values are gone. Each call starts a load of its own.
    return [=](PictureRequest::Completion completion) {
        const std::shared_ptr<platform::ImageLoadOperation> operation = sharedInstance().downloadWithURL(
            url, scaleAndCropToSize, adaptToScreenScale, useFaceDetection,
            [completion = std::move(completion)](std::optional<Image> image, OptionalError error,
                                                 QByteArray) {
                completion(std::move(image), std::move(error));
            });
        // The returned function holds that load's operation and cancels only that one load.
        return std::function<void()>([operation] { operation->cancel(); });
    };
}

QString ImageHelper::sizedAddress(const QString &url, const QSizeF &pixels, bool useFaceDetection)
{
    // %.0f rounds each side to the nearest whole pixel, so 199.6 becomes 200. The address is
    // written as UTF-8 text.
    return QString::asprintf("%s#%.0f_%.0f_%s", url.toUtf8().constData(), pixels.width(), pixels.height(),
                             useFaceDetection ? "F" : "N");
}

Image ImageHelper::imageManager(platform::ImageManager &, const Image &transformDownloadedImage,
                                const QUrl &withURL)
{
    // Every download with a fragment comes here, not only sized ones. A fragment of another shape
    // is caught by the part count below.
    const QString fragment = withURL.fragment(QUrl::FullyDecoded);
    if (fragment.isEmpty())
        return transformDownloadedImage;
    const QStringList parts = fragment.split(QLatin1Char('_'));
    if (parts.size() != 3)
        return transformDownloadedImage;
    // A part that is not a number reads as 0, and scaleAndCrop then returns the picture unchanged.
    // The size is already in pixels, hence no screen scale.
    const QSizeF size(parts.at(0).toDouble(), parts.at(1).toDouble());
    return scaleAndCrop(transformDownloadedImage, size, false, parts.at(2) == QLatin1String("F"));
}

QRectF ImageHelper::scaleAndCropPlacement(const QSizeF &imageSize, const QSizeF &target,
                                          const QList<QRectF> &faces)
{
    const qreal width = target.width();
    const qreal height = target.height();
    // The larger ratio makes the picture cover the target. Example: a 400×300 picture into 100×100
    // gives sx 0.25, sy 0.333, s 0.333 and a scaled size of 133.3×100.
    const qreal sx = width / imageSize.width();
    const qreal sy = height / imageSize.height();
    const qreal s = qMax(sx, sy);
    const QSizeF scaled = imageSize * s;
    // With equal ratios the scaled picture fills the target exactly, and nothing is cropped.
    if (sx == sy)
        return QRectF(QPointF(0, 0), scaled);
    // When the width ratio wins, the scaled height overshoots, so the crop runs along the height;
    // otherwise it runs along the width.
    const bool vertical = sx > sy;
    const qreal length = vertical ? height : width;
    const qreal scaledLength = vertical ? scaled.height() : scaled.width();
    // The picture is shifted back by the offset along the crop axis, so the offset is how far into
    // the scaled picture the target begins.
    const auto placedAt = [&](qreal offset) {
        return vertical ? QRectF(QPointF(0, -offset), scaled) : QRectF(QPointF(-offset, 0), scaled);
    };
    if (faces.isEmpty())
        return placedAt(-(length - scaledLength) / 2);

    QList<Span> spans;
    spans.reserve(faces.size());
    for (const QRectF &face : faces) {
        const qreal start = vertical ? face.top() : face.left();
        const qreal end = vertical ? face.bottom() : face.right();
        // Face boxes are in the picture's units, so they are scaled by s and cut toward zero. In
        // the example, a face from 150 to 210 becomes 50 to 70.
        spans.append({qint64(std::trunc(start * s)), qint64(std::trunc(end * s))});
    }
    // The window of the crop's length that holds the most faces, starting at a face; on a tie the one whose
    // faces start first, then the earlier face's window.
    int bestCount = 0;
    Span best;
    for (const Span &window : std::as_const(spans)) {
        const qreal windowEnd = window.start + length;
        int count = 0;
        // Starts at the opposite extremes, so the first face inside the window sets both ends.
        Span held {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
        for (const Span &face : std::as_const(spans)) {
            // The window opens at this face's start, so its own face counts whenever that face is
            // no longer than the crop.
            if (face.start >= window.start && face.end <= windowEnd) {
                ++count;
                held.start = qMin(held.start, face.start);
                held.end = qMax(held.end, face.end);
            }
        }
        if (count > bestCount || (count == bestCount && count > 0 && held.start < best.start)) {
            bestCount = count;
            best = held;
        }
    }
    // No face fits the crop: the cascades give no landmarks, so the first face's box is kept centred.
    const Span span = bestCount > 0 ? best : spans.first();
    // Centres the chosen span in the crop. With length 100 and a span of 50 to 70, the margin is
    // 40 and the offset is 10.
    const qint64 margin = (qint64(length) - (span.end - span.start)) / 2;
    qreal offset = qreal(span.start - margin);
    // The target must not show past the picture's ends. A negative offset becomes 0, and a span
    // whose margin runs past the end pins the crop to the end: trunc(133.3 - 100) gives 33.
    if (offset < 0)
        offset = 0;
    else if (qreal(span.end + margin) > scaledLength)
        offset = std::trunc(scaledLength - length);
    return placedAt(offset);
}

Image ImageHelper::scaleAndCrop(const Image &image, const QSizeF &toSize, bool adaptToScreenScale,
                                bool useFaceDetection)
{
    const QSizeF target = adaptToScreenScale ? toSize * platform::Screen::mainScale() : toSize;
    const QSizeF imageSize = image.size();
    // A NaN side fails the > 0 tests as well, so the picture comes back untouched.
    if (!image.hasBitmap() || !(target.width() > 0) || !(target.height() > 0) || imageSize.isEmpty())
        return image;
    if (imageSize == target)
        return image;
    const QImage upright = image.uprightBitmap();
    QList<QRectF> faces;
    if (useFaceDetection) {
        for (const platform::FaceFeature &face : platform::FaceDetector::shared()->featuresInImage(upright)) {
            const QRectF bounds = face.bounds;
            // The detector works on the bitmap's pixels; dividing by the image's scale brings the
            // boxes to the units of image.size(), which the placement uses.
            faces.append(QRectF(bounds.topLeft() / image.scale(), bounds.size() / image.scale()));
        }
    }
    const QRectF placement = scaleAndCropPlacement(imageSize, target, faces);
    // The result has whole-pixel sides, and whatever the placement puts outside them is clipped by
    // the painter; that clipping is the crop.
    QImage result(wholePixels(target.width()), wholePixels(target.height()),
                  QImage::Format_ARGB32_Premultiplied);
    // QImage is null when its memory cannot be had, for instance at a huge size; an empty Image is
    // returned then.
    if (result.isNull())
        return Image();
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(placement, upright);
    painter.end();
    return Image(result, 1.0);
}

Image ImageHelper::roundImage(const Image &image, qreal borderWidth, const QColor &borderColor)
{
    if (!image.hasBitmap())
        return image;
    // The result grows by the border on each side: a 100×100 image with a border of 2 becomes
    // 104×104 pixels.
    const QSizeF size = image.size() + QSizeF(2 * borderWidth, 2 * borderWidth);
    QImage result(wholePixels(size.width()), wholePixels(size.height()), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return Image();
    result.fill(Qt::transparent);
    const QRectF ellipse(QPointF(borderWidth, borderWidth), image.size());
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The picture covers the whole result, border area included, which is why it is stretched.
    image.draw(painter, QRectF(QPointF(0, 0), size));
    // The ellipse as a mask over the stretched picture: only what lies inside it stays.
    QImage mask(result.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.setPen(Qt::NoPen);
        maskPainter.setBrush(Qt::white);
        maskPainter.drawEllipse(ellipse);
    }
    // DestinationIn keeps each drawn pixel only as far as the mask is opaque there, so everything
    // outside the ellipse turns transparent, with antialiased edges.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPointF(0, 0), mask);
    // Back to normal drawing, so the border is painted on top instead of masking.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (borderWidth > 0) {
        // The pen's stroke is centred on the ellipse's outline, half over the picture and half
        // into the margin.
        painter.setPen(QPen(borderColor, borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(ellipse);
    }
    painter.end();
    return Image(result, 1.0);
}

Image ImageHelper::pixelated(const Image &image, qreal pixelSize)
{
    // Fractional sizes round down, so 3.7 gives squares of 3; anything below 2 leaves the picture
    // as it is.
    const int block = qFloor(pixelSize);
    if (!image.hasBitmap() || block <= 1)
        return image;
    // The fixed 32-bit format lets the loops below read and write each row as QRgb values.
    const QImage source = image.uprightBitmap().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return image;
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return image;
    const int width = source.width();
    const int height = source.height();
    // Each square takes the colour at its centre; squares running over the edge read the nearest edge
    // pixel, so the picture keeps no transparent border.
    for (int top = 0; top < height; top += block) {
        // Example with block 4 and height 10: rows 0 to 3 take row 2, rows 4 to 7 take row 6, and
        // rows 8 and 9 take row 10, clamped to 9.
        const int y = qBound(0, top + block / 2, height - 1);
        const auto *sourceRow = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int left = 0; left < width; left += block) {
            const QRgb colour = sourceRow[qBound(0, left + block / 2, width - 1)];
            for (int row = top; row < qMin(top + block, height); ++row) {
                auto *target = reinterpret_cast<QRgb *>(result.scanLine(row));
                std::fill(target + left, target + qMin(left + block, width), colour);
            }
        }
    }
    // The pixel count is unchanged, so the input's scale still holds.
    return Image(result, image.scale());
}

void ImageHelper::pixelate(const Image &image, qreal pixelSize, bool adaptToScreenScale,
                           PixelateCompletion completionHander)
{
    // Example: a size of 8 at screen scale 2 gives squares of 16 pixels.
    const qreal size = adaptToScreenScale ? pixelSize * platform::Screen::mainScale() : pixelSize;
    // The image and the size are copied into the background task. The completion is moved there,
    // then copied again into the main-queue task.
    platform::DispatchQueue::runInBackground([image, size, completionHander = std::move(completionHander)] {
        Image result = pixelated(image, size);
        platform::MainQueue::async([result = std::move(result), completionHander] {
            if (completionHander)
                completionHander(result);
        });
    });
}

} // namespace velmorant
