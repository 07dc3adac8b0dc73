/*
 * Hands the folder operations of Utils to FileHelper.
 */
#include "file_helper.h"
#include "utils.h"

namespace velmorant {

// The folder operations have one implementation, FileHelper's, guards included.

QString Utils::getDocumentsPath()
{
    return FileHelper::shared().documentsPath();
}

QString Utils::getApplicationSupportPath()
{
    return FileHelper::shared().applicationSupportPath();
}

void Utils::deleteContentsOfDirectory(const QString &path)
{
    FileHelper::deleteContentsOfDirectory(path);
}

void Utils::deleteAllAppFiles()
{
    // Clears Documents first, then Application Support, each through the same call.
    deleteContentsOfDirectory(getDocumentsPath());
    deleteContentsOfDirectory(getApplicationSupportPath());
}

} // namespace velmorant

