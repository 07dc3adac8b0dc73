#include "face_detector.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibrary>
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
    // The installed layout keeps the module in a folder of its own under the library folder; the build
    // tree's copy serves the app, the tests and the benchmarks where they are built.
    const QString fileName = QStringLiteral(VELMORANT_FACE_MODULE_FILE_NAME);
    QStringList paths;
    if (QCoreApplication::instance())
        paths << QDir(QCoreApplication::applicationDirPath())
                     .filePath(QStringLiteral(VELMORANT_FACE_MODULE_INSTALL_DIR) + QLatin1Char('/')
                               + fileName);
    paths << QStringLiteral(VELMORANT_FACE_MODULE_BUILD_PATH);
    return paths;
}

QString FaceDetectionModule::defaultCascadePath()
{
    return QStringLiteral(VELMORANT_HAAR_FRONTAL_FACE);
}

std::shared_ptr<FaceDetector> FaceDetectionModule::load(const QStringList &paths, const QString &cascadePath,
                                                        QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return std::shared_ptr<FaceDetector>();
    };
    QStringList tried;
    for (const QString &path : paths) {
        if (!QFileInfo::exists(path)) {
            tried << path;
            continue;
        }
        QLibrary library(path);
        // Once opened, the module stays for the life of the process: its detector's code lives there.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        const auto make = reinterpret_cast<MakeDetector>(library.resolve(EntryPoint));
        if (!make)
            return fail(QStringLiteral("the module %1 did not open (%2)").arg(path, library.errorString()));
        FaceDetector *detector = make(QFile::encodeName(cascadePath).constData());
        if (!detector)
            return fail(QStringLiteral("the face cascade %1 could not be read (package opencv-data)")
                            .arg(cascadePath));
        return std::shared_ptr<FaceDetector>(detector);
    }
    return fail(
        QStringLiteral("the module is not installed (looked for %1)").arg(tried.join(QStringLiteral(", "))));
}

} // namespace velmorant::platform
