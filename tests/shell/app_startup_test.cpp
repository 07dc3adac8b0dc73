/*
 * Tests application start-up against the store file at AppData::storePath(). When the store opens,
 * the remote configuration is fetched afterwards; when the file there is not a database, start-up
 * fails and leaves the file byte for byte as it was. The fixture resets the shared statistics
 * helpers, user defaults and file helper, then builds an AppLifeManager whose configuration uses a
 * fake service, so tests can count fetches. start() runs startApplication, pumps events until the
 * completion fires and returns the reported error.
 */
#include "core/app/app_data.h"
#include "core/app/app_life_manager.h"
#include "core/app_fakes.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/file_helper.h"
#include "platform/settings/user_defaults.h"
#include "shell/launch/app_life_dependencies.h"
#include "social/model/database_helper.h"
#include "support/http_test_server.h"
#include "support/recording_analytics.h"
#include "support/virtual_scheduler.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace velmorant;

namespace {

class AppStartupTest : public ::testing::Test
{
protected:
    AppStartupTest()
    {
        // These resets come before the manager is built, so anything it reads from these shared
        // instances is fresh for this test.
        StatisticsHelper::resetSharedInstanceForTesting();
        StatisticsHelperSwift::resetSharedInstanceForTesting();
        platform::UserDefaults::resetStandardForTesting();
        FileHelper::resetSharedForTesting();
        AppLifeManager::Dependencies dependencies;
        dependencies.configuration
            = std::make_shared<RemoteConfiguration>(configService, QStringLiteral("1.0.0"));
        dependencies.store = dataModelStore();
        manager = std::make_shared<AppLifeManager>(std::move(dependencies));
    }
    ~AppStartupTest() override
    {
        // The shared state is cleared again on the way out, so a store opened by one test does not
        // reach the next.
        DatabaseHelper::cleanUp();
        platform::UserDefaults::resetStandardForTesting();
        FileHelper::resetSharedForTesting();
    }

    platform::OptionalError start()
    {
        bool done = false;
        platform::OptionalError outcome;
        // The lambda captures locals by reference, which is only valid because start() waits here
        // until it has run.
        manager->startApplication([&](platform::OptionalError error) {
            outcome = std::move(error);
            done = true;
        });
        // If the completion never runs, the failed expectation is recorded but outcome stays
        // empty, which reads as success to the caller.
        EXPECT_TRUE(test::processEventsUntil([&] { return done; }));
        return outcome;
    }

    test::ScopedVirtualClock clock;
    test::ScopedRecordingAnalytics analytics;
    test::ScopedInstall<platform::NotificationCenter, test::FakeNotificationCenter> center;
    std::shared_ptr<test::FakeRemoteConfigService> configService
        = std::make_shared<test::FakeRemoteConfigService>();
    std::shared_ptr<AppLifeManager> manager;
};

} // namespace

TEST_F(AppStartupTest, AStoreFileThatIsNoDatabaseFailsStartUpAndIsLeftWhereItIs)
{
    // 20 copies of a 44-byte sentence give 880 bytes of non-database content to compare
    // afterwards.
    const QByteArray content = QByteArray("these are the user's bytes, not a database; ").repeated(20);
    {
        QFile file(AppData::storePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    const platform::OptionalError error = start();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, QStringLiteral("com.kelvor"));
    EXPECT_EQ(error->code, 134060);
    // No fetch happened, while a successful start-up fetches once, so the configuration is fetched
    // only after the store opens.
    EXPECT_EQ(configService->fetchCount(), 0);
    EXPECT_EQ(DatabaseHelper::store(), nullptr);
    bool ran = false;
    // With no store, readWithBlock still reports true but never runs the block.
    EXPECT_TRUE(DatabaseHelper::readWithBlock([&](StoreContext &) { ran = true; }));
    EXPECT_FALSE(ran);
    QFile file(AppData::storePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
}

TEST_F(AppStartupTest, StartUpOpensTheStoreInTheApplicationSupportFolder)
{
    EXPECT_FALSE(start());
    ASSERT_NE(DatabaseHelper::store(), nullptr);
    EXPECT_TRUE(QFile::exists(AppData::storePath()));
    EXPECT_EQ(configService->fetchCount(), 1);
}
