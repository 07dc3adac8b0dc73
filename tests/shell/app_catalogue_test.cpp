/*
 * Tests app features and the app catalogue. Feature tests cover raw-value round trips,
 * case-insensitive id checks, screen identifiers, localized names and menu titles resolved from
 * the most specific key, and tab icons read from an asset root. Catalogue tests cover the
 * catalogue rows, how AppManager hands out App objects, row defaults, the fallback order of app
 * texts, completeness of the shipped tables, grouping by platform, the installed test, opening
 * URLs and store links. Scoped helpers replace localization, URL opening and the clock for one
 * test; the asset root and preferred languages are set by hand and reset at the end of their
 * tests.
 */
#include "core/app/app_life_manager.h"
#include "platform/app/asset_catalog.h"
#include "platform/foundation/bundle_info.h"
#include "shell/catalogue/app_catalogue.h"
#include "shell/catalogue/app_feature_objc.h"
#include "shell/catalogue/app_manager.h"
#include "support/http_test_server.h"
#include "support/recording_url_opener.h"
#include "support/scoped_localization.h"
#include "support/temp_home.h"
#include "support/virtual_scheduler.h"

#include <QDir>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace velmorant;

namespace {
// The app id the process runs as, which currentApp must report.
const QString kCurrentAppId = QStringLiteral("1495826317");
// A second catalogue app, the Pro variant for Twitter, whose schemes are listed in the installed
// test.
const QString kProTwitterId = QStringLiteral("1501736482");

test::ScopedLocalization::Table english(const QJsonObject &texts)
{
    return {QStringLiteral("en"), QStringLiteral("Velmorant"), texts};
}
} // namespace

// ---- Features

TEST(AppFeature, IdsRoundTripCaseSensitively)
{
    // There are 17 features in a fixed order, from velmorant first to network last.
    ASSERT_EQ(AppFeature::allCases().size(), 17);
    EXPECT_EQ(AppFeature::allCases().first(), AppFeature::velmorant);
    EXPECT_EQ(AppFeature::allCases().last(), AppFeature::network);
    for (const AppFeature &feature : AppFeature::allCases())
        EXPECT_EQ(AppFeature::initWithRawValue(feature.rawValue()), feature)
            << feature.rawValue().toStdString();

    EXPECT_EQ(AppFeature(AppFeature::hashTags).rawValue(), QStringLiteral("Hashtags"));
    EXPECT_EQ(AppFeature::initWithRawValue(QStringLiteral("Hashtags")), AppFeature::hashTags);
    // Raw values match case-sensitively: other casings, unrelated names and the empty string give
    // no feature.
    for (const QString &text :
         {QStringLiteral("HashTags"), QStringLiteral("hashtags"), QStringLiteral("followers"), QString()})
        EXPECT_EQ(AppFeature::initWithRawValue(text), std::nullopt) << text.toStdString();

    // containsAppFeature returns false for an empty list.
    EXPECT_TRUE(containsAppFeature({AppFeature::followers, AppFeature::hashTags}, AppFeature::hashTags));
    EXPECT_FALSE(containsAppFeature({AppFeature::followers}, AppFeature::following));
    EXPECT_FALSE(containsAppFeature({}, AppFeature::velmorant));
}

TEST(AppFeature, CheckFeatureIdIgnoresCaseOnly)
{
    // checkFeatureId ignores case but nothing else: "HashTags" passes here though initWithRawValue
    // rejects it, while a space or an empty string fails.
    const std::pair<QString, bool> cases[] = {
        {"wordcloud", true}, {"WORDCLOUD", true}, {"HashTags", true}, {"Word Cloud", false}, {"", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(AppFeatureObjc::checkFeatureId(text), expected) << text.toStdString();
}

TEST(AppFeature, ScreenIdentifiersExistForThisAppsFeaturesOnly)
{
    // Only features with a screen of their own map to an identifier; hashtags and network have
    // none.
    const std::pair<AppFeature, std::optional<QString>> cases[] = {
        {AppFeature::followers, QStringLiteral("RelationshipsViewController")},
        {AppFeature::following, QStringLiteral("RelationshipsViewController")},
        {AppFeature::velmorant, QStringLiteral("ResultsViewController")},
        {AppFeature::lunderwick, QStringLiteral("ContentItemsViewController")},
        {AppFeature::bestTimeToPost, QStringLiteral("BestTimeViewController")},
        {AppFeature::hashTags, std::nullopt},
        {AppFeature::network, std::nullopt},
    };
    for (const auto &[feature, identifier] : cases)
        EXPECT_EQ(feature.viewControllerIdentifier(), identifier) << feature.rawValue().toStdString();
}

TEST(AppFeature, TextsComeFromTheMostSpecificKeyUnderTheFeaturesPlatform)
{
    // Followers has both a Twitter and a generic name, and the Twitter one must win. Dashboard has
    // no name key, so the Default text is used. RemoveAdvertisings belongs to no platform, so its
    // Twitter key is skipped and the None key is read.
    test::ScopedLocalization localization(
        {QStringLiteral("en")},
        {english({{"AppFeature.Followers.Twitter.Name", "Twitter followers"},
                  {"AppFeature.Followers.Name", "Followers"},
                  {"AppFeature.Following.Name", "Following"},
                  {"AppFeature.Default.Name", "Feature"},
                  {"AppFeature.RemoveAdvertisings.Twitter.Name", "wrong platform"},
                  {"AppFeature.RemoveAdvertisings.None.Name", "No ads"},
                  {"AppFeature.Followers.MenuName", "Followers on %@"},
                  {"AppFeature.Dashboard.MenuName", "%@ board %s %n %@"},
                  {"AppFeature.Lunderwick.MenuName", "Top posts"}})});
    EXPECT_EQ(AppFeature(AppFeature::followers).platform(), Platform::twitter);
    EXPECT_EQ(AppFeature(AppFeature::removeAdvertisings).platform(), Platform::none);
    EXPECT_EQ(AppFeature(AppFeature::followers).localizedName(), QStringLiteral("Twitter followers"));
    EXPECT_EQ(AppFeature(AppFeature::following).localizedName(), QStringLiteral("Following"));
    EXPECT_EQ(AppFeature(AppFeature::dashboard).localizedName(), QStringLiteral("Feature"));
    EXPECT_EQ(AppFeature(AppFeature::removeAdvertisings).localizedName(), QStringLiteral("No ads"));

    // The %@ in a menu name takes the platform's name, so "Followers on %@" becomes "Followers on
    // Twitter"; in the Dashboard text only the first %@ is filled.
    EXPECT_EQ(AppFeature(AppFeature::followers).tabBarItemTitle(), QStringLiteral("Followers on Twitter"));
    EXPECT_EQ(AppFeature(AppFeature::lunderwick).tabBarItemTitle(), QStringLiteral("Top posts"));
    // A translation is never read as a printf format: what the formatter does not know stays as written.
    EXPECT_EQ(AppFeature(AppFeature::dashboard).tabBarItemTitle(), QStringLiteral("Twitter board %s %n %@"));
    // This table has no menu name for wordCloud, so it gets no tab title at all.
    EXPECT_EQ(AppFeature(AppFeature::wordCloud).tabBarItemTitle(), std::nullopt);
    // The Objc wrapper gives the platform as an integer, 3 for Twitter.
    EXPECT_EQ(AppFeatureObjc(AppFeature::followers).platform(), 3);
}

TEST(AppFeature, TabIconFallsBackToTheIcon)
{
    const QString root = test::testHome() + QStringLiteral("/assets");
    QDir().mkpath(root);
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(Qt::red);
    // Dashboard has only a red Icon, while Followers also has a blue TabIcon. The colours show
    // that the TabIcon is preferred and the Icon is used when no TabIcon exists.
    ASSERT_TRUE(pixel.save(root + QStringLiteral("/Dashboard-Icon.png")));
    ASSERT_TRUE(pixel.save(root + QStringLiteral("/Followers-Icon.png")));
    pixel.fill(Qt::blue);
    ASSERT_TRUE(pixel.save(root + QStringLiteral("/Followers-TabIcon.png")));
    platform::AssetCatalog::setRootForTesting(root);

    ASSERT_TRUE(AppFeature(AppFeature::dashboard).tabBarIcon());
    EXPECT_EQ(AppFeature(AppFeature::dashboard).tabBarIcon()->bitmap().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(AppFeature(AppFeature::followers).tabBarIcon()->bitmap().pixelColor(0, 0), QColor(Qt::blue));
    // wordCloud has neither image, so it has no icon.
    EXPECT_FALSE(AppFeature(AppFeature::wordCloud).tabBarIcon());
    // Resets the asset root so later tests read the default catalogue.
    platform::AssetCatalog::setRootForTesting({});
}

// ---- Catalogue

TEST(AppCatalogue, TheRunningAppAndTheInstalledAppsListAreInTheCatalogue)
{
    // The catalogue has 8 rows, which must include the running app's id from the bundle info and
    // every id in the installed apps list.
    EXPECT_EQ(AppCatalogue::rows().size(), 8);
    ASSERT_TRUE(AppCatalogue::row(platform::BundleInfo::value(QStringLiteral("AppID")).toString()));
    for (const QString &appId : AppLifeManager::installedAppsList())
        EXPECT_TRUE(AppCatalogue::row(appId)) << appId.toStdString();
    EXPECT_EQ(AppManager::shared().currentApp()->appId(), kCurrentAppId);
    EXPECT_EQ(AppManager::shared().currentApp()->localUrls(), QStringList {"doviridadi://"});
}

TEST(AppCatalogue, EachIdGivesOneAppAndUnknownIdsNone)
{
    AppManager manager(kCurrentAppId);
    const std::shared_ptr<App> app = manager.getAppById(kProTwitterId);
    ASSERT_TRUE(app);
    // A second lookup, by either method, returns the same App object, not a new one.
    EXPECT_EQ(manager.getAppById(kProTwitterId), app);
    EXPECT_EQ(manager.appById(kProTwitterId), app);
    EXPECT_EQ(manager.getAppById(QStringLiteral("42")), nullptr);
    // Only the one app found is held; the unknown id adds no entry.
    EXPECT_EQ(manager.apps().size(), 1);
}

TEST(AppCatalogue, RowValuesAndTheirDefaults)
{
    // An empty English table, so every text falls back to the row's own values.
    test::ScopedLocalization localization({QStringLiteral("en")}, {english({})});
    AppManager manager(kCurrentAppId);
    const auto pro = manager.getAppById(kProTwitterId);
    EXPECT_EQ(pro->name(), QStringLiteral("Velmorant Pro"));
    EXPECT_EQ(pro->localizedName(), pro->name());
    EXPECT_EQ(pro->shortName(), pro->name());
    EXPECT_EQ(pro->appTagline(), std::nullopt);
    EXPECT_EQ(pro->resourcePath(), QStringLiteral("Velmorant/App-Twitter-Pro/"));
    // With no URL opener recording installed schemes, no local URL is found.
    EXPECT_EQ(pro->currentLocalUrl(), std::nullopt);

    const auto instagram = manager.getAppById(QStringLiteral("1449270513"));
    EXPECT_EQ(instagram->resourcePath(), QStringLiteral("Velmorant/App-Instagram/"));
    EXPECT_EQ(instagram->mainFeatures(), instagram->features());
    const auto checker = manager.getAppById(QStringLiteral("1562093847"));
    EXPECT_EQ(checker->resourcePath(), QStringLiteral("Secuvant/"));
    EXPECT_EQ(checker->mainFeatures(),
              (QList<AppFeature> {AppFeature::scanner, AppFeature::passwordChecker, AppFeature::network}));
    // An id missing from the catalogue gives no app.
    EXPECT_EQ(manager.getAppById(QStringLiteral("1561093861")), nullptr);
}

TEST(AppCatalogue, AppTextsFallBackFromTheMostSpecificKey)
{
    // Each round removes the key that won the round before.
    QJsonObject texts {{"App.Velmorant.Pro.Twitter.Tagline", "1"},
                       {"App.Velmorant.Pro.Tagline", "2"},
                       {"App.Velmorant.Twitter.Tagline", "3"},
                       {"App.Velmorant.Tagline", "4"},
                       {"App.Default.Tagline", "5"}};
    // Keys from most specific to least: group, variant and platform, then group and variant, then
    // group and platform, then group alone, then Default; after the fifth round none remain and
    // the tagline is empty.
    const QStringList order {"App.Velmorant.Pro.Twitter.Tagline", "App.Velmorant.Pro.Tagline",
                             "App.Velmorant.Twitter.Tagline", "App.Velmorant.Tagline", "App.Default.Tagline"};
    for (int round = 0; round <= order.size(); ++round) {
        // Localization and manager are rebuilt each round so the tagline is read only from the
        // reduced table.
        test::ScopedLocalization localization({QStringLiteral("en")}, {english(texts)});
        AppManager manager(kCurrentAppId);
        const std::optional<QString> expected
            = round < order.size() ? std::optional<QString>(QString::number(round + 1)) : std::nullopt;
        EXPECT_EQ(manager.getAppById(kProTwitterId)->appTagline(), expected) << round;
        if (round < order.size())
            texts.remove(order.at(round));
    }
}

TEST(AppCatalogue, AnEmptyVersionSkipsTheVersionedKeysAndNameTextsReplaceTheName)
{
    // German is preferred over English, but the German table holds only Tagorelle's name.
    test::ScopedLocalization localization(
        {QStringLiteral("de"), QStringLiteral("en")},
        {english({{"App.Velmorant..Twitter.Name", "versioned"},
                  {"App.Velmorant.Twitter.Name", "Velmorant for Twitter"},
                  {"App.Velmorant.ShortName", "App.Velmorant.ShortName"},
                  {"App.Tagorelle.Name", "Tagorelle"}}),
         {QStringLiteral("de"), QStringLiteral("Velmorant"), {{"App.Tagorelle.Name", "Tagorelle DE"}}}});
    // With an empty version the versioned key, with its double dot, is never read, so "versioned"
    // cannot be returned.
    EXPECT_EQ(AppManager::getLocalizedStringWithType(QStringLiteral("App"), QStringLiteral("Velmorant"),
                                                     QString(), Platform::twitter, QStringLiteral("Name")),
              QStringLiteral("Velmorant for Twitter"));
    EXPECT_EQ(AppManager::localizedAppString(QStringLiteral("App"), QStringLiteral("Velmorant"),
                                             Platform::twitter, QStringLiteral("Name")),
              QStringLiteral("Velmorant for Twitter"));
    AppManager manager(kCurrentAppId);
    const auto app = manager.currentApp();
    EXPECT_EQ(app->localizedName(), QStringLiteral("Velmorant for Twitter"));
    // A text equal to its key counts as none.
    EXPECT_EQ(app->shortName(), QStringLiteral("Velmorant"));
    // Tagorelle's name comes from the German table because German comes first among the preferred
    // languages.
    EXPECT_EQ(manager.getAppById(QStringLiteral("5830416279"))->localizedName(),
              QStringLiteral("Tagorelle DE"));
}

// The details pop-up and the launch message read the tables the app ships: every app of the catalogue has
// its texts there, and every feature it presents a description and a picture, in each language the app has
// (German falls back to English where its table has no such texts).
TEST(AppCatalogue, TheShippedTablesDescribeEveryAppAndItsMainFeatures)
{
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("de")}) {
        // Preferred languages are global, so they are reset after the loop.
        platform::Localization::setPreferredLanguagesForTesting(QStringList {language});
        AppManager manager(kCurrentAppId);
        for (const AppCatalogueRow &row : AppCatalogue::rows()) {
            const std::shared_ptr<App> app = manager.getAppById(row.appId);
            ASSERT_TRUE(app);
            const std::string where = (language + u' ' + app->name() + u' ' + row.appId).toStdString();
            // An app needs a title or a description, and both a store name and a tagline.
            EXPECT_TRUE(app->appTitle() || app->appDescription()) << where;
            EXPECT_TRUE(app->appStoreName() && app->appTagline()) << where;
            EXPECT_TRUE(app->icon() && app->color()) << where;
            for (const AppFeature &feature : app->mainFeatures()) {
                const std::string what = where + ' ' + feature.rawValue().toStdString();
                // value_or turns a missing description into an empty string, so missing and empty
                // both fail.
                EXPECT_FALSE(feature.featureDescription().value_or(QString()).isEmpty()) << what;
                EXPECT_TRUE(feature.icon()) << what;
            }
        }
    }
    platform::Localization::setPreferredLanguagesForTesting(std::nullopt);
}

TEST(AppCatalogue, GroupQueriesSortByPlatform)
{
    AppManager manager(kCurrentAppId);
    QList<Platform> platforms;
    // Without a platform filter the group's four apps come back sorted by platform; filtering by
    // Twitter leaves two.
    for (const auto &app : manager.getAppsWithGroupId(QStringLiteral("Velmorant"), Platform::none))
        platforms.append(app->platform());
    EXPECT_EQ(
        platforms,
        (QList<Platform> {Platform::facebook, Platform::instagram, Platform::twitter, Platform::twitter}));
    const auto twitter = manager.getAppsWithGroupId(QStringLiteral("Velmorant"), Platform::twitter);
    EXPECT_EQ(twitter.size(), 2);
    EXPECT_TRUE(manager.getAppsWithGroupId(QStringLiteral("Nobody"), Platform::none).isEmpty());
}

TEST(AppCatalogue, InstalledTestKeepsTheFirstOpenableScheme)
{
    // The recording opener starts with no installed schemes, so the app counts as not installed.
    test::ScopedRecordingUrlOpener opener;
    AppManager manager(kCurrentAppId);
    const auto pro = manager.getAppById(kProTwitterId); // doviridadipro://, then doviridadi://
    EXPECT_FALSE(pro->isInstalled());
    EXPECT_EQ(pro->currentLocalUrl(), std::nullopt);

    // The order of installed schemes does not matter: the app's own order puts doviridadipro
    // first, so that scheme is kept.
    opener->installedSchemes = {QStringLiteral("doviridadi"), QStringLiteral("doviridadipro")};
    EXPECT_TRUE(pro->isInstalled());
    EXPECT_EQ(pro->currentLocalUrl(), QStringLiteral("doviridadipro://"));

    opener->installedSchemes = {};
    EXPECT_FALSE(pro->isInstalled());
    // Once found, the local URL stays even when the app no longer counts as installed.
    EXPECT_EQ(pro->currentLocalUrl(), QStringLiteral("doviridadipro://"));
}

TEST(AppCatalogue, InstalledTestFromAnotherThreadAsksTheMainThread)
{
    test::ScopedVirtualClock clock;
    test::ScopedRecordingUrlOpener opener;
    opener->installedSchemes = {QStringLiteral("tagorelle")};
    AppManager manager(kCurrentAppId);
    const auto app = manager.getAppById(QStringLiteral("5830416279"));
    // -1 means the worker has not answered yet.
    std::atomic<int> answer = -1;
    std::thread worker([&] { answer = app->isInstalled() ? 1 : 0; });
    // The worker's question is answered through the main thread, so the main thread must process
    // events until the answer arrives.
    EXPECT_TRUE(test::processEventsUntil([&] { return answer != -1; }));
    worker.join();
    EXPECT_EQ(answer, 1);
}

TEST(AppCatalogue, OpeningAnInstalledAppAppendsAListedFeatureAndThePlatform)
{
    test::ScopedRecordingUrlOpener opener;
    AppManager manager(kCurrentAppId);
    const auto tagorelle = manager.getAppById(QStringLiteral("5830416279"));
    // An app not installed is not opened, and nothing reaches the opener.
    EXPECT_FALSE(tagorelle->open(AppFeature::hashTags));
    EXPECT_TRUE(opener->opened.isEmpty());

    opener->installedSchemes = {QStringLiteral("tagorelle")};
    struct Case
    {
        std::optional<AppFeature> feature;
        QString opened;
    };
    // A listed feature adds its raw value and, for a platform feature, the platform as host:
    // hashTags gives hashtagstwitter. RemoveAdvertisings has no platform and adds its name alone,
    // while dashboard is not listed and opens the plain scheme.
    const Case cases[] = {
        {std::nullopt, "tagorelle://"},
        // The host reads back lower-cased, as hosts always do.
        {AppFeature::hashTags, "tagorelle://hashtagstwitter"},
        {AppFeature::removeAdvertisings, "tagorelle://removeadvertisings"},
        {AppFeature::dashboard, "tagorelle://"},
    };
    for (const Case &c : cases) {
        opener->opened.clear();
        EXPECT_TRUE(tagorelle->open(c.feature));
        ASSERT_EQ(opener->opened.size(), 1);
        EXPECT_EQ(opener->opened.first().toString(), c.opened);
    }
}

TEST(AppCatalogue, StoreLinksCarryTheCampaignAndTheSource)
{
    test::ScopedRecordingUrlOpener opener;
    AppManager manager(kCurrentAppId);
    const auto app = manager.getAppById(QStringLiteral("5830416279"));
    const QString link
        = QStringLiteral("https://apps.apple.com/app/apple-store/id5830416279?pt=118046830&ct=app-velmorant");
    EXPECT_EQ(app->appStoreUrlString(), link);
    app->downloadFromTheAppStoreWithSource(QStringLiteral("menu"));
    app->downloadFromTheAppStoreWithSource();
    ASSERT_EQ(opener->opened.size(), 2);
    // A source is appended to the campaign after a dash; without one the link is left unchanged.
    EXPECT_EQ(opener->opened.at(0).toString(), link + QStringLiteral("-menu"));
    EXPECT_EQ(opener->opened.at(1).toString(), link);
}

TEST(AppCatalogue, DownloadCountComesFromTheAppsRemoteParameter)
{
    AppManager manager(kCurrentAppId);
    // Only Tagorelle has a download count; the other two apps have none.
    EXPECT_EQ(manager.getAppById(QStringLiteral("5830416279"))->downloadCount(), 1400000u);
    EXPECT_EQ(manager.getAppById(QStringLiteral("5830462714"))->downloadCount(), std::nullopt);
    EXPECT_EQ(manager.getAppById(QStringLiteral("1562093847"))->downloadCount(), std::nullopt);
}

TEST(AppCatalogue, LegalPagesAreTheAppsOwn)
{
    // Both legal pages are static and read without a manager.
    EXPECT_EQ(AppManager::appTermsOfServiceURLString(),
              QStringLiteral("https://www.kelvor.com/doviridadi-tos"));
    EXPECT_EQ(AppManager::appPrivacyPolicyURLString(),
              QStringLiteral("https://www.kelvor.com/doviridadi-pp"));
}
