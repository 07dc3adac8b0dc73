/*
 * Fixes the app's folder paths once, in a lazily created shared instance guarded by a mutex,
 * creating each folder and recording the first failure as a platform::Error. The constructor needs
 * the support folder, the documents folder and the bundle name. Any one of them empty leaves every
 * path empty and records NoDataFolder. Otherwise the folders are made in order, and each still
 * gets its path even when creation fails.
 */
#include "file_helper.h"

#include "platform/files/app_folders.h"
#include "platform/foundation/bundle_info.h"

#include <QDir>

#include <memory>
#include <mutex>

namespace velmorant {

namespace {
std::mutex g_fileHelperMutex;
std::unique_ptr<FileHelper> g_fileHelper;

platform::Error folderError(FileHelper::ErrorCode code, const QString &description)
{
    return platform::Error{FileHelper::ErrorDomain, code, description, {}};
}
} // namespace

FileHelper &FileHelper::shared()
{
    std::lock_guard lock(g_fileHelperMutex);
    // The first call creates the instance, and later calls return the same one until
    // resetSharedForTesting.
    if (!g_fileHelper)
        g_fileHelper.reset(new FileHelper);
    return *g_fileHelper;
}

void FileHelper::resetSharedForTesting()
{
    std::lock_guard lock(g_fileHelperMutex);
    g_fileHelper.reset();
}

FileHelper::FileHelper()
{
    using platform::AppFolders;
    const QString supportFolder = AppFolders::applicationSupportFolder();
    const QString documents = AppFolders::documentsFolder();
    const QString bundleName = platform::BundleInfo::bundleName();
    if (supportFolder.isEmpty() || documents.isEmpty() || bundleName.isEmpty()) {
        m_error = folderError(NoDataFolder, QStringLiteral("The app's data folder is unknown: "
                                                           "set HOME or VELMORANT_DATA_HOME."));
        // Returning early leaves all three paths empty, and isValid() is false.
        return;
    }
    // Documents are made first, so when several folders fail, its failure is the one recorded.
    m_documentsPath = makeFolder(documents);
    m_applicationSupportPath = makeFolder(supportFolder + u'/' + bundleName);
    // The cache folder sits beside the support folder, not inside it.
    m_applicationCachePath = makeFolder(supportFolder + u'/' + bundleName + QStringLiteral("-Cache"));
}

// A folder that cannot be made still gives its path, but the first failure is kept for start-up.
QString FileHelper::makeFolder(const QString &path)
{
    // m_error is already set after an earlier failure, so later failures are not recorded.
    if (!platform::AppFolders::makePrivateFolder(path) && !m_error)
        m_error = folderError(FolderNotCreated,
                              QStringLiteral("The folder %1 could not be created.").arg(path));
    return path;
}

void FileHelper::deleteContentsOfDirectory(const QString &path)
{
    // Static, and it goes straight to AppFolders without touching the shared instance.
    platform::AppFolders::deleteContentsOfDirectory(path);
}

} // namespace velmorant
