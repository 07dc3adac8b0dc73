#pragma once

#include <QJsonObject>
#include <QString>
#include <mutex>

namespace velmorant::platform {

/// An append-only file of JSON objects, one per line, each stamped with the scheduler's time. When a
/// line would take the file past its size bound, the file becomes `<path>.1` (replacing the one
/// before) and a new file starts. The file stays open between lines; it is made readable by its owner
/// only. Safe from any thread.
class JsonLinesLog
{
public:
    static constexpr qint64 defaultMaxBytes = 1024 * 1024;

    explicit JsonLinesLog(QString path, qint64 maxBytes = defaultMaxBytes);
    ~JsonLinesLog();
    JsonLinesLog(const JsonLinesLog &) = delete;
    JsonLinesLog &operator=(const JsonLinesLog &) = delete;

    /// Appends the record with a "time" field (ISO 8601, UTC, milliseconds). True only when the whole
    /// line is in the file; a line that could not be written whole (a full disk, a size limit) is taken
    /// out again, so the file never holds a torn line.
    bool append(QJsonObject record);

    const QString &path() const { return m_path; }
    QString rotatedPath() const { return m_path + QStringLiteral(".1"); }

private:
    /// The open file, reopened when a reset has deleted it; its size in `size`. False when it cannot be
    /// opened.
    bool openFile(qint64 &size);
    void closeFile();

    std::mutex m_mutex;
    const QString m_path;
    const qint64 m_maxBytes;
    int m_fd = -1;
};

} // namespace velmorant::platform
