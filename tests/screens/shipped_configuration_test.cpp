#include "core/config/remote_configuration.h"
#include "platform/backend/embedded_remote_config.h"
#include "platform/backend/shipped_config.h"
#include "platform/foundation/bundle_info.h"
#include "screens/dashboard/dashboard_layout.h"
#include "shell/catalogue/app_feature.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "support/http_test_server.h"
#include "support/temp_home.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace velmorant;

namespace {

// The configuration the app ships, as a launch with no VELMORANT_REMOTE_CONFIG_URL applies it: its menu gives
// Top Tweets a tab among what the phone's tab bar holds beside the link tab, and its dashboard shows every
// widget the dashboard has.
TEST(ShippedConfiguration, ItsMenuGivesTopTweetsATabAndItsDashboardEveryWidget)
{
    qunsetenv(platform::EmbeddedRemoteConfig::SourceVariable);
    const auto restore = qScopeGuard([] { qputenv(platform::EmbeddedRemoteConfig::SourceVariable, ""); });
    auto service
        = std::make_shared<platform::EmbeddedRemoteConfig>(test::testHome() + QStringLiteral("/backend"));
    ASSERT_FALSE(service->source().isEmpty());
    ASSERT_EQ(service->source(), platform::ShippedConfig::path());
    auto configuration = std::make_shared<RemoteConfiguration>(service, platform::BundleInfo::shortVersion());
    bool fetched = false;
    configuration->fetchAndActivate([&](platform::OptionalError error) {
        EXPECT_FALSE(error);
        fetched = true;
    });
    ASSERT_TRUE(test::processEventsUntil([&] { return fetched; }));
    // Both facades read the fetched values, the newer one (which reads the menu) included.
    EXPECT_FALSE(configuration->useDefaultConfig(RemoteConfiguration::Facade::newer));
    EXPECT_FALSE(configuration->useDefaultConfig(RemoteConfiguration::Facade::older));

    const std::optional<QJsonValue> menu
        = configuration->json(RemoteConfiguration::Facade::newer, QStringLiteral("menu"));
    ASSERT_TRUE(menu && menu->isArray());
    QList<AppFeature> tabs;
    for (const QJsonValue &entry : menu->toArray()) {
        const std::optional<AppFeature> feature = AppFeature::initWithRawValue(entry.toString());
        ASSERT_TRUE(feature) << entry.toString().toStdString();
        EXPECT_TRUE(TabBarController::tabIdentifier(*feature)) << entry.toString().toStdString();
        tabs.append(*feature);
    }
    EXPECT_TRUE(tabs.contains(AppFeature(AppFeature::lunderwick)));
    EXPECT_LE(tabs.size() + 1, 5) << "with the link tab, no more tabs than the phone's bar holds";

    const QStringList widgets = dashboard_layout::widgetsFromConfiguration(
        configuration->json(RemoteConfiguration::Facade::older, QStringLiteral("dashboardElements")));
    EXPECT_EQ(widgets, dashboard_layout::knownWidgets());
}

} // namespace
