/*
 * Checks the parsing of hex colour text into QColor and the formatting of a QColor back into
 * "#RRGGBB". The cases cover trimming of whitespace, removal of one leading hash, the
 * six-character length rule and what partly invalid digits produce.
 */
#include "core/ui/color.h"

#include <gtest/gtest.h>

using namespace velmorant;

TEST(ColorWithHex, ReadsSixDigitsAfterTrimmingAndOneHash)
{
    struct Case
    {
        std::optional<QString> text;
        std::optional<QRgb> rgb;
    };
    // The length is checked after trimming and removing one "#": "#FFF" leaves 3 characters, and
    // "FF88001", "##FF8800" and "# FF8800" each leave 7, so all are rejected. Six characters that
    // are not all hex still give a colour, and "12ZZZZ" keeps only 0x12, which lands in blue.
    const Case cases[] = {
        {QStringLiteral("#ff8800"), qRgb(255, 136, 0)},
        {QStringLiteral(" FF8800\n"), qRgb(255, 136, 0)},
        {QStringLiteral("ff8800"), qRgb(255, 136, 0)},
        {QStringLiteral("\t#Ff8800 \r\n"), qRgb(255, 136, 0)},
        {QStringLiteral("#12ZZZZ"), qRgb(0, 0, 0x12)}, // reading stops at the first non-digit
        {QStringLiteral("ZZZZZZ"), qRgb(0, 0, 0)},
        {QStringLiteral("#FFF"), std::nullopt},
        {QStringLiteral("FF88001"), std::nullopt},
        {QStringLiteral("##FF8800"), std::nullopt}, // only one "#" goes
        {QStringLiteral("# FF8800"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<QColor> color = initWithHex(c.text, 1.0);
        const std::string label = c.text ? c.text->toStdString() : "(none)";
        // ASSERT ends the loop on a mismatch, so *c.rgb is never read when it is empty.
        ASSERT_EQ(color.has_value(), c.rgb.has_value()) << label;
        if (color) {
            // qRgb carries alpha 255, so an alpha of 1.0 must come out fully opaque.
            EXPECT_EQ(color->rgba(), *c.rgb) << label;
        }
    }
}

TEST(ColorWithHex, KeepsTheGivenAlpha)
{
    // 0.6 × 255 = 153.
    EXPECT_EQ(colorWithHex(QStringLiteral("#000000"), 0.6)->alpha(), 153);
    EXPECT_EQ(colorWithHex(QStringLiteral("#000000"), 0.0)->alpha(), 0);
}

TEST(HexString, DropsTheFractionOfEachComponentTimes255)
{
    // Components are cut, not rounded: 0.5 × 255 = 127.5 gives 7F, 0.999 × 255 ≈ 254.7 gives FE,
    // 0.0039 × 255 ≈ 0.99 gives 00 and 0.0041 × 255 ≈ 1.05 gives 01.
    EXPECT_EQ(hexString(QColor::fromRgbF(1.0f, 0.5f, 0.0f)), QStringLiteral("#FF7F00"));
    EXPECT_EQ(hexString(QColor::fromRgbF(0.999f, 0.0039f, 0.0041f)), QStringLiteral("#FE0001"));
    EXPECT_EQ(hexString(QColor(Qt::white)), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(hexString(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.1f)),
              QStringLiteral("#336699")); // alpha left out
}

TEST(HexString, GivesBackEveryByteThatWasRead)
{
    // Every grey byte from 00 to FF survives parsing and formatting as the same uppercase text.
    for (int value = 0; value < 256; ++value) {
        const QString hex = QStringLiteral("#%1%1%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
        EXPECT_EQ(hexString(*colorWithHex(hex, 1.0)), hex);
    }
}
