#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QImage;

namespace velmorant::platform {

/// One face found in a picture, in the bitmap's pixels, measured from its top left.
struct FaceFeature
{
    QRectF bounds;
    /// Landmarks, when the detector finds them; the cascades give none.
    std::optional<QPointF> leftEyePosition;
    std::optional<QPointF> mouthPosition;

    friend bool operator==(const FaceFeature &, const FaceFeature &) = default;
};

/// Finds faces in pictures. Implementations are safe to call from any thread.
class FaceDetector
{
public:
    virtual ~FaceDetector() = default;

    /// The faces of the bitmap in detection order; none for an empty bitmap.
    virtual QList<FaceFeature> featuresInImage(const QImage &bitmap) const = 0;

    /// The detector the app uses: the module's cascade detector, opened on the first call, unless another
    /// was installed (tests feed boxes). Without the module no face is ever found: pictures are cropped
    /// around their centre, and a warning says why once.
    static std::shared_ptr<FaceDetector> shared();
    /// Installs a detector for the whole process; null goes back to the module's detector. Returns the
    /// previous one.
    static std::shared_ptr<FaceDetector> install(std::shared_ptr<FaceDetector> detector);
};

/// Face detection is a module of its own, opened when a picture first asks for faces: OpenCV's object
/// detection pulls in a few dozen libraries (dnn, calib3d, features2d, flann, protobuf, tbb) that would
/// otherwise all load, and relocate, before the first window shows. The module holds the Haar cascade
/// detector: frontal faces at low accuracy, searched in grey at most 640 pixels on the longer side.
class FaceDetectionModule
{
public:
    /// The C entry the module exports: makes a detector from the cascade file, or null when the file
    /// cannot be read. The detector is the caller's and is deleted through its virtual destructor.
    static constexpr char EntryPoint[] = "velmorant_make_face_detector_v1";
    using MakeDetector = FaceDetector *(*)(const char *cascadePath);

    /// Where the app looks for the module: beside the installed app first, then in the build tree.
    static QStringList searchPaths();
    /// The frontal-face cascade that opencv-data installs.
    static QString defaultCascadePath();

    /// Opens the first module found on `paths` and makes its detector for the cascade; none, with the
    /// reason in `error`, when no module opens or the cascade cannot be read. The module stays loaded.
    static std::shared_ptr<FaceDetector> load(const QStringList &paths = searchPaths(),
                                              const QString &cascadePath = defaultCascadePath(),
                                              QString *error = nullptr);
};

} // namespace velmorant::platform
