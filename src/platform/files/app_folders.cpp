#include "app_folders.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace velmorant::platform {

namespace fs = std::filesystem;

namespace {
Q_LOGGING_CATEGORY(lcFolders, "velmorant.folders")

const char *const AppFolderName = "velmorant";

QString explicitDataRoot()
{
    return qEnvironmentVariable("VELMORANT_DATA_HOME");
}

QString inRoot(const QString &name)
{
    const QString root = AppFolders::dataRoot();
    return root.isEmpty() ? QString() : root + u'/' + name;
}

fs::path toPath(const QString &path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

// Whether `inner` lies below `outer`, component by component (so "/a/bc" is not inside "/a/b").
bool strictlyInside(const fs::path &inner, const fs::path &outer)
{
    const auto innerLength = std::distance(inner.begin(), inner.end());
    const auto outerLength = std::distance(outer.begin(), outer.end());
    return innerLength > outerLength && std::equal(outer.begin(), outer.end(), inner.begin());
}

// A root holding the home folder (or being it, or "/") would make the user's own files "the app's".
std::optional<fs::path> usableRoot(const QString &root)
{
    if (root.isEmpty() || !QDir::isAbsolutePath(root))
        return std::nullopt;
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(toPath(root), error);
    if (error || resolved == resolved.root_path())
        return std::nullopt;
    const fs::path home = fs::weakly_canonical(toPath(QDir::homePath()), error);
    if (error || home == resolved || strictlyInside(home, resolved))
        return std::nullopt;
    return resolved;
}
} // namespace

QString AppFolders::dataRoot()
{
    const QString explicitRoot = explicitDataRoot();
    if (!explicitRoot.isEmpty())
        return QDir::isAbsolutePath(explicitRoot) ? QDir::cleanPath(explicitRoot) : QString();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : QDir::cleanPath(data + u'/' + QLatin1String(AppFolderName));
}

QString AppFolders::applicationSupportFolder()
{
    return inRoot(QStringLiteral("Application Support"));
}

QString AppFolders::documentsFolder()
{
    return inRoot(QStringLiteral("Documents"));
}

QString AppFolders::preferencesFolder()
{
    return inRoot(QStringLiteral("Preferences"));
}

QString AppFolders::cachesFolder()
{
    if (!explicitDataRoot().isEmpty())
        return inRoot(QStringLiteral("Caches"));
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return caches.isEmpty() ? QString() : QDir::cleanPath(caches + u'/' + QLatin1String(AppFolderName));
}

AppFolders::Deletion AppFolders::deleteContentsOfDirectory(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        qCWarning(lcFolders) << "refusing to empty" << path;
        return Deletion::Refused;
    }
    std::error_code error;
    const fs::path requested = toPath(path);
    fs::path folder = fs::canonical(requested, error);
    if (error)
        folder = fs::weakly_canonical(requested, error);

    bool inside = false;
    for (const QString &root : {dataRoot(), cachesFolder()}) {
        if (const auto resolvedRoot = usableRoot(root))
            inside = inside || strictlyInside(folder, *resolvedRoot);
    }
    if (error || !inside) {
        qCWarning(lcFolders) << "refusing to empty a folder outside the app's folders" << path;
        return Deletion::Refused;
    }

    std::vector<fs::path> items;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        items.push_back(it->path());
    if (error)
        return Deletion::NotListable;

    for (const fs::path &item : items) {
        // remove_all takes a link itself away and never descends through one.
        fs::remove_all(item, error);
        if (error)
            qCWarning(lcFolders) << "could not remove" << QFile::decodeName(item.c_str())
                                 << QString::fromStdString(error.message());
    }
    return Deletion::Done;
}

} // namespace velmorant::platform
