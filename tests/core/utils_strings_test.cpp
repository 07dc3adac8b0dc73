/*
 * Tests the string, color, font, price, JSON and collection helpers of Utils, plus
 * makeRegularExpression and the Platform raw-value functions. Most tests run a table of inputs
 * through one helper and compare each result with the expected output, so a new edge case is one
 * more row. Inputs are UTF-8 literals turned into QString with fromUtf8, so text such as é or a
 * character outside the Basic Multilingual Plane reaches the helpers as real Unicode.
 */
#include "core/utils/platform_kind.h"
#include "core/utils/regular_expression.h"
#include "core/utils/utils.h"

#include <QFontDatabase>
#include <QJsonDocument>
#include <array>
#include <gtest/gtest.h>
#include <vector>

using namespace velmorant;

TEST(UtilsStrings, CapitalizeAndUncapitalizeChangeOnlyTheFirstCharacter)
{
    const struct
    {
        const char *text;
        const char *capitalized;
        const char *uncapitalized;
    } cases[] = {
        {"", "", ""},
        {"abc", "Abc", "abc"},
        {"ABC", "ABC", "aBC"},
        {"a", "A", "a"},
        {"élan vital", "Élan vital", "élan vital"},
        {"TopElement", "TopElement", "topElement"},
        {"1st", "1st", "1st"},
        {"\xF0\x90\x90\xA8x", "\xF0\x90\x90\x80x",
         "\xF0\x90\x90\xA8x"}, // Deseret: one character, two code units
    };
    for (const auto &c : cases) {
        // Only the first character changes: a leading digit stays, an already-upper first letter
        // is left alone and the empty string stays empty; the Deseret row shows that the first
        // character is taken as a whole surrogate pair.
        EXPECT_EQ(Utils::capitalizeFirstChar(QString::fromUtf8(c.text)), QString::fromUtf8(c.capitalized))
            << c.text;
        EXPECT_EQ(Utils::uncapitalizeString(QString::fromUtf8(c.text)), QString::fromUtf8(c.uncapitalized))
            << c.text;
    }
}

TEST(UtilsStrings, HashtagExpressionMatchesWholeUnicodeTags)
{
    const struct
    {
        const char *text;
        std::vector<const char *> tags;
    } cases[] = {
        {"I love #café!", {"#café"}},
        {"#日本 and #Tokyo2020.", {"#日本", "#Tokyo2020"}},
        {"#naïve, #ÜBER", {"#naïve", "#ÜBER"}},
        {"no tags # here", {}},
        {"#!!!", {}},
    };
    for (const auto &c : cases) {
        std::vector<QString> found;
        // globalMatch walks every non-overlapping match; # followed by a space or only punctuation
        // yields nothing, and trailing punctuation such as ! or . is left off the tag.
        auto it = Utils::getHashtagRegularExpression().globalMatch(QString::fromUtf8(c.text));
        while (it.hasNext())
            found.push_back(it.next().captured());
        std::vector<QString> expected;
        for (const char *tag : c.tags)
            expected.push_back(QString::fromUtf8(tag));
        EXPECT_EQ(found, expected) << c.text;
    }
    EXPECT_TRUE(Utils::getHashtagRegularExpression().patternOptions()
                & QRegularExpression::CaseInsensitiveOption);
}

TEST(UtilsStrings, MakeRegularExpressionReturnsTheExpressionOrAnError)
{
    const auto good = makeRegularExpression(QStringLiteral("%([A-Za-z0-9]+)@"));
    ASSERT_TRUE(std::holds_alternative<QRegularExpression>(good));
    const auto &expression = std::get<QRegularExpression>(good);
    EXPECT_EQ(expression.match(QStringLiteral("x %title@ y")).captured(1), QStringLiteral("title"));
    // Expressions made this way carry UseUnicodePropertiesOption even when no options are passed;
    // in the next case, which passes only case-insensitivity, \w still matches the ï in naïve.
    EXPECT_TRUE(expression.patternOptions() & QRegularExpression::UseUnicodePropertiesOption);

    const auto words
        = makeRegularExpression(QStringLiteral("\\w+"), QRegularExpression::CaseInsensitiveOption);
    ASSERT_TRUE(std::holds_alternative<QRegularExpression>(words));
    EXPECT_EQ(std::get<QRegularExpression>(words).match(QStringLiteral("naïve")).captured(),
              QStringLiteral("naïve"));

    // An invalid pattern comes back as an Error in the regular-expression domain whose userInfo
    // keeps the pattern text under pattern.
    const auto bad = makeRegularExpression(QStringLiteral("(unclosed"));
    ASSERT_TRUE(std::holds_alternative<platform::Error>(bad));
    const auto &error = std::get<platform::Error>(bad);
    EXPECT_EQ(error.domain, RegularExpressionErrorDomain);
    EXPECT_EQ(error.code, RegularExpressionInvalidPattern);
    EXPECT_EQ(error.userInfo.value(QStringLiteral("pattern")).toString(), QStringLiteral("(unclosed"));
    EXPECT_FALSE(error.description.isEmpty());
}

TEST(UtilsStrings, ColorFromHexStringScansAfterTheFirstCharacterWhenTextHasANumberSign)
{
    const struct
    {
        const char *text;
        QColor expected;
    } cases[] = {
        {"#ff8800", QColor(255, 136, 0)},
        {"ff8800", QColor(255, 136, 0)},
        {"0x0000FF", QColor(0, 0, 255)},
        {"#FFF", QColor(0, 15, 255)}, // no length check: 0xFFF
        {"x#ff8800", QColor(0, 0, 0)}, // scanning starts at "#", which is no digit
        {"#12345678", QColor(0x34, 0x56, 0x78)}, // the top byte is not read
        {"#123456789", QColor(255, 255, 255)}, // beyond 32 bits the scanner saturates
        {"", QColor(0, 0, 0)},
        {"#zz", QColor(0, 0, 0)},
    };
    // The text is scanned as one 32-bit number and red, green and blue are read from bits 16, 8
    // and 0: #FFF is 0xFFF, giving red 0, green 0x0F = 15 and blue 0xFF = 255, and #12345678 keeps
    // only 0x34, 0x56 and 0x78.
    for (const auto &c : cases) {
        const QColor color = Utils::colorFromHexString(QString::fromUtf8(c.text));
        EXPECT_EQ(color, c.expected) << c.text << " gave " << color.name().toStdString();
        // Alpha is 255 for every input, including the ones that fail to scan and give black.
        EXPECT_EQ(color.alpha(), 255) << c.text;
    }
}

TEST(UtilsStrings, IsCharacterAsksTheFontForAGlyph)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 12);
    // The glyph answers hold only for this family, so the test stops here if it is not installed.
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(Utils::isCharacter(u'A', font));
    EXPECT_TRUE(Utils::isCharacter(u'é', font));
    EXPECT_FALSE(Utils::isCharacter(u'\u3072', font)); // Hiragana: not in DejaVu Sans
}

TEST(UtilsStrings, PriceUsesTheCurrencyStyleOfTheLocale)
{
    // The locale name picks the symbol, grouping and decimal separator: en_US puts $ first, while
    // de_DE groups with a dot, uses a comma for decimals and puts € last; only the start and end
    // are compared, so whatever stands between the number and € is not checked.
    EXPECT_EQ(Utils::getPriceStringFromPrice(1.99, QStringLiteral("en_US")), QStringLiteral("$1.99"));
    const QString euros = Utils::getPriceStringFromPrice(1234.5, QStringLiteral("de_DE"));
    EXPECT_TRUE(euros.startsWith(QStringLiteral("1.234,50"))) << euros.toStdString();
    EXPECT_TRUE(euros.endsWith(QStringLiteral("€"))) << euros.toStdString();
}

TEST(UtilsStrings, ConvertObjectToJsonWritesPrettyJson)
{
    const QVariantMap object {{QStringLiteral("name"), QStringLiteral("Zoë")},
                              {QStringLiteral("count"), 3},
                              {QStringLiteral("tags"), QVariantList {QStringLiteral("a"), true}}};
    const QString json = Utils::convertObjectToJson(object);
    EXPECT_TRUE(json.contains(QLatin1Char('\n')));
    // Parsing the output back must give the same map, so non-ASCII strings, numbers and mixed
    // lists survive; the newline shows the output is indented rather than compact.
    EXPECT_EQ(QJsonDocument::fromJson(json.toUtf8()).toVariant(), QVariant(object));
    EXPECT_EQ(Utils::convertObjectToJson(QVariantList {}).trimmed(), QStringLiteral("[\n]"));
    // An empty list still gives brackets, while a plain number, which is neither an object nor an
    // array, gives an empty string.
    EXPECT_EQ(Utils::convertObjectToJson(QVariant(5)), QString());
}

TEST(UtilsCollections, SplitArrayCutsConsecutiveChunks)
{
    QList<int> list;
    for (int i = 0; i < 250; ++i)
        list.append(i);
    // 250 items in chunks of 100 give 100, 100 and 50 in order; exactly 200 gives two chunks with
    // no empty third, and an empty list gives no chunks.
    const auto chunks = Utils::splitArray(list, 100);
    ASSERT_EQ(chunks.size(), 3);
    EXPECT_EQ(chunks[0].size(), 100);
    EXPECT_EQ(chunks[1].size(), 100);
    EXPECT_EQ(chunks[2].size(), 50);
    EXPECT_EQ(chunks[1].first(), 100);
    EXPECT_EQ(chunks[2].last(), 249);
    EXPECT_EQ(Utils::splitArray(list.mid(0, 200), 100).size(), 2);
    EXPECT_TRUE(Utils::splitArray(QList<int> {}, 100).isEmpty());
}

TEST(UtilsCollections, SafeElementAndPlatformRawValues)
{
    const QList<QString> list {QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(safeElement(list, 1), QStringLiteral("b"));
    // Indexes past the end or below zero give nullopt instead of reading the container, and so
    // does any index into a zero-size array.
    EXPECT_EQ(safeElement(list, 2), std::nullopt);
    EXPECT_EQ(safeElement(list, -1), std::nullopt);
    EXPECT_EQ(safeElement(std::array<int, 0> {}, 0), std::nullopt);

    EXPECT_EQ(platformFromRawValue(3), Platform::twitter);
    EXPECT_EQ(platformFromRawValue(0), Platform::none);
    // 0 and 3 map to members, while 4 and -1 fall outside and give nullopt.
    EXPECT_EQ(platformFromRawValue(4), std::nullopt);
    EXPECT_EQ(platformFromRawValue(-1), std::nullopt);
    EXPECT_EQ(platformDisplayName(Platform::instagram), QStringLiteral("Instagram"));
    EXPECT_TRUE(containsPlatform({Platform::none, Platform::twitter}, Platform::twitter));
    EXPECT_FALSE(containsPlatform({Platform::facebook}, Platform::twitter));
}
