#include "json_lines_log.h"

#include "platform/dispatch/scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace velmorant::platform {

JsonLinesLog::JsonLinesLog(QString path, qint64 maxBytes)
    : m_path(std::move(path))
    , m_maxBytes(maxBytes)
{
}

bool JsonLinesLog::append(QJsonObject record)
{
    record.insert(QStringLiteral("time"), Scheduler::shared().now().toUTC().toString(Qt::ISODateWithMs));
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';

    std::lock_guard lock(m_mutex);
    // The folder may have been emptied by a reset since the last line.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    rotateIfNeeded(line.size());
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write(line) == line.size();
}

void JsonLinesLog::rotateIfNeeded(qint64 incomingBytes)
{
    const qint64 size = QFileInfo(m_path).size();
    if (size == 0 || size + incomingBytes <= m_maxBytes)
        return;
    QFile::remove(rotatedPath());
    QFile::rename(m_path, rotatedPath());
}

} // namespace velmorant::platform
