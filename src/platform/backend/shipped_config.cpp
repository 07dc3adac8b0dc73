/*
 * Finds the shipped configuration file relative to the running program's folder.
 */
#include "shipped_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velmorant::platform {

QString ShippedConfig::path()
{
    // applicationDirPath needs an application object; without one the answer is empty.
    if (!QCoreApplication::instance())
        return {};
    const QString file = QDir::cleanPath(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(VELMORANT_SHIPPED_CONFIG)));
    return QFileInfo(file).isFile() ? file : QString();
}

} // namespace velmorant::platform
