/*
 * Checks the keychain text helper, the remote database helper's timestamp conversion and root
 * reference, and the server helper's root reference when several threads read it first.
 * ScopedService installs a service for the length of a test and puts the previous one back
 * afterwards, so each test's keychain, database or auth exists only inside that test. readOnce
 * turns a callback-based single read into a plain value by running the event loop until the
 * callback fires. anyFileUnderHomeContains scans the test home, which shows whether a secret ever
 * reached disk.
 */
#include "core/backend/remote_database_helper.h"
#include "core/backend/server_helper.h"
#include "core/utils/keychain_helper.h"
#include "platform/backend/embedded_backend_auth.h"
#include "platform/backend/embedded_realtime_database.h"
#include "platform/backend/realtime_database.h"
#include "platform/keychain/in_memory_keychain.h"
#include "support/http_test_server.h"
#include "support/temp_home.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace velmorant;
using namespace velmorant::test;

namespace {
// install returns the service it replaces, and the destructor reinstalls that one, so nested
// scopes unwind in reverse order.
template<class Service> class ScopedService
{
public:
    explicit ScopedService(std::shared_ptr<Service> service)
        : m_service(service)
        , m_previous(Service::install(std::move(service)))
    {}
    ~ScopedService() { Service::install(m_previous); }
    Service &operator*() const { return *m_service; }
    Service *operator->() const { return m_service.get(); }

private:
    std::shared_ptr<Service> m_service;
    std::shared_ptr<Service> m_previous;
};

bool anyFileUnderHomeContains(const QByteArray &secret)
{
    // Hidden files and subdirectories are included so that dot files and nested stores are
    // searched too.
    QDirIterator files(testHome(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // A file that cannot be opened is skipped rather than counted as a match.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret))
            return true;
    }
    return false;
}

QVariant readOnce(const platform::DatabaseReference &reference)
{
    std::optional<QVariant> value;
    // The error argument is ignored; only the snapshot's value is kept.
    reference.observeSingleEvent(
        [&](platform::DataSnapshot snapshot, platform::OptionalError) { value = snapshot.value(); });
    EXPECT_TRUE(processEventsUntil([&] { return value.has_value(); }));
    // If the wait fails, the EXPECT records a failure and an invalid QVariant is returned.
    return value.value_or(QVariant());
}
} // namespace

TEST(KeychainHelper, StoresReadsAndRemovesTexts)
{
    ScopedService<platform::Keychain> keychain(std::make_shared<platform::InMemoryKeychain>());
    // Clearing a key that was never written leaves it absent.
    KeychainHelper::set(std::nullopt, "missing");
    EXPECT_EQ(KeychainHelper::get("missing"), std::nullopt);

    KeychainHelper::set("token", "twitterToken");
    KeychainHelper::set("secret", "twitterSecret");
    EXPECT_EQ(KeychainHelper::get("twitterToken"), "token");
    // Clearing one key leaves the other key's text in place.
    KeychainHelper::set(std::nullopt, "twitterToken");
    EXPECT_EQ(KeychainHelper::get("twitterToken"), std::nullopt);
    EXPECT_EQ(KeychainHelper::get("twitterSecret"), "secret");

    KeychainHelper::removeAllKeys();
    EXPECT_EQ(KeychainHelper::get("twitterSecret"), std::nullopt);
}

TEST(KeychainHelper, AFailingKeychainLosesTheWriteAndKeepsItNowhereElse)
{
    auto failing = std::make_shared<platform::InMemoryKeychain>();
    failing->setFailing(true);
    ScopedService<platform::Keychain> keychain(failing);
    // The write to a failing keychain is dropped, the backing store stays empty and no file under
    // the test home holds the text, so nothing falls back to disk.
    KeychainHelper::set("s3cr3t-token-value", "twitterToken");
    EXPECT_EQ(KeychainHelper::get("twitterToken"), std::nullopt);
    EXPECT_TRUE(failing->contents().empty());
    EXPECT_FALSE(anyFileUnderHomeContains("s3cr3t-token-value"));
    KeychainHelper::removeAllKeys();
}

TEST(RemoteDatabaseHelper, TimestampsAreWholeMillisecondsTruncatedTowardZero)
{
    // Each seconds value times 1000 is cut toward zero: -1.2345678 gives -1234 rather than -1235,
    // and 0.0009 s is 0.9 ms, so 0. The last case checks that a large value keeps its half second
    // exactly.
    const QList<QPair<double, qint64>> cases {
        {1.2345678, 1234}, {-1.2345678, -1234}, {0.0009, 0}, {-0.0009, 0}, {1768478400.5, 1768478400500}};
    for (const auto &[seconds, milliseconds] : cases)
        EXPECT_EQ(RemoteDatabaseHelper::convertDateToTimestamp(seconds), milliseconds) << seconds;
    // The QDateTime overload gives back a time before the epoch exactly.
    EXPECT_EQ(RemoteDatabaseHelper::convertDateToTimestamp(QDateTime::fromMSecsSinceEpoch(-1234, Qt::UTC)),
              -1234);
}

TEST(RemoteDatabaseHelper, GivesTheDefaultDatabasesRootAndTheSignedInUser)
{
    ScopedService<platform::RealtimeDatabase> database(
        std::make_shared<platform::EmbeddedRealtimeDatabase>(testHome() + "/backend"));
    ScopedService<platform::BackendAuth> auth(
        std::make_shared<platform::EmbeddedBackendAuth>(testHome() + "/backend"));
    RemoteDatabaseHelper helper;
    EXPECT_EQ(helper.loggedInUser(), std::nullopt);

    std::optional<platform::BackendUser> signedIn;
    auth->signInAnonymously(
        [&](std::optional<platform::BackendUser> user, platform::OptionalError) { signedIn = user; });
    ASSERT_TRUE(processEventsUntil([&] { return signedIn.has_value(); }));
    // The helper reads the installed auth service, so it sees the anonymous sign-in.
    EXPECT_EQ(helper.loggedInUser(), signedIn);

    EXPECT_TRUE(helper.ref().path().isEmpty());
    helper.ref().child("user/" + signedIn->uid).setValue(QVariantMap {{"name", "x"}});
    // The write goes through the helper and the read through the database service, which shows
    // that both use the same store.
    EXPECT_EQ(readOnce(database->reference("user/" + signedIn->uid + "/name")), "x");
}

TEST(ServerHelper, MakesTheRootReferenceOnceUnderConcurrentFirstReads)
{
    ScopedService<platform::RealtimeDatabase> database(
        std::make_shared<platform::EmbeddedRealtimeDatabase>(testHome() + "/backend"));
    ServerHelper server;
    RemoteDatabaseHelper older;
    EXPECT_EQ(server.remoteFunctions(), nullptr);

    std::vector<std::thread> readers;
    // Odd threads read through ServerHelper and even ones through RemoteDatabaseHelper; every root
    // has an empty path.
    for (int i = 0; i < 8; ++i) {
        readers.emplace_back([&, i] {
            const platform::DatabaseReference root = i % 2 ? server.database() : older.ref();
            EXPECT_TRUE(root.path().isEmpty());
        });
    }
    for (std::thread &reader : readers)
        reader.join();

    // A value written through the server's reference is read back through the older helper's, so
    // both resolve to one database.
    server.database().child("socialScore").setValue(7);
    EXPECT_EQ(readOnce(older.ref().child("socialScore")), 7);
}
