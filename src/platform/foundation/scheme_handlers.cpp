#include "scheme_handlers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace velmorant::platform {

namespace {

/// The desktop names of the session, lower-cased, most specific first ("XDG_CURRENT_DESKTOP").
QStringList currentDesktops()
{
    QStringList desktops;
    for (const QString &name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        desktops.append(name.toLower());
    return desktops;
}

QStringList applicationFolders()
{
    QStringList folders;
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(data + QStringLiteral("/applications"));
    return folders;
}

/// The association lists in the order the desktop looks them up: the user's configuration, the system's
/// configuration, then the deprecated places among the applications' data.
QStringList mimeAppsLists()
{
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    folders += applicationFolders();
    QStringList files;
    const QStringList desktops = currentDesktops();
    for (const QString &folder : folders) {
        for (const QString &desktop : desktops)
            files.append(folder + u'/' + desktop + QStringLiteral("-mimeapps.list"));
        files.append(folder + QStringLiteral("/mimeapps.list"));
    }
    return files;
}

/// Association lists and desktop files are a few kilobytes; the applications' declared types of a large
/// installation some hundred.
constexpr qint64 MaxListBytes = 1024 * 1024;

/// The bytes of a regular file of at most MaxListBytes, else none. Anything else under a list's name
/// would hold the caller up (a FIFO waits for a writer) or never end (a device such as /dev/zero), so it
/// is not opened; should the file be swapped for such a thing after the check, the open does not wait and
/// the file is checked again.
std::optional<QByteArray> smallRegularFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MaxListBytes)
        return std::nullopt;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    bool whole = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char chunk[16384];
    while (whole) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            whole = n == 0;
            break;
        }
        bytes.append(chunk, n);
        whole = bytes.size() <= MaxListBytes; // it grew since
    }
    ::close(fd);
    if (!whole)
        return std::nullopt;
    return bytes;
}

/// The values of the key in the key file's section, in file order (a file may repeat either).
QStringList sectionValues(const QByteArray &bytes, const QString &section, const QString &key)
{
    QStringList values;
    bool inSection = false;
    for (const QString &raw : QString::fromUtf8(bytes).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inSection = line == section;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inSection && equals > 0 && QStringView(line).left(equals).trimmed() == key)
            values.append(line.mid(equals + 1).trimmed());
    }
    return values;
}

/// The desktop files a key-file section lists for the type, in order.
QStringList listedDesktopFiles(const QString &path, const QString &section, const QString &type)
{
    const std::optional<QByteArray> bytes = smallRegularFile(path);
    if (!bytes)
        return {};
    QStringList found;
    for (const QString &value : sectionValues(*bytes, section, type)) {
        for (const QString &id : value.split(u';', Qt::SkipEmptyParts))
            found.append(id.trimmed());
    }
    return found;
}

/// The file of the installed desktop file of that id: the first applications folder that holds it
/// ("vendor-app.desktop" may live in "vendor/app.desktop"), or "" when none does. A copy in the user's
/// folder stands for the system's, hidden or not.
QString desktopFilePath(const QString &id, const QStringList &folders)
{
    if (!id.endsWith(QLatin1String(".desktop")) || id.contains(QLatin1String("..")) || id.contains(u'/'))
        return QString();
    QString nested = id;
    nested.replace(u'-', u'/');
    for (const QString &folder : folders) {
        for (const QString &path : {folder + u'/' + id, folder + u'/' + nested}) {
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return QString();
}

/// A desktop file's value with the key file's escapes undone ("\s" is a space).
QString unescaped(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        out += next == u's' ? QChar(u' ') : next == u't' ? QChar(u'\t') : next;
    }
    return out;
}

/// The program an Exec line starts: its first word, which may be quoted; "" when the quote never ends.
QString execProgram(const QString &exec)
{
    const QString line = unescaped(exec).trimmed();
    if (!line.startsWith(u'"')) {
        qsizetype end = 0;
        while (end < line.size() && !line[end].isSpace())
            ++end;
        return line.left(end);
    }
    QString program;
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (line[i] == u'"')
            return program;
        if (line[i] == u'\\' && i + 1 < line.size())
            ++i;
        program += line[i];
    }
    return QString();
}

bool isProgramThere(const QString &program)
{
    if (program.contains(u'/')) {
        const QFileInfo file(program);
        return file.isAbsolute() && file.isFile() && file.isExecutable();
    }
    return !program.isEmpty() && !QStandardPaths::findExecutable(program).isEmpty();
}

/// Whether the desktop file's program can start. The desktop's opener passes over one that cannot: a
/// hidden entry stands for a removed one, and an entry outlives its program when that goes without it.
bool canStart(const QString &desktopFile)
{
    const std::optional<QByteArray> bytes = smallRegularFile(desktopFile);
    if (!bytes)
        return false;
    const auto value = [&bytes](const QString &key) {
        const QStringList values = sectionValues(*bytes, QStringLiteral("[Desktop Entry]"), key);
        return values.isEmpty() ? QString() : values.first();
    };
    if (value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return false;
    const QString tryExec = value(QStringLiteral("TryExec"));
    if (!tryExec.isEmpty() && !isProgramThere(unescaped(tryExec)))
        return false;
    const QString exec = value(QStringLiteral("Exec"));
    if (exec.isEmpty())
        return value(QStringLiteral("DBusActivatable")) == QLatin1String("true");
    return isProgramThere(execProgram(exec));
}

QString firstThatCanStart(const QStringList &ids, const QStringList &folders)
{
    for (const QString &id : ids) {
        const QString path = desktopFilePath(id, folders);
        if (!path.isEmpty() && canStart(path))
            return id;
    }
    return QString();
}

/// The applications of a folder that declare the type: as its cache lists them, which the system's
/// package tools keep up to date, else (a folder nobody made a cache for, often the user's own) as their
/// desktop files say, in the order of their ids.
QStringList declaringApplications(const QString &folder, const QString &type)
{
    const QString cache = folder + QStringLiteral("/mimeinfo.cache");
    if (QFileInfo::exists(cache))
        return listedDesktopFiles(cache, QStringLiteral("[MIME Cache]"), type);
    QStringList ids;
    QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const std::optional<QByteArray> bytes = smallRegularFile(path);
        if (!bytes)
            continue;
        for (const QString &declared :
             sectionValues(*bytes, QStringLiteral("[Desktop Entry]"), QStringLiteral("MimeType"))) {
            if (declared.split(u';', Qt::SkipEmptyParts).contains(type, Qt::CaseInsensitive)) {
                ids.append(QDir(folder).relativeFilePath(path).replace(u'/', u'-'));
                break;
            }
        }
    }
    ids.sort();
    return ids;
}

} // namespace

QString SchemeHandlers::handler(const QString &scheme)
{
    // The desktop's own tool (xdg-mime) would be a child process the caller waits on; the files it reads
    // are small, so they are read here, in the order it reads them.
    const QString type = QStringLiteral("x-scheme-handler/") + scheme.toLower();
    const QStringList folders = applicationFolders();
    const QStringList lists = mimeAppsLists();
    for (const QString &section :
         {QStringLiteral("[Default Applications]"), QStringLiteral("[Added Associations]")}) {
        for (const QString &list : lists) {
            const QString handler = firstThatCanStart(listedDesktopFiles(list, section, type), folders);
            if (!handler.isEmpty())
                return handler;
        }
    }
    // Without an association: the defaults a distribution ships, then any application that declares the
    // type.
    for (const QString &folder : folders) {
        QString handler
            = firstThatCanStart(listedDesktopFiles(folder + QStringLiteral("/defaults.list"),
                                                   QStringLiteral("[Default Applications]"), type),
                                folders);
        if (handler.isEmpty())
            handler = firstThatCanStart(declaringApplications(folder, type), folders);
        if (!handler.isEmpty())
            return handler;
    }
    return QString();
}

} // namespace velmorant::platform
