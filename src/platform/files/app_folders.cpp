/*
 * Derives the app's folders from the environment and guards what is written or removed under them.
 * Every check resolves paths with std::filesystem and compares them component by component,
 * through strictlyInside, against the data root and caches folder; usableRoot first drops roots
 * that are relative, resolve to '/', or hold the home folder. Deletion then stops relying on
 * paths: it reaches the checked folder through descriptors opened one component at a time without
 * following links, and empties it depth first with fstatat and unlinkat relative to those
 * descriptors.
 */
#include "app_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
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
    // An unknown root gives an empty folder rather than a path relative to the working directory.
    return root.isEmpty() ? QString() : root + u'/' + name;
}

fs::path toPath(const QString &path)
{
    // encodeName gives the local file-system bytes, so non-ASCII names survive the conversion.
    return fs::path(QFile::encodeName(path).toStdString());
}

// Whether `inner` lies below `outer`, component by component (so "/a/bc" is not inside "/a/b").
bool strictlyInside(const fs::path &inner, const fs::path &outer)
{
    // Paths iterate as '/' and then each name: '/a/b/c' has 4 elements and '/a/b' has 3, and the
    // first 3 match, so it is inside. '/a/b' itself has the same length and is not.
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
    // weakly_canonical resolves links in the part that exists, so a root reached through a link is
    // compared as its target.
    const fs::path resolved = fs::weakly_canonical(toPath(root), error);
    if (error || resolved == resolved.root_path())
        return std::nullopt;
    // A root below the home folder is accepted; only a home folder at or below the root is
    // refused.
    const fs::path home = fs::weakly_canonical(toPath(QDir::homePath()), error);
    if (error || home == resolved || strictlyInside(home, resolved))
        return std::nullopt;
    return resolved;
}

// O_RDONLY lets the folder be listed; O_NOFOLLOW makes opening a link fail with ELOOP.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// An open file descriptor, closed when it goes away.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    FileDescriptor(FileDescriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    FileDescriptor &operator=(FileDescriptor &&other) noexcept
    {
        // Swapping leaves the old descriptor in other, which closes it when it goes, so assigning
        // a temporary closes what was held.
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool isValid() const { return m_fd >= 0; }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Opens an absolute path whose links are all resolved, one component at a time from "/", refusing a
// component that is a link (or has become one).
FileDescriptor openResolvedFolder(const fs::path &folder)
{
    FileDescriptor current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    // std::next skips the root element, which the descriptor for '/' already stands for.
    std::vector<fs::path> components(std::next(folder.begin()), folder.end());
    for (std::size_t i = 0; current.isValid() && i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        // Folders on the way are opened O_PATH, which needs only search permission; only the last
        // is opened for reading. A failed open leaves -1 and ends the loop.
        const int flags = last ? kFolderFlags : (O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        current = FileDescriptor(::openat(current.get(), components[i].c_str(), flags));
    }
    return current;
}

// The names directly inside an open folder; none when it cannot be listed.
std::optional<std::vector<std::string>> namesIn(int folder)
{
    // fdopendir takes over the descriptor it is given and closedir closes it; the duplicate keeps
    // the caller's handle open.
    const int listing = ::dup(folder);
    if (listing < 0)
        return std::nullopt;
    DIR *dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return std::nullopt;
    }
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error; only errno tells the two apart.
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    const int failure = errno;
    ::closedir(dir);
    if (failure != 0)
        return std::nullopt;
    return names;
}

void warnNotRemoved(const QString &path, int error)
{
    qCWarning(lcFolders) << "could not remove" << path << QString::fromLocal8Bit(std::strerror(error));
}

std::function<void(const QString &)> &beforeOpeningFolder()
{
    static std::function<void(const QString &)> hook;
    return hook;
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

void AppFolders::setBeforeOpeningFolderHook(std::function<void(const QString &)> hook)
{
    beforeOpeningFolder() = std::move(hook);
}

bool AppFolders::makePrivateFolder(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    std::vector<fs::path> roots;
    for (const QString &root : {dataRoot(), cachesFolder()}) {
        if (const auto resolvedRoot = usableRoot(root))
            roots.push_back(*resolvedRoot);
    }
    const auto isOwn = [&roots](const fs::path &folder) {
        std::error_code error;
        const fs::path resolved = fs::weakly_canonical(folder, error);
        return !error && std::any_of(roots.begin(), roots.end(), [&](const fs::path &root) {
            return resolved == root || strictlyInside(resolved, root);
        });
    };

    fs::path current;
    for (const fs::path &part : toPath(QDir::cleanPath(path))) {
        current /= part;
        if (current == current.root_path())
            continue;
        // mkdir gives 0700 less the umask; an existing folder fails with EEXIST and is examined
        // instead.
        if (::mkdir(current.c_str(), S_IRWXU) == 0)
            continue;
        if (errno != EEXIST)
            return false;
        struct stat status = {};
        // lstat reports a link as a link, so only a real folder with group or other bits that is a
        // root or lies inside one is narrowed. Folders above the roots, such as the home folder's
        // parents, are left as they are.
        if (::lstat(current.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && (status.st_mode & 077) != 0
            && isOwn(current))
            ::chmod(current.c_str(), S_IRWXU);
    }
    // The result depends only on whether the folder exists as a folder at the end.
    return QFileInfo(path).isDir();
}

bool AppFolders::writePrivateFile(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty() || !makePrivateFolder(QFileInfo(path).absolutePath()))
        return false;
    // If any step fails, the chain stops before commit; QSaveFile then discards its temporary
    // file, and the old file stays.
    QSaveFile file(path);
    // A new file would be readable by everyone: the mode goes on the temporary file before any byte.
    return file.open(QIODevice::WriteOnly)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(bytes) == bytes.size() && file.commit();
}

AppFolders::Deletion AppFolders::deleteContentsOfDirectory(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        qCWarning(lcFolders) << "refusing to empty" << path;
        return Deletion::Refused;
    }
    std::error_code error;
    const fs::path requested = toPath(path);
    // canonical fails for a path that does not exist. weakly_canonical then resolves the part that
    // does, so a missing folder inside the roots passes the check and ends as NotListable.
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

    // The check was made on the resolved path; from here on the folder is reached through handles
    // that refuse links, so a folder swapped for a link after the check is not entered.
    const QString checked = QFile::decodeName(folder.c_str());
    if (beforeOpeningFolder())
        beforeOpeningFolder()(checked);
    FileDescriptor top = openResolvedFolder(folder);
    if (!top.isValid())
        return Deletion::NotListable;
    const std::optional<std::vector<std::string>> names = namesIn(top.get());
    if (!names)
        return Deletion::NotListable;

    // Folders still being emptied, deepest last: an explicit stack, as the depth comes from the disk.
    struct Level
    {
        FileDescriptor folder;
        QString path;
        std::string nameInParent;
        std::vector<std::string> names;
        std::size_t next = 0;
    };
    std::vector<Level> levels;
    // The top level has no name in a parent: it is emptied but never removed.
    levels.push_back(Level {std::move(top), checked, {}, *names});
    while (!levels.empty()) {
        Level &level = levels.back();
        if (level.next == level.names.size()) {
            // Moved out before pop_back, because level refers to the popped element; its
            // descriptor stays open until the folder has been removed through its parent's handle.
            const Level emptied = std::move(level);
            levels.pop_back();
            if (!levels.empty()
                && ::unlinkat(levels.back().folder.get(), emptied.nameInParent.c_str(), AT_REMOVEDIR) != 0)
                warnNotRemoved(emptied.path, errno);
            continue;
        }
        // A copy, not a reference: the push_back below may reallocate levels and leave level
        // dangling.
        const std::string name = level.names[level.next++];
        const int parent = level.folder.get();
        const QString itemPath = level.path + u'/' + QFile::decodeName(name.c_str());
        // A link, a file or anything else but a folder goes away as it is: unlinkat never follows.
        struct stat status;
        if (::fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            warnNotRemoved(itemPath, errno);
            continue;
        }
        if (!S_ISDIR(status.st_mode)) {
            if (::unlinkat(parent, name.c_str(), 0) != 0)
                warnNotRemoved(itemPath, errno);
            continue;
        }
        if (beforeOpeningFolder())
            beforeOpeningFolder()(itemPath);
        // O_NOFOLLOW fails with ELOOP for a link, and O_DIRECTORY fails with ENOTDIR for a file
        // put in its place after fstatat.
        FileDescriptor child(::openat(parent, name.c_str(), kFolderFlags));
        if (!child.isValid()) {
            // Swapped for a link or a file since: remove that, never what it points to.
            if ((errno == ELOOP || errno == ENOTDIR) && ::unlinkat(parent, name.c_str(), 0) == 0)
                continue;
            warnNotRemoved(itemPath, errno);
            continue;
        }
        std::optional<std::vector<std::string>> childNames = namesIn(child.get());
        // An unlistable folder gets no level of its own, so nothing tries to remove it and its
        // contents stay.
        if (!childNames) {
            warnNotRemoved(itemPath, errno);
            continue;
        }
        levels.push_back(Level {std::move(child), itemPath, name, std::move(*childNames)});
    }
    // Done even when items were left behind; those failures show only as warnings.
    return Deletion::Done;
}

} // namespace velmorant::platform
