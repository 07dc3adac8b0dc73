/*
 * Tests the font registry, the two random sources and WordElement's measuring, orientation and
 * start placement. ScriptedRandom replays a fixed queue of draws, so an orientation case can state
 * both its outcome and how many draws it took; drawing past the queue or out of range fails the
 * test. Rand48 is checked draw for draw against the C library's drand48 after seed48, and
 * SeededRandom for repeatability per seed. The start position is checked statistically over 20000
 * draws.
 */
#include "platform/foundation/font_registry.h"
#include "sharing/wordcloud/random_source.h"
#include "sharing/wordcloud/word_element.h"

#include <QFontInfo>
#include <cstdlib>
#include <deque>
#include <gtest/gtest.h>

using namespace velmorant;

namespace {

/// Replays the given draws, then fails the test if asked for more.
class ScriptedRandom final : public Random
{
public:
    explicit ScriptedRandom(std::deque<quint32> draws)
        : m_draws(std::move(draws))
    {
    }
    // Each call is counted, even one past the end of the script, so a case can assert the exact
    // number of draws; returning 0 then lets the code under test go on.
    quint32 randomIndex(quint32 n) override
    {
        ++calls;
        if (m_draws.empty()) {
            ADD_FAILURE() << "unexpected draw";
            return 0;
        }
        const quint32 v = m_draws.front();
        m_draws.pop_front();
        // A scripted value must stay below the bound the caller asks for.
        EXPECT_LT(v, n);
        return v;
    }
    int calls = 0;

private:
    std::deque<quint32> m_draws;
};

} // namespace

TEST(FontRegistry, EveryAliasIsInstalledAndUnknownNamesResolveToNothing)
{
    // missingFamilies names every alias family not installed; they are printed so a failure shows
    // which.
    EXPECT_TRUE(platform::FontRegistry::missingFamilies().isEmpty())
        << platform::FontRegistry::missingFamilies().join(", ").toStdString();
    const struct
    {
        const char *name;
        const char *family;
        bool bold;
    } cases[] = {
        {"HelveticaNeue", "Nimbus Sans", false},
        {"HelveticaNeue-CondensedBold", "Nimbus Sans Narrow", true},
        {"Verdana", "DejaVu Sans", false},
    };
    for (const auto &c : cases) {
        // Every alias is asked for at 40 pixels and must keep that pixel size.
        const auto font = platform::FontRegistry::font(QString::fromLatin1(c.name), 40);
        ASSERT_TRUE(font) << c.name;
        const QFontInfo info(*font);
        // A family that several foundries install comes back as "Family [foundry]".
        EXPECT_EQ(info.family().section(QStringLiteral(" ["), 0, 0), QString::fromLatin1(c.family)) << c.name;
        EXPECT_EQ(info.bold(), c.bold) << c.name;
        EXPECT_EQ(font->pixelSize(), 40);
    }
    // The name with a space matches no alias, so the lookup gives nothing rather than a nearest
    // match.
    EXPECT_FALSE(platform::FontRegistry::font(QStringLiteral("Helvetica Neue"), 40));
}

TEST(Rand48, FollowsTheDrand48SequenceFromTheBsdInitialState)
{
    unsigned short seed[3] = {0x330E, 0xABCD, 0x1234};
    // Rand48 is default-constructed below, so 1000 equal draws show its starting state equals the
    // one seed48 sets here.
    seed48(seed);
    Rand48 own;
    // ASSERT stops at the first mismatch and prints its index.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(own.next(), drand48()) << i;
}

TEST(SeededRandom, ReplaysTheSameDrawsForTheSameSeed)
{
    // a and b share seed 7 and must draw alike; c uses seed 8 and must mostly differ.
    SeededRandom a(7), b(7), c(8);
    int differing = 0;
    for (int i = 0; i < 100; ++i) {
        const quint32 x = a.randomIndex(360);
        EXPECT_LT(x, 360u);
        EXPECT_EQ(x, b.randomIndex(360));
        differing += x != c.randomIndex(360);
    }
    // Above 90 of 100 draws must differ; out of 360 values a few chance matches are allowed.
    EXPECT_GT(differing, 90);
    // An empty range yields 0.
    EXPECT_EQ(a.randomIndex(0), 0u);
}

TEST(WordElement, MeasuresWholePointsAndTurnsTheBoxOfAVerticalWord)
{
    WordElement w(QStringLiteral("@velmorant"), 3);
    EXPECT_EQ(w.fontName, QStringLiteral("HelveticaNeue-CondensedBold"));
    w.pointSize = 40;
    w.measureWord(false);
    const QSizeF horizontal = w.boundsSize;
    // The width is a whole number, so measureWord rounds up.
    EXPECT_EQ(horizontal.width(), std::ceil(horizontal.width()));
    EXPECT_GT(horizontal.width(), 100);
    EXPECT_GT(horizontal.height(), 40);
    EXPECT_LT(horizontal.height(), 60);
    w.measureWord(true);
    EXPECT_TRUE(w.isWordOrientationVertical);
    // Measuring vertically sets the flag and swaps the box's width and height.
    EXPECT_EQ(w.boundsSize, horizontal.transposed());
    // Twice the size, twice the box, within the rounding up.
    w.pointSize = 80;
    w.measureWord(false);
    // Each measurement is rounded up on its own, so doubling the size can be off by up to 2
    // points.
    EXPECT_NEAR(w.boundsSize.width(), 2 * horizontal.width(), 2);

    // The copy is separate: changing its point size leaves the original at 80.
    const auto copy = w.copy();
    copy->pointSize = 10;
    EXPECT_EQ(w.pointSize, 80);
}

TEST(WordElement, OrientationDrawsOnlyForShortWordsAndFollowsTheLongSideRule)
{
    // With p 0.3 a draw of 29 turns the word and 30 does not. Only words of at most 12 characters
    // draw at all, counted as characters, not code units. A p of 1 or 0 needs no draw, and the
    // canvas can override p: at 200 points an 11-character word is kept flat on a 720-tall canvas,
    // and a 17-character one is turned on a 720-wide canvas.
    const struct
    {
        const char *text;
        double p;
        std::deque<quint32> draws;
        double width, height, pointSize;
        bool vertical;
        int calls;
    } cases[] = {
        {"@twelve_char", 0.3, {29}, 1200, 1200, 40, true, 1}, // 12 characters
        {"@twelve_char", 0.3, {30}, 1200, 1200, 40, false, 1},
        {"@thirteen_chr", 0.3, {}, 1200, 1200, 40, false, 0}, // 13: horizontal, no draw
        {"@\xF0\x9F\x91\x8D\xF0\x9F\x91\x8D\xF0\x9F\x91\x8D\xF0\x9F\x91\x8D\xF0\x9F\x91\x8D"
         "\xF0\x9F\x91\x8D",
         0.3,
         {0},
         1200,
         1200,
         40,
         true,
         1}, // 7 characters in 13 code units
        {"@abc", 1, {}, 1200, 1200, 40, true, 0}, // certain outcomes need no draw
        {"@abc", 0, {}, 1200, 1200, 40, false, 0},
        {"@abcdefghij", 1, {}, 900, 720, 200, false, 0}, // too tall for the canvas: turned back
        {"@abcdefghijklmnop", 0, {}, 720, 900, 200, true, 0}, // too wide for a tall canvas: turned
    };
    // Each case gets a fresh element and script, so draw counts do not carry over.
    for (const auto &c : cases) {
        WordElement w(QString::fromUtf8(c.text), 1);
        w.pointSize = c.pointSize;
        ScriptedRandom random(c.draws);
        w.chooseOrientation(c.width, c.height, c.p, random);
        EXPECT_EQ(w.isWordOrientationVertical, c.vertical) << c.text;
        EXPECT_EQ(random.calls, c.calls) << c.text;
    }
}

TEST(WordElement, StartsNearTheCentreWithinFiveDeviations)
{
    Rand48 generator;
    WordElement w(QStringLiteral("@x"), 1);
    // A 400-wide box on a 1200 canvas keeps the centre's x between 200 and 1000, half the width
    // from each edge.
    w.boundsSize = QSizeF(400, 100);
    double minX = 1e9, maxX = -1e9, sumX = 0;
    for (int i = 0; i < 20000; ++i) {
        w.moveToRandomStart(1200, 1200, generator);
        const QPointF c = w.boundsCenter;
        // Start centres are whole points.
        ASSERT_EQ(c.x(), std::round(c.x()));
        ASSERT_GE(c.x(), 200);
        ASSERT_LE(c.x(), 1000);
        // y stays within five times 110 of the centre 600.
        ASSERT_GE(c.y(), 600 - 5 * 110);
        ASSERT_LE(c.y(), 600 + 5 * 110);
        minX = std::min(minX, c.x());
        maxX = std::max(maxX, c.x());
        sumX += c.x();
    }
    // Averaged over 20000 draws, x must lie within 3 of the centre, while min and max show a real
    // spread.
    EXPECT_NEAR(sumX / 20000, 600, 3);
    EXPECT_LT(minX, 400); // a spread, not a constant
    EXPECT_GT(maxX, 800);
}
