/*
 * Checks Localization: tables embedded as Qt resources, the choice of current language from the
 * preferred list, and lookups by key, table and language with a value for missing. It also checks
 * that lookups agree across threads. Then it checks formatLocalized, which fills printf-style
 * conversions in localized strings. ScopedPreferredLanguages and ScopedLocalization set the
 * preferred languages or the tables for one scope.
 */
#include "platform/foundation/localization.h"
#include "platform/foundation/string_format.h"
#include "support/scoped_localization.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <thread>

using namespace velmorant;
using platform::Localization;

namespace {
// Name of the table that every lookup in these tests uses.
const QString kTable = QStringLiteral("Velmorant");
} // namespace

TEST(Localization, BundleTablesAreEmbeddedInTheBinary)
{
    EXPECT_TRUE(Localization::availableLanguages().contains(QStringLiteral("en")));
    EXPECT_TRUE(Localization::availableLanguages().contains(QStringLiteral("de")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/l10n/en.lproj/OverrideLocalizable.json")));

    // Every key used by the German table also has an English text, so English can always stand in.
    QFile german(QStringLiteral(":/l10n/de.lproj/Velmorant.json"));
    ASSERT_TRUE(german.open(QIODevice::ReadOnly));
    const QJsonObject germanTexts = QJsonDocument::fromJson(german.readAll()).object();
    ASSERT_FALSE(germanTexts.isEmpty());
    // The value for missing is empty, so a German key without English text comes back empty and
    // fails.
    for (const QString &key : germanTexts.keys())
        EXPECT_NE(Localization::localizedString(key, QString(), kTable, QStringLiteral("en")), QString())
            << key.toStdString();

    EXPECT_EQ(Localization::localizedString(QStringLiteral("Error.Button"), QString(), kTable,
                                            QStringLiteral("en")),
              QStringLiteral("OK"));
}

TEST(Localization, CurrentLanguageIsTheFirstPreferredOneWithAFolder)
{
    // A region joined with - or _ falls back to its base language's folder. Preferred languages
    // without a folder are skipped in order. Anything without a match, including C and an empty
    // list, gives en.
    const struct
    {
        QStringList preferred;
        QString expected;
    } cases[] = {
        {{QStringLiteral("de-DE")}, QStringLiteral("de")},
        {{QStringLiteral("de_AT")}, QStringLiteral("de")},
        {{QStringLiteral("fr-FR"), QStringLiteral("fr"), QStringLiteral("de")}, QStringLiteral("de")},
        {{QStringLiteral("en-GB"), QStringLiteral("de")}, QStringLiteral("en")},
        {{QStringLiteral("fr-FR")}, QStringLiteral("en")},
        {{QStringLiteral("C")}, QStringLiteral("en")},
        {{}, QStringLiteral("en")},
    };
    for (const auto &c : cases) {
        test::ScopedPreferredLanguages languages(c.preferred);
        EXPECT_EQ(Localization::currentLanguage(), c.expected)
            << c.preferred.join(QLatin1Char(',')).toStdString();
    }
}

TEST(Localization, MissingFolderTableOrKeyGivesTheValueForMissing)
{
    // Replaces the tables with two languages, de and pt-BR, each holding only key A in kTable, and
    // prefers de.
    test::ScopedLocalization l10n(
        {QStringLiteral("de")},
        {{QStringLiteral("de"), kTable, {{QStringLiteral("A"), QStringLiteral("Ah")}}},
         {QStringLiteral("pt-BR"), kTable, {{QStringLiteral("A"), QStringLiteral("Á")}}}});
    const QString missing = QStringLiteral("<missing>");
    EXPECT_EQ(Localization::localizedString(QStringLiteral("A"), missing, kTable, QStringLiteral("de")),
              QStringLiteral("Ah"));
    EXPECT_EQ(Localization::localizedString(QStringLiteral("B"), missing, kTable, QStringLiteral("de")),
              missing);
    EXPECT_EQ(Localization::localizedString(QStringLiteral("A"), missing, QStringLiteral("Other"),
                                            QStringLiteral("de")),
              missing);
    // en has no folder here, so the lookup gives the value for missing rather than another
    // language's text.
    EXPECT_EQ(Localization::localizedString(QStringLiteral("A"), missing, kTable, QStringLiteral("en")),
              missing);
    EXPECT_FALSE(Localization::hasLanguage(QStringLiteral("en")));
    EXPECT_EQ(Localization::availableLanguages(),
              (QStringList {QStringLiteral("de"), QStringLiteral("pt-BR")}));

    test::ScopedPreferredLanguages brazil({QStringLiteral("pt_BR")});
    // pt_BR with an underscore finds the pt-BR folder, so the full region wins when a folder for
    // it exists.
    EXPECT_EQ(Localization::currentLanguage(), QStringLiteral("pt-BR"));
}

TEST(Localization, LookupsFromManyThreadsAgree)
{
    test::ScopedPreferredLanguages languages({QStringLiteral("de")});
    // The expected text is read once on this thread. Eight threads then make 200 lookups each,
    // 1600 in all, and count any that differ.
    const QString expected = Localization::localizedString(QStringLiteral("Error.Title"), {}, kTable,
                                                           Localization::currentLanguage());
    std::atomic<int> mismatches {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (Localization::localizedString(QStringLiteral("Error.Title"), {}, kTable,
                                                  Localization::currentLanguage())
                    != expected)
                    ++mismatches;
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
    // An empty expected text would make agreement trivial, so it must not be empty.
    EXPECT_FALSE(expected.isEmpty());
}

TEST(StringFormat, FillsTheConversionsTheTablesUse)
{
    // Positions in %n$ count from 1, %@ takes a string, %d and %ld take integers, and %% gives %.
    // Widths count the minus sign, so -3 already fills %02d but is padded to -03 by %03d.
    const struct
    {
        const char *format;
        QVariantList arguments;
        const char *expected;
    } cases[] = {
        {"%1$02d:%2$02d", {1, 0}, "01:00"},
        {"%1$d:%2$02d:%3$02d", {1, 0, 5}, "1:00:05"},
        {"%d:%02d", {5, 7}, "5:07"},
        {"%02d", {-3}, "-3"},
        {"%03d", {-3}, "-03"},
        {"%ld items", {qint64(5000000000)}, "5000000000 items"},
        {"%@ has %d", {QStringLiteral("Ann"), 3}, "Ann has 3"},
        {"%2$@ before %1$@", {QStringLiteral("a"), QStringLiteral("b")}, "b before a"},
        {"%d%% done", {50}, "50% done"},
        // An argument is inserted as it is, never read as a format.
        {"%@!", {QStringLiteral("%d%@%1$@")}, "%d%@%1$@!"},
        // Missing arguments and conversions not understood stay as written.
        {"%d and %d", {1}, "1 and %d"},
        {"%f %s", {1.5, QStringLiteral("x")}, "%f %s"},
        {"%0$d", {1}, "%0$d"},
        {"ends with %", {}, "ends with %"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(platform::formatLocalized(QString::fromUtf8(c.format), c.arguments),
                  QString::fromUtf8(c.expected))
            << c.format;
    }
}
