/*
 * Tests the dashboard's pure helpers and its score-meter cell. The helpers cover
 * locale-independent number formatting, the widget list read from configuration, widget sizes and
 * the texts each widget shows. Most tests are table-driven: a local case struct holds the inputs
 * and the expected result, and a loop checks every case, streaming the inputs into any failure
 * message. The score-meter tests build a fresh cell in the fixture and drive its needle and label
 * on the inherited virtual clock. They then grab rendered images and walk rays out from the
 * needle's pivot to check that the arc, the needle and the label agree.
 */
#include "platform/qtuikit/animator.h"
#include "screens/dashboard/dashboard_layout.h"
#include "screens/dashboard/dashboard_number_format.h"
#include "screens/dashboard/dashboard_score_meter_cell.h"
#include "screens/dashboard/dashboard_widget_texts.h"
#include "support/uikit_fixture.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace velmorant;
namespace uik = velmorant::platform::uik;
using dashboard_widgets::Measure;

namespace {

// Needle angles are multiples of this: sector middles lie pi/6 apart, and the arc ends pi/12 below
// the horizontal.
constexpr double pi = std::numbers::pi;

// Parses a JSON fragment, returning nullopt when it does not parse and otherwise its single value,
// so a bare string like "Score" yields that string.
std::optional<QJsonValue> json(const char *text)
{
    // The brackets make any value, including a scalar, parse as the lone element of an array.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    if (document.isNull())
        return std::nullopt;
    return document.array().first();
}

} // namespace

TEST(DashboardNumberFormat, WritesNumbersAsCPrintfDoesWithADotWhateverTheLocale)
{
    // A default-constructed QLocale is the current default, kept so it can be restored at the end;
    // German writes a decimal comma, which the formatter must ignore.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case
    {
        double value;
        int decimals;
        bool sign;
        const char *expected;
    };
    // 13.5 rounds up to the even 14 and 2.25 (exact in binary) down to the even 2.2, while
    // 0.4499999 rounds at two decimals to 0.45, not via 0.45 to 0.4.
    const Case cases[] = {
        {12.5, 0, true, "+12"}, // an exact tie rounds to even, as glibc does; Qt's formatter gives "+13"
        {13.5, 0, true, "+14"},
        {13.4, 0, true, "+13"},
        {12.5, 1, true, "+12.5"},
        {-33.333, 0, true, "-33"},
        {0, 0, true, "+0"},
        {2.25, 1, false, "2.2"},
        {1234567.0, 2, false, "1234567.00"},
        {0.4499999, 2, false, "0.45"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dashboard_format::fixed(c.value, c.decimals, c.sign), QLatin1String(c.expected))
            << c.value << " " << c.decimals;
    QLocale::setDefault(previous);
}

TEST(DashboardNumberFormat, FillsOnlyTheNumberConversionsOfALocalizedText)
{
    struct Case
    {
        const char *format;
        double value;
        const char *expected;
    };
    // Only %f conversions with an optional + and precision take the value, and %% becomes a single
    // %; %d truncates 30.9 to 30, and "%+.01f" reads as precision 1, giving 12.2 for the tie
    // 12.25.
    const Case cases[] = {
        {"Better than %.0f%% of users", 57.5, "Better than 58% of users"},
        {"%+.01f%%", 12.25, "+12.2%"},
        {"%f", 1.5, "1.500000"},
        {"in %d days", 30.9, "in 30 days"},
        // A translation that asks for what it was not given keeps its text.
        {"%@ %s %n %.100f %lf %5f", 5, "%@ %s %n %.100f %lf %5f"},
        {"100%", 1, "100%"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dashboard_format::formatNumber(QString::fromUtf8(c.format), c.value),
                  QString::fromUtf8(c.expected))
            << c.format;
}

TEST(DashboardLayout, KeepsTheKnownIdsOfAListOfTextsOnceAndFallsBackOtherwise)
{
    // The fallback list expected whenever the configuration yields no usable id.
    const QStringList defaults {QStringLiteral("Followers"), QStringLiteral("ContentItems"),
                                QStringLiteral("Engagement"), QStringLiteral("BestTimeToPost"),
                                QStringLiteral("Hashtags")};
    struct Case
    {
        const char *value; // nullptr: no value
        QStringList expected;
    };
    // Unknown ids and repeats are dropped with order kept; a single non-string element rejects the
    // whole list, so ["Score",3] falls back rather than keeping Score.
    const Case cases[] = {
        {R"(["Score","Nope","Score"])", {QStringLiteral("Score")}},
        {R"(["Hashtags","ScoreMeter","Followers"])",
         {QStringLiteral("Hashtags"), QStringLiteral("ScoreMeter"), QStringLiteral("Followers")}},
        // A list written for a newer version, naming nothing this one knows, leaves no blank dashboard.
        {"[]", defaults},
        {R"(["Nope","Gauge"])", defaults},
        {R"(["Followers\u0000"])", defaults},
        {R"(["Score",3])", defaults},
        {R"({"Score":1})", defaults},
        {R"("Score")", defaults},
        {nullptr, defaults},
    };
    // A null case pointer stands for configuration with no value at all.
    for (const Case &c : cases)
        EXPECT_EQ(dashboard_layout::widgetsFromConfiguration(c.value ? json(c.value) : std::nullopt),
                  c.expected)
            << (c.value ? c.value : "none");
}

TEST(DashboardLayout, SizesWidgetsByTheWidthOfTheListThatAsks)
{
    struct Case
    {
        const char *widget;
        int platform;
        double at320;
        double at321;
    };
    // Only ScoreMeter and TopContentItems grow once the list is wider than 320; Engagement's
    // height depends on the platform, and an unknown widget gets Score's 180.
    const Case cases[] = {
        {"ScoreMeter", 3, 156, 196},     {"TopContentItems", 3, 122, 138}, {"Engagement", 3, 270, 270},
        {"Engagement", 1, 310, 310},     {"Score", 3, 180, 180},           {"UserComparison", 3, 138, 138},
        {"BestTimeToPost", 3, 280, 280}, {"Hashtags", 3, 120, 120},        {"Nope", 3, 180, 180},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(dashboard_layout::widgetHeight(QLatin1String(c.widget), 320, c.platform), c.at320)
            << c.widget;
        EXPECT_EQ(dashboard_layout::widgetHeight(QLatin1String(c.widget), 321, c.platform), c.at321)
            << c.widget;
    }
    // The media side also switches at 321, and a widget is its list's width less 20: 375 gives
    // 355.
    EXPECT_EQ(dashboard_layout::mediaSide(320), 86);
    EXPECT_EQ(dashboard_layout::mediaSide(321), 102);
    EXPECT_EQ(dashboard_layout::widgetWidth(375), 355);
}

TEST(DashboardWidgetTexts, FollowersShowTheMonthOnlyWhenTheWeekBroughtNoChange)
{
    const QString format = QStringLiteral("in %d days");
    using dashboard_widgets::PeriodTexts;
    struct Case
    {
        dashboard_widgets::FollowerCounts counts;
        PeriodTexts expected;
    };
    // With counts now, a week ago and a month ago, the month is shown only when the week's change
    // is zero: 100/100/90 gives +10 over 30 days, while 100/95/90 gives +5 over 7.
    const Case cases[] = {
        {{100, 100, 90}, {30, "100", "+10", "in 30 days"}},
        {{100, 95, 90}, {7, "100", "+5", "in 7 days"}},
        {{100, 100, 100}, {7, "100", "", ""}},
        {{100, 104, 110}, {7, "100", "-4", "in 7 days"}},
        // A month's loss with a quiet week: the week's (no) change.
        {{100, 100, 110}, {7, "100", "", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dashboard_widgets::followersTexts(c.counts, format), c.expected)
            << c.counts.now << "/" << c.counts.sevenDaysAgo;
}

TEST(DashboardWidgetTexts, PostsShowTheMonthWhenTheWeekHadFewerThanSevenNewOnes)
{
    const QString format = QStringLiteral("in %d days");
    using dashboard_widgets::PeriodTexts;
    struct Case
    {
        dashboard_widgets::PostCounts counts;
        PeriodTexts expected;
    };
    // Here the month replaces the week when the week added fewer than seven: 50 against 47 is only
    // 3, so the month's +10 is shown, while 43 gives exactly +7 and keeps the week.
    const Case cases[] = {
        {{50, 47, 40}, {30, "50", "+10", "in 30 days"}},
        {{50, 43, 40}, {7, "50", "+7", "in 7 days"}},
        // No post newer than 30 days.
        {{50, 50, 50}, {30, "50", "", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dashboard_widgets::contentItemsTexts(c.counts, format), c.expected)
            << c.counts.sevenDaysAgo;
}

TEST(DashboardWidgetTexts, EngagementComparesWithThePeriodBeforeInFloatingPoint)
{
    // Follows the posts rule: a second value of 6 keeps 30 days, and 7 switches to the week.
    EXPECT_EQ(dashboard_widgets::engagementDays({10, 6, 0, 0}), 30);
    EXPECT_EQ(dashboard_widgets::engagementDays({10, 7, 0, 0}), 7);

    struct Case
    {
        const char *what;
        EngagementStats current;
        EngagementStats previous;
        Measure measure;
        dashboard_widgets::MeasureTexts expected;
    };
    // Each expectation is the total, its change, the mean per post and that mean's change; an
    // empty change appears when there was nothing before, and no posts now gives -100% with a mean
    // of 0.0.
    const Case cases[] = {
        // 134 / 100: +34 %; means 13.4 and 10.0 per post give +34 % too.
        {"likes", {10, 134, 0, 0}, {10, 100, 0, 0}, Measure::likes, {"134", "+34%", "13.4", "+34%"}},
        // Integer division would give 0 and -100 %.
        {"likes below the base", {3, 2, 0, 0}, {3, 3, 0, 0}, Measure::likes, {"2", "-33%", "0.7", "-33%"}},
        {"shares with a decimal",
         {4, 0, 0, 9},
         {4, 0, 0, 8},
         Measure::shares,
         {"9", "+12.5%", "2.2", "+12.5%"}},
        {"whole percents round",
         {1, 0, 1134, 0},
         {1, 0, 1000, 0},
         Measure::comments,
         {"1134", "+13%", "1134.0", "+13%"}},
        {"no likes before", {5, 12, 0, 0}, {5, 0, 0, 0}, Measure::likes, {"12", "", "2.4", ""}},
        {"no posts now", {0, 0, 0, 0}, {2, 4, 0, 0}, Measure::likes, {"0", "-100%", "0.0", "-100%"}},
        {"no posts before", {2, 4, 0, 0}, {0, 0, 0, 0}, Measure::likes, {"4", "", "2.0", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dashboard_widgets::measureTexts(c.current, c.previous, c.measure), c.expected) << c.what;
}

TEST(DashboardWidgetTexts, ComparisonStaysBetweenFiveAndNinetyNinePercent)
{
    // The ratio is clamped before scaling, so 0 and 0.049 both show 5%, and 0.995 and 1.0 both
    // show 99%.
    const QString format = QStringLiteral("%.0f%%");
    for (const auto &[value, expected] : std::initializer_list<std::pair<double, const char *>> {
             {0.0, "5%"}, {0.049, "5%"}, {0.5, "50%"}, {0.995, "99%"}, {1.0, "99%"}})
        EXPECT_EQ(dashboard_format::formatNumber(format, dashboard_widgets::clampedComparison(value) * 100),
                  QLatin1String(expected))
            << value;
}

TEST(DashboardWidgetTexts, ContentsNamePostsOnlyWherePostsAreCounted)
{
    // Platforms 3 and 1 list posts and platform 2 does not; zero counts are still written out.
    EXPECT_EQ(dashboard_widgets::contentsParameter(3, {12, 3, 1}),
              QStringLiteral("Posts: 12, Photos: 3, Videos: 1"));
    EXPECT_EQ(dashboard_widgets::contentsParameter(1, {0, 0, 0}),
              QStringLiteral("Posts: 0, Photos: 0, Videos: 0"));
    EXPECT_EQ(dashboard_widgets::contentsParameter(2, {12, 3, 1}), QStringLiteral("Photos: 3, Videos: 1"));
}

// The score meter on the virtual clock.

class ScoreMeterTest : public test::UIKitTest
{
protected:
    // One text per sector 0 to 6, and the cell is laid out before any test reads its subviews.
    ScoreMeterTest()
    {
        for (int sector = 0; sector < 7; ++sector)
            texts << QStringLiteral("sector %1").arg(sector);
        place(*cell, QRectF(10, 80, 300, 196));
        cell->layoutIfNeeded();
    }
    // Finishing every animation at teardown keeps a running swing or step from carrying into the
    // next test.
    ~ScoreMeterTest() override { uik::Animator::shared().finishAll(); }

    // The presentation transform gives the angle mid-animation, not only the final target.
    double needle() const { return cell->scoreMeterNeedleImageView()->presentationTransform().rotation; }
    QString label() const { return cell->scoreMeterLabel()->text(); }

    QStringList texts;
    DashboardCollectionViewCellScoreMeter *cell = new DashboardCollectionViewCellScoreMeter();
};

TEST_F(ScoreMeterTest, NeedleSwingsToTheScoreWhileTheTextStepsUpEveryHalfSecond)
{
    // The sector is the score's seventh: 0.5 times 7 is 3.5, so sector 3, and 0.99 gives 6.93, so
    // sector 6.
    const score_meter::NeedleSwing swing = score_meter::needleSwing(0.5);
    EXPECT_NEAR(swing.from, -pi / 24, 1e-12);
    EXPECT_NEAR(swing.to, pi / 2, 1e-7); // the twelfth is single precision
    EXPECT_DOUBLE_EQ(swing.seconds, 1.75);
    EXPECT_EQ(score_meter::sector(0.5), 3);
    EXPECT_EQ(score_meter::sector(0.99), 6);
    EXPECT_EQ(score_meter::sector(0.01), 0);

    cell->animateScore(0.5, texts);
    EXPECT_NEAR(needle(), swing.from, 1e-9);
    EXPECT_EQ(label(), "sector 0");
    // The label starts at sector 0 and advances one sector every 500 ms until the score's sector;
    // 499 ms is still sector 0, and by 2500 it has long held at 3.
    const std::pair<int, const char *> steps[]
        = {{499, "sector 0"}, {500, "sector 1"}, {1000, "sector 2"}, {1500, "sector 3"}, {2500, "sector 3"}};
    std::chrono::milliseconds at(0);
    for (const auto &[ms, expected] : steps) {
        // The clock is advanced by the difference, because each step is given as a total time
        // since the start.
        clock->advance(std::chrono::milliseconds(ms) - at);
        at = std::chrono::milliseconds(ms);
        EXPECT_EQ(label(), QLatin1String(expected)) << ms << " ms";
    }
    EXPECT_NEAR(needle(), swing.to, 1e-9) << "the needle stays at its end";
    EXPECT_FALSE(cell->isStepping()) << "the timer stops itself after the last sector";
}

namespace {

// What lies along a ray from the needle's pivot at an angle the needle takes: clockwise from pointing left.
QPointF along(QPointF pivot, double angle, qreal radius)
{
    // In screen coordinates y grows downward, so angle 0 points left and pi/2 points straight up.
    return pivot + radius * QPointF(-std::cos(angle), -std::sin(angle));
}

QColor pixelAt(const QImage &image, QPointF point)
{
    // Grabbed images may be at a higher pixel density; flooring picks the pixel holding the point,
    // and anything outside reads as transparent, which never counts as coloured.
    const QPointF scaled = point * image.devicePixelRatio();
    const QPoint pixel(int(std::floor(scaled.x())), int(std::floor(scaled.y())));
    return image.rect().contains(pixel) ? image.pixelColor(pixel) : QColor(Qt::transparent);
}

bool coloured(const QColor &colour)
{
    // Opaque, saturated and bright only, so background, greys and faint anti-aliased edges are
    // excluded.
    return colour.alpha() > 200 && colour.hsvSaturationF() > 0.4 && colour.valueF() > 0.5;
}

// The first run of the meter's coloured band along the ray, in points from the pivot, with its colour.
struct Band
{
    qreal inner = -1;
    qreal outer = -1;
    QColor colour;
};

// Steps outward by a quarter point across the image width, records the first coloured run and
// stops at the first pixel after it; inner stays -1 when no run is found.
Band bandAlong(const QImage &meter, QPointF pivot, double angle)
{
    Band band;
    const qreal step = 0.25;
    for (qreal r = 0; r < meter.width() / meter.devicePixelRatio(); r += step) {
        if (coloured(pixelAt(meter, along(pivot, angle, r)))) {
            if (band.inner < 0)
                band.inner = r;
            band.outer = r;
        } else if (band.inner >= 0) {
            break;
        }
    }
    if (band.inner >= 0)
        band.colour = pixelAt(meter, along(pivot, angle, (band.inner + band.outer) / 2));
    return band;
}

int colourDistance(const QColor &a, const QColor &b)
{
    // The sum of channel differences, from 0 to 765, with alpha ignored.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

TEST_F(ScoreMeterTest, TheNeedleStopsOnTheArcInTheSectorWhoseTextItShowsOnEveryCardSize)
{
    struct Card
    {
        QSizeF size;
        const char *device;
    };
    // The card is the list's width less 20, its height 156 when the list is at most 320 wide.
    const Card cards[] = {{{300, 156}, "320-wide phone"}, {{355, 196}, "phone"}, {{748, 196}, "tablet"}};
    // Both sides of the boundary between sectors 2 and 3 (s = 3/7), the lowest, middle and highest scores.
    const double scores[] = {0.01, 0.41, 0.44, 0.5, 0.99};
    for (const Card &card : cards) {
        SCOPED_TRACE(card.device);
        // Each card size is laid out afresh, and all four meter views must fit inside the content
        // bounds.
        cell->setFrame(QRectF(QPointF(10, 80), card.size));
        cell->layoutIfNeeded();
        const QRectF bounds = cell->contentView()->bounds();
        uik::UIImageView *meterView = cell->scoreMeterImageView();
        uik::UILabel *low = cell->scoreMeterMinLabel();
        uik::UILabel *high = cell->scoreMeterMaxLabel();
        for (uik::UIView *view :
             std::initializer_list<uik::UIView *> {meterView, low, high, cell->scoreMeterLabel()})
            EXPECT_TRUE(bounds.contains(view->frame()))
                << view->frame().x() << "," << view->frame().y() << " " << view->frame().width() << "x"
                << view->frame().height();

        const QImage meter = meterView->grab().toImage();
        // The pivot is shifted into the meter image's coordinates so it can be used on the meter's
        // own grab.
        const QPointF pivot
            = cell->scoreMeterNeedleImageView()->frame().center() - meterView->frame().topLeft();
        QList<QColor> sectors;
        // Angle 0, sector 0's middle, supplies the reference radii for the band.
        const Band first = bandAlong(meter, pivot, 0);
        // Seven middles at k*pi/6 run from 0 to pi, and each sector spans pi/6 around its middle.
        for (int k = 0; k < 7; ++k) {
            const Band middle = bandAlong(meter, pivot, k * pi / 6);
            ASSERT_GE(middle.inner, 0) << "no arc in the middle of sector " << k;
            // Each new sector colour must differ by more than 40 from every colour seen before it.
            for (const QColor &other : std::as_const(sectors))
                EXPECT_GT(colourDistance(other, middle.colour), 40)
                    << "sector " << k << " has a colour of its own";
            sectors << middle.colour;
            // The band is as far from the pivot all round: the needle turns about the arc's centre.
            EXPECT_NEAR(middle.inner, first.inner, 2) << k;
            EXPECT_NEAR(middle.outer, first.outer, 2) << k;
        }
        EXPECT_GT(sectors.front().red(), 2 * sectors.front().green()) << "red at the low end";
        EXPECT_GT(sectors.back().green(), 2 * sectors.back().red()) << "green at the high end";

        // The lowest and highest texts sit beside the arc's ends, which lie 15 degrees below the pivot's
        // horizontal (looked at a little inside them).
        const QPointF lowEnd
            = meterView->frame().topLeft() + along(pivot, -pi / 14, bandAlong(meter, pivot, -pi / 14).outer);
        const QPointF highEnd = meterView->frame().topLeft()
            + along(pivot, pi + pi / 14, bandAlong(meter, pivot, pi + pi / 14).outer);
        // The low end's height must fall within the low text's span, with 2 points of slack below,
        // and the text must lie left of it; the high side mirrors this on the right.
        EXPECT_TRUE(low->frame().top() <= lowEnd.y() && lowEnd.y() <= low->frame().bottom() + 2)
            << lowEnd.y();
        EXPECT_LE(low->frame().right(), lowEnd.x());
        EXPECT_TRUE(high->frame().top() <= highEnd.y() && highEnd.y() <= high->frame().bottom() + 2)
            << highEnd.y();
        EXPECT_GE(high->frame().left(), highEnd.x());

        for (const double score : scores) {
            cell->animateScore(score, texts);
            // Four seconds outlasts both the 1.75 s swing and six 500 ms steps, so the needle and
            // the label have settled.
            clock->advance(std::chrono::seconds(4));
            const int shown = texts.indexOf(label());
            EXPECT_EQ(shown, score_meter::sector(score)) << score;
            const Band band = bandAlong(meter, pivot, needle());
            ASSERT_GE(band.inner, 0) << score << ": the needle points off the arc";
            // The sector colour nearest to the band under the needle tells which sector the needle
            // points into.
            int nearest = 0;
            for (int k = 1; k < 7; ++k) {
                if (colourDistance(sectors[k], band.colour) < colourDistance(sectors[nearest], band.colour))
                    nearest = k;
            }
            EXPECT_EQ(nearest, shown) << score << ": the needle's sector on the meter";

            // The needle's tip, where the card stops differing from the card without it, reaches into the
            // band and no further.
            uik::UIView *needleView = cell->scoreMeterNeedleImageView();
            // Grabbing with and without the needle isolates its pixels: the last radius along the
            // needle's ray where the two grabs differ by more than 60 is its tip.
            needleView->setHidden(true);
            const QImage bare = cell->contentView()->grab().toImage();
            needleView->setHidden(false);
            const QImage drawn = cell->contentView()->grab().toImage();
            qreal tip = -1;
            // The scan runs 4 points past the band, so a needle that overshoots it would be
            // caught.
            for (qreal r = 0; r < band.outer + 4; r += 0.25) {
                // The needle's centre is already in content-view coordinates, matching the
                // content-view grabs.
                const QPointF point = along(needleView->frame().center(), needle(), r);
                if (colourDistance(pixelAt(drawn, point), pixelAt(bare, point)) > 60)
                    tip = r;
            }
            EXPECT_TRUE(band.inner <= tip && tip < band.outer)
                << score << ": tip " << tip << " band " << band.inner << "-" << band.outer;
        }
        // Stops the last score's animation before the next card size is tested.
        uik::Animator::shared().finishAll();
    }
}

TEST_F(ScoreMeterTest, ALowScoreStartsNoTimerAndASecondFillingStartsAfresh)
{
    // 0.1 times 7 is 0.7, sector 0, so there is nothing to step through.
    cell->animateScore(0.1, texts);
    EXPECT_FALSE(cell->isStepping());
    clock->advance(std::chrono::seconds(2));
    EXPECT_EQ(label(), "sector 0");

    // 0.9 is sector 6; at 1200 ms the steps at 500 and 1000 have reached sector 2.
    cell->animateScore(0.9, texts);
    clock->advance(std::chrono::milliseconds(1200));
    EXPECT_EQ(label(), "sector 2");
    // Calling it again resets the label to sector 0 and the needle to its start, and the next step
    // comes 500 ms after this call, not on the earlier schedule.
    cell->animateScore(0.9, texts);
    EXPECT_EQ(label(), "sector 0");
    EXPECT_NEAR(needle(), score_meter::needleSwing(0.9).from, 1e-9);
    clock->advance(std::chrono::milliseconds(500));
    EXPECT_EQ(label(), "sector 1");
}
