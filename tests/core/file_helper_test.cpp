/*
 * Tests FileHelper, which fixes the app's documents, support and cache folders once per shared
 * instance and creates them owner-only, together with the Utils wrappers over it. The fixture
 * resets the shared instance before and after each test and clears VELMORANT_DATA_HOME, so each
 * test computes its paths from its own home or from the override it sets. The cases cover a
 * relative data root, which must be rejected rather than resolved against the working folder, and
 * a root that cannot be made. They also cover the reset that empties documents and support but
 * keeps the cache and files reached through links.
 */
#include "core/utils/file_helper.h"
#include "core/utils/utils.h"
#include "platform/files/app_folders.h"
#include "platform/foundation/bundle_info.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace velmorant;
using platform::AppFolders;

namespace {

// Makes the parent folders first, then writes a one-byte file. The ASSERT inside returns only from
// this helper, so the calling test keeps running after a failed open.
void writeProbeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// exists() follows a symlink and is false for a dangling one, so isSymLink is checked too; a link
// left behind still counts as present.
bool exists(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// The shared instance fixes its paths once; every test has a new HOME, so each starts afresh.
class FileHelperTest : public ::testing::Test
{
protected:
    void SetUp() override { FileHelper::resetSharedForTesting(); }
    void TearDown() override
    {
        qunsetenv("VELMORANT_DATA_HOME");
        FileHelper::resetSharedForTesting();
    }
};

} // namespace

TEST_F(FileHelperTest, FoldersAreMadeInsideTheAppsDataFolder)
{
    const FileHelper &files = FileHelper::shared();
    const QString bundle = platform::BundleInfo::bundleName();
    ASSERT_TRUE(files.isValid());

    EXPECT_EQ(files.documentsPath(), AppFolders::documentsFolder());
    // The app's documents folder must not be the user's own Documents folder in the home.
    EXPECT_NE(files.documentsPath(), test::testHome() + QStringLiteral("/Documents"));
    EXPECT_EQ(files.applicationSupportPath(), AppFolders::applicationSupportFolder() + u'/' + bundle);
    EXPECT_EQ(files.applicationCachePath(),
              AppFolders::applicationSupportFolder() + u'/' + bundle + "-Cache");
    for (const QString &path :
         {files.documentsPath(), files.applicationSupportPath(), files.applicationCachePath()}) {
        EXPECT_TRUE(QFileInfo(path).isDir()) << path.toStdString();
        // Nobody else may look into the app's folders.
        EXPECT_EQ(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            << path.toStdString();
    }

    // The older names give the same folders.
    EXPECT_EQ(Utils::getDocumentsPath(), files.documentsPath());
    EXPECT_EQ(Utils::getApplicationSupportPath(), files.applicationSupportPath());
}

TEST_F(FileHelperTest, AnUnknownDataFolderIsReportedAndNothingIsDeleted)
{
    // An empty path must not stand for the working folder.
    const QString previousDir = QDir::currentPath();
    const QString workingDir = test::testHome() + QStringLiteral("/cwd");
    writeProbeFile(workingDir + QStringLiteral("/probe"));
    ASSERT_TRUE(QDir::setCurrent(workingDir));
    // A relative root must give no data folder, not a path under workingDir.
    qputenv("VELMORANT_DATA_HOME", "relative/data");

    const FileHelper &files = FileHelper::shared();
    EXPECT_FALSE(files.isValid());
    ASSERT_TRUE(files.error().has_value());
    EXPECT_EQ(files.error()->domain, FileHelper::ErrorDomain);
    EXPECT_EQ(files.error()->code, FileHelper::NoDataFolder);
    EXPECT_EQ(files.documentsPath(), QString());

    // With empty paths, deleting all app files must not touch the working folder, and the probe
    // file shows that nothing there was removed.
    Utils::deleteAllAppFiles();
    EXPECT_TRUE(exists(workingDir + QStringLiteral("/probe")));
    // Puts the working folder back for the tests that follow.
    QDir::setCurrent(previousDir);
}

TEST_F(FileHelperTest, AFolderThatCannotBeMadeIsReportedButKeepsItsPath)
{
    const QString root = test::testHome() + QStringLiteral("/data");
    // A file at the root path makes creating any folder beneath it fail.
    writeProbeFile(root); // a plain file where the data folder should be
    qputenv("VELMORANT_DATA_HOME", root.toUtf8());

    const FileHelper &files = FileHelper::shared();
    EXPECT_FALSE(files.isValid());
    EXPECT_EQ(files.error()->code, FileHelper::FolderNotCreated);
    // Even after the failure the paths are still computed from the root, unlike the relative case,
    // where they are empty.
    EXPECT_EQ(files.documentsPath(), root + QStringLiteral("/Documents"));
}

TEST_F(FileHelperTest, ResetEmptiesDocumentsAndSupportButKeepsTheCacheAndTheUsersFiles)
{
    const FileHelper &files = FileHelper::shared();
    const QString usersDocuments = test::testHome() + QStringLiteral("/Documents");
    writeProbeFile(usersDocuments + QStringLiteral("/mine.txt"));
    writeProbeFile(files.documentsPath() + QStringLiteral("/export.png"));
    writeProbeFile(files.applicationSupportPath() + QStringLiteral("/Store.sqlite"));
    writeProbeFile(files.applicationCachePath() + QStringLiteral("/ProfilePictures/42.png"));
    // A link inside the app's documents points at the user's Documents; the reset removes the link
    // without following it, as the surviving mine.txt shows.
    QFile::link(usersDocuments, files.documentsPath() + QStringLiteral("/shortcut"));

    Utils::deleteAllAppFiles();

    // Hidden and System are included so that dot files and links left behind also count as
    // leftovers.
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_TRUE(QDir(files.documentsPath()).entryList(everything).isEmpty());
    EXPECT_TRUE(QDir(files.applicationSupportPath()).entryList(everything).isEmpty());
    EXPECT_TRUE(exists(files.applicationCachePath() + QStringLiteral("/ProfilePictures/42.png")));
    EXPECT_TRUE(exists(usersDocuments + QStringLiteral("/mine.txt")));

    // Both helpers are called on folders outside the app's, the second on the file-system root,
    // and the user's file must survive both.
    Utils::deleteContentsOfDirectory(usersDocuments);
    FileHelper::deleteContentsOfDirectory(QStringLiteral("/"));
    EXPECT_TRUE(exists(usersDocuments + QStringLiteral("/mine.txt")));
}
