#pragma once

#include "chart_drawing.h"
#include "platform/dispatch/clock.h"
#include "platform/qtuikit/ui_view.h"

#include <array>
#include <memory>

namespace velmorant::platform::uik {

/// A chart placed like any view: line (straight or cubic), bar, stacked-bar and horizontal-bar data over
/// an X axis and a left and a right value axis, with a legend, value formatters, a grid background, a
/// description and the standard four-colour palette. Qt Charts draws it, in the charts module; its own
/// animations stay off, and the growth of the values (`animateY`) runs on the Animator, so on the Scheduler's
/// clock. Settings and data take effect together at the next layout, paint or read of the drawing (or at once
/// through `notifyDataSetChanged`): a chart set up in several steps is built once, and one set up again as it
/// was built (a screen showing the same figures again) keeps its drawing. Main thread only.
class ChartView : public UIView, private ChartDrawing::Host
{
    Q_OBJECT
public:
    /// The drawing is made by `makeDrawing`, the charts module's maker; without one the view stays empty.
    explicit ChartView(const QRectF &frame = {}, QWidget *parent = nullptr,
                       ChartDrawingModule::MakeDrawing makeDrawing = ChartDrawingModule::shared());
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
    const ChartAxis &xAxis() const { return m_settings.xAxis; }
    const ChartAxis &leftAxis() const { return m_settings.leftAxis; }
    const ChartAxis &rightAxis() const { return m_settings.rightAxis; }
    const ChartLegend &legend() const { return m_settings.legend; }

    /// The plot's distances from the view's edges, which the axis labels and the legend share; without
    /// them the chart lays itself out inside the extra offsets.
    void setViewPortOffsets(qreal left, qreal top, qreal right, qreal bottom);
    std::optional<ChartOffsets> viewPortOffsets() const { return m_settings.viewPortOffsets; }
    void setExtraOffsets(qreal left, qreal top, qreal right, qreal bottom);
    ChartOffsets extraOffsets() const { return m_settings.extraOffsets; }

    void setDrawGridBackground(bool draw);
    bool drawGridBackground() const { return m_settings.drawGridBackground; }
    void setGridBackgroundColor(const QColor &color);
    QColor gridBackgroundColor() const { return m_settings.gridBackgroundColor; }

    void setDescriptionEnabled(bool enabled);
    bool isDescriptionEnabled() const { return m_settings.descriptionEnabled; }
    void setDescriptionText(const QString &text);
    QString descriptionText() const { return m_settings.descriptionText; }

    /// Interaction: panning, zooming with the wheel or a rubber band, and pinching both axes at once.
    void setDragEnabled(bool enabled);
    bool isDragEnabled() const { return m_settings.dragEnabled; }
    void setScaleEnabled(bool enabled);
    bool isScaleEnabled() const { return m_settings.scaleEnabled; }
    void setPinchZoomEnabled(bool enabled);
    bool isPinchZoomEnabled() const { return m_settings.pinchZoomEnabled; }

    void setData(ChartData data);
    const ChartData &data() const { return m_settings.data; }
    bool hasData() const { return !m_settings.data.dataSets.isEmpty(); }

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
    /// Where those texts are written, in the view's coordinates and the same order.
    QList<QRectF> valueLabelRects() const;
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
    void settingsChanged();
    /// Builds the drawing when settings or data changed since it was last built.
    void buildIfNeeded() const override;
    /// Builds the drawing, unless it was built for these settings and this size (or `always`).
    void rebuild(bool always = false);
    void applyPhase();

    ChartSettings m_settings;
    double m_phaseY = 1;
    bool m_dirty = true;
    int m_buildCount = 0;
    /// The size and settings the drawing was last built for, and the growth it shows. The settings' copy
    /// also keeps alive the data sets the drawing points into when equal data replaced them.
    QSize m_builtSize;
    ChartSettings m_builtSettings;
    double m_drawnPhaseY = -1;
    /// None without the charts module: the view stays empty.
    std::unique_ptr<ChartDrawing> m_drawing;
};

} // namespace velmorant::platform::uik
