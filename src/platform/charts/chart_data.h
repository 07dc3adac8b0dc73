#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QLocale>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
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
    friend bool operator==(const ChartValueFormatter &, const ChartValueFormatter &) = default;
};

// Inline: the charts module writes numbers with it too.
inline QString ChartValueFormatter::format(double value) const
{
    if (emptyUnlessPositive && !(value > 0))
        return {};
    switch (style) {
    case Style::number: {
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
    friend bool operator==(const ChartAxis &, const ChartAxis &) = default;
};

struct ChartLegend
{
    enum class HorizontalAlignment : quint8 { left, center, right };

    bool enabled = true;
    HorizontalAlignment horizontalAlignment = HorizontalAlignment::left;
    QFont font;
    QColor textColor = Qt::black;
    friend bool operator==(const ChartLegend &, const ChartLegend &) = default;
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
    friend bool operator==(const ChartEntry &, const ChartEntry &) = default;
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
    friend bool operator==(const ChartDataSet &, const ChartDataSet &) = default;
};

struct ChartData
{
    enum class Kind : quint8 { line, bar, horizontalBar };

    Kind kind = Kind::line;
    QList<ChartDataSet> dataSets;
    /// The X axis reaches half a step beyond the first and the last bar; otherwise just the half bar.
    bool fitBars = false;
    friend bool operator==(const ChartData &, const ChartData &) = default;
};

struct ChartOffsets
{
    qreal left = 0;
    qreal top = 0;
    qreal right = 0;
    qreal bottom = 0;
    friend bool operator==(const ChartOffsets &, const ChartOffsets &) = default;
};

/// The four colours data sets take their colours from, entries 0 to 3.
inline const std::array<QColor, 4> &standardChartPalette()
{
    static const std::array<QColor, 4> palette {QColor(64, 163, 219), QColor(246, 166, 76),
                                                QColor(92, 190, 128), QColor(232, 104, 126)};
    return palette;
}

/// The palette's colour at the index, the nearest entry for an index outside it.
inline QColor chartPaletteColor(int index)
{
    const auto &palette = standardChartPalette();
    return palette[std::size_t(std::clamp(index, 0, int(palette.size()) - 1))];
}

} // namespace velmorant::platform::uik
