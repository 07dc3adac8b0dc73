// The charts module: the chart view's picture drawn with Qt Charts (see chart_drawing.h). The app opens it
// when the first chart is made.

#include "platform/charts/chart_drawing.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPointer>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace velmorant::platform::uik {

namespace {

/// Points drawn between two entries of a cubic line.
constexpr int cubicSteps = 12;
/// Room for one label of a dense X axis.
constexpr qreal minimumLabelSpacing = 46;
/// Between the plot and an axis's labels.
constexpr qreal labelGap = 4;

/// The points of the line through the entries: straight, or a cubic curve whose control points reach
/// `intensity` of the way towards the neighbouring entries.
QList<QPointF> linePoints(const QList<QPointF> &entries, bool cubic, float intensity)
{
    // For straight lines, or with fewer than two entries, the entries themselves are the points.
    if (!cubic || entries.size() < 2)
        return entries;
    QList<QPointF> points;
    // Each of the n−1 segments adds cubicSteps points after the first entry. For example, 4
    // entries give 3×12+1 = 37 points.
    points.reserve((entries.size() - 1) * cubicSteps + 1);
    points.append(entries.first());
    const qsizetype last = entries.size() - 1;
    for (qsizetype j = 1; j <= last; ++j) {
        // At the ends, the indices are clamped to 0 and last, so a missing neighbour is replaced
        // by the nearest existing entry.
        const QPointF &prevPrev = entries[std::max<qsizetype>(j - 2, 0)];
        const QPointF &prev = entries[j - 1];
        const QPointF &cur = entries[j];
        const QPointF &next = entries[std::min(j + 1, last)];
        // c1 leaves prev along the direction prevPrev→cur, and c2 enters cur along prev→next, both
        // scaled by intensity. With intensity 0, c1 = prev and c2 = cur, which gives a straight
        // segment.
        const QPointF c1 = prev + (cur - prevPrev) * double(intensity);
        const QPointF c2 = cur - (next - prev) * double(intensity);
        for (int s = 1; s <= cubicSteps; ++s) {
            const double t = double(s) / cubicSteps;
            const double u = 1 - t;
            // This is the cubic Bézier in Bernstein form. s starts at 1, so a segment's start,
            // already added as the previous segment's end, is not repeated. s = cubicSteps lands
            // exactly on cur.
            points.append(u * u * u * prev + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * cur);
        }
    }
    return points;
}

/// A round step (1, 2, 2.5 or 5 times a power of ten) of at least `rough`.
double roundStep(double rough)
{
    // Zero, negative, NaN and infinite inputs all fall back to a step of 1.
    if (!(rough > 0) || !std::isfinite(rough))
        return 1;
    // magnitude is the power of ten at or below rough. For example, rough 3.7 has magnitude 1, and
    // the first factor reaching it is 5. Rough 0.23 has magnitude 0.1 and gives step 0.25.
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    // The tiny tolerance stops a value that is already a round step, give or take floating error,
    // from being pushed to the next factor.
    for (double factor : {1.0, 2.0, 2.5, 5.0})
        if (magnitude * factor >= rough * (1 - 1e-9))
            return magnitude * factor;
    // Reached when rough is above five times its magnitude. For example, 7 gives 10.
    return magnitude * 10;
}

// The span of one axis and the distance between its labels. The defaults describe 0 to 1 in
// fifths.
struct AxisRange
{
    double low = 0;
    double high = 1;
    double step = 0.2; // between labels and grid lines
};

/// Where an axis stands, and the labels it writes there.
struct AxisLabels
{
    // Points into the chart settings, which must stay valid while these labels are used.
    const ChartAxis *settings = nullptr;
    Qt::Edge edge = Qt::BottomEdge;
    double low = 0;
    double high = 1;
    // Each label's value on this axis paired with its text, in increasing order of value.
    QList<std::pair<double, QString>> ticks;

    bool horizontal() const { return edge == Qt::BottomEdge || edge == Qt::TopEdge; }
    // An axis with no ticks counts as hidden, so it takes no room and draws nothing.
    bool shown() const { return settings->enabled && settings->drawLabels && !ticks.isEmpty(); }
    /// The room the labels take beside the plot.
    qreal room() const
    {
        if (!shown())
            return 0;
        const QFontMetricsF metrics(settings->labelFont);
        // A horizontal axis needs one text line of height. A vertical axis needs its widest label,
        // plus the gap and two pixels.
        if (horizontal())
            return metrics.height() + labelGap;
        qreal widest = 0;
        for (const auto &tick : ticks)
            widest = std::max(widest, metrics.horizontalAdvance(tick.second));
        return widest + labelGap + 2;
    }
};

void styleAxis(QValueAxis *axis, const ChartAxis &settings, const AxisRange &range, double anchor)
{
    axis->setRange(range.low, range.high);
    // Qt still gets the range, the anchor and the interval, so its grid lines fall on the same
    // values the custom labels are written at.
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(anchor);
    axis->setTickInterval(range.step);
    // The labels are written over the chart (Qt would shorten them to its own idea of their room); Qt
    // shows a part again when its own switch is set after the axis was hidden, so the axis's own
    // visibility comes last.
    const bool on = settings.enabled;
    // Qt's own labels are always off, because ValueLabelLayer writes them instead.
    axis->setLabelsVisible(false);
    axis->setLineVisible(on && settings.drawAxisLine);
    axis->setLinePenColor(settings.axisLineColor);
    axis->setGridLineVisible(on && settings.drawGridLines);
    axis->setGridLineColor(settings.gridColor);
    axis->setMinorGridLineVisible(false);
    axis->setTitleVisible(false);
    axis->setShadesVisible(false);
    axis->setVisible(on);
}

} // namespace

/// A text written at a point or in a bar, at a place in the data.
struct ValueLabel
{
    QString text;
    QPointF at; // in the data, before the growth
    // The series whose attached axes map `at` into the chart's scene.
    QAbstractSeries *series = nullptr;
    // Supplies the font and colour the text is written with.
    const ChartDataSet *dataSet = nullptr;
    bool inside = false; // centred in a stacked bar's part rather than beyond its end
};

class ValueLabelLayer;

// Draws a chart with Qt Charts inside a QChartView, and writes every axis label and value label
// itself in a transparent layer over it. build makes a new chart from the settings, applyPhase
// scales the data to animate its growth, and the accessors report what is shown and where.
class QtChartDrawing final : public ChartDrawing
{
public:
    QtChartDrawing(QWidget *owner, const Host &host, const ChartSettings &chartSettings);

    void setGeometry(const QRect &rect) override;
    void build(const QSize &size, double phaseY) override;
    void applyPhase(double phaseY) override;
    std::pair<double, double> valueRange() const override { return range; }
    QStringList valueTexts() const override;
    QList<QRectF> valueLabelRects() const override;
    QStringList xAxisLabels() const override;
    QList<QRectF> xAxisLabelRects(const QRectF &area) const override;
    QStringList legendLabels() const override;
    QRectF plotArea() const override;

    // One line data set: its line, its optional circles and fill, and the full-height entries they
    // are redrawn from.
    struct Line
    {
        QLineSeries *line = nullptr;
        QScatterSeries *circles = nullptr;
        QAreaSeries *area = nullptr;
        QList<QPointF> entries;
        const ChartDataSet *dataSet = nullptr;
        // The Y value the fill reaches: the top or the bottom of the set's value axis.
        double fillLimit = 0;
    };
    // One bar data set: a QBarSet per stack part, with the full-height values per slot kept beside
    // each set.
    struct Bars
    {
        QList<QBarSet *> sets; // one per stack part
        QList<QList<double>> values;
    };

    // Points at the caller's settings, which every build reads again.
    const ChartSettings *settings;
    // Becomes null once the owner deletes the view; build and plotArea check for that.
    QPointer<QChartView> view;
    // Owned by the view, and replaced on every build.
    QChart *chart = nullptr;
    QPointer<ValueLabelLayer> labels;
    QList<Line> lines;
    QList<Bars> bars;
    QList<ValueLabel> valueLabels;
    QList<AxisLabels> axes; // X, left, right
    std::pair<double, double> range {0, 1};
    // The growth factor last applied; 1 means full height.
    double phase = 1;

    /// Where each value label is written, in the view's coordinates, in the order of `valueLabels`.
    QList<QRectF> valueLabelBoxes() const;
};

/// Writes the axes' labels and the values over the chart, where the data is drawn now.
class ValueLabelLayer : public QWidget
{
public:
    ValueLabelLayer(const QtChartDrawing &drawing, const ChartDrawing::Host &host, QWidget *parent)
        : QWidget(parent)
        , m_drawing(drawing)
        , m_host(host)
    {
        // Lies over the chart view without taking its mouse events, so dragging and rubber-band
        // zoom still reach the chart.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Paints no background, so the chart below stays visible.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void paintAxis(QPainter &painter, const AxisLabels &axis, const QRectF &plot);
    // A reference rather than a copy: each paint reads the drawing's current axes and labels.
    const QtChartDrawing &m_drawing;
    const ChartDrawing::Host &m_host;
};

namespace {

/// Where the axis writes each label: beside its tick, and moved along the axis as far as it takes to stay
/// whole inside `area` (the first and last labels of a plot reaching the view's edges would be cut).
QList<std::pair<QRectF, QString>> axisLabelBoxes(const AxisLabels &axis, const QRectF &plot,
                                                 const QRectF &area)
{
    QList<std::pair<QRectF, QString>> boxes;
    // Returns nothing when the axis is hidden or its span is empty or inverted. This also keeps
    // the division below from dividing by zero.
    if (!axis.shown() || !(axis.high > axis.low))
        return boxes;
    const QFontMetricsF metrics(axis.settings->labelFont);
    for (const auto &[value, text] : axis.ticks) {
        // share places the label along the axis, from 0 at low to 1 at high. For example, value 25
        // on 0–100 gives 0.25.
        const double share = (value - axis.low) / (axis.high - axis.low);
        const QSizeF size(metrics.horizontalAdvance(text) + 1, metrics.height());
        QRectF box(QPointF(0, 0), size);
        if (axis.horizontal()) {
            const qreal x = plot.left() + share * plot.width();
            if (axis.edge == Qt::BottomEdge)
                box.moveTopLeft(QPointF(x - size.width() / 2, plot.bottom() + labelGap));
            else
                box.moveBottomLeft(QPointF(x - size.width() / 2, plot.top() - labelGap));
            // Clamped so the box stays inside area horizontally. For example, a 40-wide label
            // centred at x = 5, in an area starting at 0, moves from −15 to 0.
            box.moveLeft(std::max(area.left(), std::min(box.left(), area.right() - box.width())));
        } else {
            // View Y grows downward, so low values sit at the plot's bottom.
            const qreal y = plot.bottom() - share * plot.height();
            if (axis.edge == Qt::LeftEdge)
                box.moveTopRight(QPointF(plot.left() - labelGap, y - size.height() / 2));
            else
                box.moveTopLeft(QPointF(plot.right() + labelGap, y - size.height() / 2));
            // The same clamping, along the vertical axis.
            box.moveTop(std::max(area.top(), std::min(box.top(), area.bottom() - box.height())));
        }
        boxes.append({box, text});
    }
    return boxes;
}

} // namespace

void ValueLabelLayer::paintAxis(QPainter &painter, const AxisLabels &axis, const QRectF &plot)
{
    painter.setFont(axis.settings->labelFont);
    painter.setPen(axis.settings->labelColor);
    // The layer's own rect is the area, so the outermost labels are moved inward rather than cut
    // at the widget's edge.
    for (const auto &[box, text] : axisLabelBoxes(axis, plot, QRectF(rect())))
        painter.drawText(box, Qt::AlignCenter, text);
}

void ValueLabelLayer::paintEvent(QPaintEvent *)
{
    // The labels point into the chart's data, which a newer data set may have replaced.
    m_host.buildIfNeeded();
    const QtChartDrawing &d = m_drawing;
    // If there is still no chart after buildIfNeeded, there is nothing to draw.
    if (!d.chart)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The plot is read from the chart on each paint, so the labels follow its current layout.
    const QRectF plot = d.plotArea();
    for (const AxisLabels &axis : d.axes)
        paintAxis(painter, axis, plot);

    // The boxes come back one per label, in valueLabels order, which the indexing below relies on.
    const QList<QRectF> boxes = d.valueLabelBoxes();
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        const ValueLabel &label = d.valueLabels.at(i);
        painter.setFont(label.dataSet->valueFont);
        painter.setPen(label.dataSet->valueColor);
        painter.drawText(boxes.at(i), Qt::AlignCenter, label.text);
    }
}

QList<QRectF> QtChartDrawing::valueLabelBoxes() const
{
    QList<QRectF> boxes;
    if (!chart)
        return boxes;
    // Horizontal bars grow along X and every other kind grows along Y, so only that coordinate is
    // scaled by the phase.
    const bool horizontal = settings->data.kind == ChartData::Kind::horizontalBar;
    const auto overlapsOne = [&boxes](const QRectF &box) {
        return std::any_of(boxes.cbegin(), boxes.cend(),
                           [&box](const QRectF &other) { return box.intersects(other); });
    };
    for (const ValueLabel &label : valueLabels) {
        QPointF at = label.at;
        // Scaling the point by the phase keeps the label on its bar or point while it grows. For
        // example, value 80 at phase 0.5 is placed at 40.
        if (horizontal)
            at.setX(at.x() * phase);
        else
            at.setY(at.y() * phase);
        const QPointF scenePoint = chart->mapToPosition(at, label.series);
        // Converts scene coordinates to view coordinates; without a view, the scene point is used
        // as it is.
        const QPointF point = view ? QPointF(view->mapFromScene(scenePoint)) : scenePoint;
        const QFontMetricsF metrics(label.dataSet->valueFont);
        const QSizeF size(metrics.horizontalAdvance(label.text) + 1, metrics.height());
        QRectF box(QPointF(0, 0), size);
        if (label.inside) {
            // A stacked part's label sits at the part's middle value, so centring it there puts it
            // inside the part.
            box.moveCenter(point);
        } else if (horizontal) {
            // Starts labelGap to the right of the bar's end, centred vertically on the bar.
            box.moveTopLeft(QPointF(point.x() + labelGap, point.y() - size.height() / 2));
        } else {
            // Above its point; where the value of another line is written there already, above the values
            // in the way, or below the point when that would leave the view, so that no two values are
            // written over each other.
            const qreal clearance = (label.dataSet->drawCircles ? label.dataSet->circleRadius : 0) + 2;
            // The clearance keeps the text off the circle at the point. For example, radius 4
            // gives 6 pixels.
            box.moveBottomLeft(QPointF(point.x() - size.width() / 2, point.y() - clearance));
            // Kept so the label can go below its point if stacking it upward runs off the view.
            const QRectF above = box;
            // Each try lifts the box's bottom to the highest top among the boxes it hits. The
            // tries are bounded by the number of boxes already placed, so the loop always ends.
            for (int tries = 0; tries < boxes.size() && overlapsOne(box); ++tries) {
                qreal top = box.top();
                for (const QRectF &other : boxes) {
                    if (other.intersects(box))
                        top = std::min(top, other.top());
                }
                box.moveBottom(top);
            }
            // A negative top would start above the view, so the box goes clearance below the point
            // instead.
            if (view && box.top() < 0) {
                box = above;
                box.moveTop(point.y() + clearance);
            }
        }
        // Boxes placed earlier are obstacles for later ones, so earlier labels in valueLabels get
        // the preferred place.
        boxes.append(box);
    }
    return boxes;
}

QtChartDrawing::QtChartDrawing(QWidget *owner, const Host &host, const ChartSettings &chartSettings)
    : settings(&chartSettings)
{
    // The view is a child of owner, which deletes it; the QPointer notices when that happens.
    auto *chartView = new QChartView(owner);
    chartView->setFrameShape(QFrame::NoFrame);
    chartView->setRenderHint(QPainter::Antialiasing);
    // The view is made transparent, so the owner's background shows around and under the chart.
    chartView->setBackgroundBrush(Qt::NoBrush);
    chartView->setStyleSheet(QStringLiteral("background: transparent"));
    chartView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chartView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chartView->setGeometry(owner->rect());
    view = chartView;
    // Created after the view as its sibling, so it is stacked above and painted over the chart.
    labels = new ValueLabelLayer(*this, host, owner);
    labels->setGeometry(owner->rect());
}

void QtChartDrawing::setGeometry(const QRect &rect)
{
    // Both widgets get the same rect, so labels computed in view coordinates land in the same
    // place on the layer.
    if (view)
        view->setGeometry(rect);
    if (labels)
        labels->setGeometry(rect);
}

QList<QRectF> QtChartDrawing::valueLabelRects() const
{
    // Computed fresh on each call, so the result reflects the current phase and layout.
    return valueLabelBoxes();
}

QStringList QtChartDrawing::valueTexts() const
{
    QStringList texts;
    for (const ValueLabel &label : valueLabels)
        texts.append(label.text);
    return texts;
}

QStringList QtChartDrawing::xAxisLabels() const
{
    QStringList texts;
    // axes.first() is the X axis, because build stores X, left and right in that order.
    if (!axes.isEmpty())
        for (const auto &tick : axes.first().ticks)
            texts.append(tick.second);
    return texts;
}

QList<QRectF> QtChartDrawing::xAxisLabelRects(const QRectF &area) const
{
    QList<QRectF> rects;
    // These are the same boxes the layer paints, but kept inside the caller's area rather than the
    // layer's rect.
    if (!axes.isEmpty())
        for (const auto &box : axisLabelBoxes(axes.first(), plotArea(), area))
            rects.append(box.first);
    return rects;
}

QStringList QtChartDrawing::legendLabels() const
{
    QStringList texts;
    if (!chart || !settings->legend.enabled)
        return texts;
    // Only visible markers count, which leaves out the fills, the circle series and the unnamed
    // plain bar series hidden in build.
    for (QLegendMarker *marker : chart->legend()->markers())
        if (marker->isVisible())
            texts.append(marker->label());
    return texts;
}

QRectF QtChartDrawing::plotArea() const
{
    if (!chart || !view)
        return {};
    const QRectF scene = chart->plotArea();
    // Qt's plot area is in scene coordinates; mapping its corners gives it in the view, where the
    // labels are drawn.
    return QRectF(view->mapFromScene(scene.topLeft()), view->mapFromScene(scene.bottomRight()));
}

void QtChartDrawing::applyPhase(double phaseY)
{
    QtChartDrawing &d = *this;
    // Stored so that valueLabelBoxes scales the labels by the same amount.
    phase = phaseY;
    for (const Line &line : std::as_const(d.lines)) {
        // The stored entries stay at full height and each call scales a copy, so repeated calls
        // never compound.
        QList<QPointF> grown = line.entries;
        for (QPointF &p : grown)
            p.setY(p.y() * phaseY);
        // The curve is built from the scaled points, so it keeps its shape while it grows.
        const QList<QPointF> points = linePoints(grown, line.dataSet->cubic, line.dataSet->cubicIntensity);
        line.line->replace(points);
        // Circles sit on the entries, not on the curve's extra points.
        if (line.circles)
            line.circles->replace(grown);
        if (line.area) {
            // The fill lies between the line's points and a flat line at fillLimit under each of
            // them.
            line.area->lowerSeries()->replace(points);
            QList<QPointF> limit;
            limit.reserve(points.size());
            for (const QPointF &p : points)
                limit.append(QPointF(p.x(), line.fillLimit));
            line.area->upperSeries()->replace(limit);
        }
    }
    for (const Bars &bars : std::as_const(d.bars)) {
        // Each stack part is scaled from its full values. For example, phase 0.25 turns 40 into
        // 10.
        for (qsizetype part = 0; part < bars.sets.size(); ++part)
            for (qsizetype i = 0; i < bars.values[part].size(); ++i)
                bars.sets[part]->replace(i, bars.values[part][i] * phaseY);
    }
    // The label layer repaints to follow the new heights.
    if (d.labels)
        d.labels->update();
}

void QtChartDrawing::build(const QSize &size, double phaseY)
{
    // Once the owner has deleted the view, nothing can be built.
    if (!view)
        return;
    QtChartDrawing &d = *this;
    const ChartSettings &s = *settings;
    // A fresh chart each time: Qt deletes the items of removed axes only later, and until then they can
    // still be drawn.
    d.lines.clear();
    d.bars.clear();
    d.valueLabels.clear();
    d.axes.clear();
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    QChart *previous = d.view->chart();
    d.view->setChart(chart);
    // setChart releases the old chart without deleting it, so it is deleted here, after the view
    // holds the new one.
    delete previous;
    d.chart = chart;

    // The caller's size, used for the X label budget, the legend's place and fixed viewport
    // offsets.
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    chart->setPlotAreaBackgroundVisible(s.drawGridBackground);
    chart->setPlotAreaBackgroundBrush(s.gridBackgroundColor);
    chart->setPlotAreaBackgroundPen(Qt::NoPen);
    chart->setTitle(s.descriptionEnabled ? s.descriptionText : QString());
    QChartView::RubberBands band = QChartView::NoRubberBand;
    if (s.scaleEnabled)
        band = s.pinchZoomEnabled ? QChartView::RectangleRubberBand : QChartView::HorizontalRubberBand;
    d.view->setRubberBand(band);
    d.view->setInteractive(s.dragEnabled || s.scaleEnabled);

    const ChartData::Kind kind = s.data.kind;
    // Every kind other than line is drawn as bars.
    const bool isBar = kind != ChartData::Kind::line;
    const bool horizontal = kind == ChartData::Kind::horizontalBar;

    // Value ranges: each axis from the data sets that depend on it; one without any follows the other.
    auto dataRange
        = [&](ChartDataSet::AxisDependency dependency) -> std::optional<std::pair<double, double>> {
        // Sums each entry's values, so a stack counts as its total, and the low end is never above
        // 0. For example, entries 3 and −2 give (−2, 3). An axis with no sets gets no range.
        std::optional<std::pair<double, double>> range;
        for (const ChartDataSet &set : std::as_const(s.data.dataSets)) {
            if (set.axisDependency != dependency)
                continue;
            for (const ChartEntry &entry : set.entries) {
                double total = 0;
                for (double v : entry.values)
                    total += v;
                const double low = std::min(total, 0.0);
                range = range ? std::pair(std::min(range->first, low), std::max(range->second, total))
                              : std::pair(low, total);
            }
        }
        return range;
    };
    auto axisRange = [&](const ChartAxis &axis, std::optional<std::pair<double, double>> data) {
        const std::pair<double, double> span = data.value_or(std::pair(0.0, 1.0));
        const double low = axis.minimum.value_or(span.first);
        // An unset maximum gets 10% headroom over the data. For example, data 0–50 gives a high of
        // 55.
        double high = axis.maximum.value_or(span.second + (span.second - low) * 0.1);
        // Guards against an empty or inverted span, such as all values 0, by making the axis one
        // unit long.
        if (!(high > low))
            high = low + 1;
        if (axis.labelCount > 1)
            return AxisRange {low, high, (high - low) / (axis.labelCount - 1)};
        // Otherwise the span is cut into about five round intervals. For example, 0–55 gives a
        // rough step of 11, which rounds to 20, and the open top rises to 60.
        const double step = roundStep((high - low) / 5);
        // An open top is raised to a round step, so that the labels read as round numbers.
        if (!axis.maximum)
            high = low + std::ceil((high - low) / step - 1e-9) * step;
        return AxisRange {low, high, step};
    };
    auto leftData = dataRange(ChartDataSet::AxisDependency::left);
    auto rightData = dataRange(ChartDataSet::AxisDependency::right);
    if (!leftData)
        leftData = rightData;
    if (!rightData)
        rightData = leftData;
    const AxisRange leftRange = axisRange(s.leftAxis, leftData);
    const AxisRange rightRange = axisRange(s.rightAxis, rightData);
    const bool firstOnRight = !s.data.dataSets.isEmpty()
        && s.data.dataSets.first().axisDependency == ChartDataSet::AxisDependency::right;
    // The reported range is the span of the axis that the first data set uses.
    d.range = firstOnRight ? std::pair(rightRange.low, rightRange.high)
                           : std::pair(leftRange.low, leftRange.high);

    // The X positions of the data: line points at their X, bars in slots 0, 1, ... from the lowest X.
    double xLow = 0;
    double xHigh = 0;
    bool anyEntry = false;
    for (const ChartDataSet &set : std::as_const(s.data.dataSets))
        for (const ChartEntry &entry : set.entries) {
            // Finds the lowest and highest X over every entry of every set.
            xLow = anyEntry ? std::min(xLow, entry.x) : entry.x;
            xHigh = anyEntry ? std::max(xHigh, entry.x) : entry.x;
            anyEntry = true;
        }
    // X values are treated as whole steps apart. For example, X 3 to 7 gives 5 slots, and no
    // entries give 0.
    const int steps = anyEntry ? int(std::lround(xHigh - xLow)) + 1 : 0;
    // Bars go in slots numbered from 0, while lines keep their own X.
    const double first = isBar ? 0 : xLow;
    AxisRange xRange;
    if (isBar) {
        // Whole bars at both ends: half a step free, or with `fitBars` off just the half bar.
        const double half
            = s.data.fitBars || s.data.dataSets.isEmpty() ? 0.5 : s.data.dataSets.first().barWidth / 2;
        xRange.low = -half;
        // For example, 5 slots with half = 0.5 give an axis from −0.5 to 4.5; with no entries, the
        // axis still spans one slot.
        xRange.high = std::max(steps, 1) - 1 + half;
    } else {
        xRange.low = first;
        // A single point, or none, still gets an axis one unit wide.
        xRange.high = steps > 1 ? first + steps - 1 : first + 1;
    }
    // As many labels as there is room for, on every so many steps.
    const qreal along = horizontal ? bounds.height() : bounds.width();
    // along is the X axis's length in pixels. For example, 300 pixels allow 6 labels.
    const int maxLabels
        = s.xAxis.labelCount > 0 ? s.xAxis.labelCount : std::max(1, int(along / minimumLabelSpacing));
    // Labels every so many slots. For example, 30 slots with room for 8 labels puts a label on
    // every 4th slot.
    const int every = steps > maxLabels ? int(std::ceil(double(steps) / maxLabels)) : 1;
    xRange.step = every;

    auto labelsOf = [&](const ChartAxis &settings, Qt::Edge edge, const AxisRange &range) {
        AxisLabels labels {&settings, edge, range.low, range.high, {}};
        // count runs from low to high inclusive, and the 1000 cap bounds the loop when the step is
        // tiny.
        const int count = int(std::floor((range.high - range.low) / range.step + 1e-9)) + 1;
        for (int i = 0; i < count && i < 1000; ++i) {
            const double value = range.low + range.step * i;
            labels.ticks.append({value, settings.valueFormatter.format(value)});
        }
        return labels;
    };
    // With horizontal bars, the X axis runs up the left side and the value axes move to the top
    // and bottom.
    AxisLabels xLabels {
        &s.xAxis,
        horizontal
            ? Qt::LeftEdge
            : (s.xAxis.labelPosition == ChartAxis::LabelPosition::bottom ? Qt::BottomEdge : Qt::TopEdge),
        xRange.low,
        xRange.high,
        {}};
    // A slot whose formatted text is empty gets no X label.
    for (int i = 0; i < steps; i += every) {
        const QString text = s.xAxis.valueFormatter.format(first + i);
        if (!text.isEmpty())
            xLabels.ticks.append({first + i, text});
    }
    // Order matters: xAxisLabels, xAxisLabelRects and the addAxis calls below read index 0 as X, 1
    // as left and 2 as right.
    d.axes = {xLabels, labelsOf(s.leftAxis, horizontal ? Qt::TopEdge : Qt::LeftEdge, leftRange),
              labelsOf(s.rightAxis, horizontal ? Qt::BottomEdge : Qt::RightEdge, rightRange)};

    auto *x = new QValueAxis;
    // X ticks are anchored at the first position, so grid lines fall on labelled slots.
    styleAxis(x, s.xAxis, xRange, first);
    auto *left = new QValueAxis;
    styleAxis(left, s.leftAxis, leftRange, leftRange.low);
    auto *right = new QValueAxis;
    styleAxis(right, s.rightAxis, rightRange, rightRange.low);
    auto alignment = [](Qt::Edge edge) {
        switch (edge) {
        case Qt::TopEdge:
            return Qt::AlignTop;
        case Qt::LeftEdge:
            return Qt::AlignLeft;
        case Qt::RightEdge:
            return Qt::AlignRight;
        case Qt::BottomEdge:
            break;
        }
        return Qt::AlignBottom;
    };
    // Each Qt axis goes on the same side where its custom labels are written.
    chart->addAxis(x, alignment(d.axes[0].edge));
    chart->addAxis(left, alignment(d.axes[1].edge));
    chart->addAxis(right, alignment(d.axes[2].edge));

    auto attach = [&](QAbstractSeries *series, const ChartDataSet &set) {
        // The series must be in the chart before axes can be attached to it.
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(set.axisDependency == ChartDataSet::AxisDependency::left ? left : right);
    };
    QLegend *legend = chart->legend();
    // Hidden markers are skipped by legendLabels and by the legend width below.
    auto hideFromLegend = [&](QAbstractSeries *series) {
        for (QLegendMarker *marker : legend->markers(series))
            marker->setVisible(false);
    };

    for (const ChartDataSet &set : std::as_const(s.data.dataSets)) {
        // A set without colours takes the first palette colour.
        const QColor color = set.colors.isEmpty() ? chartPaletteColor(0) : set.colors.first();
        if (!isBar) {
            Line line;
            line.dataSet = &set;
            for (const ChartEntry &entry : set.entries)
                line.entries.append(QPointF(entry.x, entry.value()));
            const AxisRange &range
                = set.axisDependency == ChartDataSet::AxisDependency::left ? leftRange : rightRange;
            line.fillLimit = set.fillTarget == ChartDataSet::FillTarget::axisMaximum ? range.high : range.low;
            if (set.drawFilled) {
                auto *lower = new QLineSeries;
                auto *upper = new QLineSeries;
                // QAreaSeries takes the upper series first; applyPhase fills lower with the line's
                // points and upper with the flat limit.
                line.area = new QAreaSeries(upper, lower);
                // Parenting both line series to the area makes them go with it when it is deleted.
                lower->setParent(line.area);
                upper->setParent(line.area);
                QColor fill = set.fillColor;
                fill.setAlphaF(float(std::clamp(set.fillAlpha, 0.0, 1.0)));
                line.area->setBrush(fill);
                line.area->setPen(Qt::NoPen);
                attach(line.area, set);
                // Only the line itself appears in the legend.
                hideFromLegend(line.area);
            }
            line.line = new QLineSeries;
            line.line->setName(set.label);
            QPen pen(color);
            pen.setWidthF(set.lineWidth);
            line.line->setPen(pen);
            attach(line.line, set);
            if (set.drawCircles) {
                line.circles = new QScatterSeries;
                line.circles->setMarkerShape(QScatterSeries::MarkerShapeCircle);
                line.circles->setMarkerSize(set.circleRadius * 2);
                line.circles->setColor(set.circleColor);
                line.circles->setBorderColor(set.circleColor);
                attach(line.circles, set);
                hideFromLegend(line.circles);
            }
            // Labels hold the full-height entry; the phase is applied when their boxes are
            // computed.
            if (set.drawValues)
                for (const QPointF &p : std::as_const(line.entries)) {
                    const QString text = set.valueFormatter.format(p.y());
                    if (!text.isEmpty())
                        d.valueLabels.append({text, p, line.line, &set, false});
                }
            d.lines.append(line);
            continue;
        }

        // Bars: one bar set per part of the stacks, each entry in the slot of its X.
        qsizetype parts = 1;
        // A set has as many parts as its longest entry has values; one value per entry means plain
        // bars.
        for (const ChartEntry &entry : set.entries)
            parts = std::max(parts, entry.values.size());
        const bool stacked = parts > 1;
        QAbstractBarSeries *series = nullptr;
        if (horizontal)
            series = stacked ? static_cast<QAbstractBarSeries *>(new QHorizontalStackedBarSeries)
                             : new QHorizontalBarSeries;
        else
            series = stacked ? static_cast<QAbstractBarSeries *>(new QStackedBarSeries) : new QBarSeries;
        series->setBarWidth(set.barWidth);
        Bars bars;
        for (qsizetype part = 0; part < parts; ++part) {
            // Stacked parts are named by their stack label, which is empty where it is missing;
            // plain bars take the set's label.
            auto *barSet = new QBarSet(stacked ? set.stackLabels.value(part) : set.label);
            // A part without its own colour takes the palette colour at its index.
            const QColor partColor = set.colors.value(part, chartPaletteColor(int(part)));
            barSet->setColor(partColor);
            barSet->setBorderColor(partColor);
            // Each slot starts at 0. Entries outside the slots are dropped, and an entry with
            // fewer values gets 0 for its missing parts.
            QList<double> values(steps, 0.0);
            for (const ChartEntry &entry : set.entries) {
                // The slot is the rounded X distance from the lowest X. For example, X 5 with xLow
                // 3 lands in slot 2.
                const qsizetype slot = qsizetype(std::lround(entry.x - xLow));
                if (slot >= 0 && slot < steps)
                    values[slot] = entry.values.value(part);
            }
            barSet->append(values);
            series->append(barSet);
            bars.sets.append(barSet);
            // The full values are kept so applyPhase can scale from them.
            bars.values.append(values);
        }
        attach(series, set);
        // An unnamed plain bar set gets no legend entry.
        if (!stacked && set.label.isEmpty())
            hideFromLegend(series);
        if (set.drawValues)
            for (qsizetype slot = 0; slot < steps; ++slot) {
                double base = 0;
                for (qsizetype part = 0; part < parts; ++part) {
                    const double value = bars.values[part][slot];
                    const QString text = set.valueFormatter.format(value);
                    const double at = stacked ? base + value / 2 : base + value;
                    if (!text.isEmpty())
                        d.valueLabels.append(
                            {text, horizontal ? QPointF(at, double(slot)) : QPointF(double(slot), at), series,
                             &set, stacked});
                    base += value;
                }
            }
        d.bars.append(bars);
    }

    // The legend keeps to the bottom edge, under the X labels, in the alignment asked for.
    qreal legendHeight = 0;
    // A hidden legend reserves no height below the plot.
    legend->setVisible(s.legend.enabled);
    if (s.legend.enabled) {
        legend->setAlignment(Qt::AlignBottom);
        legend->setFont(s.legend.font);
        legend->setLabelColor(s.legend.textColor);
        legend->setMarkerShape(QLegend::MarkerShapeRectangle);
        // Once detached, the legend is placed by hand rather than by the chart's layout.
        legend->detachFromChart();
        legend->setBackgroundVisible(false);
        // One row of markers, each a square, its name and some space.
        const QFontMetricsF metrics(s.legend.font);
        legendHeight = metrics.height() + 14;
        qreal width = 8;
        for (QLegendMarker *marker : legend->markers())
            if (marker->isVisible())
                width += metrics.horizontalAdvance(marker->label()) + metrics.height() + 24;
        width = std::min(width, bounds.width());
        qreal start = 0;
        if (s.legend.horizontalAlignment == ChartLegend::HorizontalAlignment::center)
            start = (bounds.width() - width) / 2;
        else if (s.legend.horizontalAlignment == ChartLegend::HorizontalAlignment::right)
            start = bounds.width() - width;
        // Placed along the bottom, above the bottom extra offset.
        legend->setGeometry(
            QRectF(start, bounds.height() - s.extraOffsets.bottom - legendHeight, width, legendHeight));
        legend->update();
    }

    if (s.viewPortOffsets) {
        const ChartOffsets &o = *s.viewPortOffsets;
        // Fixed viewport offsets set the plot area directly, at least 1 pixel each way, and no
        // room is reserved for labels.
        chart->setPlotArea(QRectF(o.left, o.top, std::max<qreal>(bounds.width() - o.left - o.right, 1),
                                  std::max<qreal>(bounds.height() - o.top - o.bottom, 1)));
    } else {
        // The labels are not Qt's, so the room they take beside the plot is kept free here.
        qreal room[4] = {}; // left, top, right, bottom
        for (const AxisLabels &axis : std::as_const(d.axes)) {
            const int side = axis.edge == Qt::LeftEdge ? 0
                : axis.edge == Qt::TopEdge             ? 1
                : axis.edge == Qt::RightEdge           ? 2
                                                       : 3;
            // Each side reserves the largest room any axis on it needs.
            room[side] = std::max(room[side], axis.room());
        }
        // Margins are rounded up so labels always fit, and the legend's height is added under the
        // bottom labels.
        chart->setMargins(QMargins(int(std::ceil(s.extraOffsets.left + room[0])),
                                   int(std::ceil(s.extraOffsets.top + room[1])),
                                   int(std::ceil(s.extraOffsets.right + room[2])),
                                   int(std::ceil(s.extraOffsets.bottom + room[3] + legendHeight))));
    }
    // Fills the series from the data at the starting phase; until this call, the series are empty.
    applyPhase(phaseY);
}

} // namespace velmorant::platform::uik

extern "C" Q_DECL_EXPORT velmorant::platform::uik::ChartDrawing *
velmorant_make_chart_drawing_v1(QWidget *view, const velmorant::platform::uik::ChartDrawing::Host *host,
                                const velmorant::platform::uik::ChartSettings *settings)
{
    // Any null argument gives no drawing.
    if (!view || !host || !settings)
        return nullptr;
    // The drawing keeps the view's owner, the host and the settings by reference, so they must
    // outlive it.
    return new velmorant::platform::uik::QtChartDrawing(view, *host, *settings);
}
