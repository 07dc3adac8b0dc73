/*
 * Tests for Utils' persistent variables, which live in the UserDefaults standard store, and for
 * its in-memory global variables. Each test starts from a freshly reset store, and restart()
 * resets it again mid-test, so a later read has to come from what was stored. The checks cover
 * types surviving a restart (bool, int, float, date-time, a nested map of 64-bit integers), the
 * defaults for missing keys, writes and removals reaching the store's file, and globals that never
 * touch the store.
 */
#include "core/utils/utils.h"
#include "platform/settings/user_defaults.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace velmorant;
using platform::UserDefaults;

namespace {

// Every test has a new HOME; the standard store is reopened there, and "restarting" reopens it again.
class PersistentVariables : public ::testing::Test
{
protected:
    // Resetting before and after keeps a value written by one test from reaching the next.
    void SetUp() override { UserDefaults::resetStandardForTesting(); }
    void TearDown() override { UserDefaults::resetStandardForTesting(); }
    // Same reset as SetUp but in the middle of a test, so the values read afterwards come back
    // through the store.
    static void restart() { UserDefaults::resetStandardForTesting(); }
};

} // namespace

TEST_F(PersistentVariables, TypedSettersSurviveARestartWithTheirTypes)
{
    Utils::setPersistentBoolVariable(QStringLiteral("flag"), true);
    Utils::setPersistentIntVariable(QStringLiteral("count"), -7);
    // The int argument 7 goes through the float setter. The typeId check below expects
    // QMetaType::Float in the store, not Int.
    Utils::setPersistentFloatVariable(QStringLiteral("ratio"), 7);
    // Millisecond precision in UTC; the equality check below needs both the milliseconds and the
    // time spec to survive the round trip.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1760000000123, Qt::UTC);
    Utils::setPersistentVariable(QStringLiteral("appLatestVersionLastUpdate"), when);
    // A nested map whose value is a qlonglong; the check below expects QMetaType::LongLong back,
    // so the nested value is not narrowed.
    Utils::setPersistentVariable(QStringLiteral("followerCountHistory"),
                                 QVariantMap {{QStringLiteral("2026-01-15"), qlonglong(1234)}});
    restart();

    EXPECT_TRUE(Utils::getPersistentBoolVariable(QStringLiteral("flag")));
    EXPECT_EQ(Utils::getPersistentIntVariable(QStringLiteral("count")), -7);
    // A whole number stored as a float reads back as 7.0, and is a float in the store.
    EXPECT_EQ(Utils::getPersistentFloatVariable(QStringLiteral("ratio")), 7.0f);
    EXPECT_EQ(Utils::getPersistentVariable(QStringLiteral("ratio")).typeId(), QMetaType::Float);
    EXPECT_EQ(Utils::getPersistentVariable(QStringLiteral("count")).typeId(), QMetaType::Int);
    EXPECT_EQ(Utils::getPersistentVariable(QStringLiteral("appLatestVersionLastUpdate")).toDateTime(), when);
    const QVariant history = Utils::getPersistentVariable(QStringLiteral("followerCountHistory"));
    EXPECT_EQ(history.toMap().value(QStringLiteral("2026-01-15")).typeId(), QMetaType::LongLong);
}

TEST_F(PersistentVariables, MissingValuesReadAsNothingNoOrZero)
{
    // A missing key reads as an invalid QVariant, false, 0 or 0.0, depending on the getter.
    EXPECT_FALSE(Utils::getPersistentVariable(QStringLiteral("missing")).isValid());
    EXPECT_FALSE(Utils::getPersistentBoolVariable(QStringLiteral("missing")));
    EXPECT_EQ(Utils::getPersistentIntVariable(QStringLiteral("missing")), 0);
    EXPECT_EQ(Utils::getPersistentFloatVariable(QStringLiteral("missing")), 0.0f);
}

TEST_F(PersistentVariables, EveryWriteReachesTheFile)
{
    // inFile synchronizes the standard store and then opens a second UserDefaults on the same
    // path. The value returned is therefore what reached the file, not the standard store's
    // in-memory copy.
    const QString path = UserDefaults::standardFilePath();
    const auto inFile = [&](const QString &key) {
        EXPECT_TRUE(UserDefaults::standard().synchronize());
        return UserDefaults(path).value(key);
    };
    Utils::setPersistentVariable(QStringLiteral("appStoreLocale"), QStringLiteral("de"));
    EXPECT_EQ(inFile(QStringLiteral("appStoreLocale")), QVariant(QStringLiteral("de")));

    // Setting an invalid QVariant removes the key: the file then has no value for it at all.
    Utils::setPersistentVariable(QStringLiteral("appStoreLocale"), QVariant());
    EXPECT_FALSE(inFile(QStringLiteral("appStoreLocale")).isValid());

    Utils::setPersistentIntVariable(QStringLiteral("modalAppUpdateCount"), 2);
    // The remove comes right after the set, so the file must not keep the value 2 once both are
    // done.
    Utils::removePersistentVariable(QStringLiteral("modalAppUpdateCount"));
    EXPECT_FALSE(inFile(QStringLiteral("modalAppUpdateCount")).isValid());
}

TEST_F(PersistentVariables, GlobalVariablesLiveInMemoryOnly)
{
    // The fixture resets only UserDefaults, not the globals. The current time in the key keeps
    // this test away from a global left over from another test in the same process.
    const QString key = QStringLiteral("test.global.%1").arg(QDateTime::currentMSecsSinceEpoch());
    Utils::setGlobalVariable(key, 5);
    EXPECT_EQ(Utils::getGlobalVariable(key), QVariant(5));
    // sharedInstance().globalVariables() is the map that setGlobalVariable writes.
    EXPECT_EQ(Utils::sharedInstance().globalVariables().value(key), QVariant(5));
    EXPECT_FALSE(Utils::getPersistentVariable(key).isValid());

    // An invalid QVariant removes the global: contains() is false afterwards, so no invalid entry
    // is kept.
    Utils::setGlobalVariable(key, QVariant());
    EXPECT_FALSE(Utils::getGlobalVariable(key).isValid());
    EXPECT_FALSE(Utils::sharedInstance().globalVariables().contains(key));
}
