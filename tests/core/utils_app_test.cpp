/*
 * Tests the app-level helpers in Utils and UtilsSwift against bundle values, stored defaults and
 * installed hooks: store, terms and privacy URLs, the query-part character set, persistent
 * variables, opening a fan page and storyboard lookup. The fixture resets the standard user
 * defaults before and after each test and clears any installed store id provider afterwards, so
 * values written or installed by one test do not reach the next. The storyboard test installs a
 * recording host of its own and puts the previous host back when it ends.
 */
#include "core/utils/current_app_store_id.h"
#include "core/utils/facebook_helper_no_sdk.h"
#include "core/utils/utils.h"
#include "core/utils/utils_swift.h"
#include "platform/foundation/bundle_info.h"
#include "platform/settings/user_defaults.h"
#include "support/recording_url_opener.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace velmorant;

namespace {
class UtilsAppTest : public ::testing::Test
{
protected:
    // Starting from empty defaults is what lets LatestVersionIsThePersistentVariable expect no
    // value before its own write.
    void SetUp() override { platform::UserDefaults::resetStandardForTesting(); }
    void TearDown() override
    {
        // Installing an empty provider keeps the store id installed in
        // TheStorePageIsTheCurrentAppsProductPageOnTheWeb from changing appStorePageURL in later
        // tests.
        CurrentAppStoreId::install({});
        platform::UserDefaults::resetStandardForTesting();
    }
};
} // namespace

TEST_F(UtilsAppTest, BundleValuesAndStorePages)
{
    EXPECT_EQ(Utils::appId(), platform::BundleInfo::value(QStringLiteral("AppID")).toString());
    EXPECT_FALSE(Utils::appId().isEmpty());
    EXPECT_EQ(Utils::appVersion(), platform::BundleInfo::shortVersion());
    EXPECT_EQ(UtilsSwift::appVersion(), Utils::appVersion());
    EXPECT_EQ(Utils::appInternalId(), QStringLiteral("velmorant"));
    EXPECT_EQ(UtilsSwift::appInternalId(), Utils::appInternalId());
    EXPECT_EQ(Utils::FacebookFanPageId(),
              platform::BundleInfo::value(QStringLiteral("FacebookFanPageID")).toString().toLongLong());
    EXPECT_GT(Utils::FacebookFanPageId(), qint64(std::numeric_limits<qint32>::max())); // needs all 64 bits
    EXPECT_FALSE(Utils::FacebookFanPageName().isEmpty());

    const QUrl store = Utils::appStoreUrl();
    EXPECT_EQ(store.scheme(), QStringLiteral("https"));
    // The plain store page is /app/id followed by the bundle's app id; the tracked form below
    // keeps the same host but adds an apple-store segment and campaign query items.
    EXPECT_EQ(store.path(), QStringLiteral("/app/id") + Utils::appId());

    const QUrl tracked = Utils::appStoreTrackedUrl();
    EXPECT_EQ(tracked.host(), store.host());
    EXPECT_EQ(tracked.path(), QStringLiteral("/app/apple-store/id") + Utils::appId());
    const QUrlQuery query(tracked);
    EXPECT_FALSE(query.queryItemValue(QStringLiteral("pt")).isEmpty());
    // ct is fixed for this app, while pt only has to be present.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("ct")), QStringLiteral("app-velmorant"));

    // A non-empty name prefixes the page, so velmorant gives .../velmorant-tos, while an empty
    // name gives the bare .../tos and .../pp.
    const QString tos = UtilsSwift::termsOfServiceURL(QStringLiteral("velmorant")).toString();
    const QString pp = UtilsSwift::privacyPolicyURL(QString()).toString();
    EXPECT_TRUE(tos.endsWith(QStringLiteral("/velmorant-tos"))) << tos.toStdString();
    EXPECT_TRUE(pp.endsWith(QStringLiteral("/pp"))) << pp.toStdString();
    EXPECT_TRUE(UtilsSwift::termsOfServiceURL(QString()).toString().endsWith(QStringLiteral("/tos")));
}

TEST_F(UtilsAppTest, QueryPartCharacterSetKeepsOneValueInOnePiece)
{
    // Characters that would split a query value are escaped (space to %20, & to %26, + to %2B, =
    // to %3D, ? to %3F), é becomes its two UTF-8 bytes %C3%A9, and /, :, @ and ~ stay literal.
    const QByteArray encoded = QStringLiteral("a b&c+d=e?f/g:h@i~é")
                                   .toUtf8()
                                   .toPercentEncoding(Utils::URLQueryPartAllowedCharacterSet());
    EXPECT_EQ(encoded, QByteArray("a%20b%26c%2Bd%3De%3Ff/g:h@i~%C3%A9"));
    for (char c : QByteArray("&+=?#% "))
        EXPECT_FALSE(Utils::URLQueryPartAllowedCharacterSet().contains(c)) << c;
}

TEST_F(UtilsAppTest, LatestVersionIsThePersistentVariable)
{
    EXPECT_EQ(Utils::appLatestVersion(), std::nullopt);
    platform::UserDefaults::standard().set(QStringLiteral("appLatestVersion"), QStringLiteral("2.4.1"));
    EXPECT_EQ(Utils::appLatestVersion(), QStringLiteral("2.4.1"));
}

TEST_F(UtilsAppTest, NewerPersistentWriteRemovesTheKeyForNoValue)
{
    // 2^40 does not fit in 32 bits, so the round trip shows the stored value keeps its qint64
    // width.
    UtilsSwift::setPersistentVariable(QStringLiteral("k"), QVariant(qint64(1) << 40));
    EXPECT_EQ(Utils::getPersistentVariable(QStringLiteral("k")), QVariant(qint64(1) << 40));
    // Writing nullopt removes the key rather than storing an empty value, so contains below is
    // false.
    UtilsSwift::setPersistentVariable(QStringLiteral("k"), std::nullopt);
    EXPECT_FALSE(Utils::getPersistentVariable(QStringLiteral("k")).isValid());
    EXPECT_FALSE(platform::UserDefaults::standard().contains(QStringLiteral("k")));
}

TEST_F(UtilsAppTest, TheStorePageIsTheCurrentAppsProductPageOnTheWeb)
{
    EXPECT_EQ(UtilsSwift::appStorePageURL(),
              QUrl(QStringLiteral("https://apps.apple.com/app/id") + Utils::appId()));
    // An installed provider replaces the bundle's app id in the page URL.
    CurrentAppStoreId::install([] { return QStringLiteral("987654321"); });
    EXPECT_EQ(UtilsSwift::appStorePageURL(), QUrl(QStringLiteral("https://apps.apple.com/app/id987654321")));
}

TEST_F(UtilsAppTest, FacebookPageOpensInTheAppWhenItCanElseOnTheWeb)
{
    test::ScopedRecordingUrlOpener opener;
    // With no scheme marked installed the page opens as an https URL; once fb is in
    // installedSchemes the same call opens an fb URL, and both end with the page id.
    FacebookHelperNoSDK::openPageWithPageId(104381237726519);
    opener->installedSchemes.insert(QStringLiteral("fb"));
    FacebookHelperNoSDK::openPageWithPageId(104381237726519);

    ASSERT_EQ(opener->opened.size(), 2);
    EXPECT_EQ(opener->opened[0].scheme(), QStringLiteral("https"));
    EXPECT_TRUE(opener->opened[0].toString().endsWith(QStringLiteral("/104381237726519")));
    EXPECT_EQ(opener->opened[1].scheme(), QStringLiteral("fb"));
    EXPECT_TRUE(opener->opened[1].toString().endsWith(QStringLiteral("/104381237726519")));
}

namespace {
class FakeStoryboardHost final : public velmorant::StoryboardHost
{
public:
    std::shared_ptr<velmorant::uik::UIStoryboard> storyboardOfRootScreen() const override { return nullptr; }
    std::shared_ptr<velmorant::uik::UIViewController>
    instantiateFromMainStoryboard(const QString &identifier) const override
    {
        // asked is mutable so this const override can record each identifier it receives.
        asked.append(identifier);
        return nullptr;
    }
    mutable QStringList asked;
};
} // namespace

TEST(UtilsStoryboard, ScreensComeFromTheInstalledHostAndNoneBeforeIt)
{
    using velmorant::StoryboardHost;
    using velmorant::Utils;
    // install returns the host it replaces; it is kept here and put back at the end so later tests
    // see the host they had.
    const auto previous = StoryboardHost::install(nullptr);
    // With no host installed both lookups give nullptr.
    EXPECT_EQ(Utils::mainStoryboard(), nullptr);
    EXPECT_EQ(Utils::iPhoneStoryboardInstantiateViewControllerWithIdentifier(QStringLiteral("Splash")), nullptr);

    auto host = std::make_shared<FakeStoryboardHost>();
    StoryboardHost::install(host);
    Utils::iPhoneStoryboardInstantiateViewControllerWithIdentifier(QStringLiteral("RelationshipsViewController"));
    EXPECT_EQ(host->asked, QStringList{QStringLiteral("RelationshipsViewController")});
    StoryboardHost::install(previous);
}
