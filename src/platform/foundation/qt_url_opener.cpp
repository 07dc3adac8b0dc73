#include "qt_url_opener.h"

#include "platform/dispatch/scheduler.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <utility>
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

/// The association lists in the order the desktop looks them up: the user's configuration, the system's
/// configuration, then the deprecated places among the applications' data.
QStringList mimeAppsLists()
{
    QStringList folders;
    folders += QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(data + QStringLiteral("/applications"));
    QStringList files;
    const QStringList desktops = currentDesktops();
    for (const QString &folder : folders) {
        for (const QString &desktop : desktops)
            files.append(folder + u'/' + desktop + QStringLiteral("-mimeapps.list"));
        files.append(folder + QStringLiteral("/mimeapps.list"));
    }
    return files;
}

QStringList applicationFolders()
{
    QStringList folders;
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(data + QStringLiteral("/applications"));
    return folders;
}

/// Whether a desktop file of that id is installed ("vendor-app.desktop" may live in "vendor/app.desktop").
bool isInstalledDesktopFile(const QString &id, const QStringList &folders)
{
    if (!id.endsWith(QLatin1String(".desktop")) || id.contains(QLatin1String("..")))
        return false;
    QString nested = id;
    nested.replace(u'-', u'/');
    for (const QString &folder : folders) {
        if (QFileInfo(folder + u'/' + id).isFile() || QFileInfo(folder + u'/' + nested).isFile())
            return true;
    }
    return false;
}

/// Association lists are a few kilobytes; the applications' declared types of a large installation some
/// hundred.
constexpr qint64 MaxListBytes = 1024 * 1024;

/// The bytes of a regular file of at most MaxListBytes, else none. Anything else under a list's name
/// would hold the caller up (a FIFO waits for a writer) or never end (a device such as /dev/zero), so it
/// is not opened; should the file be swapped for such a thing after the check, the open does not wait and
/// the file is checked again.
std::optional<QByteArray> smallRegularFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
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

/// The desktop files a key-file section lists for the type, in order.
QStringList listedDesktopFiles(const QString &path, const QString &section, const QString &type)
{
    const std::optional<QByteArray> bytes = smallRegularFile(path);
    if (!bytes)
        return {};
    QStringList found;
    bool inSection = false;
    const QString prefix = type + u'=';
    for (const QString &raw : QString::fromUtf8(*bytes).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inSection = line == section;
            continue;
        }
        if (inSection && line.startsWith(prefix))
            found += line.mid(prefix.size()).split(u';', Qt::SkipEmptyParts);
    }
    return found;
}

QString firstInstalled(const QStringList &ids, const QStringList &folders)
{
    for (const QString &id : ids) {
        const QString trimmed = id.trimmed();
        if (isInstalledDesktopFile(trimmed, folders))
            return trimmed;
    }
    return QString();
}

} // namespace

bool QtUrlOpener::canOpenUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || scheme.isEmpty())
        return false;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    return !schemeHandler(scheme).isEmpty();
}

void QtUrlOpener::openUrl(const QUrl &url)
{
    openUrlReporting(url, {});
}

namespace {
/// The answers of one opening: true at most once, false at most once and last.
class OpenReport
{
public:
    OpenReport(QUrl url, UrlOpener::Outcome outcome)
        : m_url(std::move(url))
        , m_outcome(std::move(outcome))
    {
    }
    ~OpenReport() { cancelPresumption(); }
    OpenReport(const OpenReport &) = delete;
    OpenReport &operator=(const OpenReport &) = delete;

    /// Presumes the URL opened should the opener still be at it after the delay.
    void presumeOpenedAfter(const std::shared_ptr<OpenReport> &self, Duration delay)
    {
        std::weak_ptr<OpenReport> weak = self;
        m_presumption = Scheduler::shared().postAfter(delay, [weak] {
            if (const std::shared_ptr<OpenReport> report = weak.lock())
                report->opened();
        });
    }
    void opened()
    {
        cancelPresumption();
        if (m_outcome && !std::exchange(m_saidOpened, true))
            m_outcome(true);
    }
    void notOpened()
    {
        cancelPresumption();
        qWarning("No application opened %s", qPrintable(m_url.toDisplayString()));
        if (UrlOpener::Outcome outcome = std::exchange(m_outcome, nullptr))
            outcome(false);
    }

private:
    void cancelPresumption()
    {
        if (const TimerId id = std::exchange(m_presumption, 0))
            Scheduler::shared().cancel(id);
    }

    QUrl m_url;
    UrlOpener::Outcome m_outcome;
    bool m_saidOpened = false;
    TimerId m_presumption = 0;
};
} // namespace

void QtUrlOpener::openUrlReporting(const QUrl &url, Outcome outcome)
{
    auto report = std::make_shared<OpenReport>(url, std::move(outcome));
    // QDesktopServices starts the same opener detached, and so cannot tell whether it found a program.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        const bool opened = QDesktopServices::openUrl(url);
        MainQueue::async([report, opened] { opened ? report->opened() : report->notOpened(); });
        return;
    }
    // The opener's output goes where the app's goes; a browser it starts may write there long after.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto ended = std::make_shared<bool>(false);
    // A start that fails is told from inside start(): the answer comes on a later turn all the same.
    auto end = [process, ended, report](bool opened) {
        if (std::exchange(*ended, true))
            return;
        process->deleteLater();
        MainQueue::async([report, opened] { opened ? report->opened() : report->notOpened(); });
    };
    QObject::connect(process, &QProcess::finished, process, [end](int code, QProcess::ExitStatus status) {
        end(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [end](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(false);
    });
    report->presumeOpenedAfter(report, presumedOpenAfter);
    process->start(opener, {url.toString(QUrl::FullyEncoded)});
}

QString QtUrlOpener::schemeHandler(const QString &scheme)
{
    // The desktop's own tool (xdg-mime) would be a child process the caller waits on; the association
    // files it reads are small, so they are read here, in the order the desktop's own tool reads them.
    const QString type = QStringLiteral("x-scheme-handler/") + scheme.toLower();
    const QStringList folders = applicationFolders();
    const QStringList lists = mimeAppsLists();
    for (const QString &section :
         {QStringLiteral("[Default Applications]"), QStringLiteral("[Added Associations]")}) {
        for (const QString &list : lists) {
            const QString handler = firstInstalled(listedDesktopFiles(list, section, type), folders);
            if (!handler.isEmpty())
                return handler;
        }
    }
    // Without an association, any installed application that declares the type.
    for (const QString &folder : folders) {
        const QString handler = firstInstalled(listedDesktopFiles(folder + QStringLiteral("/mimeinfo.cache"),
                                                                  QStringLiteral("[MIME Cache]"), type),
                                               folders);
        if (!handler.isEmpty())
            return handler;
    }
    return QString();
}

} // namespace velmorant::platform
