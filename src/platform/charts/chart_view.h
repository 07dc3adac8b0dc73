#pragma once

#include "platform/dispatch/clock.h"
#include "platform/qtuikit/ui_view.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

namespace velmorant::platform::uik {

/// How a number on an axis or above a point is written.
struct ChartValueFormatter
{
    enum class Style : quint8 {
        /// The number with `decimals` decimals.
        number,
        /// The label at the value's index (rounded); nothing outside the labels.
        index,
        /// The number as a percentage in the locale's style (0.05 is 5%).
        percent,
    };

    Style style = Style::number;
    int decimals = 0;
    QStringList labels;
    /// Writes nothing for a value of 0 or below.
    bool emptyUnlessPositive = false;

    static ChartValueFormatter number(int decimals = 0, bool emptyUnlessPositive = false)
    {
        return {Style::number, decimals, {}, emptyUnlessPositive};
    }
    static ChartValueFormatter index(QStringList labels)
    {
        return {Style::index, 0, std::move(labels), false};
    }
    static ChartValueFormatter percent() { return {Style::percent, 0, {}, false}; }

    QString format(double value) const;
};

/// One axis of a chart. In a line or bar chart the X axis runs along the bottom and the left and right
/// axes are the value axes beside the plot; in a horizontal bar chart the X axis runs down the left side,
/// the left axis along the top and the right axis along the bottom.
struct ChartAxis
{
    enum class LabelPosition : quint8 { bottom, top };

    bool enabled = true;
    bool drawLabels = true;
    bool drawAxisLine = true;
    bool drawGridLines = true;
    LabelPosition labelPosition = LabelPosition::top;
    /// The range; open ends follow the data: from 0 (or the lowest value below it) to a tenth of the span
    /// above the highest value.
    std::optional<double> minimum;
    std::optional<double> maximum;
    QColor axisLineColor = QColor(128, 128, 128);
    QColor gridColor = QColor(214, 214, 214);
    QColor labelColor = Qt::black;
    QFont labelFont;
    ChartValueFormatter valueFormatter;
    /// The number of labels on a value axis, or of the X axis's labels; 0 lets the chart choose.
    int labelCount = 0;
};

struct ChartLegend
{
    enum class HorizontalAlignment : quint8 { left, center, right };

    bool enabled = true;
    HorizontalAlignment horizontalAlignment = HorizontalAlignment::left;
    QFont font;
    QColor textColor = Qt::black;
};

/// One entry of a data set: a position on the X axis and its value, or for a stacked bar its values from
/// the bottom up.
struct ChartEntry
{
    double x = 0;
    QList<double> values;

    ChartEntry() = default;
    ChartEntry(double at, double value)
        : x(at)
        , values {value}
    {
    }
    ChartEntry(double at, QList<double> stack)
        : x(at)
        , values(std::move(stack))
    {
    }
    double value() const { return values.isEmpty() ? 0 : values.first(); }
};

/// A line or a group of bars with its looks. A stacked bar set has one colour and one stack label for each
/// part of its entries' stacks.
struct ChartDataSet
{
    enum class AxisDependency : quint8 { left, right };
    enum class FillTarget : quint8 {
        /// From the line down to the value axis's minimum.
        axisMinimum,
        /// From the line up to the value axis's maximum.
        axisMaximum,
    };

    QString label;
    QList<ChartEntry> entries;
    AxisDependency axisDependency = AxisDependency::left;
    /// The line's colour, or the bars' (one per stack part).
    QList<QColor> colors {QColor(140, 234, 255)};
    QStringList stackLabels;

    // Lines.
    bool cubic = false;
    /// How far the curve's control points reach towards the neighbours, as a share of the gap.
    float cubicIntensity = 0.2f;
    qreal lineWidth = 1;
    bool drawCircles = true;
    qreal circleRadius = 4;
    QColor circleColor = QColor(140, 234, 255);
    bool drawFilled = false;
    QColor fillColor = QColor(140, 234, 255);
    qreal fillAlpha = 0.33;
    FillTarget fillTarget = FillTarget::axisMinimum;
    bool drawHorizontalHighlightIndicator = true;

    // Bars.
    /// The share of the space of one X step that a bar takes.
    qreal barWidth = 0.85;

    // Values written at the points or in the bars.
    bool drawValues = true;
    QFont valueFont;
    QColor valueColor = Qt::black;
    ChartValueFormatter valueFormatter = ChartValueFormatter::number(1);
};

struct ChartData
{
    enum class Kind : quint8 { line, bar, horizontalBar };

    Kind kind = Kind::line;
    QList<ChartDataSet> dataSets;
    /// The X axis reaches half a step beyond the first and the last bar; otherwise just the half bar.
    bool fitBars = false;
};

struct ChartOffsets
{
    qreal left = 0;
    qreal top = 0;
    qreal right = 0;
    qreal bottom = 0;
    friend bool operator==(const ChartOffsets &, const ChartOffsets &) = default;
};

/// A chart placed like any view: line (straight or cubic), bar, stacked-bar and horizontal-bar data over
/// an X axis and a left and a right value axis, with a legend, value formatters, a grid background, a
/// description and the standard four-colour palette. Qt Charts draws it; its own animations stay off, and
/// the growth of the values (`animateY`) runs on the Animator, so on the Scheduler's clock. Settings and
/// data take effect together at the next layout, paint or read of the drawing (or at once through
/// `notifyDataSetChanged`): a chart set up in several steps is built once. Main thread only.
class ChartView : public UIView
{
    Q_OBJECT
public:
    explicit ChartView(const QRectF &frame = {}, QWidget *parent = nullptr);
    ~ChartView() override;

    /// The four colours data sets take their colours from, entries 0 to 3.
    static const std::array<QColor, 4> &standardPalette();
    static QColor paletteColor(int index);

    /// Whether charts grow when asked to animate; off in tests and for pictures, where a chart caught
    /// while it grows would show too little. Process-wide.
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();

    ChartAxis &xAxis();
    ChartAxis &leftAxis();
    ChartAxis &rightAxis();
    ChartLegend &legend();
    const ChartAxis &xAxis() const { return m_xAxis; }
    const ChartAxis &leftAxis() const { return m_leftAxis; }
    const ChartAxis &rightAxis() const { return m_rightAxis; }
    const ChartLegend &legend() const { return m_legend; }

    /// The plot's distances from the view's edges, which the axis labels and the legend share; without
    /// them the chart lays itself out inside the extra offsets.
    void setViewPortOffsets(qreal left, qreal top, qreal right, qreal bottom);
    std::optional<ChartOffsets> viewPortOffsets() const { return m_viewPortOffsets; }
    void setExtraOffsets(qreal left, qreal top, qreal right, qreal bottom);
    ChartOffsets extraOffsets() const { return m_extraOffsets; }

    void setDrawGridBackground(bool draw);
    bool drawGridBackground() const { return m_drawGridBackground; }
    void setGridBackgroundColor(const QColor &color);
    QColor gridBackgroundColor() const { return m_gridBackgroundColor; }

    void setDescriptionEnabled(bool enabled);
    bool isDescriptionEnabled() const { return m_descriptionEnabled; }
    void setDescriptionText(const QString &text);
    QString descriptionText() const { return m_descriptionText; }

    /// Interaction: panning, zooming with the wheel or a rubber band, and pinching both axes at once.
    void setDragEnabled(bool enabled);
    bool isDragEnabled() const { return m_dragEnabled; }
    void setScaleEnabled(bool enabled);
    bool isScaleEnabled() const { return m_scaleEnabled; }
    void setPinchZoomEnabled(bool enabled);
    bool isPinchZoomEnabled() const { return m_pinchZoomEnabled; }

    void setData(ChartData data);
    const ChartData &data() const { return m_data; }
    bool hasData() const { return !m_data.dataSets.isEmpty(); }

    /// Grows the values from 0 to their height over the duration; at once when animations are off.
    void animateY(Duration duration);
    /// How far the values have grown, 0 to 1.
    double phaseY() const { return m_phaseY; }

    /// Applies the settings and the data to the drawing now.
    void notifyDataSetChanged();

    // What the drawing shows, for tests and pictures.
    /// The range of the value axis the first data set depends on, as drawn.
    std::pair<double, double> valueRange() const;
    /// The texts written at the points or in the bars, in data-set and entry order (stack parts bottom
    /// first); empty texts are left out.
    QStringList valueTexts() const;
    /// The labels on the X axis, in order.
    QStringList xAxisLabels() const;
    /// Where the X axis's labels are written, in the view's coordinates, in the order of the labels.
    QList<QRectF> xAxisLabelRects() const;
    /// The names the legend shows, in order.
    QStringList legendLabels() const;
    /// The rectangle of the plot in the view's coordinates.
    QRectF plotArea() const;
    /// How many times the drawing has been built: once per change of settings, data or size.
    int buildCount() const { return m_buildCount; }

protected:
    void layoutSubviews() override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class ValueLabelLayer;
    struct Drawing;
    void settingsChanged();
    /// Builds the drawing when settings or data changed since it was last built.
    void buildIfNeeded() const;
    void rebuild();
    void applyPhase();

    ChartAxis m_xAxis;
    ChartAxis m_leftAxis;
    ChartAxis m_rightAxis;
    ChartLegend m_legend;
    std::optional<ChartOffsets> m_viewPortOffsets;
    ChartOffsets m_extraOffsets;
    bool m_drawGridBackground = false;
    QColor m_gridBackgroundColor = QColor(240, 240, 240);
    bool m_descriptionEnabled = true;
    QString m_descriptionText;
    bool m_dragEnabled = true;
    bool m_scaleEnabled = true;
    bool m_pinchZoomEnabled = false;
    ChartData m_data;
    double m_phaseY = 1;
    bool m_dirty = true;
    int m_buildCount = 0;
    std::unique_ptr<Drawing> m_drawing;
};

} // namespace velmorant::platform::uik
