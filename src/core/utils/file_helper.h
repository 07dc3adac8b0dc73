#pragma once

#include "platform/foundation/error.h"

#include <QString>

namespace velmorant {

/// The app's folders: documents, application support (named after the bundle) and its sibling cache
/// folder (the bundle name followed by "-Cache"). The paths are fixed when the shared instance is made
/// and only read afterwards.
///
/// When the app's data folder is unknown or a folder cannot be made, error() says so and start-up
/// stops on it, instead of the app writing to "" or to a folder that is not there.
class FileHelper
{
public:
    static inline const QString ErrorDomain = QStringLiteral("velmorant.files");
    enum ErrorCode : qint64 { NoDataFolder = 1, FolderNotCreated = 2 };

    static FileHelper &shared();
    /// Forgets the shared instance so that the next shared() fixes the paths of the current environment
    /// (each test has its own HOME). References to the old instance must not be used afterwards.
    static void resetSharedForTesting();

    const QString &documentsPath() const { return m_documentsPath; }
    const QString &applicationSupportPath() const { return m_applicationSupportPath; }
    const QString &applicationCachePath() const { return m_applicationCachePath; }

    bool isValid() const { return !m_error.has_value(); }
    const platform::OptionalError &error() const { return m_error; }

    /// Empties the folder (only inside the app's own folders; see platform::AppFolders). Reports nothing.
    static void deleteContentsOfDirectory(const QString &path);

private:
    FileHelper();
    QString makeFolder(const QString &path);

    QString m_documentsPath;
    QString m_applicationSupportPath;
    QString m_applicationCachePath;
    platform::OptionalError m_error;
};

} // namespace velmorant
