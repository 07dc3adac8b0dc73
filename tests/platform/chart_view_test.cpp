#include "platform/charts/chart_view.h"
#include "platform/qtuikit/animator.h"
#include "support/gallery.h"
#include "support/uikit_fixture.h"

#include <QCoreApplication>
#include <QImage>
#include <QLocale>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

namespace uik = platform::uik;
using uik::ChartData;
using uik::ChartDataSet;
using uik::ChartEntry;
using uik::ChartValueFormatter;
using uik::ChartView;

TEST(ChartValueFormatter, WritesNumbersIndexLabelsAndPercentages)
{
    // Formatting follows the default locale, so it is fixed to US English here and restored at the
    // end.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // number(n, true) hides zero and negative values and rounds 0.6 to "1"; index(labels) uses the
    // whole part, so 1.2 gives "b", while 2 and -1 fall outside and give ""; percent writes 0.05
    // as "5%".
    const struct
    {
        ChartValueFormatter formatter;
        double value;
        const char *text;
    } cases[] = {
        {ChartValueFormatter::number(0), 2.5, "2"}, // as printf rounds: half to even
        {ChartValueFormatter::number(0), 3.5, "4"},          {ChartValueFormatter::number(0), 0, "0"},
        {ChartValueFormatter::number(1), 1234.25, "1234.2"}, {ChartValueFormatter::number(0, true), 0, ""},
        {ChartValueFormatter::number(0, true), -3, ""},      {ChartValueFormatter::number(0, true), 0.6, "1"},
        {ChartValueFormatter::index({"a", "b"}), 1.2, "b"},  {ChartValueFormatter::index({"a", "b"}), 2, ""},
        {ChartValueFormatter::index({"a", "b"}), -1, ""},    {ChartValueFormatter::percent(), 0.05, "5%"},
        {ChartValueFormatter::percent(), 0.99, "99%"},       {ChartValueFormatter::percent(), 1, "100%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.formatter.format(c.value), QString::fromUtf8(c.text)) << c.value << " " << c.text;
    QLocale::setDefault(previous);
}

/// Charts on a shown screen, growing on the virtual clock.
class ChartViewTest : public test::UIKitTest
{
protected:
    // setAnimationsEnabled is static and some tests switch it off, so each test starts and ends
    // with animations on.
    ChartViewTest() { ChartView::setAnimationsEnabled(true); }
    ~ChartViewTest() override { ChartView::setAnimationsEnabled(true); }

    // Puts a new chart on the screen 60 points below the top at the given size, 320 by 180 unless
    // given.
    ChartView &placed(QSizeF size = {320, 180})
    {
        auto *chart = new ChartView;
        place(*chart, QRectF(QPointF(0, 60), size));
        return *chart;
    }

    // Entry i is placed at x = i; the formatter hides values of zero.
    static ChartDataSet lineSet(QList<double> values, QColor color)
    {
        ChartDataSet set;
        set.label = QStringLiteral("Line");
        for (qsizetype i = 0; i < values.size(); ++i)
            set.entries.append(ChartEntry(double(i), values[i]));
        set.colors = {color};
        set.circleColor = color;
        set.cubic = true;
        set.valueFormatter = ChartValueFormatter::number(0, true);
        return set;
    }

    /// How many pixels of the colour the chart shows inside its plot.
    static int pixelsOf(ChartView &chart, const QColor &color)
    {
        // Running animations are ended and pending layout is applied, so the grab shows the final
        // drawing.
        uik::Animator::shared().finishAll();
        chart.layoutIfNeeded();
        const QImage image = chart.grab().toImage();
        // The plot rectangle is clipped to the image so the loops read only existing pixels.
        const QRect plot = chart.plotArea().toAlignedRect().intersected(image.rect());
        int count = 0;
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            for (int x = plot.left(); x <= plot.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts as the colour when its red, green and blue differences sum to
                // less than 12, for example 3 + 4 + 4 = 11, which allows for blending at edges.
                if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green())
                        + std::abs(c.blue() - color.blue())
                    < 12)
                    ++count;
            }
        return count;
    }
};

TEST(ChartDrawingModule, OpensFromTheBuildAndAMissingOrForeignModuleSaysWhy)
{
    QString error;
    // Loading from the build's search paths must succeed; the error text says why if it does not.
    EXPECT_TRUE(uik::ChartDrawingModule::load(uik::ChartDrawingModule::searchPaths(), &error))
        << error.toStdString();
    // A path that does not exist must be reported as not installed, and the test program itself, a
    // file but no module, as not opened.
    const struct
    {
        const char *name;
        QString path;
        QString reasonPart;
    } cases[] = {
        {"no module", QStringLiteral("/nonexistent/libvelmorant_charts.so"), QStringLiteral("not installed")},
        {"a file that is no module", QCoreApplication::applicationFilePath(), QStringLiteral("did not open")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(uik::ChartDrawingModule::load({c.path}, &error));
        EXPECT_TRUE(error.contains(c.reasonPart)) << error.toStdString();
        // Each error also names the path it tried.
        EXPECT_TRUE(error.contains(c.path)) << error.toStdString();
    }
}

TEST_F(ChartViewTest, WithoutTheModuleTheChartStaysEmptyAndKeepsItsSettings)
{
    // Built with null arguments, which the test name says leaves it without the drawing module;
    // data, settings and the growth phase are still kept.
    auto *chart = new ChartView({}, nullptr, nullptr);
    place(*chart, QRectF(QPointF(0, 60), QSizeF(320, 180)));
    const QColor color = ChartView::paletteColor(1);
    chart->setData({ChartData::Kind::line, {lineSet({1, 4, 2}, color)}, false});
    chart->animateY(std::chrono::seconds(1));
    clock->advance(std::chrono::seconds(1));
    chart->layoutIfNeeded();
    EXPECT_TRUE(chart->hasData());
    // The growth still finishes after its second, even though nothing is drawn.
    EXPECT_EQ(chart->phaseY(), 1);
    EXPECT_TRUE(chart->valueTexts().isEmpty());
    EXPECT_TRUE(chart->xAxisLabels().isEmpty());
    EXPECT_TRUE(chart->plotArea().isEmpty());
    const QImage image = chart->grab().toImage();
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            coloured += image.pixelColor(x, y) == color;
    EXPECT_EQ(coloured, 0) << "no line is drawn";
}

TEST_F(ChartViewTest, GrowsOnTheClockAndAtOnceWhenAnimationsAreOff)
{
    ChartView &chart = placed();
    chart.setData({ChartData::Kind::line, {lineSet({1, 4, 2}, ChartView::paletteColor(0))}, false});
    // A two-second growth: phase 0 at first, between 0 and 1 after one second, 1 after two.
    chart.animateY(std::chrono::seconds(2));
    EXPECT_EQ(chart.phaseY(), 0);
    clock->advance(std::chrono::seconds(1));
    EXPECT_GT(chart.phaseY(), 0);
    EXPECT_LT(chart.phaseY(), 1);
    clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(chart.phaseY(), 1);

    // A newer growth starts again from the bottom and ends the older one.
    chart.animateY(std::chrono::seconds(2));
    EXPECT_EQ(chart.phaseY(), 0);

    // Switching animations off ends the running growth at its end, for good.
    clock->advance(std::chrono::milliseconds(500));
    ChartView::setAnimationsEnabled(false);
    // With animations off the growth jumps to 1, and 30 steps of 100 ms, 3 s in all, show that
    // nothing later lowers it.
    chart.animateY(std::chrono::seconds(2));
    EXPECT_EQ(chart.phaseY(), 1);
    for (int i = 0; i < 30; ++i) {
        clock->advance(std::chrono::milliseconds(100));
        EXPECT_EQ(chart.phaseY(), 1);
    }
}

TEST_F(ChartViewTest, EachKindDrawsItsDataInsideThePlot)
{
    // Animations off so each chart is drawn at full height.
    ChartView::setAnimationsEnabled(false);
    const QColor a = ChartView::paletteColor(0);
    const QColor b = ChartView::paletteColor(1);
    const QColor c = ChartView::paletteColor(2);

    ChartView &line = placed();
    ChartDataSet filled = lineSet({3, 9, 4, 6, 0, 7, 5}, a);
    filled.drawFilled = true;
    filled.fillColor = c;
    // An opaque fill makes its pixels match c closely enough to be counted.
    filled.fillAlpha = 1;
    line.leftAxis().minimum = 0;
    line.setData({ChartData::Kind::line, {filled}, false});
    line.animateY(std::chrono::seconds(2));
    EXPECT_GT(pixelsOf(line, a), 50);
    // The fill covers far more of the plot than the line itself.
    EXPECT_GT(pixelsOf(line, c), 2000);
    // Values of 0 are left unwritten.
    EXPECT_EQ(line.valueTexts(), QStringList({"3", "9", "4", "6", "7", "5"}));

    ChartView &stacked = placed();
    ChartDataSet bars;
    // The middle bar's two zeros write no values, so four texts are expected from three bars.
    bars.entries = {ChartEntry(0, {1, 2}), ChartEntry(1, {0, 0}), ChartEntry(2, {3, 1})};
    bars.colors = {a, b};
    bars.stackLabels = {QStringLiteral("Lower"), QStringLiteral("Upper")};
    bars.valueFormatter = ChartValueFormatter::number(0, true);
    stacked.xAxis().valueFormatter = ChartValueFormatter::index({"x0", "x1", "x2"});
    stacked.setData({ChartData::Kind::bar, {bars}, true});
    EXPECT_GT(pixelsOf(stacked, a), 500);
    EXPECT_GT(pixelsOf(stacked, b), 500);
    EXPECT_EQ(stacked.valueTexts(), QStringList({"1", "2", "3", "1"}));
    // The legend shows the stack labels, one for each stack colour.
    EXPECT_EQ(stacked.legendLabels(), QStringList({"Lower", "Upper"}));
    EXPECT_EQ(stacked.xAxisLabels(), QStringList({"x0", "x1", "x2"}));

    ChartView &horizontal = placed();
    ChartDataSet lengths;
    lengths.entries = {ChartEntry(0, 1), ChartEntry(1, 5)};
    lengths.colors = {c};
    // With values switched off, no value texts are made.
    lengths.drawValues = false;
    horizontal.leftAxis().minimum = 0;
    horizontal.xAxis().valueFormatter = ChartValueFormatter::index({"#short", "#long"});
    horizontal.setData({ChartData::Kind::horizontalBar, {lengths}, false});
    EXPECT_GT(pixelsOf(horizontal, c), 1000);
    EXPECT_TRUE(horizontal.valueTexts().isEmpty());
    EXPECT_EQ(horizontal.xAxisLabels(), QStringList({"#short", "#long"}));

    test::writeGalleryShot(line, QStringLiteral("chart_view_line"));
    test::writeGalleryShot(stacked, QStringLiteral("chart_view_stacked_bar"));
    test::writeGalleryShot(horizontal, QStringLiteral("chart_view_horizontal_bar"));
}

TEST_F(ChartViewTest, AxisLabelsAtThePlotsEdgesStayWhole)
{
    // A month of day bars with the plot 5 points from the view's sides: the first and last labels are
    // centred nearer the edges than half their width.
    ChartView::setAnimationsEnabled(false);
    ChartView &chart = placed();
    // Left 5, top 10, right 5, bottom 40.
    chart.setViewPortOffsets(5, 10, 5, 40);
    ChartDataSet bars;
    QStringList days;
    for (int i = 0; i < 30; ++i) {
        bars.entries.append(ChartEntry(i, {1, 1}));
        // Day labels "1 11" to "30 11", one for each bar.
        days.append(QStringLiteral("%1 11").arg(i + 1));
    }
    bars.colors = {ChartView::paletteColor(0), ChartView::paletteColor(1)};
    chart.xAxis().labelPosition = uik::ChartAxis::LabelPosition::bottom;
    chart.xAxis().valueFormatter = ChartValueFormatter::index(days);
    chart.setData({ChartData::Kind::bar, {bars}, true});
    chart.layoutIfNeeded();
    const QList<QRectF> rects = chart.xAxisLabelRects();
    ASSERT_GE(rects.size(), 2);
    // The first label does not start left of the view, and the last does not end beyond its width.
    EXPECT_GE(rects.first().left(), 0);
    EXPECT_LE(rects.last().right(), chart.width());
    // The others stay centred on their bars: in order, apart.
    for (qsizetype i = 1; i < rects.size(); ++i)
        EXPECT_LT(rects[i - 1].right(), rects[i].left());
    test::writeGalleryShot(chart, QStringLiteral("chart_view_month_of_bars"));
}

TEST_F(ChartViewTest, ValuesOfTwoLinesAtOnePlaceAreWrittenApart)
{
    // A week of likes and retweets: small numbers of both lie together at the foot of a tall scale.
    ChartView::setAnimationsEnabled(false);
    ChartView &chart = placed({335, 130});
    chart.xAxis().labelPosition = uik::ChartAxis::LabelPosition::bottom;
    chart.leftAxis().enabled = false;
    chart.leftAxis().minimum = 0;
    chart.rightAxis().enabled = false;
    // Both lines have 10, 1 and 13 on the same days, so their value labels would fall in the same
    // places.
    chart.setData({ChartData::Kind::line,
                   {lineSet({354, 10, 184, 69, 1, 13, 16}, ChartView::paletteColor(2)),
                    lineSet({73, 10, 43, 23, 1, 13, 2}, ChartView::paletteColor(0))},
                   false});
    chart.layoutIfNeeded();
    // 7 days times 2 lines gives 14 value texts, since no value is zero.
    ASSERT_EQ(chart.valueTexts().size(), 14);
    const QList<QRectF> rects = chart.valueLabelRects();
    ASSERT_EQ(rects.size(), 14);
    const QList<QRectF> days = chart.xAxisLabelRects();
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const std::string text = chart.valueTexts()[i].toStdString();
        // Each value label stays inside the view, apart from every other value label and from
        // every day label.
        EXPECT_TRUE(QRectF(chart.rect()).contains(rects[i])) << text;
        for (qsizetype j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(rects[i].intersects(rects[j]))
                << text << " and " << chart.valueTexts()[j].toStdString();
        for (const QRectF &day : days)
            EXPECT_FALSE(rects[i].intersects(day)) << text << " over a day";
    }
    test::writeGalleryShot(chart, QStringLiteral("chart_view_two_lines_values_apart"));
}

TEST_F(ChartViewTest, SettingsChangedAfterTheDataShowAtTheNextLayout)
{
    ChartView::setAnimationsEnabled(false);
    ChartView &chart = placed();
    chart.setViewPortOffsets(20, 10, 20, 20);
    chart.setDrawGridBackground(true);
    chart.setGridBackgroundColor(ChartView::paletteColor(3));
    chart.setData({ChartData::Kind::line, {lineSet({1, 2}, ChartView::paletteColor(0))}, false});
    // From the offsets: 320 - 20 - 20 = 280 wide and 180 - 10 - 20 = 150 high, starting at (20,
    // 10).
    EXPECT_EQ(chart.plotArea(), QRectF(20, 10, 280, 150));
    // The grid background fills the plot, 280 by 150 = 42000 pixels, well above 20000.
    EXPECT_GT(pixelsOf(chart, ChartView::paletteColor(3)), 20000);

    chart.setGridBackgroundColor(ChartView::paletteColor(1));
    // The new colour is applied once the pending work has run.
    clock->runPending();
    EXPECT_EQ(pixelsOf(chart, ChartView::paletteColor(3)), 0);
    EXPECT_GT(pixelsOf(chart, ChartView::paletteColor(1)), 20000);

    // A value axis starts at 0 and keeps a tenth of its span free above the data, rounded up to a round
    // step, unless its ends are set.
    EXPECT_EQ(chart.valueRange(), std::pair(0.0, 2.5));
    chart.leftAxis().minimum = 0;
    chart.leftAxis().maximum = 4;
    // The ends set on the axis take effect when the chart is told to apply its settings.
    chart.notifyDataSetChanged();
    EXPECT_EQ(chart.valueRange(), std::pair(0.0, 4.0));
}

TEST_F(ChartViewTest, BuildsOncePerChangeOfSettingsDataOrSize)
{
    ChartView::setAnimationsEnabled(false);
    ChartView &chart = placed();
    clock->runPending();
    // The count after the first layout, before this set-up.
    const int builds = chart.buildCount();
    // A set-up in the dashboard's order: settings, a growth, the data, then more settings.
    chart.setViewPortOffsets(5, 10, 5, 40);
    chart.setDescriptionEnabled(false);
    chart.animateY(std::chrono::seconds(2));
    chart.xAxis().valueFormatter = ChartValueFormatter::index({"a", "b", "c"});
    chart.setData({ChartData::Kind::line, {lineSet({1, 4, 2}, ChartView::paletteColor(0))}, false});
    chart.setGridBackgroundColor(ChartView::paletteColor(1));
    clock->runPending();
    chart.layoutIfNeeded();
    (void)chart.grab();
    // All the changes above, made before and after the data, give a single build.
    EXPECT_EQ(chart.buildCount(), builds + 1);
    EXPECT_EQ(chart.valueTexts(), QStringList({"1", "4", "2"}));
    EXPECT_EQ(chart.xAxisLabels(), QStringList({"a", "b", "c"}));

    // A layout at the same size and a paint change nothing; a new size or new data build again.
    chart.setNeedsLayout();
    clock->runPending();
    (void)chart.grab();
    EXPECT_EQ(chart.buildCount(), builds + 1);
    chart.setFrame(QRectF(0, 60, 300, 180));
    // A new frame size builds at once, without waiting for the pending work.
    EXPECT_EQ(chart.buildCount(), builds + 2);
    chart.setData({ChartData::Kind::line, {lineSet({5, 6}, ChartView::paletteColor(0))}, false});
    // The value texts show the new data before the pending work runs; the test then expects only
    // one build for the change.
    EXPECT_EQ(chart.valueTexts(), QStringList({"5", "6"}));
    clock->runPending();
    EXPECT_EQ(chart.buildCount(), builds + 3);
}

TEST_F(ChartViewTest, SetUpAgainAsItWasBuiltItKeepsItsDrawingAndStillGrows)
{
    ChartView &chart = placed();
    // Makes the same set-up again each time it is called, as a screen shown again would.
    const auto setUp = [&chart](QList<double> values) {
        chart.setViewPortOffsets(20, 10, 20, 40);
        chart.xAxis().valueFormatter = ChartValueFormatter::index({"a", "b", "c"});
        chart.setData({ChartData::Kind::line, {lineSet(values, ChartView::paletteColor(0))}, false});
        chart.animateY(std::chrono::seconds(2));
    };
    setUp({1, 4, 2});
    clock->advance(std::chrono::seconds(2));
    const int builds = chart.buildCount();
    ASSERT_GT(builds, 0);

    // The same settings and data made anew, as a screen showing again makes them: no build, but the
    // values grow again from the bottom.
    setUp({1, 4, 2});
    clock->runPending();
    (void)chart.grab();
    // Nothing differs from the last build, so the count stays, yet the growth has started again
    // below 1.
    EXPECT_EQ(chart.buildCount(), builds);
    EXPECT_LT(chart.phaseY(), 1);
    clock->advance(std::chrono::seconds(2));
    EXPECT_EQ(chart.phaseY(), 1);
    EXPECT_EQ(chart.valueTexts(), QStringList({"1", "4", "2"}));
    EXPECT_EQ(chart.buildCount(), builds);

    // Any difference builds: a value, a setting reached through an axis, the size.
    setUp({1, 4, 3});
    clock->runPending();
    EXPECT_EQ(chart.buildCount(), builds + 1);
    EXPECT_EQ(chart.valueTexts(), QStringList({"1", "4", "3"}));
    // A setting changed through the axis without a setter is still found at the next run of
    // pending work.
    chart.xAxis().labelColor = Qt::red;
    clock->runPending();
    EXPECT_EQ(chart.buildCount(), builds + 2);
    chart.setFrame(QRectF(0, 60, 300, 180));
    EXPECT_EQ(chart.buildCount(), builds + 3);
    // Asked to apply its settings, the chart builds whatever changed.
    chart.notifyDataSetChanged();
    // The count rises by one even though nothing differs since the build made for the new frame.
    EXPECT_EQ(chart.buildCount(), builds + 4);
}

} // namespace
} // namespace velmorant
