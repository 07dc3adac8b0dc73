/*
 * Checks the registry of remote config defaults and the list of named parameters: every default's
 * key, kind and value, the counts, the names in declaration order, raw-value round trips and
 * hashing, the keys found in only one of the two lists, and the filtering of dashboard widgets.
 * The helpers turn JSON string arrays and both registries into lists and sets for comparison.
 */
#include "core/config/app_config.h"
#include "core/config/app_config_parameter.h"
#include "core/config/remote_config_defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

using namespace velmorant;

namespace {
QStringList parsedList(const QString &json)
{
    QStringList list;
    // Invalid JSON or a non-array gives an empty list, and a non-string element becomes an empty
    // string.
    for (const QJsonValue &v : QJsonDocument::fromJson(json.toUtf8()).array())
        list.append(v.toString());
    return list;
}

QStringList defaultKeys()
{
    QStringList keys;
    for (const RemoteConfigDefault &entry : remoteConfigDefaults())
        keys.append(entry.key);
    return keys;
}

QStringList parameterNames()
{
    QStringList names;
    for (AppConfigSwiftParameter parameter : AppConfigSwiftParameter::allCases())
        names.append(parameter.rawValue());
    return names;
}

QSet<QString> toSet(const QStringList &list)
{
    // Turning a list into a set drops duplicates, so the set comparisons below cannot catch a
    // repeated entry; the counts in the first test do.
    return QSet<QString>(list.begin(), list.end());
}
} // namespace

TEST(ConfigRegistry, EveryDefaultHasItsKindAndValue)
{
    // These 47 keys have fixed values. Together with the three URLs, supportEmail,
    // twitterFanPageID, menu and dashboardElements checked below, they make up all 54 defaults.
    const QList<QPair<QString, QVariant>> expected {
        {"earliestCompatibleAppVersion", QString()},
        {"TOSVersion", QString("1.0.2")},
        {"menuAppLinkId", QString("5830416279")},
        {"menuAppLinkFirstSession", 1},
        {"menuAppLinkTipSessions", QString("[1,3]")},
        {"firstTimeoutPeriod", 60},
        {"secondTimeoutPeriod", 20},
        {"profileDefaultPictureUrl",
         QString("https://abs.twimg.com/sticky/default_profile_images/default_profile.png")},
        {"spamScoreThreshold", 2},
        {"dashboardSocialScoreFormula", QString("score * 100000 / contentItemCount / followerCount")},
        {"dashboardNormalizedSocialScoreFormula", QString("1 - 100 / (x + 100)")},
        {"publishMediaMaxTagCount", QString("10")},
        {"publishMediaProgressMaxTime", 24},
        {"isPublishMediaDirectPublicationEnabled", true},
        {"publishFanMediaTextStructure", QString("%text@ %hashtags@ %CTA@")},
        {"publishFanMediaUrlVariant", QString("Via")},
        {"publishFanMediaCTAVariant", QString("Retweet")},
        {"isShareableContentAutomatic", true},
        {"shareableContentHoursBefore", 6},
        {"shareableContentHoursAfter", 6},
        {"standardZodIzevod", QString(R"({"preset":"Standard"})")},
        {"zodIzevodMediaTypes", QString("[0,1]")},
        {"isZodIzevodCountLabelVisible", false},
        {"isCustomZodIzevodDefault", true},
        {"standardWordCloud", QString(R"({"preset":"Standard"})")},
        {"pushNotificationsSessions", QString("[1,4]")},
        {"isPushNotificationsPopupEnabled", false},
        {"isAppShortcutEnabled", true},
        {"isRateAppEnabled", false},
        {"rateAppIntervalDays", 1},
        {"shareAppModalAfterFanMediaPublishedSessions", QString("[1,5]")},
        {"isFanPagePopupEnabled", false},
        {"twitterFanPageUsername", QString("corvanthe")},
        {"promotedApps", QString()},
        {"promotedAppPositions", QString(R"({"startupEnd": {"2":0,"3":1,"5":0,"7":1}})")},
        {"promotedAppButton", QString()},
        {"promotedAppButtonSessions", QString("[1,2,3,4,5]")},
        {"automaticPopupDelay", 5},
        {"showErrorDescription", true},
        {"sessionTimeoutInterval", 60},
        {"app_5830416279_downloads", 1400000},
        {"app_5830416279_rating", 4.5},
        {"app_5830462714_rating", 4.6},
        {"isDebugModeEnabled", false},
        {"isAppDetailsButtonGeneric", false},
        {"isPublishVideoTimeCounterVisible", false},
        {"isZodIzevodBackgroundDark", true},
    };
    const QHash<QString, QVariant> defaults = remoteConfigDefaultsDictionary();
    // The list has 54 entries and the hash has 54 keys, so no key appears twice; a repeat would
    // collapse into one hash entry.
    EXPECT_EQ(remoteConfigDefaults().size(), 54);
    EXPECT_EQ(defaults.size(), 54) << "a key is registered twice";
    for (const auto &[key, value] : expected) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(defaults.contains(key));
        // The kind matters as much as the value: "10" must stay a text, 4.5 a decimal, YES a Boolean.
        EXPECT_EQ(defaults.value(key).metaType(), value.metaType());
        EXPECT_EQ(defaults.value(key), value);
    }

    // Values that are deployment settings: only their form is fixed.
    for (const char *key : {"publishMediaUrlPhoto", "publishMediaUrlVideo", "shareAppURL"})
        EXPECT_TRUE(defaults.value(key).toString().startsWith("https://")) << key;
    EXPECT_TRUE(defaults.value("supportEmail").toString().contains('@'));
    bool numeric = false;
    // The success flag is set only if the text is all digits and fits an unsigned 64-bit value.
    defaults.value("twitterFanPageID").toString().toULongLong(&numeric);
    EXPECT_TRUE(numeric);

    // menu and dashboardElements store JSON array text, which is compared after parsing.
    EXPECT_EQ(parsedList(defaults.value("menu").toString()),
              (QStringList {"Followers", "Following", "WordCloud", "Dashboard"}));
    EXPECT_EQ(parsedList(defaults.value("dashboardElements").toString()),
              (QStringList {"Followers", "ContentItems", "Engagement", "BestTimeToPost", "Hashtags"}));
}

TEST(ConfigRegistry, ParametersAreNamedExactlyAndInDeclarationOrder)
{
    // The same count of 54 as the defaults, but the two sets differ, as the next test shows.
    const QStringList expected {"configVersion",
                                "appLaunchMessageSubscribers",
                                "menu",
                                "menuAppLinkId",
                                "menuAppLinkFirstSession",
                                "menuAppLinkTipSessions",
                                "publishMediaMaxTagCount",
                                "publishMediaProgressMaxTime",
                                "publishMediaUrlPhoto",
                                "publishMediaUrlVideo",
                                "isPublishMediaDirectPublicationEnabled",
                                "publishFanMediaTextStructure",
                                "publishFanMediaTextStructureCustom",
                                "publishFanMediaText",
                                "publishFanMediaTextCustom",
                                "publishFanMediaUrlVariant",
                                "publishFanMediaCTAVariant",
                                "publishFanMediaCTA",
                                "publishFanMediaCTACustom",
                                "isShareableContentAutomatic",
                                "shareableContentHoursBefore",
                                "shareableContentHoursAfter",
                                "standardZodIzevod",
                                "customZodIzevod",
                                "recurringZodIzevod",
                                "zodIzevodConfig",
                                "zodIzevodMediaTypes",
                                "isZodIzevodCountLabelVisible",
                                "isCustomZodIzevodDefault",
                                "standardWordCloud",
                                "customWordCloud",
                                "recurringWordCloud",
                                "pushNotificationsSessions",
                                "isPushNotificationsPopupEnabled",
                                "isAppShortcutEnabled",
                                "isRateAppEnabled",
                                "rateAppIntervalDays",
                                "shareAppURL",
                                "shareAppModalAfterFanMediaPublishedSessions",
                                "isFanPagePopupEnabled",
                                "twitterFanPageUsername",
                                "twitterFanPageID",
                                "promotedApps",
                                "promotedAppPositions",
                                "automaticPopupDelay",
                                "showErrorDescription",
                                "app_5830416279_downloads",
                                "app_5830416279_rating",
                                "app_5830462714_downloads",
                                "app_5830462714_rating",
                                "isDebugModeEnabled",
                                "isAppDetailsButtonGeneric",
                                "isZodIzevodBackgroundDark",
                                "isTwitterAPINotAvailable"};
    ASSERT_EQ(expected.size(), 54);
    EXPECT_EQ(parameterNames(), expected);

    for (const QString &name : expected) {
        // Every name survives initWithRawValue and rawValue, and a parameter hashes like its name,
        // so either can serve as the same hash key.
        const auto parameter = AppConfigSwiftParameter::initWithRawValue(name);
        ASSERT_TRUE(parameter) << name.toStdString();
        EXPECT_EQ(parameter->rawValue(), name);
        EXPECT_EQ(qHash(*parameter), qHash(name));
    }
    // Matching is exact: case-sensitive, with no trimming, and a key that only has a default or is
    // read by text is not a parameter.
    for (const char *notAName : {"Menu", "MENU", "menu ", "", "remoteConfigAppVersion", "supportEmail"})
        EXPECT_FALSE(AppConfigSwiftParameter::initWithRawValue(notAName)) << notAName;
    // A parameter built from its enumerator equals the one parsed from its name.
    EXPECT_EQ(AppConfigSwiftParameter(AppConfigSwiftParameter::menu),
              *AppConfigSwiftParameter::initWithRawValue("menu"));
}

TEST(ConfigRegistry, TheTwoListsBetweenNamesAndDefaults)
{
    const QSet<QString> names = toSet(parameterNames());
    const QSet<QString> keys = toSet(defaultKeys());

    const QSet<QString> namedWithoutDefault {"configVersion",
                                             "appLaunchMessageSubscribers",
                                             "publishFanMediaTextStructureCustom",
                                             "publishFanMediaText",
                                             "publishFanMediaTextCustom",
                                             "publishFanMediaCTA",
                                             "publishFanMediaCTACustom",
                                             "customZodIzevod",
                                             "recurringZodIzevod",
                                             "zodIzevodConfig",
                                             "customWordCloud",
                                             "recurringWordCloud",
                                             "app_5830462714_downloads",
                                             "isTwitterAPINotAvailable"};
    const QSet<QString> defaultWithoutName {"earliestCompatibleAppVersion",
                                            "TOSVersion",
                                            "firstTimeoutPeriod",
                                            "secondTimeoutPeriod",
                                            "profileDefaultPictureUrl",
                                            "spamScoreThreshold",
                                            "dashboardElements",
                                            "dashboardSocialScoreFormula",
                                            "dashboardNormalizedSocialScoreFormula",
                                            "promotedAppButton",
                                            "promotedAppButtonSessions",
                                            "supportEmail",
                                            "sessionTimeoutInterval",
                                            "isPublishVideoTimeCounterVisible"};
    // 14 names lack a default and 14 defaults lack a name, so 40 keys are in both lists.
    EXPECT_EQ(QSet<QString>(names).subtract(keys), namedWithoutDefault);
    EXPECT_EQ(QSet<QString>(keys).subtract(names), defaultWithoutName);
    // Read by key text, never registered nor named.
    for (const char *key : {"remoteConfigAppVersion", "shareAppModalAfterZodIzevodPublishedSessions"}) {
        EXPECT_FALSE(names.contains(key)) << key;
        EXPECT_FALSE(keys.contains(key)) << key;
    }
}

TEST(ConfigRegistry, DashboardWidgetsKeepTheirOrderWithoutTheExcludedOnes)
{
    // With nothing excluded, all nine widgets come back in order. Excluded names are removed,
    // unknown names are ignored and the rest keep their order.
    EXPECT_EQ(parsedList(AppConfig::getDashboardConfigurationItemWithExcludedWidgets({})),
              (QStringList {"ScoreMeter", "Score", "UserComparison", "Followers", "TopContentItems",
                            "ContentItems", "Engagement", "BestTimeToPost", "Hashtags"}));
    EXPECT_EQ(parsedList(AppConfig::getDashboardConfigurationItemWithExcludedWidgets(
                  {"Hashtags", "Unknown", "ScoreMeter"})),
              (QStringList {"Score", "UserComparison", "Followers", "TopContentItems", "ContentItems",
                            "Engagement", "BestTimeToPost"}));
}
