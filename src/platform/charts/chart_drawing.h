#pragma once

#include "chart_data.h"

#include <QRect>
#include <QRectF>
#include <QSize>
#include <utility>

class QWidget;

namespace velmorant::platform::uik {

/// Everything a chart view is set to, which its drawing reads when it builds.
struct ChartSettings
{
    ChartAxis xAxis;
    ChartAxis leftAxis;
    ChartAxis rightAxis;
    ChartLegend legend;
    std::optional<ChartOffsets> viewPortOffsets;
    ChartOffsets extraOffsets;
    bool drawGridBackground = false;
    QColor gridBackgroundColor = QColor(240, 240, 240);
    bool descriptionEnabled = true;
    QString descriptionText;
    bool dragEnabled = true;
    bool scaleEnabled = true;
    bool pinchZoomEnabled = false;
    ChartData data;
    friend bool operator==(const ChartSettings &, const ChartSettings &) = default;
};

/// A chart view's picture as the charts module draws it with Qt Charts: widgets over the whole view that
/// the drawing makes its children, built from the view's settings. Qt Charts' headers and libraries stay
/// inside the module. Main thread only.
class ChartDrawing
{
public:
    /// The view the drawing is made for.
    class Host
    {
    public:
        /// Builds the drawing first when the settings changed since it was last built.
        virtual void buildIfNeeded() const = 0;

    protected:
        ~Host() = default;
    };

    ChartDrawing() = default;
    ChartDrawing(const ChartDrawing &) = delete;
    ChartDrawing &operator=(const ChartDrawing &) = delete;
    virtual ~ChartDrawing() = default;

    /// Places the drawing's widgets over the view's rectangle.
    virtual void setGeometry(const QRect &rect) = 0;
    /// Builds the picture afresh from the settings for the view's size, at the growth given.
    virtual void build(const QSize &size, double phaseY) = 0;
    /// Grows the values to the share given, 0 to 1.
    virtual void applyPhase(double phaseY) = 0;

    // What the picture shows (see ChartView).
    virtual std::pair<double, double> valueRange() const = 0;
    virtual QStringList valueTexts() const = 0;
    /// Where the value texts are written, in the order of `valueTexts`.
    virtual QList<QRectF> valueLabelRects() const = 0;
    virtual QStringList xAxisLabels() const = 0;
    /// Where the X axis's labels are written, kept whole inside `area`.
    virtual QList<QRectF> xAxisLabelRects(const QRectF &area) const = 0;
    virtual QStringList legendLabels() const = 0;
    virtual QRectF plotArea() const = 0;
};

/// The chart drawing is a module of its own, opened when the first chart is made: Qt Charts pulls in Qt
/// OpenGL and its widgets, some thirteen thousand relocations at load, which the launch would otherwise
/// pay before the first window for a screen it may never show.
class ChartDrawingModule
{
public:
    /// The C entry the module exports: makes a drawing whose widgets are children of `view`, reading
    /// `settings` (which outlive it) and asking `host` to build before it paints. The drawing is the
    /// caller's and is deleted through its virtual destructor.
    static constexpr char EntryPoint[] = "velmorant_make_chart_drawing_v1";
    using MakeDrawing
        = ChartDrawing *(*)(QWidget *view, const ChartDrawing::Host *host, const ChartSettings *settings);

    /// Where the app looks for the module: beside the installed app first, then in the build tree.
    static QStringList searchPaths();
    /// Opens the first module found on `paths` (it stays loaded) and gives its drawing maker; null, with
    /// the reason in `error`, when no module opens.
    static MakeDrawing load(const QStringList &paths = searchPaths(), QString *error = nullptr);
    /// The app's drawing maker: the module is opened on the first call. Without it, null, and a warning
    /// says why once; charts then stay empty.
    static MakeDrawing shared();
};

} // namespace velmorant::platform::uik
