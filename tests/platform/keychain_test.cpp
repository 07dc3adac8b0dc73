/*
 * Checks the keychain layer. It covers InMemoryKeychain's storage and its failing mode, and
 * Keychain::install swapping the shared keychain. It also covers QtKeychainStore with the session
 * bus out of reach. The last test captures Qt warnings through a message handler and then searches
 * every file under the test home for the secret. So a store that cannot reach a Secret Service
 * must fail, must not leave the secret on disk, and must warn exactly once.
 */
#include "platform/keychain/in_memory_keychain.h"
#include "platform/keychain/qt_keychain_store.h"
#include "support/no_session_bus.h"
#include "support/temp_home.h"

#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QUuid>

#include <gtest/gtest.h>

using namespace velmorant;
using namespace velmorant::platform;

namespace {

// Whether any file under HOME holds the bytes (the secret must never reach a plain file).
bool anyFileUnderHomeHolds(const QByteArray &needle)
{
    // Hidden and system files are included and subdirectories are walked; a file that does not
    // open is skipped.
    QDirIterator it(test::testHome(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}

// Filled by recordWarning, which as a plain message handler cannot capture anything; the test
// clears it before installing the handler.
QStringList g_warnings;
void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Only warnings are kept; messages of every other type are ignored.
    if (type == QtWarningMsg)
        g_warnings.append(message);
}

} // namespace

TEST(InMemoryKeychain, StoresReadsAndRemoves)
{
    InMemoryKeychain keychain;
    EXPECT_EQ(keychain.get(QStringLiteral("token")), std::nullopt);
    EXPECT_TRUE(keychain.set(QStringLiteral("token"), QStringLiteral("abc")));
    EXPECT_TRUE(keychain.set(QStringLiteral("secret"), QStringLiteral("def")));
    EXPECT_EQ(keychain.get(QStringLiteral("token")), QStringLiteral("abc"));
    EXPECT_TRUE(keychain.remove(QStringLiteral("token")));
    // Removing a key that was never stored still reports success.
    EXPECT_TRUE(keychain.remove(QStringLiteral("never stored")));
    EXPECT_EQ(keychain.get(QStringLiteral("token")), std::nullopt);

    keychain.removeAll();
    EXPECT_TRUE(keychain.contents().empty());
}

TEST(InMemoryKeychain, AFailingKeychainLosesWritesAndReadsNothing)
{
    InMemoryKeychain keychain;
    keychain.set(QStringLiteral("kept"), QStringLiteral("old"));
    keychain.setFailing(true);
    EXPECT_FALSE(keychain.set(QStringLiteral("token"), QStringLiteral("abc")));
    EXPECT_EQ(keychain.get(QStringLiteral("kept")), std::nullopt);
    // removeAll while failing removes nothing: after failing is turned off, the earlier value is
    // still there and the failed write is not.
    keychain.removeAll();

    keychain.setFailing(false);
    EXPECT_EQ(keychain.get(QStringLiteral("token")), std::nullopt);
    EXPECT_EQ(keychain.get(QStringLiteral("kept")), QStringLiteral("old"));
}

TEST(Keychain, InstalledKeychainIsTheSharedOne)
{
    auto fake = std::make_shared<InMemoryKeychain>();
    // install returns the keychain it replaced, which is put back at the end so later tests see
    // the original.
    auto previous = Keychain::install(fake);
    Keychain::shared().set(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(fake->get(QStringLiteral("k")), QStringLiteral("v"));
    Keychain::install(previous);
}

// The system keychain can't run here (no Secret Service): it must fail at once, never hang, never put the
// secret into a file, and say once why it fails.
TEST(QtKeychainStore, WithoutASecretServiceFailsCleanlyAndWritesNoFile)
{
    test::NoSessionBus noBus;
    // A random service name and a random secret keep this run apart from any other and make the
    // file search exact.
    QtKeychainStore store(QStringLiteral("velmorant-test-")
                          + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString secret = QStringLiteral("s3cr3t-") + QUuid::createUuid().toString(QUuid::WithoutBraces);

    g_warnings.clear();
    // The handler captures warnings only across the store calls; the previous handler is restored
    // before anything is asserted.
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    EXPECT_FALSE(store.set(QStringLiteral("token"), secret));
    EXPECT_EQ(store.get(QStringLiteral("token")), std::nullopt);
    EXPECT_FALSE(store.set(QtKeychainStore::IndexKey, secret));
    store.removeAll();
    qInstallMessageHandler(previous);
    EXPECT_FALSE(anyFileUnderHomeHolds(secret.toUtf8()));

    ASSERT_EQ(g_warnings.size(), 1) << g_warnings.join('\n').toStdString();
    EXPECT_TRUE(g_warnings.first().contains(QStringLiteral("no D-Bus session bus to reach a Secret Service")))
        << g_warnings.first().toStdString();
}
