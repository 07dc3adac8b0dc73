#pragma once

#include "picture_request.h"
#include "platform/foundation/error.h"
#include "platform/images/image.h"
#include "platform/images/image_manager.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant {

using platform::Image;
using platform::OptionalError;

/// Downloads pictures for the screens and shapes them. A download can ask for the picture scaled and
/// cropped to a size, with the faces in it kept in view: the wanted size and the face flag travel inside
/// the address, as its fragment "#<width>_<height>_<F|N>" in pixels, to the transform that this helper
/// answers as the delegate of the shared image manager. Besides, it makes round pictures with a border and
/// pixelated pictures.
class ImageHelper final : public platform::ImageManagerDelegate
{
public:
    using Completion = std::function<void(std::optional<Image> image, OptionalError error)>;
    using DataCompletion
        = std::function<void(std::optional<Image> image, OptionalError error, QByteArray data)>;
    using PixelateCompletion = std::function<void(Image image)>;

    /// The one helper, made on first use from any thread; making it registers it as the shared image
    /// manager's delegate.
    static ImageHelper &sharedInstance();

    /// Loads the picture unchanged, retrying an address that failed before. The completion runs once, on
    /// the main thread, when the load has finished. Main thread only, as are the other downloads.
    std::shared_ptr<platform::ImageLoadOperation> downloadWithURL(const QString &url,
                                                                  Completion completionHandler);
    /// The same, decoded no larger than the decoding size asks (a picture shown at that size).
    std::shared_ptr<platform::ImageLoadOperation>
    downloadWithURL(const QString &url, platform::ImageDecodeSize decodeSize, Completion completionHandler);
    /// Loads the picture scaled and cropped to the size (in points, times the main screen's scale when
    /// asked). A size with a side of 0 or less loads the address as given, unchanged.
    std::shared_ptr<platform::ImageLoadOperation>
    downloadWithURL(const QString &url, const QSizeF &scaleAndCropToSize, bool adaptToScreenScale,
                    bool useFaceDetection, DataCompletion completionHandler);
    void cancelAllDownloads();
    /// The sized download as a picture request starts it, cancelled through its load operation.
    static PictureRequest::Start sizedDownload(const QString &url, const QSizeF &scaleAndCropToSize,
                                               bool adaptToScreenScale, bool useFaceDetection);

    /// The transform of every downloaded picture: the size and face flag of the address's fragment, or the
    /// picture unchanged when the fragment is missing or has not three parts.
    Image imageManager(platform::ImageManager &manager, const Image &transformDownloadedImage,
                       const QUrl &withURL) override;

    /// The address of a sized download: "<address>#<width>_<height>_<F|N>", sides rounded to whole pixels.
    static QString sizedAddress(const QString &url, const QSizeF &pixels, bool useFaceDetection);

    /// The image scaled to cover the size and cropped to it, as a new image of exactly that many pixels at
    /// scale 1; the image itself when it already has that size, has no bitmap, or a side of the size is
    /// not positive. With face detection the crop keeps as many faces in view as fit.
    static Image scaleAndCrop(const Image &image, const QSizeF &toSize, bool adaptToScreenScale,
                              bool useFaceDetection = false);
    /// Where scaleAndCrop draws the scaled picture inside the target, for a picture of `imageSize` with
    /// faces at `faces` (top-left based, in the picture's units).
    static QRectF scaleAndCropPlacement(const QSizeF &imageSize, const QSizeF &target,
                                        const QList<QRectF> &faces);

    /// The picture inside an ellipse, stretched to (width + 2 × border) × (height + 2 × border) pixels at
    /// scale 1, with the ellipse stroked in the border's colour and width.
    static Image roundImage(const Image &image, qreal borderWidth, const QColor &borderColor);
    /// Pixelates on a background thread into squares of `pixelSize` pixels (times the main screen's scale
    /// when asked), edges extended so no border turns transparent; the completion runs on the main queue.
    static void pixelate(const Image &image, qreal pixelSize, bool adaptToScreenScale,
                         PixelateCompletion completionHander);
    /// The pixelation itself, on the calling thread.
    static Image pixelated(const Image &image, qreal pixelSize);

private:
    ImageHelper();
};

} // namespace velmorant
