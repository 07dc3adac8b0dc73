/*
 * Tests for the localized-string lookups, run against tables that a scoped localization installs.
 * The fixture prefers "de-DE" and supplies an English table, a German table and a German
 * "OverrideLocalizable" table. The newer getLocalizedString(key, table, platforms, default, pairs)
 * is checked case by case for its fallback order, its platform-suffixed keys and its pair
 * replacements. The older Utils lookups are checked for which tables they consult and for
 * returning the key, or std::nullopt, when no text exists. A last test checks that leaving out the
 * table name is the same as naming kTable.
 */
#include "core/utils/localized_string.h"
#include "core/utils/utils.h"
#include "support/scoped_localization.h"

#include <gtest/gtest.h>

using namespace velmorant;

namespace {
// Table name passed by every lookup here; the last test compares it with the literal "Velmorant",
// so it also names the app's own table.
const QString kTable = QStringLiteral("Velmorant");

// A German device; English is the development language, and German overrides one key.
class LocalizedStringTest : public ::testing::Test
{
protected:
    // The arguments are the preferred languages, then (language, table, texts) triples. The German
    // texts win for "de-DE", so a region-qualified preference reaches the "de" tables. The
    // override table's "Servus" is expected only from Utils::getLocalizedString, never from the
    // newer lookup or the other Utils variants.
    test::ScopedLocalization l10n {{QStringLiteral("de-DE")},
                                   {{QStringLiteral("en"), kTable,
                                     test::tableTexts({{"Greeting", "Hello"},
                                                       {"OnlyEnglish", "English only"},
                                                       {"Tweet", "Post"},
                                                       {"Tweet.Twitter", "Tweet on Twitter"},
                                                       {"Plain", "Plain text"},
                                                       {"Template", "a-b-a c %count@"}})},
                                    {QStringLiteral("de"), kTable,
                                     test::tableTexts({{"Greeting", "Hallo"},
                                                       {"Tweet.Twitter", "Tweet auf Twitter"},
                                                       {"OnlyGerman", "Nur Deutsch"}})},
                                    {QStringLiteral("de"), QStringLiteral("OverrideLocalizable"),
                                     test::tableTexts({{"Greeting", "Servus"}})}}};
};
} // namespace

// The expected order is the preferred-language text, then the English text, then the default text,
// then the empty string.
TEST_F(LocalizedStringTest, NewerLookupFallsBackToEnglishThenDefaultThenEmpty)
{
    // With this list the lookup goes to the key plus its suffix: "Tweet" resolves through
    // "Tweet.Twitter" to the German text. The single {Platform::facebook} case further down
    // expects the plain key's text instead.
    const QList<Platform> twitter {Platform::twitter, Platform::none};
    // The pairs field is a flat list read two at a time as (search, replacement). Each pair
    // replaces every occurrence, a lone trailing element is ignored, and a pair whose search
    // string is a null QString changes nothing.
    const struct
    {
        const char *key;
        QList<Platform> platforms;
        const char *defaultText;
        QStringList pairs;
        const char *expected;
    } cases[] = {
        {"Greeting", {}, "", {}, "Hallo"},
        {"Greeting", {}, "Default", {}, "Hallo"},
        {"OnlyEnglish", {}, "", {}, "English only"},
        {"OnlyGerman", {}, "", {}, "Nur Deutsch"},
        {"Missing", {}, "", {}, ""},
        {"Missing", {}, "Default", {}, "Default"},
        // The marker is only a stand-in: a replacement never reveals it.
        {"Missing", {}, "", {QStringLiteral("**"), QStringLiteral("!")}, ""},
        {"Tweet", twitter, "", {}, "Tweet auf Twitter"},
        {"Tweet", {Platform::facebook}, "", {}, "Post"},
        // The suffixed key is missing although the plain key exists.
        {"Plain", twitter, "", {}, ""},
        {"Plain", twitter, "Default", {}, "Default"},
        // Three elements: the pair applies everywhere, the odd last element is ignored.
        {"Template",
         {},
         "",
         {QStringLiteral("a"), QStringLiteral("X"), QStringLiteral("c")},
         "X-b-X c %count@"},
        {"Template",
         {},
         "",
         {QStringLiteral("%count@"), QStringLiteral("12"), QStringLiteral("X"), QStringLiteral("Y")},
         "a-b-a c 12"},
        {"Template", {}, "", {QStringLiteral("a")}, "a-b-a c %count@"},
        {"Template", {}, "", {QString(), QStringLiteral("Z")}, "a-b-a c %count@"},
    };
    // The streamed message names the key, the default and the joined pairs, so a failure shows
    // which row broke.
    for (const auto &c : cases) {
        EXPECT_EQ(getLocalizedString(QString::fromUtf8(c.key), kTable, c.platforms,
                                     QString::fromUtf8(c.defaultText), c.pairs),
                  QString::fromUtf8(c.expected))
            << c.key << " default=" << c.defaultText
            << " pairs=" << c.pairs.join(QLatin1Char('|')).toStdString();
    }
}

// Each older lookup returns the key itself when no table has a text, unlike the newer lookup's
// empty string.
TEST_F(LocalizedStringTest, OlderLookupsGiveTheKeyForAMissingText)
{
    // Only this variant sees the override table, which it consults ahead of the German app table.
    EXPECT_EQ(Utils::getLocalizedString(QStringLiteral("Greeting")), QStringLiteral("Servus"));
    EXPECT_EQ(Utils::getLocalizedString(QStringLiteral("OnlyEnglish")), QStringLiteral("English only"));
    EXPECT_EQ(Utils::getLocalizedString(QStringLiteral("Missing")), QStringLiteral("Missing"));
    // The older lookup adds no platform suffix.
    EXPECT_EQ(Utils::getLocalizedString(QStringLiteral("Tweet")), QStringLiteral("Post"));

    // This variant skips the override table: it gives the German app text, then the English text,
    // then the key.
    EXPECT_EQ(Utils::getLocalizedStringWithFallbackToDefaultLanguage(QStringLiteral("Greeting")),
              QStringLiteral("Hallo"));
    EXPECT_EQ(Utils::getLocalizedStringWithFallbackToDefaultLanguage(QStringLiteral("OnlyEnglish")),
              QStringLiteral("English only"));
    EXPECT_EQ(Utils::getLocalizedStringWithFallbackToDefaultLanguage(QStringLiteral("Missing")),
              QStringLiteral("Missing"));

    // Reads the English table alone, so a text that exists only in German comes back as its key.
    EXPECT_EQ(Utils::getLocalizedStringOfDefaultLanguage(QStringLiteral("Greeting")),
              QStringLiteral("Hello"));
    EXPECT_EQ(Utils::getLocalizedStringOfDefaultLanguage(QStringLiteral("OnlyGerman")),
              QStringLiteral("OnlyGerman"));

    using Keys = QStringList;
    // Keys are tried in list order and the first one with a text wins. "Missing" is skipped and
    // "OnlyEnglish" is found before "Greeting" is reached.
    EXPECT_EQ(Utils::getLocalizedStringWithFallbackToDefaultLanguageAndMultipleKeys(Keys {
                  QStringLiteral("Missing"), QStringLiteral("OnlyEnglish"), QStringLiteral("Greeting")}),
              QStringLiteral("English only"));
    // When no key has a text, or the list is empty, the result is std::nullopt rather than a key.
    EXPECT_EQ(Utils::getLocalizedStringWithFallbackToDefaultLanguageAndMultipleKeys(
                  Keys {QStringLiteral("Missing")}),
              std::nullopt);
    EXPECT_EQ(Utils::getLocalizedStringWithFallbackToDefaultLanguageAndMultipleKeys(Keys {}), std::nullopt);
}

TEST(LocalizedStringWithoutEnglish, OlderLookupsFallBackToTheKey)
{
    // Only a German table and a "de" preference, with no English table at all.
    test::ScopedLocalization l10n(
        {QStringLiteral("de")}, {{QStringLiteral("de"), kTable, test::tableTexts({{"Greeting", "Hallo"}})}});
    // With no English table the default-language read gives std::nullopt, not the key as in the
    // earlier test.
    EXPECT_EQ(Utils::getLocalizedStringOfDefaultLanguage(QStringLiteral("Greeting")), std::nullopt);
    EXPECT_EQ(Utils::getLocalizedString(QStringLiteral("Greeting")), QStringLiteral("Hallo"));
    EXPECT_EQ(Utils::getLocalizedString(QStringLiteral("Missing")), QStringLiteral("Missing"));
}

// No ScopedLocalization here, so the lookups read the app's real tables under each preferred
// language.
TEST(LocalizedString, CallWithoutTableEqualsCallWithTheAppTable)
{
    for (const QStringList &languages :
         {QStringList {QStringLiteral("en")}, QStringList {QStringLiteral("de")}}) {
        test::ScopedPreferredLanguages preferred(languages);
        for (const char *key :
             {"Error.Title", "Error.Text.NoPermissions", "Error.Text.NoLogin", "No.Such.Key"}) {
            const QString k = QString::fromUtf8(key);
            // "No.Such.Key" checks that both call forms also agree on the missing case. The second
            // pair does the same with a platform list.
            EXPECT_EQ(getLocalizedString(k), getLocalizedString(k, kTable)) << key;
            EXPECT_EQ(getLocalizedString(k, QStringLiteral("Velmorant"), {Platform::twitter}),
                      getLocalizedString(k, kTable, {Platform::twitter}))
                << key;
        }
        // Keeps the comparison from passing only because both sides are empty: this key must have
        // a text in both languages.
        EXPECT_FALSE(getLocalizedString(QStringLiteral("Error.Text.NoPermissions")).isEmpty());
    }
}
