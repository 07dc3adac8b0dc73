/*
 * Appends one JSON line per call to a file kept open between calls, under a mutex so that lines
 * from different threads never interleave. append stamps and serialises the record outside the
 * lock. openFile then checks that the descriptor still names a linked file, reopens it if not, and
 * reports its size. If the line would push a non-empty file past the bound, the file is renamed to
 * the rotated path and a fresh one opened.
 */
#include "json_lines_log.h"

#include "platform/dispatch/scheduler.h"
#include "platform/files/app_folders.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcLog, "velmorant.analytics.log")

// Writes all of `bytes`, going on after a short write; false on the first error.
bool writeAll(int fd, const char *bytes, qsizetype size)
{
    // A write may take fewer bytes than asked; the loop carries on from there and retries a write
    // interrupted by a signal.
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            // A write of zero bytes would loop forever, so it becomes an error with errno set for
            // the caller's message.
            errno = EIO;
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}
} // namespace

JsonLinesLog::JsonLinesLog(QString path, qint64 maxBytes)
    : m_path(std::move(path))
    , m_maxBytes(maxBytes)
{
}

JsonLinesLog::~JsonLinesLog()
{
    closeFile();
}

void JsonLinesLog::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool JsonLinesLog::openFile(qint64 &size)
{
    struct stat status;
    // The file (or its whole folder) may have been deleted by a reset since the last line.
    if (m_fd >= 0 && (::fstat(m_fd, &status) != 0 || status.st_nlink == 0))
        closeFile();
    if (m_fd < 0) {
        const QByteArray file = QFile::encodeName(m_path);
        if (!AppFolders::makePrivateFolder(QFileInfo(m_path).absolutePath()))
            return false;
        // O_APPEND puts every write at the end of the file; the 0600 mode applies only when the
        // file is created.
        m_fd = ::open(file.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0 || ::fstat(m_fd, &status) != 0) {
            qCWarning(lcLog) << "cannot open" << m_path << std::strerror(errno);
            closeFile();
            return false;
        }
    }
    size = status.st_size;
    return true;
}

bool JsonLinesLog::append(QJsonObject record)
{
    record.insert(QStringLiteral("time"), Scheduler::shared().now().toUTC().toString(Qt::ISODateWithMs));
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';

    std::lock_guard lock(m_mutex);
    qint64 size = 0;
    if (!openFile(size))
        return false;
    // The size > 0 test lets a line bigger than the bound still go into an empty file: with a
    // bound of 100 and a 150-byte line, the empty file takes it instead of rotating again.
    if (size > 0 && size + line.size() > m_maxBytes) {
        closeFile();
        const QByteArray file = QFile::encodeName(m_path);
        if (::rename(file.constData(), QFile::encodeName(rotatedPath()).constData()) != 0)
            qCWarning(lcLog) << "cannot rotate" << m_path << std::strerror(errno);
        if (!openFile(size))
            return false;
    }
    if (writeAll(m_fd, line.constData(), line.size()))
        return true;
    // Kept before ftruncate can overwrite errno.
    const int error = errno;
    // Whatever part of the line went in comes out again, so that the next line starts on a line.
    if (::ftruncate(m_fd, size) != 0 && errno != EINVAL)
        qCWarning(lcLog) << "cannot take a torn line out of" << m_path << std::strerror(errno);
    qCWarning(lcLog) << "cannot write to" << m_path << std::strerror(error);
    return false;
}

} // namespace velmorant::platform
