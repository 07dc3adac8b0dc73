#pragma once

#include <QJsonObject>
#include <QString>
#include <mutex>

namespace velmorant::platform {

/// An append-only file of JSON objects, one per line, each stamped with the scheduler's time. When a
/// line would take the file past its size bound, the file becomes `<path>.1` (replacing the one
/// before) and a new file starts. Safe from any thread.
class JsonLinesLog
{
public:
    static constexpr qint64 defaultMaxBytes = 1024 * 1024;

    explicit JsonLinesLog(QString path, qint64 maxBytes = defaultMaxBytes);

    /// Appends the record with a "time" field (ISO 8601, UTC, milliseconds); false when it could not be
    /// written.
    bool append(QJsonObject record);

    const QString &path() const { return m_path; }
    QString rotatedPath() const { return m_path + QStringLiteral(".1"); }

private:
    void rotateIfNeeded(qint64 incomingBytes);

    std::mutex m_mutex;
    const QString m_path;
    const qint64 m_maxBytes;
};

} // namespace velmorant::platform
