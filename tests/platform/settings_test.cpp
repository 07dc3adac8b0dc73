/*
 * Tests UserDefaults, whose values live in a database file at a given path under the test home. A
 * restart is imitated by opening a second instance on the same path and reading through it.
 * sameTyped compares values down to their exact type, recursing into lists and maps, and everyType
 * supplies one value of each kind the store must keep unchanged. Other tests cover values the
 * store refuses, paths it cannot write, a damaged file it must salvage and set aside, an
 * unwritable file, many threads writing to one instance, and where the standard store is kept.
 */
#include "platform/foundation/bundle_info.h"
#include "platform/settings/user_defaults.h"
#include "support/temp_home.h"
#include "support/unwritable_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <vector>

using namespace velmorant;
using platform::UserDefaults;

namespace {

QString defaultsStorePath()
{
    return test::testHome() + QStringLiteral("/prefs/defaults.sqlite");
}

// QVariant's == converts between numeric types; a restart must keep the exact type, so compare that too.
::testing::AssertionResult sameTyped(const QVariant &expected, const QVariant &actual, const QString &at = {})
{
    // Checking the type first catches an int 1 that comes back as a qlonglong 1, which QVariant's
    // == would accept.
    if (expected.typeId() != actual.typeId())
        return ::testing::AssertionFailure()
            << at.toStdString() << ": type " << expected.typeName() << " came back as " << actual.typeName();
    switch (expected.typeId()) {
    case QMetaType::QVariantList: {
        // Elements are labelled by position, for example "array[2]", so a failure names the exact
        // spot.
        const QVariantList e = expected.toList(), a = actual.toList();
        if (e.size() != a.size())
            return ::testing::AssertionFailure() << at.toStdString() << ": list size differs";
        for (qsizetype i = 0; i < e.size(); ++i)
            if (auto r = sameTyped(e[i], a[i], at + QStringLiteral("[%1]").arg(i)); !r)
                return r;
        return ::testing::AssertionSuccess();
    }
    case QMetaType::QVariantMap: {
        const QVariantMap e = expected.toMap(), a = actual.toMap();
        // QVariantMap keys come out sorted, so equal key lists mean the same set of keys.
        if (e.keys() != a.keys())
            return ::testing::AssertionFailure() << at.toStdString() << ": map keys differ";
        // Labels nest with dots, for example "dictionary.inner.date".
        for (auto it = e.begin(); it != e.end(); ++it)
            if (auto r = sameTyped(it.value(), a.value(it.key()), at + u'.' + it.key()); !r)
                return r;
        return ::testing::AssertionSuccess();
    }
    case QMetaType::Float:
    case QMetaType::Double:
        // NaN never equals itself, so two NaNs pass here; any other float or double falls through
        // to == below.
        if (std::isnan(expected.toDouble()) && std::isnan(actual.toDouble()))
            return ::testing::AssertionSuccess();
        break;
    case QMetaType::QDateTime:
        // Compares only milliseconds since the epoch.
        if (expected.toDateTime().toMSecsSinceEpoch() != actual.toDateTime().toMSecsSinceEpoch())
            return ::testing::AssertionFailure() << at.toStdString() << ": date differs";
        return ::testing::AssertionSuccess();
    default:
        break;
    }
    if (expected != actual)
        return ::testing::AssertionFailure() << at.toStdString() << ": " << expected.toString().toStdString()
                                             << " came back as " << actual.toString().toStdString();
    return ::testing::AssertionSuccess();
}

// A fixed instant with an offset of 2 * 3600 seconds from UTC.
const QDateTime SomeDate = QDateTime::fromMSecsSinceEpoch(1760000000123, Qt::OffsetFromUTC, 2 * 3600);

QVariantMap everyType()
{
    // Six values of different types that the store could easily merge into one; sameTyped checks
    // each element's type.
    const QVariantList mixedNumbers {QVariant(1),   QVariant(qlonglong(1)), QVariant(1.0f),
                                     QVariant(1.0), QVariant(true),         QVariant(QStringLiteral("1"))};
    return {
        {QStringLiteral("bool"), true},
        {QStringLiteral("int min"), std::numeric_limits<qint32>::min()},
        {QStringLiteral("int64 max"), std::numeric_limits<qint64>::max()},
        {QStringLiteral("int64 beyond double"), qlonglong(9007199254740993LL)},
        {QStringLiteral("float"), 0.1f},
        {QStringLiteral("double"), 0.1},
        {QStringLiteral("float nan"), std::numeric_limits<float>::quiet_NaN()},
        {QStringLiteral("double -inf"), -std::numeric_limits<double>::infinity()},
        {QStringLiteral("string"), QStringLiteral("caf\u00e9 \"q\" \\ \n \u65e5\u672c")},
        {QStringLiteral("empty string"), QString()},
        {QStringLiteral("data"), QByteArray("\x00\xff\x01zz", 5)},
        {QStringLiteral("date"), SomeDate},
        {QStringLiteral("array"), mixedNumbers},
        {QStringLiteral("dictionary"),
         QVariantMap {
             {QStringLiteral("list"), mixedNumbers},
             {QStringLiteral("inner"),
              QVariantMap {{QStringLiteral("date"), SomeDate}, {QStringLiteral("empty"), QVariantList()}}}}},
        // Keys that an INI store would mangle, and the dotted keys of the statistics.
        {QStringLiteral("a/b\\c"), 3},
        {QStringLiteral("statistics.statistics.events.a_sessionStart.times_number"), 12},
    };
}

} // namespace

TEST(UserDefaults, EveryTypeComesBackExactlyAfterARestart)
{
    const QVariantMap values = everyType();
    {
        // The scope closes this instance before the store is reopened.
        UserDefaults defaults(defaultsStorePath());
        for (auto it = values.begin(); it != values.end(); ++it)
            ASSERT_TRUE(defaults.set(it.key(), it.value())) << it.key().toStdString();
        for (auto it = values.begin(); it != values.end(); ++it)
            EXPECT_TRUE(sameTyped(it.value(), defaults.value(it.key()), it.key()));
    }
    UserDefaults reopened(defaultsStorePath());
    // The store holds exactly the keys written and nothing else.
    EXPECT_EQ(reopened.keys().size(), values.size());
    for (auto it = values.begin(); it != values.end(); ++it)
        EXPECT_TRUE(sameTyped(it.value(), reopened.value(it.key()), it.key()));
}

TEST(UserDefaults, AWriteIsInTheFileWithoutClosingAndOnlyTheOwnerCanReadIt)
{
    UserDefaults defaults(defaultsStorePath());
    ASSERT_TRUE(defaults.set(QStringLiteral("count"), 5));
    // Overwrites the value, so the file must hold 6, not 5.
    ASSERT_TRUE(defaults.set(QStringLiteral("count"), 6));
    ASSERT_TRUE(defaults.synchronize());
    // Another reader of the file sees it while the writer is still open: a killed process loses nothing.
    EXPECT_TRUE(sameTyped(QVariant(6), UserDefaults(defaultsStorePath()).value(QStringLiteral("count"))));

    const QString folder = test::testHome() + QStringLiteral("/prefs");
    // The user bits are masked out, so what remains must be exactly mode 0700 on the folder; files
    // below must be 0600.
    EXPECT_EQ(QFile::permissions(folder) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString &file : QDir(folder).entryList(QDir::Files)) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(QFile::permissions(folder + u'/' + file) & ~(QFile::ReadUser | QFile::WriteUser),
                  QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST(UserDefaults, ClosingLeavesTheFileAloneWithEveryValue)
{
    {
        UserDefaults defaults(defaultsStorePath());
        // No synchronize call: closing alone must leave every value on disk.
        for (int i = 0; i < 100; ++i)
            defaults.set(QStringLiteral("k%1").arg(i), i);
    }
    // Only the main file remains, with no side files beside it.
    EXPECT_EQ(QDir(test::testHome() + QStringLiteral("/prefs")).entryList(QDir::Files),
              QStringList {QStringLiteral("defaults.sqlite")});
    EXPECT_EQ(UserDefaults(defaultsStorePath()).keys().size(), 100);
}

TEST(UserDefaults, TheLogAKilledProcessLeavesStaysSmall)
{
    // A process that is killed never closes the file, and the next start reads its whole log: the log is
    // written into the file as the flushes go, whatever the number of runs that never closed.
    UserDefaults defaults(defaultsStorePath());
    // 300 writes of values over 3000 characters cycle through 40 keys; the last write to k19 is i
    // = 299, since 299 % 40 = 19.
    const QString value(3000, QLatin1Char('x'));
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(defaults.set(QStringLiteral("k%1").arg(i % 40), value + QString::number(i)));
        ASSERT_TRUE(defaults.synchronize());
    }
    // The -wal file beside the store must stay under 1 MiB.
    EXPECT_LT(QFileInfo(defaultsStorePath() + QStringLiteral("-wal")).size(), 1024 * 1024);
    EXPECT_EQ(UserDefaults(defaultsStorePath()).value(QStringLiteral("k19")).toString(),
              value + QStringLiteral("299"));
}

TEST(UserDefaults, RefusesUnsupportedValuesAndKeepsWhatWasStored)
{
    UserDefaults defaults(defaultsStorePath());
    ASSERT_TRUE(defaults.set(QStringLiteral("k"), 1));
    // An invalid value, an unsigned int, a string list, a point, an invalid date, and a list or
    // map that holds an unsupported element: each must be refused as a whole.
    const QList<QVariant> unsupported {
        QVariant(),
        QVariant(42u),
        QVariant(QStringList {QStringLiteral("a")}),
        QVariant(QPoint(1, 2)),
        QVariant(QDateTime()),
        QVariant(QVariantList {1, QVariant()}),
        QVariant(QVariantMap {{QStringLiteral("p"), QPoint()}}),
    };
    for (const QVariant &value : unsupported) {
        EXPECT_FALSE(defaults.set(QStringLiteral("k"), value)) << value.typeName();
        // A refused set leaves the stored 1 in place.
        EXPECT_TRUE(sameTyped(QVariant(1), defaults.value(QStringLiteral("k"))));
    }
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_TRUE(sameTyped(QVariant(1), UserDefaults(defaultsStorePath()).value(QStringLiteral("k"))));
}

TEST(UserDefaults, RemovalsReachTheFile)
{
    UserDefaults defaults(defaultsStorePath());
    defaults.set(QStringLiteral("a"), 1);
    defaults.set(QStringLiteral("b"), 2);
    EXPECT_TRUE(defaults.remove(QStringLiteral("a")));
    // Removing a key that was never set still succeeds.
    EXPECT_TRUE(defaults.remove(QStringLiteral("never set")));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(UserDefaults(defaultsStorePath()).keys(), QStringList {QStringLiteral("b")});

    EXPECT_TRUE(defaults.removeAll());
    // removeAll clears this instance at once, before any synchronize.
    EXPECT_FALSE(defaults.contains(QStringLiteral("b")));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_TRUE(UserDefaults(defaultsStorePath()).keys().isEmpty());
}

TEST(UserDefaults, AWriteThatCannotReachTheFileReportsFailure)
{
    // The store's folder is taken by a plain file, so nothing can be written below it.
    const QString blocker = test::testHome() + QStringLiteral("/blocked");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    UserDefaults defaults(blocker + QStringLiteral("/defaults.sqlite"));
    EXPECT_FALSE(defaults.set(QStringLiteral("k"), 1));
    EXPECT_FALSE(defaults.synchronize());
    // An empty path gives a store in which every write fails.
    EXPECT_FALSE(UserDefaults(QString()).set(QStringLiteral("k"), 1));
}

TEST(UserDefaults, ConcurrentWritersLoseNothing)
{
    // 8 × 1000 = 8000 distinct keys, each with its own value t * 1000 + i.
    constexpr int Threads = 8;
    constexpr int KeysPerThread = 1000;
    UserDefaults defaults(defaultsStorePath());
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([&defaults, t] {
            for (int i = 0; i < KeysPerThread; ++i)
                defaults.set(QStringLiteral("t%1.k%2").arg(t).arg(i), t * KeysPerThread + i);
        });
    }
    for (auto &writer : writers)
        writer.join();
    ASSERT_TRUE(defaults.synchronize());

    UserDefaults reopened(defaultsStorePath());
    ASSERT_EQ(reopened.keys().size(), Threads * KeysPerThread);
    for (int t = 0; t < Threads; ++t)
        for (int i = 0; i < KeysPerThread; ++i)
            ASSERT_EQ(reopened.value(QStringLiteral("t%1.k%2").arg(t).arg(i)),
                      QVariant(t * KeysPerThread + i));
}

TEST(UserDefaults, StandardStoreLivesInThePreferencesFolderOfTheCurrentHome)
{
    // Resets first so the standard store is opened under the current test home, and again at the
    // end so later tests do not share it.
    UserDefaults::resetStandardForTesting();
    EXPECT_EQ(UserDefaults::standardFilePath(),
              test::testHome() + QStringLiteral("/.local/share/velmorant/Preferences/")
                  + platform::BundleInfo::bundleIdentifier() + QStringLiteral(".sqlite"));
    ASSERT_TRUE(UserDefaults::standard().set(QStringLiteral("k"), 1));
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    EXPECT_EQ(UserDefaults(UserDefaults::standardFilePath()).value(QStringLiteral("k")), QVariant(1));
    UserDefaults::resetStandardForTesting();
}

TEST(UserDefaults, ADamagedFileKeepsWhatCanBeReadAndIsPutAside)
{
    struct Case
    {
        const char *name;
        std::function<QByteArray(const QByteArray &)> damage;
        bool someValuesSurvive;
    };
    const Case cases[] = {
        // The tail of the file is lost, as after a disk filled up or a copy was cut short.
        {"cut-off tail", [](const QByteArray &file) { return file.left(file.size() - 2 * 4096); }, true},
        {"not a database", [](const QByteArray &) { return QByteArray("{\n    \"launchCount\": {\"ty"); },
         false},
    };
    // Values of 100 characters and more make the file large enough that, with its tail cut off,
    // more than 100 keys remain, as the test expects.
    const QString note(100, u'n');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder each time, so no .damaged file from the previous case is left.
        QDir(test::testHome() + QStringLiteral("/prefs")).removeRecursively();
        {
            UserDefaults defaults(defaultsStorePath());
            // With the 400 k keys that makes 401 in all, so fewer than 401 kept means the damage
            // was noticed.
            defaults.set(QStringLiteral("a.launchCount"), 41);
            for (int i = 0; i < 400; ++i)
                defaults.set(QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0')),
                             note + QString::number(i));
        }
        QFile file(defaultsStorePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray damaged = c.damage(file.readAll());
        file.close();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();

        QStringList kept;
        {
            UserDefaults defaults(defaultsStorePath());
            kept = defaults.keys();
            EXPECT_LT(kept.size(), 401);
            if (c.someValuesSurvive) {
                EXPECT_TRUE(sameTyped(QVariant(41), defaults.value(QStringLiteral("a.launchCount"))));
                EXPECT_GT(kept.size(), 100);
            }
            // Nothing read comes back changed.
            for (const QString &key : std::as_const(kept)) {
                if (key.startsWith(u'k')) {
                    // "k007" gives 7, so the value must be the note followed by "7".
                    EXPECT_EQ(defaults.value(key), QVariant(note + QString::number(key.mid(1).toInt())));
                }
            }
            // The damaged store must still accept new writes.
            EXPECT_TRUE(defaults.set(QStringLiteral("after"), true));
        }
        QFile aside(defaultsStorePath() + QStringLiteral(".damaged"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        // The damaged bytes are set aside unchanged beside the store.
        EXPECT_EQ(aside.readAll(), damaged);

        // The new file holds what was read and what was written since.
        const UserDefaults reopened(defaultsStorePath());
        // The salvaged keys plus "after".
        EXPECT_EQ(reopened.keys().size(), kept.size() + 1);
        EXPECT_EQ(reopened.value(QStringLiteral("after")), QVariant(true));
    }
}

TEST(UserDefaults, AFileThatCannotBeWrittenIsStillReadAndWritesReportFailure)
{
    {
        UserDefaults defaults(defaultsStorePath());
        defaults.set(QStringLiteral("k"), 1);
    }
    test::UnwritableFile readOnly(defaultsStorePath());
    UserDefaults defaults(defaultsStorePath());
    // Reading works with the file unwritable.
    EXPECT_TRUE(sameTyped(QVariant(1), defaults.value(QStringLiteral("k"))));
    EXPECT_FALSE(defaults.set(QStringLiteral("k"), 2));
    EXPECT_FALSE(defaults.synchronize());
    // An unwritable file is not treated as damaged, so no .damaged copy is made.
    EXPECT_FALSE(QFile::exists(defaultsStorePath() + QStringLiteral(".damaged")));
}
