// The face-detection module: the one user of OpenCV, opened by the app when a picture first asks for faces
// (FaceDetectionModule). It links Qt and OpenCV only, never the app's libraries.

#include "platform/faces/face_detector.h"

#include <QFile>
#include <QImage>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <string_view>
#include <type_traits>

namespace {

using velmorant::platform::FaceFeature;

constexpr int LongestSearchedSide = 640;

class HaarFaceDetector final : public velmorant::platform::FaceDetector
{
public:
    // OpenCV prints to stderr and may throw on a file it cannot parse; an unreadable file is just no
    // detector.
    bool load(const char *cascadePath)
    {
        if (!cascadePath || !QFile::exists(QFile::decodeName(cascadePath)))
            return false;
        try {
            return m_cascade.load(cascadePath);
        } catch (const cv::Exception &) {
            return false;
        }
    }

    QList<FaceFeature> featuresInImage(const QImage &bitmap) const override
    {
        if (bitmap.isNull() || bitmap.width() < 1 || bitmap.height() < 1)
            return {};
        QImage grey = bitmap.convertToFormat(QImage::Format_Grayscale8);
        const int longest = qMax(grey.width(), grey.height());
        const qreal shrink = longest > LongestSearchedSide ? qreal(LongestSearchedSide) / longest : 1.0;
        if (shrink < 1.0)
            grey
                = grey.scaled(qMax(1, qRound(grey.width() * shrink)), qMax(1, qRound(grey.height() * shrink)),
                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (grey.isNull())
            return {};
        const cv::Mat matrix(grey.height(), grey.width(), CV_8UC1, const_cast<uchar *>(grey.constBits()),
                             size_t(grey.bytesPerLine()));
        std::vector<cv::Rect> found;
        try {
            cv::Mat equalised;
            cv::equalizeHist(matrix, equalised);
            std::lock_guard lock(m_mutex);
            m_cascade.detectMultiScale(equalised, found, 1.1, 3, 0, cv::Size(30, 30));
        } catch (const cv::Exception &) {
            return {};
        }
        QList<FaceFeature> faces;
        faces.reserve(qsizetype(found.size()));
        for (const cv::Rect &box : found)
            faces.append(
                {QRectF(box.x / shrink, box.y / shrink, box.width / shrink, box.height / shrink), {}, {}});
        return faces;
    }

private:
    // One cascade object keeps scratch buffers between calls, so searches take turns on it.
    mutable std::mutex m_mutex;
    mutable cv::CascadeClassifier m_cascade;
};

} // namespace

extern "C" Q_DECL_EXPORT velmorant::platform::FaceDetector *
velmorant_make_face_detector_v1(const char *cascadePath)
{
    auto detector = std::make_unique<HaarFaceDetector>();
    if (!detector->load(cascadePath))
        return nullptr;
    return detector.release();
}

// The app finds the entry by the name and type its header gives.
static_assert(std::string_view(velmorant::platform::FaceDetectionModule::EntryPoint)
              == "velmorant_make_face_detector_v1");
static_assert(std::is_same_v<decltype(&velmorant_make_face_detector_v1),
                             velmorant::platform::FaceDetectionModule::MakeDetector>);
