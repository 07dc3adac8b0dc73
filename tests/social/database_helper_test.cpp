/*
 * Tests of DatabaseHelper's store setup and saves. A file that is not a database, or one that
 * cannot be written, makes setupStore return Utils::errorDatabase() and leaves no store, and both
 * save forms then report that same error. Setting up again at the open path keeps the store, while
 * another path or a cleaned-up store opens anew. Quitting closes the store and removes its -wal
 * file, concurrent creations of one profile leave one row, and a throwing block rolls everything
 * back. The StoreTest fixture supplies storePath, read and write to the last four tests.
 */
#include "core/utils/utils.h"
#include "social/model/model_schema.h"
#include "social/model/profile.h"
#include "social/relationships/relationship.h"
#include "store_fixture.h"
#include "support/unwritable_file.h"
#include "support/virtual_scheduler.h"

#include <QCoreApplication>
#include <QFile>
#include <stdexcept>
#include <thread>

using namespace velmorant;
using velmorant::test::StoreTest;

namespace {

// One profile id shared by the tests, so that separate saves and writers all target the same row.
const QString kBigId = QStringLiteral("1234567890123456789");

qint64 countProfiles(StoreContext &context)
{
    // count(*) always yields a row, so the optional is set before it is dereferenced.
    return *context.scalar<qint64>("SELECT count(*) FROM profile");
}

} // namespace

TEST(DatabaseHelperSetup, AFileThatIsNotADatabaseIsReportedAndKeptAsItIs)
{
    const QString path = test::testHome() + QStringLiteral("/Velmorant.sqlite");
    // 26 bytes repeated 200 times gives 5,200 bytes of text; the file must not be empty, since
    // SQLite takes a zero-length file for a new database.
    const QByteArray notes = QByteArray("shopping list: milk, eggs\n").repeated(200);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(notes);
    }

    // An engaged OptionalError means the setup failed.
    const OptionalError error = DatabaseHelper::setupStore(path);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, QStringLiteral("com.kelvor"));
    EXPECT_EQ(error->code, 134060);
    EXPECT_EQ(*error, Utils::errorDatabase());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Setup must neither overwrite nor delete a file it cannot read as a store.
    EXPECT_EQ(file.readAll(), notes);

    // Without a store every save reports the store error instead of pretending to work.
    test::ScopedVirtualClock clock;
    EXPECT_EQ(DatabaseHelper::saveWithBlockAndWait([](StoreContext &) {}), Utils::errorDatabase());
    OptionalError reported;
    DatabaseHelper::saveWithBlock([](StoreContext &) {},
                                  [&](bool saved, OptionalError e) {
                                      EXPECT_FALSE(saved);
                                      reported = e;
                                  });
    // The completion handler is delivered through the queue that the virtual clock drives, so
    // reported is only set after runPending.
    clock->runPending();
    EXPECT_EQ(reported, Utils::errorDatabase());
}

TEST(DatabaseHelperSetup, AStoreThatCannotBeWrittenFailsLikeADamagedOne)
{
    const QString path = test::testHome() + QStringLiteral("/Velmorant.sqlite");
    // A first successful setup followed by cleanUp leaves a real store file behind to be made
    // unwritable.
    ASSERT_FALSE(DatabaseHelper::setupStore(path));
    DatabaseHelper::cleanUp();

    // SQLite would open the file read-only and every later save would fail.
    test::UnwritableFile readOnly(path);
    EXPECT_EQ(DatabaseHelper::setupStore(path), Utils::errorDatabase());
    // A failed setup leaves no store behind, even though the file itself could be opened.
    EXPECT_FALSE(DatabaseHelper::store());
}

// A start-up tried again after a failure sets the store up again: the open store stays, with its saves;
// another file, or a store closed meanwhile, is opened anew.
TEST_F(StoreTest, SettingUpTheStoreAgainKeepsTheOneOpenAtThatPath)
{
    const std::shared_ptr<platform::ObjectStore> first = DatabaseHelper::store();
    ASSERT_TRUE(first);
    // One saved profile lets the row count show which file is open.
    write([](StoreContext &context) { Profile::findOrCreateEntityInContext(context, kBigId); });
    ASSERT_FALSE(DatabaseHelper::setupStore(storePath()));
    EXPECT_EQ(DatabaseHelper::store(), first);
    EXPECT_TRUE(first->isOpen());
    EXPECT_EQ(read(countProfiles), 1);

    const QString other = test::testHome() + QStringLiteral("/Other.sqlite");
    ASSERT_FALSE(DatabaseHelper::setupStore(other));
    // Opening another path closes the store that was open, and the new file starts with no
    // profiles.
    EXPECT_FALSE(first->isOpen());
    EXPECT_EQ(read(countProfiles), 0);

    DatabaseHelper::cleanUp();
    ASSERT_FALSE(DatabaseHelper::setupStore(storePath()));
    // After cleanUp the setup creates a new store object, yet the profile saved earlier is still
    // in the file.
    EXPECT_NE(DatabaseHelper::store(), first);
    EXPECT_EQ(read(countProfiles), 1);
}

TEST_F(StoreTest, QuittingTheAppClosesTheStoreAndLeavesNoLogBesideIt)
{
    write([](StoreContext &context) { Profile::findOrCreateEntityInContext(context, kBigId); });
    // The -wal file exists after a save, so its absence after quitting shows the log was folded
    // back and removed.
    ASSERT_TRUE(QFile::exists(storePath() + QStringLiteral("-wal")));
    // DirectConnection runs the aboutToQuit handlers synchronously, so the checks below see their
    // effect at once.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_FALSE(DatabaseHelper::store());
    EXPECT_FALSE(QFile::exists(storePath() + QStringLiteral("-wal")));
}

TEST_F(StoreTest, ConcurrentSavesCreatingTheSameProfileLeaveOneRow)
{
    // A second writer on the same file stands for a save running in another context at the same time.
    auto other = platform::ObjectStore::open(storePath(), ModelSchema::migrations());
    ASSERT_TRUE(other);

    RowId ids[3] = {0, 0, 0};
    const auto create = [&](int slot) {
        // slot is captured by value because create's parameter goes out of scope before the block
        // runs.
        return [&ids, slot](StoreContext &context) {
            ids[slot] = Profile::findOrCreateEntityInContext(context, kBigId).rowId;
        };
    };
    std::thread a([&] { EXPECT_FALSE(DatabaseHelper::saveWithBlockAndWait(create(0))); });
    std::thread b([&] { EXPECT_FALSE(other->saveAndWait(create(1))); });
    DatabaseHelper::saveWithBlock(create(2));
    a.join();
    b.join();
    // The save on the main thread has no completion, so waiting for the store to go idle is the
    // only way to know it ran.
    DatabaseHelper::store()->waitUntilIdle();

    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(ids[0], ids[2]);
    EXPECT_EQ(read(countProfiles), 1);
}

TEST_F(StoreTest, AThrowingBlockLeavesNoRowsAndItsCallerGetsTheStoreError)
{
    test::ScopedVirtualClock clock;
    const auto throwingBlock = [](StoreContext &context) {
        const Profile me = Profile::findOrCreateEntityInContext(context, kBigId);
        const Profile fan = Profile::findOrCreateEntityInContext(context, QStringLiteral("42"));
        // A relationship is created too, so the rollback must also cover the relationship and
        // relationship_history tables.
        Relationship::createWithActor(fan, me, std::nullopt, false, 1, context);
        throw std::runtime_error("the page could not be stored");
    };

    EXPECT_EQ(DatabaseHelper::saveWithBlockAndWait(throwingBlock), Utils::errorDatabase());

    std::optional<std::pair<bool, OptionalError>> outcome;
    DatabaseHelper::saveWithBlock(throwingBlock,
                                  [&](bool saved, OptionalError e) { outcome.emplace(saved, e); });
    DatabaseHelper::store()->waitUntilIdle();
    // The store must go idle before the pending completions run; otherwise outcome could still be
    // empty.
    clock->runPending();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->first);
    EXPECT_EQ(outcome->second, Utils::errorDatabase());

    EXPECT_EQ(read(countProfiles), 0);
    EXPECT_EQ(read([](StoreContext &c) { return *c.scalar<qint64>("SELECT count(*) FROM relationship"); }),
              0);
    EXPECT_EQ(
        read([](StoreContext &c) { return *c.scalar<qint64>("SELECT count(*) FROM relationship_history"); }),
        0);
}
