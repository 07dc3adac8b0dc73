#include "face_detector.h"

#include <QFile>
#include <QImage>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

namespace velmorant::platform {

namespace {
constexpr int LongestSearchedSide = 640;

std::mutex g_sharedMutex;
std::shared_ptr<FaceDetector> g_installed;
} // namespace

std::shared_ptr<FaceDetector> FaceDetector::shared()
{
    std::lock_guard lock(g_sharedMutex);
    if (!g_installed)
        g_installed = std::make_shared<HaarFaceDetector>();
    return g_installed;
}

std::shared_ptr<FaceDetector> FaceDetector::install(std::shared_ptr<FaceDetector> detector)
{
    std::lock_guard lock(g_sharedMutex);
    return std::exchange(g_installed, std::move(detector));
}

struct HaarFaceDetector::State
{
    // One cascade object keeps scratch buffers between calls, so searches take turns on it.
    mutable std::mutex mutex;
    mutable cv::CascadeClassifier cascade;
    bool loaded = false;
};

QString HaarFaceDetector::defaultCascadePath()
{
    return QStringLiteral(VELMORANT_HAAR_FRONTAL_FACE);
}

HaarFaceDetector::HaarFaceDetector(const QString &cascadePath)
    : m_state(std::make_unique<State>())
{
    // OpenCV prints to stderr and may throw on a file it cannot parse; an unreadable file is just no
    // detector.
    if (!QFile::exists(cascadePath))
        return;
    try {
        m_state->loaded = m_state->cascade.load(QFile::encodeName(cascadePath).toStdString());
    } catch (const cv::Exception &) {
        m_state->loaded = false;
    }
}

HaarFaceDetector::~HaarFaceDetector() = default;

bool HaarFaceDetector::isLoaded() const
{
    return m_state->loaded;
}

QList<FaceFeature> HaarFaceDetector::featuresInImage(const QImage &bitmap) const
{
    if (!m_state->loaded || bitmap.isNull() || bitmap.width() < 1 || bitmap.height() < 1)
        return {};
    QImage grey = bitmap.convertToFormat(QImage::Format_Grayscale8);
    const int longest = qMax(grey.width(), grey.height());
    const qreal shrink = longest > LongestSearchedSide ? qreal(LongestSearchedSide) / longest : 1.0;
    if (shrink < 1.0)
        grey = grey.scaled(qMax(1, qRound(grey.width() * shrink)), qMax(1, qRound(grey.height() * shrink)),
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (grey.isNull())
        return {};
    const cv::Mat matrix(grey.height(), grey.width(), CV_8UC1, const_cast<uchar *>(grey.constBits()),
                         size_t(grey.bytesPerLine()));
    std::vector<cv::Rect> found;
    try {
        cv::Mat equalised;
        cv::equalizeHist(matrix, equalised);
        std::lock_guard lock(m_state->mutex);
        m_state->cascade.detectMultiScale(equalised, found, 1.1, 3, 0, cv::Size(30, 30));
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

} // namespace velmorant::platform
