/*
 * Fills the dashboard widgets' chart views. Most dated charts first call getxAxisDateValues, which
 * also installs the X axis labels, and then put one point per day at x = 0, 1, …. Their values
 * come either from one manager call per day or from dayBuckets, which reads the store once and
 * sorts the rows with DashboardChartSeries::bucketByDay. The score and followers charts share
 * setDefaultLineChart. Every chart turns off dragging, scaling and pinch zoom through
 * noInteraction.
 */
#include "dashboard_charts.h"

#include "core/utils/calendar.h"
#include "core/utils/utils.h"
#include "platform/dispatch/scheduler.h"
#include "social/model/database_helper.h"
#include "ui_kit/style/app_ui.h"

#include <QLocale>

namespace velmorant {

namespace {

namespace uik = platform::uik;
namespace series = DashboardChartSeries;

// Length of the Y growth animation that the charts start.
constexpr platform::Duration growth = std::chrono::seconds(2);

QFont fontNamed(const QString &name, qreal size)
{
    return AppUI::font(name, size).qfont();
}

void noInteraction(uik::ChartView &chart)
{
    chart.setDragEnabled(false);
    chart.setScaleEnabled(false);
    chart.setPinchZoomEnabled(false);
}

QString chartText(const char *key)
{
    return Utils::getLocalizedString(QString::fromLatin1(key));
}

} // namespace

QColor DashboardCharts::getChartMainColor()
{
    return AppUI::textHighlightedColor();
}

void DashboardCharts::setDefaultChart(ChartView &chart)
{
    chart.setDescriptionEnabled(false);
    chart.animateY(growth);
}

QList<QDateTime> DashboardCharts::getxAxisDateValues(ChartView &chart, int count)
{
    // The axis ends on the scheduler's current day, so "now" is the scheduler's time.
    const QList<QDateTime> days = series::dayAxis(platform::Scheduler::shared().now(), count);
    const QLocale locale;
    // A default-constructed QLocale follows the application's default locale, so the labels use
    // that locale's month-and-day order, e.g. "MM/dd" in en_US.
    const QString format = series::monthDayFormat(locale);
    QStringList labels;
    for (const QDateTime &day : days)
        labels.append(locale.toString(day.date(), format));
    // The formatter maps an index to a label, so callers must place their points at x = 0, 1, … in
    // the order of the returned days.
    chart.xAxis().valueFormatter = uik::ChartValueFormatter::index(labels);
    return days;
}

void DashboardCharts::setDefaultLineChart(ChartView &chart, const QList<QPointF> &values)
{
    const QColor main = getChartMainColor();
    chart.setViewPortOffsets(20, 10, 20, 20);
    chart.setDrawGridBackground(true);
    // Palette entry 3 shows only below the line, because the line fills the area above itself with
    // white.
    chart.setGridBackgroundColor(ChartView::paletteColor(3));
    chart.setDescriptionEnabled(false);
    noInteraction(chart);

    uik::ChartAxis &x = chart.xAxis();
    x.labelPosition = uik::ChartAxis::LabelPosition::bottom;
    x.axisLineColor = main;
    x.gridColor = main;
    x.drawGridLines = true;
    uik::ChartAxis &left = chart.leftAxis();
    // The hidden left axis still fixes its minimum at 0, so the line is drawn from zero rather
    // than from its lowest value.
    left.enabled = false;
    left.minimum = 0;
    left.axisLineColor = main;
    chart.rightAxis().enabled = false;
    chart.legend().enabled = false;

    uik::ChartDataSet line;
    line.label = QStringLiteral("DataSet 1");
    for (const QPointF &p : values)
        line.entries.append(uik::ChartEntry(p.x(), p.y()));
    line.cubic = true;
    line.cubicIntensity = 0.2f;
    line.drawCircles = true;
    line.circleRadius = 3;
    line.circleColor = main;
    line.colors = {main};
    line.drawFilled = true;
    line.fillColor = Qt::white;
    line.fillAlpha = 1;
    // White above the line, so that the grid background shows only below it.
    line.fillTarget = uik::ChartDataSet::FillTarget::axisMaximum;
    line.drawHorizontalHighlightIndicator = false;
    line.valueFont = fontNamed(AppUI::fontNameLight(), 9);
    line.valueFormatter = uik::ChartValueFormatter::number(0);
    // A 7-day chart gets value labels; a 30-day chart does not.
    line.drawValues = series::showsValueLabels(values.size());
    chart.setData({uik::ChartData::Kind::line, {line}, false});
    chart.animateY(growth);
}

void DashboardCharts::showSocialScoreChart(ChartView &chart, DashboardManager &manager)
{
    const QList<QDateTime> days = getxAxisDateValues(chart, 7);
    QList<QPointF> values;
    // Each day asks the manager for the score at that day's midnight.
    for (qsizetype x = 0; x < days.size(); ++x)
        values.append(QPointF(double(x), double(manager.getSocialScoreWithDate(days[x]))));
    setDefaultLineChart(chart, values);
}

void DashboardCharts::showSocialScoreComparisonChart(ChartView &chart, double value)
{
    const QColor main = getChartMainColor();
    chart.setDescriptionEnabled(false);
    noInteraction(chart);
    chart.setDrawGridBackground(false);
    chart.xAxis().enabled = false;
    chart.legend().enabled = false;

    uik::ChartAxis &left = chart.leftAxis();
    left.axisLineColor = main;
    left.drawLabels = false;
    left.drawGridLines = false;
    uik::ChartAxis &right = chart.rightAxis();
    right.minimum = 0;
    right.maximum = 1;
    right.axisLineColor = main;
    right.gridColor = main;
    right.drawGridLines = true;
    right.valueFormatter = uik::ChartValueFormatter::percent();

    uik::ChartDataSet bar;
    bar.label = QStringLiteral("DataSet 1");
    // The single bar sits at x 0, and its value is read as a fraction, because the right axis runs
    // from 0 to 1 under a percent formatter.
    bar.entries = {uik::ChartEntry(0, value)};
    bar.axisDependency = uik::ChartDataSet::AxisDependency::right;
    bar.colors = {ChartView::paletteColor(2)};
    bar.barWidth = 1;
    bar.valueFont = fontNamed(AppUI::fontNameCondensedBold(), 16);
    bar.valueColor = main;
    bar.valueFormatter = uik::ChartValueFormatter::percent();
    chart.setData({uik::ChartData::Kind::horizontalBar, {bar}, false});
    chart.setExtraOffsets(20, 0, 20, 0);
    chart.animateY(growth);
}

void DashboardCharts::showFollowersChart(ChartView &chart, int days, DashboardManager &manager)
{
    const QList<QDateTime> dates = getxAxisDateValues(chart, days);
    QList<QPointF> values;
    for (qsizetype x = 0; x < dates.size(); ++x)
        values.append(QPointF(double(x), double(manager.getFollowerCountWithDate(dates[x]))));
    setDefaultLineChart(chart, values);
    // This comes after setDefaultLineChart, so palette entry 0 replaces the grid colour set there.
    chart.setGridBackgroundColor(ChartView::paletteColor(0));
}

void DashboardCharts::showContentItemsChart(ChartView &chart, int days, qint32 platform,
                                            DashboardManager &manager)
{
    const QColor main = getChartMainColor();
    chart.setViewPortOffsets(5, 10, 5, 40);
    noInteraction(chart);
    setDefaultChart(chart);

    const QList<QDateTime> dates = getxAxisDateValues(chart, days);
    uik::ChartAxis &x = chart.xAxis();
    x.labelPosition = uik::ChartAxis::LabelPosition::bottom;
    x.axisLineColor = main;
    x.drawGridLines = false;
    chart.leftAxis().enabled = false;
    chart.leftAxis().minimum = 0;
    chart.rightAxis().enabled = false;
    chart.legend().horizontalAlignment = uik::ChartLegend::HorizontalAlignment::center;

    const QList<series::SeriesPart> parts = series::contentItemParts(platform);
    const QList<series::DayBucket> buckets
        = dayBuckets(manager, dates, dates.isEmpty() ? QDateTime() : Calendar::startOfDay(dates.last(), 1));
    uik::ChartDataSet bars;
    for (qsizetype day = 0; day < buckets.size(); ++day) {
        QList<double> stack;
        for (const series::SeriesPart &part : parts)
            stack.append(double(buckets[day].typeCounts[std::size_t(part.measure)]));
        bars.entries.append(uik::ChartEntry(double(day), stack));
    }
    // The labels are indexed by measure, not by position in parts, so a dropped measure just
    // leaves its label unused.
    const QString labels[] = {chartText(platform == 3 ? "DASHBOARD_CONTENT_ITEMS_LEGEND_POSTS_TWITTER"
                                                      : "DASHBOARD_CONTENT_ITEMS_LEGEND_POSTS"),
                              chartText("DASHBOARD_CONTENT_ITEMS_LEGEND_PHOTOS"),
                              chartText("DASHBOARD_CONTENT_ITEMS_LEGEND_VIDEOS")};
    // Stack labels and colours are appended in the same order as the stack values, one pair per
    // segment.
    bars.colors.clear();
    for (const series::SeriesPart &part : parts) {
        bars.stackLabels.append(labels[part.measure]);
        bars.colors.append(ChartView::paletteColor(part.paletteEntry));
    }
    bars.valueFont = fontNamed(AppUI::fontNameStandard(), 10);
    bars.valueFormatter = uik::ChartValueFormatter::number(0, true);
    chart.setData({uik::ChartData::Kind::bar, {bars}, true});
}

void DashboardCharts::showEngagementChart(ChartView &chart, int days, qint32 platform,
                                          DashboardManager &manager)
{
    const QColor main = getChartMainColor();
    chart.setViewPortOffsets(20, 10, 20, 40);
    chart.setDescriptionEnabled(false);
    noInteraction(chart);

    const QList<QDateTime> dates = getxAxisDateValues(chart, days);
    uik::ChartAxis &x = chart.xAxis();
    x.labelPosition = uik::ChartAxis::LabelPosition::bottom;
    x.axisLineColor = main;
    chart.leftAxis().enabled = false;
    chart.leftAxis().minimum = 0;
    chart.rightAxis().enabled = false;
    chart.legend().horizontalAlignment = uik::ChartLegend::HorizontalAlignment::center;
    chart.animateY(growth);

    const QList<series::DayBucket> buckets
        = dayBuckets(manager, dates, dates.isEmpty() ? QDateTime() : Calendar::startOfDay(dates.last(), 1));
    const QString labels[]
        = {chartText("DASHBOARD_ENGAGEMENT_LEGEND_LIKES"), chartText("DASHBOARD_ENGAGEMENT_LEGEND_COMMENTS"),
           chartText(platform == 3 ? "DASHBOARD_ENGAGEMENT_LEGEND_SHARES_TWITTER"
                                   : "DASHBOARD_ENGAGEMENT_LEGEND_SHARES")};
    QList<uik::ChartDataSet> lines;
    // There is one line per measure the platform keeps. The palette entries go 2, 0, 1 over what
    // is left, so on platform 3 likes take entry 2 and shares take entry 0.
    for (const series::SeriesPart &part : series::engagementParts(platform)) {
        uik::ChartDataSet line;
        line.label = labels[part.measure];
        for (qsizetype day = 0; day < buckets.size(); ++day) {
            const EngagementStats &e = buckets[day].engagement;
            // Measure 0 means likes, 1 means comments, and any other value means shares.
            const qint32 measure = part.measure == 0 ? e.likes : part.measure == 1 ? e.comments : e.shares;
            line.entries.append(uik::ChartEntry(double(day), double(measure)));
        }
        line.colors = {ChartView::paletteColor(part.paletteEntry)};
        line.drawCircles = false;
        line.cubic = true;
        line.cubicIntensity = 0.2f;
        line.valueFont = fontNamed(AppUI::fontNameLight(), 9);
        line.valueFormatter = uik::ChartValueFormatter::number(0, true);
        // The requested day count stands in for each line's point count here.
        line.drawValues = series::showsValueLabels(days);
        lines.append(line);
    }
    chart.setData({uik::ChartData::Kind::line, lines, false});
}

void DashboardCharts::showHashtagsChart(ChartView &chart, DashboardManager &manager)
{
    // The widget shows 3 hashtags with labels in the main colour; the returned list is not used.
    showTopHashtagsChart(chart, widgetHashtagCount, getChartMainColor(), manager);
}

QStringList DashboardCharts::showTopHashtagsChart(ChartView &chart, int count, const QColor &labelColor,
                                                  DashboardManager &manager)
{
    // A shown hashtag with no weight gets 0 here, since QHash::value returns a default-constructed
    // float.
    const QHash<QString, float> weights = manager.getHashtags();
    // The top list is cut to count and reversed, so the heaviest tag is last and is drawn at the
    // top of the horizontal bars.
    const QStringList shown = series::shownHashtags(manager.getTopHashtags(), count);

    chart.setDescriptionEnabled(false);
    noInteraction(chart);
    chart.setDrawGridBackground(false);
    uik::ChartAxis &x = chart.xAxis();
    x.labelPosition = uik::ChartAxis::LabelPosition::bottom;
    x.labelFont = fontNamed(AppUI::fontNameCondensedBold(), 16);
    x.labelColor = labelColor;
    x.drawGridLines = false;
    x.valueFormatter = uik::ChartValueFormatter::index(shown);
    // There are as many axis labels as bars, so each bar gets its own hashtag name.
    x.labelCount = int(shown.size());
    chart.leftAxis().enabled = false;
    chart.leftAxis().minimum = 0;
    chart.rightAxis().enabled = false;
    chart.legend().enabled = false;

    uik::ChartDataSet bars;
    bars.label = QStringLiteral("DataSet 1");
    for (qsizetype i = 0; i < shown.size(); ++i)
        bars.entries.append(uik::ChartEntry(double(i), double(weights.value(shown[i]))));
    bars.colors = {ChartView::paletteColor(3)};
    bars.drawValues = false;
    chart.setData({uik::ChartData::Kind::horizontalBar, {bars}, false});
    chart.animateY(growth);
    return shown;
}

QList<series::DayBucket> DashboardCharts::dayBuckets(DashboardManager &manager, const QList<QDateTime> &days,
                                                     const QDateTime &end)
{
    // Without a profile, each day gets an all-zero bucket and the store is not read. With no days,
    // the answer is an empty list.
    const std::optional<Profile> reference = manager.profile();
    if (!reference || days.isEmpty())
        return QList<series::DayBucket>(days.size());
    std::vector<series::DayRow> rows;
    // Rows are only gathered inside the read block; they are sorted into days after it returns.
    DatabaseHelper::readWithBlock([&](StoreContext &context) {
        // The chart's days only, read by date and each looked up among the ranked tweets.
        platform::Statement s = context.statement(
            "SELECT c.created_date, c.content_type, c.like_count, c.comment_count, c.share_count"
            " FROM content_item c CROSS JOIN top_element t"
            " ON t.reference_profile = ?1 AND t.group_type = 1 AND t.content_item = c.id"
            " WHERE c.created_date >= ?2 AND c.created_date < ?3");
        // The query keeps dates from the first midnight (inclusive) up to end (exclusive). These
        // are the same outer bounds bucketByDay uses, so every row read lands in some day.
        s.bindAll(reference->rowId, toStoreDate(days.first()), toStoreDate(end));
        while (s.step())
            rows.push_back({s.int64(0), s.isNull(1) ? std::nullopt : std::optional(qint16(s.int64(1))),
                            s.int64(2), s.int64(3), s.int64(4)});
    });
    return series::bucketByDay(days, end, rows);
}

} // namespace velmorant
