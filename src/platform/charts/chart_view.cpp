#include "chart_view.h"

#include "platform/qtuikit/animator.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmorant::platform::uik {

namespace {

bool g_animationsEnabled = true;

/// Points drawn between two entries of a cubic line.
constexpr int cubicSteps = 12;
/// Room for the labels of a dense X axis.
constexpr qreal minimumLabelSpacing = 46;

QFont defaultChartFont()
{
    QFont font;
    font.setPixelSize(10);
    return font;
}

/// The points of the line through the entries: straight, or a cubic curve whose control points reach
/// `intensity` of the way towards the neighbouring entries.
QList<QPointF> linePoints(const QList<QPointF> &entries, bool cubic, float intensity)
{
    if (!cubic || entries.size() < 2)
        return entries;
    QList<QPointF> points;
    points.reserve((entries.size() - 1) * cubicSteps + 1);
    points.append(entries.first());
    const qsizetype last = entries.size() - 1;
    for (qsizetype j = 1; j <= last; ++j) {
        const QPointF &prevPrev = entries[std::max<qsizetype>(j - 2, 0)];
        const QPointF &prev = entries[j - 1];
        const QPointF &cur = entries[j];
        const QPointF &next = entries[std::min(j + 1, last)];
        const QPointF c1 = prev + (cur - prevPrev) * double(intensity);
        const QPointF c2 = cur - (next - prev) * double(intensity);
        for (int s = 1; s <= cubicSteps; ++s) {
            const double t = double(s) / cubicSteps;
            const double u = 1 - t;
            points.append(u * u * u * prev + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * cur);
        }
    }
    return points;
}

struct AxisRange
{
    double low = 0;
    double high = 1;
    double step = 0.2; // between labels and grid lines
};

/// Labels must differ for Qt's category axes; an empty or repeated label gets invisible padding.
QString distinctLabel(QString label, QStringList &used)
{
    while (used.contains(label))
        label.append(QChar(0x200B));
    used.append(label);
    return label;
}

void styleAxis(QAbstractAxis *axis, const ChartAxis &settings)
{
    // Qt shows a part again when its own switch is set after the axis was hidden: each part is set from
    // both, and the axis's visibility last.
    const bool on = settings.enabled;
    axis->setLineVisible(on && settings.drawAxisLine);
    axis->setLinePenColor(settings.axisLineColor);
    axis->setGridLineVisible(on && settings.drawGridLines);
    axis->setGridLineColor(settings.gridColor);
    axis->setMinorGridLineVisible(false);
    axis->setLabelsVisible(on && settings.drawLabels);
    axis->setLabelsColor(settings.labelColor);
    axis->setLabelsFont(settings.labelFont);
    axis->setTitleVisible(false);
    axis->setShadesVisible(false);
    axis->setVisible(on);
}

Qt::Alignment alignmentOf(ChartData::Kind kind, const ChartAxis *axis, const ChartView &view)
{
    const bool horizontal = kind == ChartData::Kind::horizontalBar;
    if (axis == &view.xAxis())
        return horizontal ? Qt::AlignLeft
                          : (axis->labelPosition == ChartAxis::LabelPosition::bottom ? Qt::AlignBottom
                                                                                     : Qt::AlignTop);
    if (axis == &view.leftAxis())
        return horizontal ? Qt::AlignTop : Qt::AlignLeft;
    return horizontal ? Qt::AlignBottom : Qt::AlignRight;
}

} // namespace

QString ChartValueFormatter::format(double value) const
{
    if (emptyUnlessPositive && !(value > 0))
        return {};
    switch (style) {
    case Style::number:
    {
        // The C library's rounding, so that a value reads as printf writes it.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 20), value);
        return QString::fromLatin1(buffer);
    }
    case Style::index: {
        const double rounded = std::round(value);
        if (rounded < 0 || rounded >= double(labels.size()))
            return {};
        return labels.at(qsizetype(rounded));
    }
    case Style::percent: {
        const QLocale locale;
        return locale.toString(value * 100, 'f', std::max(decimals, 0)) + locale.percent();
    }
    }
    return {};
}

/// A text written at a point or in a bar, at a place in the data.
struct ValueLabel
{
    QString text;
    QPointF at; // in the data, before the growth
    QAbstractSeries *series = nullptr;
    const ChartDataSet *dataSet = nullptr;
    bool inside = false; // centred in a stacked bar's part rather than beyond its end
};

class ValueLabelLayer;

struct ChartView::Drawing
{
    QPointer<QChartView> view;
    QChart *chart = nullptr;
    QPointer<ValueLabelLayer> labels;

    struct Line
    {
        QLineSeries *line = nullptr;
        QScatterSeries *circles = nullptr;
        QAreaSeries *area = nullptr;
        QList<QPointF> entries;
        const ChartDataSet *dataSet = nullptr;
        double fillLimit = 0;
    };
    struct Bars
    {
        QList<QBarSet *> sets; // one per stack part
        QList<QList<double>> values;
    };
    QList<Line> lines;
    QList<Bars> bars;
    QList<ValueLabel> valueLabels;
    QStringList xLabels;
    std::pair<double, double> valueRange {0, 1};
};

/// Writes the values over the chart, where the data is now drawn.
class ValueLabelLayer : public QWidget
{
public:
    ValueLabelLayer(ChartView &owner, QWidget *parent)
        : QWidget(parent)
        , m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    std::function<const ChartView::Drawing *()> drawing;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ChartView &m_owner;
};

void ValueLabelLayer::paintEvent(QPaintEvent *)
{
    const ChartView::Drawing *d = drawing ? drawing() : nullptr;
    if (!d || !d->chart || d->valueLabels.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double phase = m_owner.phaseY();
    const bool horizontal = m_owner.data().kind == ChartData::Kind::horizontalBar;
    for (const ValueLabel &label : d->valueLabels) {
        QPointF at = label.at;
        if (horizontal)
            at.setX(at.x() * phase);
        else
            at.setY(at.y() * phase);
        const QPointF scenePoint = d->chart->mapToPosition(at, label.series);
        const QPointF point = d->view ? QPointF(d->view->mapFromScene(scenePoint)) : scenePoint;
        painter.setFont(label.dataSet->valueFont);
        painter.setPen(label.dataSet->valueColor);
        const QFontMetricsF metrics(label.dataSet->valueFont);
        const QSizeF size(metrics.horizontalAdvance(label.text), metrics.height());
        QRectF box(QPointF(0, 0), size);
        if (label.inside)
            box.moveCenter(point);
        else if (horizontal)
            box.moveTopLeft(QPointF(point.x() + 4, point.y() - size.height() / 2));
        else
            box.moveBottomLeft(QPointF(point.x() - size.width() / 2,
                                       point.y() - label.dataSet->circleRadius - 2));
        painter.drawText(box, Qt::AlignCenter, label.text);
    }
}

const std::array<QColor, 4> &ChartView::standardPalette()
{
    static const std::array<QColor, 4> palette {QColor(64, 163, 219), QColor(246, 166, 76), QColor(92, 190, 128),
                                                QColor(232, 104, 126)};
    return palette;
}

QColor ChartView::paletteColor(int index)
{
    const auto &palette = standardPalette();
    return palette[std::size_t(std::clamp(index, 0, int(palette.size()) - 1))];
}

void ChartView::setAnimationsEnabled(bool enabled)
{
    g_animationsEnabled = enabled;
}

bool ChartView::animationsEnabled()
{
    return g_animationsEnabled;
}

ChartView::ChartView(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
    , m_drawing(std::make_unique<Drawing>())
{
    m_xAxis.labelFont = defaultChartFont();
    m_leftAxis.labelFont = defaultChartFont();
    m_rightAxis.labelFont = defaultChartFont();
    m_legend.font = defaultChartFont();

    auto *view = new QChartView(this);
    view->setFrameShape(QFrame::NoFrame);
    view->setRenderHint(QPainter::Antialiasing);
    view->setBackgroundBrush(Qt::NoBrush);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setGeometry(rect());
    m_drawing->view = view;
    auto *labels = new ValueLabelLayer(*this, this);
    labels->drawing = [this] { return m_drawing.get(); };
    labels->setGeometry(rect());
    m_drawing->labels = labels;
    setNeedsLayout();
}

ChartView::~ChartView() = default;

ChartAxis &ChartView::xAxis()
{
    settingsChanged();
    return m_xAxis;
}

ChartAxis &ChartView::leftAxis()
{
    settingsChanged();
    return m_leftAxis;
}

ChartAxis &ChartView::rightAxis()
{
    settingsChanged();
    return m_rightAxis;
}

ChartLegend &ChartView::legend()
{
    settingsChanged();
    return m_legend;
}

void ChartView::setViewPortOffsets(qreal left, qreal top, qreal right, qreal bottom)
{
    m_viewPortOffsets = ChartOffsets {left, top, right, bottom};
    settingsChanged();
}

void ChartView::setExtraOffsets(qreal left, qreal top, qreal right, qreal bottom)
{
    m_extraOffsets = {left, top, right, bottom};
    settingsChanged();
}

void ChartView::setDrawGridBackground(bool draw)
{
    m_drawGridBackground = draw;
    settingsChanged();
}

void ChartView::setGridBackgroundColor(const QColor &color)
{
    m_gridBackgroundColor = color;
    settingsChanged();
}

void ChartView::setDescriptionEnabled(bool enabled)
{
    m_descriptionEnabled = enabled;
    settingsChanged();
}

void ChartView::setDescriptionText(const QString &text)
{
    m_descriptionText = text;
    settingsChanged();
}

void ChartView::setDragEnabled(bool enabled)
{
    m_dragEnabled = enabled;
    settingsChanged();
}

void ChartView::setScaleEnabled(bool enabled)
{
    m_scaleEnabled = enabled;
    settingsChanged();
}

void ChartView::setPinchZoomEnabled(bool enabled)
{
    m_pinchZoomEnabled = enabled;
    settingsChanged();
}

void ChartView::setData(ChartData data)
{
    m_data = std::move(data);
    notifyDataSetChanged();
}

void ChartView::animateY(Duration duration)
{
    if (!g_animationsEnabled || duration <= Duration::zero()) {
        m_phaseY = 1;
        applyPhase();
        return;
    }
    AnimationOptions options;
    options.curve = AnimationCurve::easeInOut();
    options.target = this;
    options.property = QStringLiteral("animateY");
    QPointer<ChartView> self(this);
    Animator::shared().animateProgress(duration, options, [self](double progress) {
        if (!self)
            return;
        self->m_phaseY = progress;
        self->applyPhase();
    });
}

void ChartView::notifyDataSetChanged()
{
    m_dirty = true;
    rebuild();
}

void ChartView::settingsChanged()
{
    m_dirty = true;
    setNeedsLayout();
}

void ChartView::layoutSubviews()
{
    if (m_drawing->view)
        m_drawing->view->setGeometry(rect());
    if (m_drawing->labels)
        m_drawing->labels->setGeometry(rect());
    // The plot area follows the size, so the chart is laid out again on every layout.
    rebuild();
}

std::pair<double, double> ChartView::valueRange() const
{
    return m_drawing->valueRange;
}

QStringList ChartView::valueTexts() const
{
    QStringList texts;
    for (const ValueLabel &label : m_drawing->valueLabels)
        texts.append(label.text);
    return texts;
}

QStringList ChartView::xAxisLabels() const
{
    QStringList labels;
    for (const QString &label : m_drawing->xLabels)
        labels.append(QString(label).remove(QChar(0x200B)));
    return labels;
}

QStringList ChartView::legendLabels() const
{
    QStringList labels;
    if (!m_drawing->chart || !m_legend.enabled)
        return labels;
    for (QLegendMarker *marker : m_drawing->chart->legend()->markers())
        if (marker->isVisible())
            labels.append(marker->label());
    return labels;
}

QRectF ChartView::plotArea() const
{
    if (!m_drawing->chart || !m_drawing->view)
        return {};
    const QRectF scene = m_drawing->chart->plotArea();
    return QRectF(m_drawing->view->mapFromScene(scene.topLeft()),
                  m_drawing->view->mapFromScene(scene.bottomRight()));
}

void ChartView::applyPhase()
{
    if (m_dirty) {
        rebuild();
        return;
    }
    Drawing &d = *m_drawing;
    for (const Drawing::Line &line : std::as_const(d.lines)) {
        QList<QPointF> grown = line.entries;
        for (QPointF &p : grown)
            p.setY(p.y() * m_phaseY);
        const QList<QPointF> points = linePoints(grown, line.dataSet->cubic, line.dataSet->cubicIntensity);
        line.line->replace(points);
        if (line.circles)
            line.circles->replace(grown);
        if (line.area) {
            line.area->lowerSeries()->replace(points);
            QList<QPointF> limit;
            limit.reserve(points.size());
            for (const QPointF &p : points)
                limit.append(QPointF(p.x(), line.fillLimit));
            line.area->upperSeries()->replace(limit);
        }
    }
    for (const Drawing::Bars &bars : std::as_const(d.bars)) {
        for (qsizetype part = 0; part < bars.sets.size(); ++part)
            for (qsizetype i = 0; i < bars.values[part].size(); ++i)
                bars.sets[part]->replace(i, bars.values[part][i] * m_phaseY);
    }
    if (d.labels)
        d.labels->update();
}

void ChartView::rebuild()
{
    Drawing &d = *m_drawing;
    // A chart is built for a size; none yet waits for the first layout that gives one.
    if (!d.view || rect().isEmpty()) {
        m_dirty = true;
        return;
    }
    m_dirty = false;
    // A fresh chart each time: Qt deletes the items of removed axes only later, and until then they can
    // still be drawn.
    d.lines.clear();
    d.bars.clear();
    d.valueLabels.clear();
    d.xLabels.clear();
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    QChart *previous = d.view->chart();
    d.view->setChart(chart);
    delete previous;
    d.chart = chart;

    // Frame, background and description.
    chart->setMargins(QMargins(int(m_extraOffsets.left), int(m_extraOffsets.top), int(m_extraOffsets.right),
                               int(m_extraOffsets.bottom)));
    chart->setPlotAreaBackgroundVisible(m_drawGridBackground);
    chart->setPlotAreaBackgroundBrush(m_gridBackgroundColor);
    chart->setPlotAreaBackgroundPen(Qt::NoPen);
    chart->setTitle(m_descriptionEnabled ? m_descriptionText : QString());
    QLegend *legend = chart->legend();
    legend->setVisible(m_legend.enabled);
    legend->setAlignment(Qt::AlignBottom);
    legend->setFont(m_legend.font);
    legend->setLabelColor(m_legend.textColor);
    legend->setMarkerShape(QLegend::MarkerShapeRectangle);
    if (d.view) {
        QChartView::RubberBands band = QChartView::NoRubberBand;
        if (m_scaleEnabled)
            band = m_pinchZoomEnabled ? QChartView::RectangleRubberBand : QChartView::HorizontalRubberBand;
        d.view->setRubberBand(band);
        d.view->setInteractive(m_dragEnabled || m_scaleEnabled);
    }

    const ChartData::Kind kind = m_data.kind;
    const bool isBar = kind != ChartData::Kind::line;
    const bool horizontal = kind == ChartData::Kind::horizontalBar;

    // Value ranges: each axis from the data sets that depend on it; one without any follows the other.
    auto dataRange = [&](ChartDataSet::AxisDependency dependency) -> std::optional<std::pair<double, double>> {
        std::optional<std::pair<double, double>> range;
        for (const ChartDataSet &set : std::as_const(m_data.dataSets)) {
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
        double high = axis.maximum.value_or(span.second + (span.second - low) * 0.1);
        if (!(high > low))
            high = low + 1;
        const int intervals = std::max(axis.labelCount, 2) - 1;
        if (axis.maximum || axis.labelCount > 0)
            return AxisRange {low, high, (high - low) / intervals};
        // An open top is raised to a round step, so that the labels read as round numbers.
        const double rough = (high - low) / 5;
        const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
        double step = magnitude * 10;
        for (double factor : {1.0, 2.0, 2.5, 5.0})
            if (magnitude * factor >= rough) {
                step = magnitude * factor;
                break;
            }
        return AxisRange {low, low + std::ceil((high - low) / step - 1e-9) * step, step};
    };
    auto leftData = dataRange(ChartDataSet::AxisDependency::left);
    auto rightData = dataRange(ChartDataSet::AxisDependency::right);
    if (!leftData)
        leftData = rightData;
    if (!rightData)
        rightData = leftData;
    const AxisRange leftRange = axisRange(m_leftAxis, leftData);
    const AxisRange rightRange = axisRange(m_rightAxis, rightData);
    const AxisRange &firstRange = !m_data.dataSets.isEmpty()
                                          && m_data.dataSets.first().axisDependency
                                                 == ChartDataSet::AxisDependency::right
                                      ? rightRange
                                      : leftRange;
    d.valueRange = {firstRange.low, firstRange.high};

    const QRectF bounds = QRectF(rect());
    auto valueAxis = [&](const ChartAxis &settings, const AxisRange &range) -> QAbstractAxis * {
        QAbstractAxis *axis = nullptr;
        if (settings.valueFormatter.style == ChartValueFormatter::Style::number
            && !settings.valueFormatter.emptyUnlessPositive) {
            auto *values = new QValueAxis;
            values->setRange(range.low, range.high);
            values->setTickType(QValueAxis::TicksDynamic);
            values->setTickAnchor(range.low);
            values->setTickInterval(range.step);
            values->setLabelFormat(QStringLiteral("%.") + QString::number(settings.valueFormatter.decimals)
                                   + QStringLiteral("f"));
            axis = values;
        } else {
            auto *categories = new QCategoryAxis;
            categories->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            categories->setRange(range.low, range.high);
            categories->setStartValue(range.low);
            QStringList used;
            const int count = int(std::lround((range.high - range.low) / range.step)) + 1;
            for (int i = 0; i < count; ++i) {
                const double value = range.low + range.step * i;
                categories->append(distinctLabel(settings.valueFormatter.format(value), used), value);
            }
            axis = categories;
        }
        styleAxis(axis, settings);
        return axis;
    };

    QAbstractAxis *left = valueAxis(m_leftAxis, leftRange);
    QAbstractAxis *right = valueAxis(m_rightAxis, rightRange);
    chart->addAxis(left, alignmentOf(kind, &m_leftAxis, *this));
    chart->addAxis(right, alignmentOf(kind, &m_rightAxis, *this));

    // The X positions of the data, and the X axis's labels.
    double xLow = 0;
    double xHigh = 0;
    bool anyEntry = false;
    for (const ChartDataSet &set : std::as_const(m_data.dataSets))
        for (const ChartEntry &entry : set.entries) {
            xLow = anyEntry ? std::min(xLow, entry.x) : entry.x;
            xHigh = anyEntry ? std::max(xHigh, entry.x) : entry.x;
            anyEntry = true;
        }
    const int steps = anyEntry ? int(std::lround(xHigh - xLow)) + 1 : 0;
    const qreal along = horizontal ? bounds.height() : bounds.width();
    int maxLabels = m_xAxis.labelCount > 0 ? m_xAxis.labelCount
                                           : std::max(1, int(along / minimumLabelSpacing));
    const int every = steps > maxLabels ? int(std::ceil(double(steps) / maxLabels)) : 1;
    QStringList used;
    for (int i = 0; i < steps; ++i) {
        const QString text = i % every == 0 ? m_xAxis.valueFormatter.format(xLow + i) : QString();
        d.xLabels.append(distinctLabel(text, used));
    }

    QAbstractAxis *x = nullptr;
    if (isBar) {
        auto *categories = new QBarCategoryAxis;
        categories->append(d.xLabels.isEmpty() ? QStringList {QString()} : d.xLabels);
        x = categories;
    } else {
        auto *categories = new QCategoryAxis;
        categories->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        const double low = anyEntry ? xLow : 0;
        const double high = anyEntry && xHigh > xLow ? xHigh : low + 1;
        categories->setRange(low, high);
        categories->setStartValue(low);
        for (int i = 0; i < steps; ++i)
            categories->append(d.xLabels[i], xLow + i);
        x = categories;
    }
    styleAxis(x, m_xAxis);
    chart->addAxis(x, alignmentOf(kind, &m_xAxis, *this));

    auto attach = [&](QAbstractSeries *series, const ChartDataSet &set) {
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(set.axisDependency == ChartDataSet::AxisDependency::left ? left : right);
    };
    auto hideFromLegend = [&](QAbstractSeries *series) {
        for (QLegendMarker *marker : legend->markers(series))
            marker->setVisible(false);
    };

    for (const ChartDataSet &set : std::as_const(m_data.dataSets)) {
        const QColor color = set.colors.isEmpty() ? paletteColor(0) : set.colors.first();
        if (!isBar) {
            Drawing::Line line;
            line.dataSet = &set;
            for (const ChartEntry &entry : set.entries)
                line.entries.append(QPointF(entry.x, entry.value()));
            const AxisRange &range
                = set.axisDependency == ChartDataSet::AxisDependency::left ? leftRange : rightRange;
            line.fillLimit = set.fillTarget == ChartDataSet::FillTarget::axisMaximum ? range.high : range.low;
            if (set.drawFilled) {
                auto *lower = new QLineSeries;
                auto *upper = new QLineSeries;
                line.area = new QAreaSeries(upper, lower);
                lower->setParent(line.area);
                upper->setParent(line.area);
                QColor fill = set.fillColor;
                fill.setAlphaF(float(std::clamp(set.fillAlpha, 0.0, 1.0)));
                line.area->setBrush(fill);
                line.area->setPen(Qt::NoPen);
                attach(line.area, set);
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
            if (set.drawValues)
                for (const QPointF &p : std::as_const(line.entries)) {
                    const QString text = set.valueFormatter.format(p.y());
                    if (!text.isEmpty())
                        d.valueLabels.append({text, p, line.line, &set, false});
                }
            d.lines.append(line);
            continue;
        }

        // Bars: one bar set per part of the stacks, in the category of each entry's X.
        qsizetype parts = 1;
        for (const ChartEntry &entry : set.entries)
            parts = std::max(parts, entry.values.size());
        const bool stacked = parts > 1;
        QAbstractBarSeries *series = nullptr;
        if (horizontal)
            series = stacked ? static_cast<QAbstractBarSeries *>(new QHorizontalStackedBarSeries)
                             : new QHorizontalBarSeries;
        else
            series = stacked ? static_cast<QAbstractBarSeries *>(new QStackedBarSeries) : new QBarSeries;
        series->setBarWidth(m_data.fitBars ? 1.0 : set.barWidth);
        Drawing::Bars bars;
        for (qsizetype part = 0; part < parts; ++part) {
            const QString name = stacked ? set.stackLabels.value(part) : set.label;
            auto *barSet = new QBarSet(name);
            const QColor partColor = set.colors.value(part, paletteColor(int(part)));
            barSet->setColor(partColor);
            barSet->setBorderColor(partColor);
            QList<double> values(steps, 0.0);
            for (const ChartEntry &entry : set.entries) {
                const qsizetype slot = qsizetype(std::lround(entry.x - xLow));
                if (slot >= 0 && slot < steps)
                    values[slot] = entry.values.value(part);
            }
            barSet->append(values);
            series->append(barSet);
            bars.sets.append(barSet);
            bars.values.append(values);
        }
        attach(series, set);
        if (!stacked && set.label.isEmpty())
            hideFromLegend(series);
        if (set.drawValues)
            for (qsizetype slot = 0; slot < steps; ++slot) {
                double base = 0;
                for (qsizetype part = 0; part < parts; ++part) {
                    const double value = bars.values[part][slot];
                    const QString text = set.valueFormatter.format(value);
                    const double middle = stacked ? base + value / 2 : base + value;
                    if (!text.isEmpty())
                        d.valueLabels.append({text,
                                              horizontal ? QPointF(middle, double(slot))
                                                         : QPointF(double(slot), middle),
                                              series, &set, stacked});
                    base += value;
                }
            }
        d.bars.append(bars);
    }

    if (m_viewPortOffsets && bounds.isValid()) {
        const ChartOffsets &o = *m_viewPortOffsets;
        chart->setPlotArea(QRectF(o.left, o.top, std::max<qreal>(bounds.width() - o.left - o.right, 1),
                                  std::max<qreal>(bounds.height() - o.top - o.bottom, 1)));
    } else {
        chart->setPlotArea(QRectF());
    }
    applyPhase();
}

} // namespace velmorant::platform::uik
