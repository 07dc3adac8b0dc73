/*
 * Checks that resetting all app data through an AppLifeManager leaves no user behind. The first
 * test signs a user in through a scripted Twitter kit and runs the reset on the virtual clock. It
 * then expects the backend, the user manager and Twitter all signed out, with the backend folder
 * kept but emptied, so that a fresh EmbeddedBackendAuth reading that folder also finds nobody. The
 * second test fills the picture cache through the ImageManager from a local HTTP server and adds a
 * profile picture and a symbolic link from the cache to a folder outside it. It expects the reset
 * to empty the cache in memory and on disk while the profile picture and the linked file survive.
 */
#include "app_user_fixture.h"
#include "core/app/app_life_manager.h"
#include "core/utils/file_helper.h"
#include "platform/backend/embedded_backend_auth.h"
#include "platform/files/app_folders.h"
#include "platform/images/image_manager.h"
#include "shell/launch/app_life_dependencies.h"
#include "social/profiles/profile_operations.h"
#include "social/twitter/twitter_manager.h"
#include "support/http_test_server.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

using platform::OptionalError;

TEST(AppUserReset, TheResetSignsOutOfTwitterAndTheBackendAndEmptiesTheBackendsFolder)
{
    // The runPending calls below let the queued sign-in and reset work finish before the checks
    // that follow them.
    test::ScopedVirtualClock clock;
    test::AppUserFixture user;
    test::ScopedInstall<platform::Application, test::RecordingApplication> application;
    test::ScopedInstall<platform::WebsiteDataStore, test::HeldWebsiteDataStore> websiteData;
    auto kit = std::make_shared<test::ScriptedTwitterKit>();
    test::ScopedService<platform::TwitterKit> scopedKit(kit);
    // The scripted kit holds a Twitter session for user "111"; the TwitterManager check after the
    // reset expects it gone.
    kit->signIn(QStringLiteral("111"));
    std::shared_ptr<AppUser> signedIn;
    // The answer comes only through the callback, so signedIn stays null until the clock runs the
    // pending work.
    AppUserManager::sharedInstance().ensureLoginWithAuthProvider(
        Platform::none, {}, [&](std::shared_ptr<AppUser> answer, OptionalError) { signedIn = answer; });
    clock->runPending();
    ASSERT_TRUE(signedIn);
    const QDir backend(test::AppUserFixture::backendFolder());
    // The sign-in must have written something into the backend folder, or the emptiness check
    // after the reset would pass without proving anything; QDir::Hidden makes dot-files count.
    ASSERT_FALSE(backend.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // Only the user session is supplied here; the other dependencies keep their default values.
    AppLifeManager::Dependencies dependencies;
    dependencies.appUser = AppUserManager::lifeSession();
    // The manager is only kept alive by this statement, so runPending is needed to finish what
    // resetAllData queued.
    std::make_shared<AppLifeManager>(std::move(dependencies))->resetAllData();
    clock->runPending();

    EXPECT_FALSE(platform::BackendAuth::shared().currentUser());
    EXPECT_FALSE(AppUserManager::sharedInstance().loggedInUser());
    EXPECT_FALSE(TwitterManager::isUserLoggedIn());
    // The folder itself must survive; only its entries go.
    EXPECT_TRUE(backend.exists());
    EXPECT_TRUE(backend.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // Nothing of the user survives a restart either.
    EXPECT_FALSE(platform::EmbeddedBackendAuth(backend.path()).currentUser());
}

// Encodes an 8 by 8 solid-colour image as PNG bytes in memory, so the server and the profile
// picture both hold a real, decodable image.
QByteArray tinyPng()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Parent folders are created first; the result is false if mkpath, open or the write fails, or if
// fewer than data.size() bytes were written.
bool writeCacheFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
        && file.write(data) == data.size();
}

TEST(AppUserReset, TheResetEmptiesThePictureCacheButKeepsTheProfilePicturesAndFollowsNoLink)
{
    test::ScopedVirtualClock clock;
    test::AppUserFixture user;
    test::ScopedInstall<platform::Application, test::RecordingApplication> application;
    test::ScopedInstall<platform::WebsiteDataStore, test::HeldWebsiteDataStore> websiteData;
    test::HttpTestServer server;
    server.route("GET", "/picture.png", test::HttpTestResponse {200, {}, tinyPng()});

    // A picture downloaded through the app's picture service, kept in memory and on disk.
    platform::ImageManager &images = platform::ImageManager::shared();
    const QUrl address = server.url(QStringLiteral("/picture.png"));
    bool loaded = false;
    // The callback only records whether an image came back; the download goes over a real socket,
    // so the event loop is spun below until it lands.
    images.loadImageWithURL(address, 0, [&](std::optional<platform::Image> image, QByteArray, OptionalError) {
        loaded = image.has_value();
    });
    ASSERT_TRUE(test::processEventsUntil([&] { return loaded; }));
    const QString cached = images.diskCacheFileForURL(address);
    // The disk copy can appear after the load callback, hence a second wait.
    ASSERT_TRUE(test::processEventsUntil([&] { return QFile::exists(cached); }));
    ASSERT_TRUE(images.memoryCachedImage(address));
    const QString caches = platform::AppFolders::cachesFolder();
    // Ensures the later emptiness check on caches/ImageCache looks at the folder this picture
    // really lives in.
    ASSERT_TRUE(cached.startsWith(caches + QStringLiteral("/ImageCache/")));
    // A profile picture beside it, and a link in the picture cache to a file of the user's.
    FileHelper::resetSharedForTesting();
    const QString profilePicture = FileHelper::shared().applicationCachePath() + QLatin1Char('/')
        + ProfileOperations::PicturesFolderName + QStringLiteral("/111.png");
    ASSERT_TRUE(writeCacheFile(profilePicture, tinyPng()));
    const QString usersFile = test::testHome() + QStringLiteral("/Notes/keep.txt");
    ASSERT_TRUE(writeCacheFile(usersFile, "mine"));
    // The link points at the folder holding the user's Notes file; the reset must remove the link
    // without deleting what it points to.
    ASSERT_TRUE(QFile::link(QFileInfo(usersFile).path(), caches + QStringLiteral("/ImageCache/notes")));

    // Unlike the first test, this builds the shell's full dependency set through
    // appLifeDependencies.
    std::make_shared<AppLifeManager>(appLifeDependencies(nullptr))->resetAllData();

    // The memory copy is expected gone at once, while the disk removal is polled.
    EXPECT_FALSE(images.memoryCachedImage(address));
    EXPECT_TRUE(test::processEventsUntil([&] { return !QFile::exists(cached); }));
    EXPECT_TRUE(test::processEventsUntil([&] {
        // QDir::System is included so a leftover symbolic link, even a dangling one, still counts
        // as an entry.
        return QDir(caches + QStringLiteral("/ImageCache"))
            .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }));
    // The profile picture and the linked file must both outlive the reset.
    EXPECT_TRUE(QFile::exists(profilePicture));
    EXPECT_TRUE(QFile::exists(usersFile));
    FileHelper::resetSharedForTesting();
}

} // namespace
} // namespace velmorant
