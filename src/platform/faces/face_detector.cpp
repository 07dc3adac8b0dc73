/*
 * Keeps one process-wide face detector behind a mutex. shared() loads the module's detector on
 * first use, or else a fallback that finds nothing, and install() swaps in another. Loading
 * resolves the module's entry point, calls it with the cascade path and takes ownership of the
 * detector it returns.
 */
#include "face_detector.h"

#include "platform/foundation/loadable_module.h"

#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <mutex>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcFaces, "velmorant.faces")

std::mutex g_installedMutex;
std::shared_ptr<FaceDetector> g_installed;

// What the app falls back on when the module is missing: pictures are cropped around their centre.
class NoFaceDetector final : public FaceDetector
{
public:
    QList<FaceFeature> featuresInImage(const QImage &) const override { return {}; }
};

std::shared_ptr<FaceDetector> loadOrFallBack()
{
    QString error;
    if (auto detector = FaceDetectionModule::load(FaceDetectionModule::searchPaths(),
                                                  FaceDetectionModule::defaultCascadePath(), &error))
        return detector;
    qCWarning(lcFaces).noquote() << "Face detection is unavailable:" << error
                                 << "- pictures are cropped around their centre.";
    return std::make_shared<NoFaceDetector>();
}
} // namespace

std::shared_ptr<FaceDetector> FaceDetector::shared()
{
    std::lock_guard lock(g_installedMutex);
    // Loading runs under the lock, so concurrent first callers wait and share one detector. Since
    // the fallback is stored too, a failed load is tried and warned about once, until
    // install(nullptr) empties the slot.
    if (!g_installed)
        g_installed = loadOrFallBack();
    return g_installed;
}

std::shared_ptr<FaceDetector> FaceDetector::install(std::shared_ptr<FaceDetector> detector)
{
    std::lock_guard lock(g_installedMutex);
    return std::exchange(g_installed, std::move(detector));
}

QStringList FaceDetectionModule::searchPaths()
{
    return LoadableModule::searchPaths(QStringLiteral(VELMORANT_FACE_MODULE_FILE_NAME),
                                       QStringLiteral(VELMORANT_FACE_MODULE_BUILD_PATH));
}

QString FaceDetectionModule::defaultCascadePath()
{
    return QStringLiteral(VELMORANT_HAAR_FRONTAL_FACE);
}

std::shared_ptr<FaceDetector> FaceDetectionModule::load(const QStringList &paths, const QString &cascadePath,
                                                        QString *error)
{
    // resolve returns an untyped symbol; the cast gives it the entry point's declared signature.
    const auto make = reinterpret_cast<MakeDetector>(LoadableModule::resolve(paths, EntryPoint, error));
    if (!make)
        return nullptr;
    // encodeName gives the path in the file system's local encoding for the C entry.
    FaceDetector *detector = make(QFile::encodeName(cascadePath).constData());
    if (!detector) {
        if (error)
            *error = QStringLiteral("the face cascade %1 could not be read (package opencv-data)").arg(cascadePath);
        return nullptr;
    }
    return std::shared_ptr<FaceDetector>(detector);
}

} // namespace velmorant::platform
