/*
 * Tests the realtime database front end through its embedded store. The cases are: values keeping
 * their types across a reopen, writes replacing whole nodes, children in key order, queries
 * ordered by value or child with an end, equality and a limit, push keys, server timestamps,
 * refused input, the 32-level depth limit, time-outs, unruly back ends, and access rules for
 * signed-in callers. The fixture's write and read helpers make one call, drain the virtual clock,
 * and expect exactly one answer. A scoped virtual clock drives all scheduled work, so the tests
 * move time forward instead of sleeping.
 */
#include "platform/backend/embedded_backend_auth.h"
#include "platform/backend/embedded_realtime_database.h"
#include "platform/backend/push_key_generator.h"
#include "support/temp_home.h"
#include "support/virtual_scheduler.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

using namespace velmorant;
using namespace velmorant::platform;
using namespace std::chrono_literals;

namespace {

// Every answer of a call, so that a second answer shows.
struct Answers
{
    QList<std::pair<DataSnapshot, OptionalError>> reads;
    QList<OptionalError> writes;
};

class RealtimeDatabaseTest : public ::testing::Test
{
protected:
    QString folder() const { return test::testHome() + QStringLiteral("/backend"); }

    std::shared_ptr<EmbeddedRealtimeDatabase> open()
    {
        // Each call builds a new instance on the same folder, so closing one and opening another
        // shows what was stored.
        return std::make_shared<EmbeddedRealtimeDatabase>(folder());
    }

    OptionalError write(const DatabaseReference &ref, const QVariant &value)
    {
        Answers answers;
        ref.setValue(value, [&](OptionalError error) { answers.writes.append(error); });
        // A write must be answered only through the queue, never from inside setValue.
        EXPECT_TRUE(answers.writes.isEmpty()) << "answered before the call returned";
        clock->runPending();
        EXPECT_EQ(answers.writes.size(), 1);
        // QList::value gives an empty OptionalError when no answer came, so a missing answer is
        // reported by the count check above instead of by a bad index.
        return answers.writes.value(0);
    }

    DataSnapshot read(const DatabaseQuery &query, OptionalError *error = nullptr)
    {
        Answers answers;
        query.observeSingleEvent([&](DataSnapshot snapshot, OptionalError e) {
            answers.reads.append({snapshot, e});
        });
        clock->runPending();
        EXPECT_EQ(answers.reads.size(), 1);
        // Without an error pointer, any error fails the test; passing one lets a test check a
        // refusal it expects.
        if (error)
            *error = answers.reads.value(0).second;
        else
            EXPECT_FALSE(answers.reads.value(0).second.has_value());
        return answers.reads.value(0).first;
    }

    static QStringList keys(const DataSnapshot &snapshot)
    {
        QStringList keys;
        for (const DataSnapshot &child : snapshot.children())
            keys.append(child.key());
        return keys;
    }

    test::ScopedVirtualClock clock;
};

TEST_F(RealtimeDatabaseTest, ValuesRoundTripThroughARestartWithTheirTypes)
{
    // The id is stored as text and the date as a double with milliseconds, and both must come back
    // equal.
    const QVariantMap user {{"twitterId", "1234567890123456789"}, {"date", 1768478400123.0}};
    const QVariantMap score {
        {"value", qint64(9007199254740993)}, {"date", 1768435200000LL}, {"shared", true}};
    const QVariantMap bestTime {{"week", QVariantList {QVariantList {1, 2.5}, QVariantList {3, 4}}},
                                {"bestHour", 9}};
    {
        auto db = open();
        EXPECT_FALSE(write(db->reference("user/uid1"), user));
        EXPECT_FALSE(write(db->reference().child("socialScore").child("uid1"), score));
        EXPECT_FALSE(write(db->reference("bestTimeToPost"), bestTime));
    }
    auto db = open();
    EXPECT_EQ(read(db->reference("user/uid1")).value(), QVariant(user));

    const DataSnapshot stored = read(db->reference("socialScore/uid1"));
    EXPECT_EQ(stored.key(), "uid1");
    const QVariantMap storedScore = stored.value().toMap();
    // Checking the type catches a value that compares equal but came back as a different type.
    EXPECT_EQ(storedScore.value("value").typeId(), QMetaType::LongLong);
    EXPECT_EQ(storedScore.value("value").toLongLong(), 9007199254740993);
    EXPECT_EQ(storedScore.value("shared").typeId(), QMetaType::Bool);

    // Lists come back as lists, as the readers of shared figures expect.
    const QVariantMap figures = read(db->reference("bestTimeToPost")).value().toMap();
    ASSERT_EQ(figures.value("week").typeId(), QMetaType::QVariantList);
    EXPECT_EQ(figures.value("week").toList().value(0).toList().value(1).toDouble(), 2.5);
    EXPECT_EQ(figures.value("bestHour").toLongLong(), 9);

    // A path with nothing stored reads as a snapshot that does not exist, not as an error.
    const DataSnapshot missing = read(db->reference("user/nobody"));
    EXPECT_FALSE(missing.exists());
    EXPECT_FALSE(missing.hasChildren());
}

TEST_F(RealtimeDatabaseTest, SettingANodeReplacesItWholeAndNullRemovesIt)
{
    auto db = open();
    const DatabaseReference node = db->reference("a");
    write(node, QVariantMap {{"b", 1}, {"c", 2}});
    // The second write replaces the map whole, so b is gone rather than merged in.
    write(node, QVariantMap {{"c", 3}});
    EXPECT_EQ(read(node).value(), QVariant(QVariantMap {{"c", 3}}));

    // A value written below a leaf turns the leaf into a node.
    write(node.child("c/d"), "x");
    EXPECT_EQ(read(node).value(), QVariant(QVariantMap {{"c", QVariantMap {{"d", "x"}}}}));

    // Writing a leaf above a node drops everything below it; null members are not stored.
    write(node, QVariantMap {{"e", QVariant()}, {"f", QVariantMap {}}, {"g", false}});
    EXPECT_EQ(read(node).value(), QVariant(QVariantMap {{"g", false}}));

    write(node.child("g"), QVariant());
    // Removing g, the only child, removes the node as well instead of leaving an empty map.
    EXPECT_FALSE(read(node).exists()) << "a node whose last child went is gone";

    write(db->reference("sibling"), 1);
    // removeValue is not awaited on its own. The next write drains it along with the root write,
    // which clears everything, sibling included.
    node.removeValue();
    write(db->reference(), QVariant());
    EXPECT_FALSE(read(db->reference()).exists());
}

TEST_F(RealtimeDatabaseTest, PlainReadsListChildrenInKeyOrder)
{
    auto db = open();
    write(db->reference("n"), QVariantMap {{"b", 1}, {"10", 1}, {"a", 1}, {"2", 1}, {"-1", 1}, {"007", 1}});
    // Keys that are plain integers come first in numeric order: -1, then 2, then 10. 007, with its
    // leading zero, sorts as text, and it comes before a and b.
    EXPECT_EQ(keys(read(db->reference("n"))), (QStringList {"-1", "2", "10", "007", "a", "b"}));
}

TEST_F(RealtimeDatabaseTest, OrderedQueriesByValueWithEndAndLimit)
{
    auto db = open();
    const DatabaseReference percentiles = db->reference("socialScorePercentile");
    write(percentiles, QVariantMap {{"50", 100}, {"90", 900}});

    struct Case
    {
        QVariant endAt;
        int limit;
        QStringList keys;
    };
    // The stored values are 100 and 900. Ending at 450 keeps only 100, ending at 50 keeps nothing,
    // and ending at 100 includes the equal value. 900.0 matches the integer 900, and under 10000 a
    // limit of 2 keeps both while a limit of 1 keeps the last one, 90.
    const Case cases[] = {
        {450, 1, {"50"}},         {50, 1, {}},        {100, 1, {"50"}}, {900.0, 1, {"90"}},
        {10000, 2, {"50", "90"}}, {10000, 1, {"90"}},
    };
    for (const Case &c : cases) {
        const DataSnapshot result
            = read(percentiles.queryOrderedByValue().queryEndingAtValue(c.endAt).queryLimitedToLast(c.limit));
        EXPECT_EQ(keys(result), c.keys) << "end at " << c.endAt.toString().toStdString();
        // An empty result must not exist, so a query that matches nothing reads like a missing
        // node.
        EXPECT_EQ(result.exists(), !c.keys.isEmpty());
    }

    // Values of every kind: null < false < true < numbers < texts < maps, ties by key.
    write(db->reference("mixed"),
          QVariantMap {{"map", QVariantMap {{"x", 1}}},
                       {"text", "a"},
                       {"big", 10},
                       {"small", -2.5},
                       {"yes", true},
                       {"no", false},
                       {"ten", 10.0}});
    EXPECT_EQ(keys(read(db->reference("mixed").queryOrderedByValue())),
              (QStringList {"no", "yes", "small", "big", "ten", "text", "map"}));
    // The limit keeps the last two in value order: the text, then the map.
    EXPECT_EQ(keys(read(db->reference("mixed").queryOrderedByValue().queryLimitedToLast(2))),
              (QStringList {"text", "map"}));
}

TEST_F(RealtimeDatabaseTest, OrderedQueryByChildWithEqualTo)
{
    auto db = open();
    const DatabaseReference consents = db->reference("userConsent");
    write(consents.child("k1"), QVariantMap {{"uid", "u1"}, {"documentsVersion", "1.0"}});
    write(consents.child("k2"), QVariantMap {{"uid", "u2"}, {"documentsVersion", "1.0.2"}});
    write(consents.child("k3"), QVariantMap {{"uid", "u1"}, {"documentsVersion", "1.0.2"}});
    write(consents.child("k4"), QVariantMap {{"other", "u1"}});

    // k2 has another uid and k4 has no uid at all, so only k1 and k3 match, in key order.
    const DataSnapshot mine = read(consents.queryOrderedByChild("uid").queryEqualToValue("u1"));
    EXPECT_EQ(keys(mine), (QStringList {"k1", "k3"}));
    EXPECT_EQ(mine.children().value(1).value().toMap().value("documentsVersion"), "1.0.2");
    EXPECT_FALSE(read(consents.queryOrderedByChild("uid").queryEqualToValue("u9")).exists());
}

TEST_F(RealtimeDatabaseTest, PushKeysAreUniqueAndSortInTheOrderTheyWereMade)
{
    auto db = open();
    const DatabaseReference records = db->reference("emailToSupport");
    QStringList made;
    // The 500 keys are made without the clock moving, and they must still be unique and ascending.
    for (int i = 0; i < 500; ++i)
        made.append(records.childByAutoId().key());
    clock->advance(1ms);
    made.append(records.childByAutoId().key());
    clock->advance(24h);
    made.append(records.childByAutoId().key());

    QStringList sorted = made;
    // The sorted copy equals the made list only if every key sorts after the one made before it.
    std::sort(sorted.begin(), sorted.end(), databaseKeyLess);
    EXPECT_EQ(sorted, made);
    EXPECT_EQ(QSet<QString>(made.cbegin(), made.cend()).size(), made.size());
    EXPECT_EQ(made.first().size(), 20);

    // A clock that goes back does not break the order.
    const QString last = PushKeyGenerator::shared().nextKey(Scheduler::shared().nowMsecsSinceEpoch());
    EXPECT_LT(last, PushKeyGenerator::shared().nextKey(0));

    const DatabaseReference record = records.childByAutoId();
    write(record, QVariantMap {{"uid", "u1"}});
    // None of the keys made above were written, so this record is the only child.
    EXPECT_EQ(keys(read(records)), QStringList {record.key()});
}

TEST_F(RealtimeDatabaseTest, ServerTimestampIsReplacedByTheServersTimeWhenWritten)
{
    auto db = open();
    // The stored timestamp is expected to equal this reading of the virtual clock, both at the top
    // level and inside a list.
    const qint64 now = Scheduler::shared().nowMsecsSinceEpoch();
    write(db->reference("userConsent/k1"),
          QVariantMap {{"uid", "u1"},
                       {"timestamp", ServerValue::timestamp()},
                       {"nested", QVariantList {ServerValue::timestamp()}}});
    const QVariantMap stored = read(db->reference("userConsent/k1")).value().toMap();
    EXPECT_EQ(stored.value("timestamp").toLongLong(), now);
    EXPECT_EQ(stored.value("nested").toList().value(0).toLongLong(), now);
}

TEST_F(RealtimeDatabaseTest, InvalidKeysValuesAndQueriesFailWithoutStoringAnything)
{
    auto db = open();
    const DatabaseReference node = db->reference("node");
    // These are keys with a dot, a slash, a leading dollar or no text, plus a byte array, a
    // date-time and NaN. Each one must be refused as invalid data.
    const QVariant rejected[] = {
        QVariantMap {{"a.b", 1}},
        QVariantMap {{"a/b", 1}},
        QVariantMap {{"$key", 1}},
        QVariantMap {{"", 1}},
        QVariantMap {{"ok", QByteArray("bytes")}},
        QVariantMap {{"ok", QDateTime::currentDateTimeUtc()}},
        QVariant(std::nan("")),
    };
    for (const QVariant &value : rejected) {
        const OptionalError error = write(node, value);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->domain, DatabaseErrorDomain);
        EXPECT_EQ(error->code, DatabaseErrorInvalidData);
    }
    // A dot in the path is refused just as it is in a key.
    EXPECT_EQ(write(db->reference("a.b"), 1)->code, DatabaseErrorInvalidData);
    // No refused write stored anything, so the root is still empty.
    EXPECT_FALSE(read(db->reference()).exists());

    // The same variable is reused, and each read overwrites it with that query's error.
    OptionalError error;
    read(node.queryOrderedByChild(""), &error);
    EXPECT_EQ(error.value_or(Error {}).code, DatabaseErrorInvalidData);
    read(node.queryOrderedByValue().queryEndingAtValue(QVariantMap {{"x", 1}}), &error);
    EXPECT_EQ(error.value_or(Error {}).code, DatabaseErrorInvalidData);
    // A limit of 0 is refused, as are an empty child key and a map as an end value.
    read(node.queryOrderedByValue().queryLimitedToLast(0), &error);
    EXPECT_EQ(error.value_or(Error {}).code, DatabaseErrorInvalidData);
}

TEST_F(RealtimeDatabaseTest, NothingLiesDeeperThan32Levels)
{
    auto db = open();
    auto path = [](int levels) {
        return QStringList(levels, QStringLiteral("a")).join(u'/');
    };
    // Maps nested `levels` deep around a leaf.
    auto nested = [](int levels) {
        QVariant value = 1;
        for (int i = 0; i < levels; ++i)
            value = QVariantMap {{"a", value}};
        return value;
    };

    // A 32-level path and a value nested 31 deep under one key both reach 32 levels, the deepest
    // allowed.
    EXPECT_FALSE(write(db->reference(path(32)), 1));
    EXPECT_FALSE(write(db->reference("b"), nested(31)));
    const QVariant deepest = read(db->reference(path(32))).value();
    EXPECT_EQ(deepest, 1);

    struct Case
    {
        const char *why;
        QString path;
        QVariant value;
    };
    // Each case goes past 32 levels in its own way: through the path, through the value, or
    // through a value one level below a 32-level path.
    const Case refused[] = {
        {"a path of 33", path(33), 1},
        {"a path of 50,000", path(50000), 1},
        {"a value that reaches 33", "c", nested(32)},
        {"a value below a path of 32", path(32), QVariantMap {{"x", 1}}},
    };
    for (const Case &c : refused) {
        const OptionalError error = write(db->reference(c.path), c.value);
        ASSERT_TRUE(error.has_value()) << c.why;
        EXPECT_EQ(error->code, DatabaseErrorInvalidData) << c.why;
        // The error text names the limit of 32.
        EXPECT_TRUE(error->description.contains(QStringLiteral("32"))) << c.why;
    }
    // The refused value under c left nothing behind, and the 32-level leaf is unchanged.
    EXPECT_FALSE(read(db->reference("c")).exists());
    EXPECT_EQ(read(db->reference(path(32))).value(), 1);
    OptionalError error;
    // A path of 33 levels is refused for reads as well as for writes.
    read(db->reference(path(33)), &error);
    EXPECT_EQ(error.value_or(Error {}).code, DatabaseErrorInvalidData);
}

TEST_F(RealtimeDatabaseTest, AFileHoldingALeafTooDeepIsReadWithoutIt)
{
    auto db = open();
    EXPECT_FALSE(write(db->reference("user/uid1"), QVariantMap {{"name", "x"}}));

    // Another program put a leaf 50,000 levels deep into the file.
    sqlite3 *file = nullptr;
    // This opens the store's file directly with SQLite, which gets around the front end's depth
    // check.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(folder() + u'/' + EmbeddedRealtimeDatabase::fileName()), &file),
              SQLITE_OK);
    const QByteArray deep = "/user/uid1/deep" + QByteArray("/a").repeated(50000);
    sqlite3_stmt *insert = nullptr;
    // The row goes straight into the leaf table, with a text leaf 50,000 levels below user/uid1.
    ASSERT_EQ(sqlite3_prepare_v2(file, "INSERT INTO leaf(path, kind, value) VALUES (?1, 3, 'x')", -1, &insert,
                                 nullptr),
              SQLITE_OK);
    sqlite3_bind_text(insert, 1, deep.constData(), int(deep.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    sqlite3_close(file);

    // The too-deep leaf is left out, and the rest of the tree still reads normally.
    EXPECT_EQ(read(db->reference()).value(),
              QVariant(QVariantMap {{"user", QVariantMap {{"uid1", QVariantMap {{"name", "x"}}}}}}));
}

TEST_F(RealtimeDatabaseTest, ReferencesNameTheirPaths)
{
    auto db = open();
    // Leading, trailing and doubled slashes are dropped from the path.
    const DatabaseReference ref = db->reference("/user//abc/");
    EXPECT_EQ(ref.path(), "user/abc");
    EXPECT_EQ(ref.key(), "abc");
    EXPECT_EQ(ref.parent()->path(), "user");
    // The root has an empty key and no parent.
    EXPECT_EQ(ref.root().key(), "");
    EXPECT_FALSE(ref.root().parent().has_value());
}

// A service out of reach: the switch of the embedded database, and a file that cannot be opened.
TEST_F(RealtimeDatabaseTest, CallsToAnUnreachableServiceFailOnceAtTheTransferTimeout)
{
    const QString blocker = test::testHome() + QStringLiteral("/not-a-folder");
    // A plain file sits where this instance's folder should be, so it cannot open its store.
    QFile(blocker).open(QIODevice::WriteOnly);
    auto switchedOff = open();
    switchedOff->setReachable(false);
    auto unopenable = std::make_shared<EmbeddedRealtimeDatabase>(blocker);

    // Both instances are driven through the RealtimeDatabase base, so the same time-out handling
    // applies to each.
    for (const auto &db : {std::static_pointer_cast<RealtimeDatabase>(switchedOff),
                           std::static_pointer_cast<RealtimeDatabase>(unopenable)}) {
        db->setTransferTimeout(20s);
        Answers answers;
        db->reference("user/u1").observeSingleEvent([&](DataSnapshot snapshot, OptionalError error) {
            answers.reads.append({snapshot, error});
        });
        db->reference("user/u1").setValue(1, [&](OptionalError error) { answers.writes.append(error); });

        // At one millisecond short of the 20-second time-out, neither call has answered yet.
        clock->advance(19999ms);
        EXPECT_TRUE(answers.reads.isEmpty());
        EXPECT_TRUE(answers.writes.isEmpty());
        clock->advance(1ms);
        // Moving on another hour shows the time-out answer is given only once.
        clock->advance(1h);
        ASSERT_EQ(answers.reads.size(), 1);
        ASSERT_EQ(answers.writes.size(), 1);
        EXPECT_EQ(answers.reads[0].second.value_or(Error {}).code, DatabaseErrorTimedOut);
        EXPECT_EQ(answers.reads[0].second.value_or(Error {}).domain, DatabaseErrorDomain);
        // A timed-out read still hands back a snapshot, one that does not exist.
        EXPECT_FALSE(answers.reads[0].first.exists());
        EXPECT_EQ(answers.writes[0].value_or(Error {}).code, DatabaseErrorTimedOut);
    }

    // Once reachability is back on, new calls on the same instance succeed.
    switchedOff->setReachable(true);
    EXPECT_FALSE(write(switchedOff->reference("user/u1"), 2));
    EXPECT_EQ(read(switchedOff->reference("user/u1")).value().toLongLong(), 2);
}

// What a hosted service may do: answer late, twice, or from another thread. Callers still get one answer,
// on the main thread.
class UnrulyDatabase final : public RealtimeDatabase
{
public:
    // These completions are stored so that the test can call them whenever and from whatever
    // thread it chooses.
    ReadCompletion pendingRead;
    WriteCompletion pendingWrite;

protected:
    void writeValue(const QStringList &, const QVariant &, WriteCompletion completion) override
    {
        pendingWrite = std::move(completion);
    }
    void readValue(const QStringList &, const QueryParameters &, ReadCompletion completion) override
    {
        pendingRead = std::move(completion);
    }
};

TEST_F(RealtimeDatabaseTest, LateDoubleOrForeignThreadAnswersReachTheCallerOnceOnTheMainThread)
{
    auto db = std::make_shared<UnrulyDatabase>();
    db->setTransferTimeout(20s);

    QList<OptionalError> writes;
    db->reference("a").setValue(1, [&](OptionalError error) { writes.append(error); });
    clock->advance(20s);
    // The first answer arrives after the 20-second time-out has already fired, and the second is
    // extra. Only the time-out error reaches the caller.
    db->pendingWrite(std::nullopt); // after the time-out
    db->pendingWrite(std::nullopt);
    clock->advance(1s);
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].value_or(Error {}).code, DatabaseErrorTimedOut);

    int reads = 0;
    bool onMainThread = false;
    db->reference("a").observeSingleEvent([&](DataSnapshot snapshot, OptionalError error) {
        ++reads;
        // The application object's thread is the main thread.
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        EXPECT_EQ(snapshot.value().toInt(), 7);
        EXPECT_FALSE(error);
    });
    std::thread service([&] {
        db->pendingRead(DataSnapshot("a", 7), std::nullopt);
        // Both answers come from another thread, and only the first, value 7, must reach the
        // callback.
        db->pendingRead(DataSnapshot("a", 8), std::nullopt);
    });
    service.join();
    // The answer waits on the main queue until the clock runs it.
    EXPECT_EQ(reads, 0) << "answers wait for the main queue";
    clock->advance(1h);
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(onMainThread);
}

TEST_F(RealtimeDatabaseTest, SignedInCallersReachOnlyTheirOwnUserRecordAndConsents)
{
    // auth and db share the folder. The administrator instance is opened without auth; it seeds
    // data and checks it past the rules.
    auto auth = std::make_shared<EmbeddedBackendAuth>(folder());
    auto db = std::make_shared<EmbeddedRealtimeDatabase>(folder(), auth);
    auto administrator = open();
    const DatabaseReference consents = administrator->reference("userConsent");
    write(consents.child("k1"), QVariantMap {{"uid", "B"}, {"documentsVersion", "1.0"}});
    write(administrator->reference("user/B"), QVariantMap {{"twitterId", "2"}});

    // Nobody signed in: no user record, no consent.
    EXPECT_EQ(write(db->reference("user/B"), QVariantMap {{"twitterId", "1"}}).value_or(Error {}).code,
              DatabaseErrorPermissionDenied);

    std::optional<BackendUser> signedIn;
    // Sign-in also answers through the queue, so signedIn is set only after runPending.
    auth->signInAnonymously([&](std::optional<BackendUser> user, OptionalError) { signedIn = user; });
    clock->runPending();
    ASSERT_TRUE(signedIn);
    const QString a = signedIn->uid;

    struct Row
    {
        const char *what;
        std::function<OptionalError()> call;
        bool allowed;
    };
    auto readError = [&](const DatabaseQuery &query) {
        OptionalError error;
        read(query, &error);
        return error;
    };
    const DatabaseReference mine = db->reference("userConsent");
    // Each row is one call plus whether the rules allow it. A refused call must fail with
    // permission denied, and an allowed one with no error.
    const Row rows[] = {
        {"own user record written",
         [&] {
             return write(db->reference("user").child(a), QVariantMap {{"twitterId", "1"}});
         },
         true},
        {"own user record read", [&] { return readError(db->reference("user").child(a)); }, true},
        {"another uid's record written",
         [&] {
             return write(db->reference("user/B"), QVariantMap {{"twitterId", "1"}});
         },
         false},
        {"below another uid's record", [&] { return write(db->reference("user/B/twitterId"), "1"); }, false},
        {"another uid's record read", [&] { return readError(db->reference("user/B")); }, false},
        {"every user record at once", [&] { return write(db->reference("user"), QVariantMap {}); }, false},
        {"the whole tree read", [&] { return readError(db->reference()); }, false},
        {"the whole tree written",
         [&] {
             return write(db->reference(), QVariantMap {{"x", 1}});
         },
         false},
        {"a consent record added",
         [&] {
             // A new consent record may be added under a push key when its uid is the caller's
             // own.
             return write(mine.childByAutoId(), QVariantMap {{"uid", a}, {"documentsVersion", "1.0.2"}});
         },
         true},
        {"own consent query", [&] { return readError(mine.queryOrderedByChild("uid").queryEqualToValue(a)); },
         true},
        {"another uid's consent query",
         [&] { return readError(mine.queryOrderedByChild("uid").queryEqualToValue("B")); }, false},
        {"every consent listed", [&] { return readError(mine); }, false},
        {"a consent record by its key", [&] { return readError(mine.child("k1")); }, false},
        {"every consent replaced", [&] { return write(mine, QVariantMap {}); }, false},
        {"an open node",
         [&] {
             // A signed-in caller may write its own entry below socialScore.
             return write(db->reference("socialScore").child(a), QVariantMap {{"value", 3}});
         },
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const OptionalError error = row.call();
        if (row.allowed)
            EXPECT_FALSE(error) << error->description.toStdString();
        else
            EXPECT_EQ(error.value_or(Error {}).code, DatabaseErrorPermissionDenied);
    }
    // Refused writes changed nothing.
    EXPECT_EQ(read(administrator->reference("user/B")).value(), QVariant(QVariantMap {{"twitterId", "2"}}));
    EXPECT_EQ(keys(read(administrator->reference("userConsent"))).size(), 2);
}

} // namespace
