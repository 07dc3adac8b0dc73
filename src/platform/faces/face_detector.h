#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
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

    /// The detector the app uses: the cascade detector unless another was installed (tests feed boxes).
    static std::shared_ptr<FaceDetector> shared();
    /// Installs a detector for the whole process; null goes back to the cascade detector. Returns the
    /// previous one.
    static std::shared_ptr<FaceDetector> install(std::shared_ptr<FaceDetector> detector);
};

/// Frontal faces through OpenCV's Haar cascade, at low accuracy: the picture is searched in grey, at
/// most 640 pixels on its longer side.
class HaarFaceDetector final : public FaceDetector
{
public:
    /// The frontal-face cascade that opencv-data installs.
    static QString defaultCascadePath();

    explicit HaarFaceDetector(const QString &cascadePath = defaultCascadePath());
    ~HaarFaceDetector() override;

    /// Whether the cascade could be read; without it no face is ever found.
    bool isLoaded() const;
    QList<FaceFeature> featuresInImage(const QImage &bitmap) const override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace velmorant::platform
