/*
 * Tests embedded backend services that keep their state in files in one folder: anonymous sign-in,
 * a table of remote function results, messaging with no token, and Backend::configure installing
 * all of them as the shared instances. Answers come later, not during the call: the helpers signIn
 * and call record the callbacks, run the virtual clock's pending work and expect exactly one
 * answer. Tests that configure the shared services remove them with install(nullptr), so that
 * later tests start without them.
 */
#include "platform/backend/backend.h"
#include "platform/backend/embedded_backend_auth.h"
#include "platform/backend/embedded_messaging.h"
#include "platform/backend/embedded_realtime_database.h"
#include "platform/backend/embedded_remote_config.h"
#include "platform/backend/embedded_remote_functions.h"
#include "support/temp_home.h"
#include "support/virtual_scheduler.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace velmorant;
using namespace velmorant::platform;

namespace {

class BackendServicesTest : public ::testing::Test
{
protected:
    QString folder() const { return test::testHome() + QStringLiteral("/backend"); }

    std::pair<std::optional<BackendUser>, OptionalError> signIn(BackendAuth &auth)
    {
        QList<std::pair<std::optional<BackendUser>, OptionalError>> answers;
        auth.signInAnonymously([&](std::optional<BackendUser> user, OptionalError error) {
            answers.append({user, error});
        });
        // The callback must not run inside signInAnonymously.
        EXPECT_TRUE(answers.isEmpty()) << "answered before the call returned";
        clock->runPending();
        EXPECT_EQ(answers.size(), 1);
        // With no answer, value(0) gives an empty user and no error.
        return answers.value(0);
    }

    std::pair<QVariant, OptionalError> call(RemoteFunctions &functions, const QString &name)
    {
        QList<std::pair<QVariant, OptionalError>> answers;
        functions.call(name, {}, [&](QVariant data, OptionalError error) { answers.append({data, error}); });
        clock->runPending();
        EXPECT_EQ(answers.size(), 1);
        return answers.value(0);
    }

    test::ScopedVirtualClock clock;
};

TEST_F(BackendServicesTest, TheAnonymousUserSurvivesARestartUntilSignedOut)
{
    QString uid;
    {
        EmbeddedBackendAuth auth(folder());
        EXPECT_FALSE(auth.currentUser());
        const auto [user, error] = signIn(auth);
        ASSERT_TRUE(user);
        EXPECT_FALSE(error);
        uid = user->uid;
        // The test expects a uid of 28 characters.
        EXPECT_EQ(uid.size(), 28);
        EXPECT_EQ(auth.currentUser(), user);
        // Signing in again while signed in gives back the same user.
        EXPECT_EQ(signIn(auth).first, user) << "signing in again keeps the user";
    }
    {
        EmbeddedBackendAuth auth(folder());
        ASSERT_TRUE(auth.currentUser());
        EXPECT_EQ(auth.currentUser()->uid, uid);
        // signOut returns no error on success.
        EXPECT_FALSE(auth.signOut());
        EXPECT_FALSE(auth.currentUser());
    }
    EmbeddedBackendAuth auth(folder());
    EXPECT_FALSE(auth.currentUser());
    // A sign-in after signing out makes a new user with another uid.
    EXPECT_NE(signIn(auth).first.value_or(BackendUser {}).uid, uid);
}

TEST_F(BackendServicesTest, ASignInThatCannotBeKeptFails)
{
    // A plain file where the folder should be, so the service cannot keep its file there.
    const QString blocker = test::testHome() + QStringLiteral("/not-a-folder");
    QFile(blocker).open(QIODevice::WriteOnly);
    EmbeddedBackendAuth auth(blocker);
    const auto [user, error] = signIn(auth);
    EXPECT_FALSE(user);
    // The sign-in fails with StorageFailed, and no user is left signed in.
    EXPECT_EQ(error.value_or(Error {}).code, BackendAuthErrorStorageFailed);
    EXPECT_FALSE(auth.currentUser());
}

TEST_F(BackendServicesTest, RemoteFunctionsAnswerFromTheirTable)
{
    QDir().mkpath(folder());
    QFile table(folder() + u'/' + EmbeddedRemoteFunctions::fileName());
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // The table gives function names with a bool, a number and a list as results.
    table.write(R"({"isZodIzevodPublicationAvailable": true, "overridden": 1, "list": [1, "a"]})");
    table.close();

    EmbeddedRemoteFunctions functions(folder());
    // setResult overrides a table entry of the same name and adds names the table lacks.
    functions.setResult("overridden", "in code");
    functions.setResult("inCodeOnly", QVariantMap {{"k", 2}});

    EXPECT_EQ(call(functions, "isZodIzevodPublicationAvailable").first, QVariant(true));
    EXPECT_EQ(call(functions, "list").first, QVariant(QVariantList {1, "a"}));
    EXPECT_EQ(call(functions, "overridden").first, QVariant("in code"));
    EXPECT_EQ(call(functions, "inCodeOnly").first, QVariant(QVariantMap {{"k", 2}}));

    // An unknown name gives an invalid QVariant and a NotFound error in the functions' domain.
    const auto [data, error] = call(functions, "unknown");
    EXPECT_FALSE(data.isValid());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, RemoteFunctionsErrorDomain);
    EXPECT_EQ(error->code, RemoteFunctionsErrorNotFound);
}

TEST_F(BackendServicesTest, MessagingHasNoTokenHere)
{
    int answers = 0;
    // The service is a temporary that is gone before runPending, yet the test expects its answer
    // to come once, with no token and no error.
    EmbeddedMessaging().token([&](std::optional<QString> token, OptionalError error) {
        ++answers;
        EXPECT_FALSE(token);
        EXPECT_FALSE(error);
    });
    clock->runPending();
    EXPECT_EQ(answers, 1);
}

TEST_F(BackendServicesTest, ConfigureInstallsTheEmbeddedServicesInOneFolder)
{
    // An empty variable leaves remote config without a source, so its fetch reads nothing.
    qputenv(EmbeddedRemoteConfig::SourceVariable, "");
    Backend::configure(folder());

    signIn(BackendAuth::shared());
    EXPECT_TRUE(QFile::exists(folder() + u'/' + EmbeddedBackendAuth::fileName()));
    RealtimeDatabase::shared().reference("a").setValue(1);
    clock->runPending();
    EXPECT_TRUE(QFile::exists(folder() + u'/' + EmbeddedRealtimeDatabase::fileName()));
    // An empty callback is accepted; the test only checks that the kept file is written.
    RemoteConfigService::shared().fetchAndActivate({});
    clock->runPending();
    EXPECT_TRUE(QFile::exists(folder() + u'/' + EmbeddedRemoteConfig::fileName()));
    // The configured functions table has no "none", so the call fails with NotFound.
    EXPECT_EQ(call(RemoteFunctions::shared(), "none").second.value_or(Error {}).code,
              RemoteFunctionsErrorNotFound);

    // Without a configuration, the services live in the app's application-support folder.
    BackendAuth::install(nullptr);
    RealtimeDatabase::install(nullptr);
    RemoteConfigService::install(nullptr);
    RemoteFunctions::install(nullptr);
    Messaging::install(nullptr);
    EXPECT_TRUE(Backend::defaultFolder().startsWith(test::testHome()));
    signIn(BackendAuth::shared());
    EXPECT_TRUE(QFile::exists(Backend::defaultFolder() + u'/' + EmbeddedBackendAuth::fileName()));
    // The sign-in above installed a shared auth in the default folder, so it is removed again.
    BackendAuth::install(nullptr);
}

TEST_F(BackendServicesTest, TheFilesOfTheServicesAreForTheOwnerAlone)
{
    // Files the process makes are readable by everyone under this mask.
    const mode_t previousMask = ::umask(022);
    // The umask is process-wide, so it is restored when the test ends.
    const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
    qputenv(EmbeddedRemoteConfig::SourceVariable, "");
    Backend::configure(folder());
    // Removes the shared services even if an ASSERT below ends the test early.
    const auto uninstall = qScopeGuard([] {
        BackendAuth::install(nullptr);
        RealtimeDatabase::install(nullptr);
        RemoteConfigService::install(nullptr);
        RemoteFunctions::install(nullptr);
        Messaging::install(nullptr);
    });
    signIn(BackendAuth::shared());
    RealtimeDatabase::shared().reference("a").setValue(1);
    RemoteConfigService::shared().fetchAndActivate({});
    clock->runPending();

    const QString database = folder() + u'/' + EmbeddedRealtimeDatabase::fileName();
    // The database file and its -wal and -shm companions are checked as well as the auth and
    // remote-config files.
    for (const QString &file :
         {folder() + u'/' + EmbeddedBackendAuth::fileName(), database, database + QStringLiteral("-wal"),
          database + QStringLiteral("-shm"), folder() + u'/' + EmbeddedRemoteConfig::fileName()}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0) << file.toStdString();
        // Under umask 022 a file would get 0644; the test expects 0600, owner read and write only.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file.toStdString();
    }
}

} // namespace
