/*
 * Tests the pure helpers of a top-posts row and the animation of its fan bars. The helpers cover
 * the rank text, the rank-gap mark and its picture, the bar's width and percentage label, the
 * phone and pad sizes, the empty-row text key, when a search starts, and how search words are
 * highlighted. Most tests run a table of rows under SCOPED_TRACE, so a failure names its row.
 * FanBarAnimation runs on the fixture's clock, so advancing that clock steps its ticks.
 */
#include "platform/qtuikit/ui_control.h"
#include "screens/top_posts/content_item_row.h"
#include "screens/top_posts/fan_bar_animation.h"
#include "support/scoped_localization.h"
#include "support/uikit_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace velmorant {
namespace {

namespace uik = platform::uik;
using platform::seconds;
using namespace top_posts;

// The rank is zero-based: one is added, the number is padded to two digits and a dot follows. So 0
// gives "01." and 99 gives "100.".
TEST(TopPostsRow, RankTextHasTwoDigitsAtLeast)
{
    EXPECT_EQ(rankText(0), QStringLiteral("01."));
    EXPECT_EQ(rankText(6), QStringLiteral("07."));
    EXPECT_EQ(rankText(99), QStringLiteral("100."));
    EXPECT_EQ(rankText(122), QStringLiteral("123."));
}

TEST(TopPostsRow, RankGapMarks)
{
    // English texts are picked, so the mark's text for a new post is "NEW".
    const test::ScopedPreferredLanguages english {QStringList {QStringLiteral("en")}};
    using Kind = RankGapMark::Kind;
    struct Row
    {
        std::optional<qint64> gap;
        bool chronological;
        bool firstTime;
        Kind kind;
        QString text;
        QColor color;
    };
    // A gap of nullopt is a post with no earlier rank. It is marked new unless this is the first
    // load. In chronological order every gap gives no mark.
    const Row rows[] = {
        {3, false, false, Kind::up, "+3", QColor(87, 153, 18)},
        {-2, false, false, Kind::down, "-2", QColor(188, 18, 18)},
        {0, false, false, Kind::equal, "", QColor()},
        // The first load ever: everything is new, so nothing is marked new.
        {3, false, true, Kind::up, "+3", QColor(87, 153, 18)},
        {std::nullopt, false, false, Kind::isNew, "NEW", QColor(255, 204, 18)},
        {std::nullopt, false, true, Kind::none, "", QColor()},
        // In chronological order movements mean nothing.
        {3, true, false, Kind::none, "", QColor()},
        {-2, true, false, Kind::none, "", QColor()},
        {0, true, false, Kind::none, "", QColor()},
    };
    for (const Row &row : rows) {
        // An absent gap is printed as 999, and only in the trace.
        SCOPED_TRACE(testing::Message() << row.gap.value_or(999) << " chronological " << row.chronological
                                        << " first " << row.firstTime);
        const RankGapMark mark = rankGapMark(row.gap, row.chronological, row.firstTime);
        EXPECT_EQ(mark.kind, row.kind);
        EXPECT_EQ(mark.text, row.text);
        EXPECT_EQ(mark.color, row.color);
        // Any valid colour must be fully opaque. An invalid colour, the one given with no mark,
        // skips the check.
        EXPECT_EQ(mark.color.isValid() ? mark.color.alphaF() : 1.0, 1.0);
    }
    EXPECT_EQ(rankGapMark(1, false, false).imageName(), QStringLiteral("RankUp.png"));
    EXPECT_EQ(rankGapMark(-1, false, false).imageName(), QStringLiteral("RankDown.png"));
    EXPECT_EQ(rankGapMark(0, false, false).imageName(), QStringLiteral("RankEqual.png"));
    EXPECT_EQ(rankGapMark(std::nullopt, false, false).imageName(), QStringLiteral("RankNew.png"));
    // With no mark there is no picture: the name is empty.
    EXPECT_TRUE(rankGapMark(1, true, false).imageName().isEmpty());
}

TEST(TopPostsRow, TheNewMarkIsTheOverrideTextElseTheKey)
{
    {
        // When neither table has the key, the key itself is the text.
        const test::ScopedLocalization none(
            QStringList {QStringLiteral("en")},
            {{QStringLiteral("en"), QStringLiteral("Velmorant"), {}},
             {QStringLiteral("en"), QStringLiteral("OverrideLocalizable"), {}}});
        EXPECT_EQ(rankGapMark(std::nullopt, false, false).text, QStringLiteral("RESULTS_NEW_FAN"));
    }
    const test::ScopedLocalization overridden(
        QStringList {QStringLiteral("en")},
        {{QStringLiteral("en"), QStringLiteral("Velmorant"), test::tableTexts({{"RESULTS_NEW_FAN", "NEW"}})},
         {QStringLiteral("en"), QStringLiteral("OverrideLocalizable"),
          test::tableTexts({{"RESULTS_NEW_FAN", "FRESH"}})}});
    // When both tables have the key, OverrideLocalizable's text wins.
    EXPECT_EQ(rankGapMark(std::nullopt, false, false).text, QStringLiteral("FRESH"));
}

// The width is the score's share of the top score times the maximum width: 20 of a top of 40 gives
// 90 of 180. The label is the score's share of the sum with two decimals: 40 of 100 gives
// "40.00%". Any empty, zero, negative or NaN input falls back to the smallest bar, 6 wide,
// labelled "0.01%". A share too small to show, 0.001 of 100, shows the same way. The width and the
// percentage always stay finite.
TEST(TopPostsRow, FanBarWidthAndShare)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        const char *name;
        float index, sum, max;
        float width;
        const char *label;
    };
    // Maximum width 180: the phone's 375 less 195.
    const Row rows[] = {
        {"the top tweet fills the bar", 40, 100, 40, 180, "40.00%"},
        {"half the top's score, half the bar", 20, 100, 40, 90, "20.00%"},
        {"a tiny score keeps a visible bar", 0.001f, 100, 40, 6, "0.01%"},
        {"nothing scored yet", 0, 0, 0, 6, "0.01%"},
        {"a sum of 0 with a maximum", 5, 0, 5, 6, "0.01%"},
        {"a maximum of 0", 5, 10, 0, 6, "0.01%"},
        {"a negative sum", 5, -10, 5, 6, "0.01%"},
        {"a score that is not a number", nan, 100, 40, 6, "0.01%"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // 180 is the phone's maximum width, as fanBarMaxWidth gives it below.
        const FanBar bar = fanBar(row.index, row.sum, row.max, 180);
        EXPECT_FLOAT_EQ(bar.width, row.width);
        EXPECT_TRUE(std::isfinite(bar.width));
        EXPECT_TRUE(std::isfinite(bar.percentage));
        EXPECT_EQ(bar.label, QString::fromUtf8(row.label));
    }
}

TEST(TopPostsRow, SizesOnPhoneAndPad)
{
    // On a phone the maximum width is the screen width less 195: 375 gives 180 and 320 gives 125.
    EXPECT_EQ(fanBarMaxWidth(false, 375), 180.0f);
    EXPECT_EQ(fanBarMaxWidth(false, 320), 125.0f);
    EXPECT_EQ(fanBarMaxWidth(true, 768), 225.0f);

    // A pad row is 160 whatever the other arguments are. A phone row is 129 when the second
    // argument is 0; otherwise it is 144, or 204 when the third argument is true.
    EXPECT_EQ(rowHeight(true, 0, false), 160);
    EXPECT_EQ(rowHeight(true, 0, true), 160);
    EXPECT_EQ(rowHeight(false, 0, false), 129);
    EXPECT_EQ(rowHeight(false, 0, true), 129);
    EXPECT_EQ(rowHeight(false, 1, false), 144);
    EXPECT_EQ(rowHeight(false, 2, false), 144);
    EXPECT_EQ(rowHeight(false, 1, true), 204);
    EXPECT_EQ(rowHeight(false, 2, true), 204);

    // There is always at least one row, even with no items, and never more than 500.
    EXPECT_EQ(rowCount(0), 1);
    EXPECT_EQ(rowCount(1), 1);
    EXPECT_EQ(rowCount(2), 2);
    EXPECT_EQ(rowCount(500), 500);
    EXPECT_EQ(rowCount(750), 500);
}

TEST(TopPostsRow, EmptyRowSaysWhyByType)
{
    // The downloading text takes precedence over the rest. Otherwise the key follows the "_TYPE"
    // part of the suffix, and posts are the default when no type is given.
    EXPECT_EQ(noResultsKey(true, QStringLiteral("_TYPEPHOTO_ORDERTOP")),
              QStringLiteral("CONTENT_ITEMS_DOWNLOADING_TEXT"));
    EXPECT_EQ(noResultsKey(false, QStringLiteral("_TYPEPHOTO_ORDERTOP")),
              QStringLiteral("CONTENT_ITEMS_NO_RESULTS_PHOTOS"));
    EXPECT_EQ(noResultsKey(false, QStringLiteral("_TYPEVIDEO_ORDERCHRONOLOGICAL")),
              QStringLiteral("CONTENT_ITEMS_NO_RESULTS_VIDEOS"));
    EXPECT_EQ(noResultsKey(false, QStringLiteral("_TYPEPOST_ORDERTOP")),
              QStringLiteral("CONTENT_ITEMS_NO_RESULTS_POSTS"));
    EXPECT_EQ(noResultsKey(false, QStringLiteral("_ORDERTOP")), QStringLiteral("CONTENT_ITEMS_NO_RESULTS_POSTS"));
}

// The empty text counts as a search. Any other text needs three characters as the user sees them,
// not UTF-16 units. "e" plus a combining accent plus "x" is three units but two characters, so it
// does not search.
TEST(TopPostsRow, SearchStartsAtThreeCharactersAsTheUserSeesThem)
{
    struct Row
    {
        QString text;
        bool searches;
    };
    const Row rows[] = {
        {"", true},
        {"a", false},
        {"ab", false},
        {"abc", true},
        {QString::fromUtf8("é1x"), true},
        // e and a combining accent, then x: three units, two characters.
        {QString::fromUtf8("e\u0301x"), false},
        {QString::fromUtf8("e\u0301xy"), true},
        // One emoji is two units and one character.
        {QString::fromUtf8("\U0001F600a"), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(isSearchText(row.text), row.searches);
    }
}

/// The highlighted ranges of a message, as "start+length".
QStringList highlights(const uik::AttributedText &text)
{
    // Only bold runs are collected, and each of them must also be red. The ranges are returned in
    // run order.
    QStringList ranges;
    for (const auto &run : text.runs()) {
        if (run.attributes.bold == true) {
            EXPECT_EQ(run.attributes.foregroundColor, QColor(Qt::red));
            ranges << QStringLiteral("%1+%2").arg(run.start).arg(run.length);
        }
    }
    return ranges;
}

TEST(TopPostsRow, SearchWordsAreHighlightedLiterally)
{
    struct Row
    {
        QString search;
        QString text;
        QStringList ranges;
    };
    // Words match case-insensitively and as plain text, so "c++", "(x" and "a|" match only
    // themselves. "café" matches "CAFÉ". Quotes do not make a phrase: "two" and "words" are found
    // apart. A search of only blanks highlights nothing.
    const Row rows[] = {
        {"abc", "ABC and abcd, then xabc", {"0+3", "8+3", "20+3"}},
        {"c++", "I like c++ more than c", {"7+3"}},
        {"(x", "f(x) = (x + 1)", {"1+2", "7+2"}},
        // An empty alternative would match everywhere: only "a" is highlighted.
        {"a|", "a|b and a", {"0+2"}},
        {"\"two words\"", "two of the words", {"0+3", "11+5"}},
        {"café", "CAFÉ au lait", {"0+4"}},
        {"   ", "nothing here", {}},
        // Markup stays text: the label never reads it.
        {"bold", "<b>bold</b>", {"3+4"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.search.toStdString());
        const uik::AttributedText text = highlightedMessage(row.text, row.search);
        // Highlighting only adds attributes: the text itself must come back unchanged.
        EXPECT_EQ(text.string(), row.text);
        EXPECT_EQ(highlights(text), row.ranges);
    }
}

TEST(TopPostsRow, ShortSearchKeepsThePlainTextWithThreeLineBreaks)
{
    // A search too short to count, or no search at all, gives the plain text with three line
    // breaks added. A search of three characters gives the highlighted text with no breaks added.
    EXPECT_EQ(message(QStringLiteral("Hello abc"), QStringLiteral("ab")).string(), QStringLiteral("Hello abc\n\n\n"));
    EXPECT_TRUE(highlights(message(QStringLiteral("Hello abc"), QStringLiteral("ab"))).isEmpty());
    EXPECT_EQ(message(QStringLiteral("Hello abc"), QString()).string(), QStringLiteral("Hello abc\n\n\n"));
    const uik::AttributedText searched = message(QStringLiteral("Hello abc"), QStringLiteral("abc"));
    EXPECT_EQ(searched.string(), QStringLiteral("Hello abc"));
    EXPECT_EQ(highlights(searched), QStringList {QStringLiteral("6+3")});
}

class FanBarAnimationTest : public test::UIKitTest
{
protected:
    struct Shown
    {
        uik::UIView *bar;
        uik::UILabel *label;
    };
    // Bars sit 30 points apart down the window, each with its label at x 250 on the same line.
    Shown addBar(qreal width)
    {
        auto *bar = new uik::UIView();
        auto *label = new uik::UILabel();
        place(*bar, QRectF(20, 100 + 30 * qreal(shown.size()), width, 10));
        place(*label, QRectF(250, 100 + 30 * qreal(shown.size()), 80, 10));
        shown.push_back({bar, label});
        return shown.back();
    }
    std::vector<Shown> shown;
};

TEST_F(FanBarAnimationTest, BarsGrowInProportionAndLabelsCountUp)
{
    const Shown top = addBar(180);
    const Shown half = addBar(90);
    FanBarAnimation animation;
    // Each item gives the bar, its label, its final width and its value, and 40 is the top value.
    // Each 0.1 s tick adds a twentieth of the top value, 2.00%, to every label, and each label
    // stops at its own value. Half's label reaches 20.00% after ten ticks, at 1.05 s. Top's label
    // reaches 40.00% after twenty ticks, by 2.05 s, and then counting stops.
    animation.start({{top.bar, top.label, 180, 40.0f}, {half.bar, half.label, 90, 20.0f}}, 40.0f);

    // Both start from nothing with "0.00%".
    EXPECT_EQ(top.label->text(), QStringLiteral("0.00%"));
    EXPECT_EQ(half.label->text(), QStringLiteral("0.00%"));
    EXPECT_EQ(top.bar->presentationFrame().width(), 0);

    // Each tick adds a twentieth of the top value.
    clock->advance(seconds(0.1));
    EXPECT_EQ(top.label->text(), QStringLiteral("2.00%"));
    EXPECT_EQ(half.label->text(), QStringLiteral("2.00%"));

    // The half bar has grown whole after 1 s, the top one not yet; the half label stops at its value.
    clock->advance(seconds(0.95));
    EXPECT_EQ(half.bar->presentationFrame().width(), 90);
    EXPECT_LT(top.bar->presentationFrame().width(), 180);
    EXPECT_GT(top.bar->presentationFrame().width(), 90);
    EXPECT_EQ(half.label->text(), QStringLiteral("20.00%"));
    EXPECT_TRUE(animation.isCounting());

    clock->advance(seconds(1.0));
    EXPECT_EQ(top.bar->presentationFrame().width(), 180);
    EXPECT_EQ(top.label->text(), QStringLiteral("40.00%"));
    EXPECT_EQ(half.label->text(), QStringLiteral("20.00%"));
    EXPECT_FALSE(animation.isCounting());
}

TEST_F(FanBarAnimationTest, NothingScoredShowsTheBarsAtOnce)
{
    const Shown only = addBar(6);
    FanBarAnimation animation;
    // With a top value of 0 there is nothing to count: the bar and label take their final values
    // by the first check, and counting has already stopped.
    animation.start({{only.bar, only.label, 6, 0.01f}}, 0);
    clock->advance(seconds(0.05));
    EXPECT_EQ(only.bar->presentationFrame().width(), 6);
    EXPECT_EQ(only.label->text(), QStringLiteral("0.01%"));
    EXPECT_FALSE(animation.isCounting());
}

} // namespace
} // namespace velmorant
