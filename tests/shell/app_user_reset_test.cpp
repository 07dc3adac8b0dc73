#include "app_user_fixture.h"
#include "core/app/app_life_manager.h"
#include "platform/backend/embedded_backend_auth.h"
#include "social/twitter/twitter_manager.h"

#include <QDir>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

using platform::OptionalError;

TEST(AppUserReset, TheResetSignsOutOfTwitterAndTheBackendAndEmptiesTheBackendsFolder)
{
    test::ScopedVirtualClock clock;
    test::AppUserFixture user;
    test::ScopedInstall<platform::Application, test::RecordingApplication> application;
    test::ScopedInstall<platform::WebsiteDataStore, test::HeldWebsiteDataStore> websiteData;
    auto kit = std::make_shared<test::ScriptedTwitterKit>();
    test::ScopedService<platform::TwitterKit> scopedKit(kit);
    kit->signIn(QStringLiteral("111"));
    std::shared_ptr<AppUser> signedIn;
    AppUserManager::sharedInstance().ensureLoginWithAuthProvider(
        Platform::none, {}, [&](std::shared_ptr<AppUser> answer, OptionalError) { signedIn = answer; });
    clock->runPending();
    ASSERT_TRUE(signedIn);
    const QDir backend(test::AppUserFixture::backendFolder());
    ASSERT_FALSE(backend.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    AppLifeManager::Dependencies dependencies;
    dependencies.appUser = AppUserManager::lifeSession();
    std::make_shared<AppLifeManager>(std::move(dependencies))->resetAllData();
    clock->runPending();

    EXPECT_FALSE(platform::BackendAuth::shared().currentUser());
    EXPECT_FALSE(AppUserManager::sharedInstance().loggedInUser());
    EXPECT_FALSE(TwitterManager::isUserLoggedIn());
    EXPECT_TRUE(backend.exists());
    EXPECT_TRUE(backend.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // Nothing of the user survives a restart either.
    EXPECT_FALSE(platform::EmbeddedBackendAuth(backend.path()).currentUser());
}

} // namespace
} // namespace velmorant
