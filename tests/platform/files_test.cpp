/*
 * Tests AppFolders: where the app's folders lie under a data root chosen from environment
 * variables, when emptying a folder is refused, and that private folders and files get owner-only
 * modes. Each test builds files, links and permissions under test::testHome with Qt and POSIX
 * calls, then checks through exists and stat. The deletion tests share one pattern: plant sentinel
 * files outside the app's folders, call deleteContentsOfDirectory, then check the Deletion result
 * and that the sentinels survived. setBeforeOpeningFolderHook is shared state, so the test that
 * sets it resets it before finishing.
 */
#include "platform/files/app_folders.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmorant;
using platform::AppFolders;
using Deletion = platform::AppFolders::Deletion;

namespace {

QString home()
{
    return test::testHome();
}

void writeFile(const QString &path)
{
    // Creates parent folders first; a failed ASSERT returns only from this helper, not from the
    // test.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

bool exists(const QString &path)
{
    // exists() follows links and reports false for a dangling one, so isSymLink also counts the
    // link itself.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// Sets an environment variable for one test; the listener gives every test fresh folders anyway.
class ScopedEnv
{
public:
    // Records both the old value and whether it was set at all, so the destructor can tell an
    // unset variable from an empty one.
    ScopedEnv(const char *name, const QString &value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Holds the caller's pointer, not a copy; every caller here passes a string literal.
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

} // namespace

TEST(AppFolders, LiveUnderTheAppsOwnDataFolderAndFollowTheEnvironment)
{
    // With no override the root is the usual ~/.local/share location, while caches go to
    // ~/.cache/velmorant.
    const QString root = home() + QStringLiteral("/.local/share/velmorant");
    EXPECT_EQ(AppFolders::dataRoot(), root);
    EXPECT_EQ(AppFolders::applicationSupportFolder(), root + QStringLiteral("/Application Support"));
    EXPECT_EQ(AppFolders::documentsFolder(), root + QStringLiteral("/Documents"));
    EXPECT_NE(AppFolders::documentsFolder(), home() + QStringLiteral("/Documents"));
    EXPECT_EQ(AppFolders::preferencesFolder(), root + QStringLiteral("/Preferences"));
    EXPECT_EQ(AppFolders::cachesFolder(), home() + QStringLiteral("/.cache/velmorant"));

    {
        // An absolute override becomes the root itself, and caches then move inside it as Caches.
        ScopedEnv dataHome("VELMORANT_DATA_HOME", home() + QStringLiteral("/custom"));
        EXPECT_EQ(AppFolders::dataRoot(), home() + QStringLiteral("/custom"));
        EXPECT_EQ(AppFolders::cachesFolder(), home() + QStringLiteral("/custom/Caches"));
    }
    {
        // A relative override yields empty paths rather than one resolved against the working
        // folder.
        ScopedEnv relative("VELMORANT_DATA_HOME", QStringLiteral("relative/data"));
        EXPECT_EQ(AppFolders::dataRoot(), QString());
        EXPECT_EQ(AppFolders::documentsFolder(), QString());
    }
    // Set after the two scopes have restored VELMORANT_DATA_HOME, so XDG_DATA_HOME alone decides
    // and gets /velmorant appended.
    ScopedEnv xdg("XDG_DATA_HOME", home() + QStringLiteral("/elsewhere"));
    EXPECT_EQ(AppFolders::dataRoot(), home() + QStringLiteral("/elsewhere/velmorant"));
}

TEST(AppFolders, DeletionRefusesEverythingThatIsNotStrictlyInsideTheAppsFolders)
{
    const QString root = AppFolders::dataRoot();
    const QString documents = AppFolders::documentsFolder();
    QDir().mkpath(documents);
    QDir().mkpath(AppFolders::cachesFolder());
    // Its path begins with the root's text, so only a check by whole path components tells it
    // apart.
    QDir().mkpath(home() + QStringLiteral("/.local/share/velmorantX"));
    QFile::link(home() + QStringLiteral("/Documents"), documents + QStringLiteral("/escape"));

    const QString sentinel = home() + QStringLiteral("/Documents/keep.txt");
    writeFile(sentinel);
    writeFile(root + QStringLiteral("/keep.txt"));
    writeFile(AppFolders::cachesFolder() + QStringLiteral("/keep.txt"));
    writeFile(home() + QStringLiteral("/.local/share/velmorantX/keep.txt"));

    struct Case
    {
        const char *why;
        QString path;
    };
    // Every case must be Refused: only strict descendants qualify, so the root and caches folder
    // themselves are refused too. The ".." case climbs four levels from Documents to home, landing
    // on ~/Documents.
    const Case cases[] = {
        {"empty", QString()},
        {"relative", QStringLiteral("Documents")},
        {"root of the file system", QStringLiteral("/")},
        {"home", home()},
        {"the user's documents", home() + QStringLiteral("/Documents")},
        {"the data root itself", root},
        {"the caches folder itself", AppFolders::cachesFolder()},
        {"a sibling sharing the root's name as prefix", home() + QStringLiteral("/.local/share/velmorantX")},
        {"climbing out with ..", documents + QStringLiteral("/../../../../Documents")},
        {"a link inside that points out", documents + QStringLiteral("/escape")},
        {"/tmp", QStringLiteral("/tmp")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppFolders::deleteContentsOfDirectory(c.path), Deletion::Refused) << c.why;

    // Refusal must leave every planted file in place, including one in the prefix-sharing sibling.
    EXPECT_TRUE(exists(sentinel));
    EXPECT_TRUE(exists(root + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(exists(AppFolders::cachesFolder() + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(exists(home() + QStringLiteral("/.local/share/velmorantX/keep.txt")));
}

TEST(AppFolders, DeletionRefusesADataRootThatHoldsTheHomeFolder)
{
    // With the data root set to home, the app's Documents folder is ~/Documents, yet emptying it
    // is still expected to be refused.
    ScopedEnv dataHome("VELMORANT_DATA_HOME", home());
    writeFile(home() + QStringLiteral("/Documents/keep.txt"));
    EXPECT_EQ(AppFolders::deleteContentsOfDirectory(home() + QStringLiteral("/Documents")),
              Deletion::Refused);
    EXPECT_TRUE(exists(home() + QStringLiteral("/Documents/keep.txt")));
}

TEST(AppFolders, DeletionEmptiesTheFolderRemovingLinksWithoutFollowingThem)
{
    const QString documents = AppFolders::documentsFolder();
    const QString outside = home() + QStringLiteral("/Documents");
    writeFile(outside + QStringLiteral("/keep.txt"));
    writeFile(documents + QStringLiteral("/a.txt"));
    writeFile(documents + QStringLiteral("/.hidden"));
    writeFile(documents + QStringLiteral("/sub/deeper/b.txt"));
    // Links to a folder, to a file, and one nested inside sub, all pointing outside the app's
    // folders.
    QFile::link(outside, documents + QStringLiteral("/link-to-folder"));
    QFile::link(outside + QStringLiteral("/keep.txt"), documents + QStringLiteral("/link-to-file"));
    QFile::link(outside, documents + QStringLiteral("/sub/nested-link"));

    // Done empties even hidden entries but keeps the folder; the outside keep.txt surviving shows
    // links were removed, not followed.
    EXPECT_EQ(AppFolders::deleteContentsOfDirectory(documents), Deletion::Done);
    EXPECT_TRUE(QDir(documents).exists());
    EXPECT_TRUE(QDir(documents)
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty());
    EXPECT_TRUE(exists(outside + QStringLiteral("/keep.txt")));

    // A link to a folder inside the app's folders is resolved before the check.
    writeFile(documents + QStringLiteral("/real/c.txt"));
    QDir().mkpath(AppFolders::cachesFolder());
    // The path lies under caches, but resolves to documents/real, which is inside the app's
    // folders, so deletion proceeds there.
    QFile::link(documents + QStringLiteral("/real"), AppFolders::cachesFolder() + QStringLiteral("/alias"));
    EXPECT_EQ(AppFolders::deleteContentsOfDirectory(AppFolders::cachesFolder() + QStringLiteral("/alias")),
              Deletion::Done);
    EXPECT_FALSE(exists(documents + QStringLiteral("/real/c.txt")));

    // A missing folder reports NotListable rather than Refused.
    EXPECT_EQ(AppFolders::deleteContentsOfDirectory(documents + QStringLiteral("/missing")),
              Deletion::NotListable);
}

TEST(AppFolders, AnItemThatCannotBeRemovedDoesNotStopTheOthers)
{
    const QString documents = AppFolders::documentsFolder();
    // The names sort one item before and one after the locked folder, so the later one's removal
    // shows a failure does not stop the pass.
    const QString locked = documents + QStringLiteral("/m-locked");
    const QString stuck = locked + QStringLiteral("/inside.txt");
    writeFile(documents + QStringLiteral("/a-first.txt"));
    writeFile(stuck);
    writeFile(documents + QStringLiteral("/z-last/b.txt"));

    // A read-only folder keeps its contents from an ordinary user; root ignores permissions, so there
    // the file inside is made immutable as well.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    bool immutable = false;
    auto setImmutable = [&](bool on) {
        // Opens the file, reads its flags and sets or clears the immutable bit; false if the open
        // or either ioctl fails.
        const int fd = ::open(QFile::encodeName(stuck).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    };
    // Root ignores folder permissions, so the test skips when the file cannot be made immutable,
    // restoring write permission first so the folder is left writable.
    if (::geteuid() == 0) {
        immutable = setImmutable(true);
        if (!immutable) {
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            GTEST_SKIP() << "running as root on a file system without immutable files";
        }
    }

    // Done even though one item stayed behind.
    EXPECT_EQ(AppFolders::deleteContentsOfDirectory(documents), Deletion::Done);
    EXPECT_FALSE(exists(documents + QStringLiteral("/a-first.txt")));
    EXPECT_FALSE(exists(documents + QStringLiteral("/z-last")));
    EXPECT_TRUE(exists(stuck));

    // Undoes both locks so the files can be removed after the test.
    if (immutable)
        setImmutable(false);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(AppFolders, DeletionNeverEntersAFolderSwappedForALinkAfterTheCheck)
{
    const QString documents = AppFolders::documentsFolder();
    const QString outside = home() + QStringLiteral("/Documents");
    writeFile(outside + QStringLiteral("/keep.txt"));
    writeFile(outside + QStringLiteral("/sub/keep.txt"));
    writeFile(documents + QStringLiteral("/top/a.txt"));
    writeFile(documents + QStringLiteral("/b-tree/inner/b.txt"));
    writeFile(documents + QStringLiteral("/c.txt"));
    // The hook matches its argument against swapAt as an exact string, so canonical paths are
    // used.
    const QString top = QFileInfo(documents + QStringLiteral("/top")).canonicalFilePath();
    const QString inner = QFileInfo(documents + QStringLiteral("/b-tree/inner")).canonicalFilePath();

    // At the moment deletion opens the folder, someone replaces it with a link to the user's files.
    QString swapAt;
    // Just before a folder is opened, moves it away and leaves a link to the user's files at the
    // same path.
    platform::AppFolders::setBeforeOpeningFolderHook([&](const QString &path) {
        if (path != swapAt)
            return;
        ASSERT_TRUE(QDir().rename(path, home() + QStringLiteral("/moved-") + QFileInfo(path).fileName()));
        ASSERT_TRUE(QFile::link(outside, path));
    });

    // The swap hits the requested folder itself, so the result is NotListable and nothing outside
    // is touched.
    swapAt = top; // the folder asked for, after the check
    EXPECT_EQ(AppFolders::deleteContentsOfDirectory(documents + QStringLiteral("/top")),
              Deletion::NotListable);
    EXPECT_TRUE(exists(outside + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(exists(outside + QStringLiteral("/sub/keep.txt")));

    // The swap hits a folder found while recursing: the link is removed, its target kept, and the
    // pass still returns Done.
    swapAt = inner; // a folder met inside while emptying: the link goes, what it points to stays
    EXPECT_EQ(AppFolders::deleteContentsOfDirectory(documents), Deletion::Done);
    // Resets the shared hook so later tests run without it.
    platform::AppFolders::setBeforeOpeningFolderHook({});
    EXPECT_TRUE(exists(outside + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(exists(outside + QStringLiteral("/sub/keep.txt")));
    EXPECT_TRUE(QDir(documents)
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty());
}

TEST(AppFolders, DeletionEmptiesAFolderItCannotRemove)
{
    const QString documents = AppFolders::documentsFolder();
    writeFile(documents + QStringLiteral("/ro/rw/y.txt"));
    // A read-only parent stops a non-root user from removing rw, but rw's own contents can still
    // be removed.
    QFile::setPermissions(documents + QStringLiteral("/ro"), QFile::ReadOwner | QFile::ExeOwner);

    EXPECT_EQ(AppFolders::deleteContentsOfDirectory(documents), Deletion::Done);
    if (::geteuid() != 0) { // root may remove inside a read-only folder
        EXPECT_TRUE(exists(documents + QStringLiteral("/ro/rw")));
        EXPECT_FALSE(exists(documents + QStringLiteral("/ro/rw/y.txt"))); // emptied though not removable
    }
    QFile::setPermissions(documents + QStringLiteral("/ro"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(AppFolders, PrivateFoldersAreTheOwnersAloneAndTheAppsOlderFoldersAreNarrowed)
{
    const auto mode = [](const QString &path) {
        struct stat status
        {
        };
        // Returns permission bits including set-id and sticky bits, or 0 when stat fails.
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0u;
    };
    // An earlier version made the data root open to everyone; a folder beside it is not the app's.
    const QString root = AppFolders::dataRoot();
    const QString outside = home() + QStringLiteral("/shared");
    // Both start at 0755: the data root belongs to the app, the folder beside it does not.
    for (const QString &folder : {root, outside}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    }
    const unsigned homeMode = mode(home());

    const QString inner = AppFolders::applicationSupportFolder() + QStringLiteral("/Velmorant");
    // Creating a folder inside narrows the root, Application Support and the new folder all to
    // 0700.
    ASSERT_TRUE(AppFolders::makePrivateFolder(inner));
    for (const QString &folder : {root, AppFolders::applicationSupportFolder(), inner})
        EXPECT_EQ(mode(folder), 0700u) << folder.toStdString();

    // Outside the app's folders only the new folder is made private; its parent and home keep
    // their modes.
    ASSERT_TRUE(AppFolders::makePrivateFolder(outside + QStringLiteral("/new")));
    EXPECT_EQ(mode(outside + QStringLiteral("/new")), 0700u);
    EXPECT_EQ(mode(outside), 0755u);
    EXPECT_EQ(mode(home()), homeMode);

    // Relative and empty paths are rejected rather than created.
    EXPECT_FALSE(AppFolders::makePrivateFolder(QStringLiteral("relative/folder")));
    EXPECT_FALSE(AppFolders::makePrivateFolder(QString()));
}

TEST(AppFolders, APrivateFileIsTheOwnersAloneWhateverTheUmaskAndReplacedWhole)
{
    // Under umask 022 a plain create gives 0644, so 0600 below shows the mode is set explicitly.
    const mode_t previousMask = ::umask(022);
    const QString folder = AppFolders::cachesFolder() + QStringLiteral("/Pictures");
    const QString file = folder + QStringLiteral("/1.png");
    ASSERT_TRUE(AppFolders::writePrivateFile(file, QByteArray("first, longer")));
    // Were the shorter write made in place without truncation, the file would read "second
    // longer"; reading exactly "second" shows a whole replacement.
    ASSERT_TRUE(AppFolders::writePrivateFile(file, QByteArray("second")));
    ::umask(previousMask);

    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("second"));
    struct stat status
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    // Only 1.png remains, so no temporary file from the replacement is left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList {QStringLiteral("1.png")}) << "no file left over";
    EXPECT_FALSE(AppFolders::writePrivateFile(QString(), QByteArray("x")));
}
