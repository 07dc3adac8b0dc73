/*
 * Implements a chart view that keeps its settings in m_settings and hands them to a drawing made
 * by a maker function, which is resolved once from a loadable charts module. Setters, and the
 * non-const axis and legend accessors, only store the value and mark the view dirty. Layout,
 * painting and the read accessors then call rebuild, which skips the costly build when the size
 * and settings equal those last built. The Y growth phase comes from the Animator and reaches the
 * drawing through applyPhase, or is carried into the next build while the view is dirty.
 */
#include "chart_view.h"

#include "platform/foundation/loadable_module.h"
#include "platform/qtuikit/animator.h"

#include <QLoggingCategory>
#include <QPointer>
#include <mutex>

namespace velmorant::platform::uik {

namespace {

Q_LOGGING_CATEGORY(lcCharts, "velmorant.charts")

bool g_animationsEnabled = true;

// Each call returns a new font with a 10-pixel size, one for each axis and the legend.
QFont defaultChartFont()
{
    QFont font;
    font.setPixelSize(10);
    return font;
}

} // namespace

QStringList ChartDrawingModule::searchPaths()
{
    return LoadableModule::searchPaths(QStringLiteral(VELMORANT_CHARTS_MODULE_FILE_NAME),
                                       QStringLiteral(VELMORANT_CHARTS_MODULE_BUILD_PATH));
}

ChartDrawingModule::MakeDrawing ChartDrawingModule::load(const QStringList &paths, QString *error)
{
    // The entry point that resolve finds is reinterpreted as the maker; a null result means no
    // charts module, and views made with it stay empty.
    return reinterpret_cast<MakeDrawing>(LoadableModule::resolve(paths, EntryPoint, error));
}

ChartDrawingModule::MakeDrawing ChartDrawingModule::shared()
{
    // call_once loads the module once per process, even from several threads. A failed load is
    // never retried, so every later view gets the same null maker after a single warning.
    static std::once_flag opened;
    static MakeDrawing make = nullptr;
    std::call_once(opened, [] {
        QString error;
        make = load(searchPaths(), &error);
        if (!make)
            qCWarning(lcCharts).noquote()
                << "Charts are unavailable:" << error << "- their areas stay empty.";
    });
    return make;
}

const std::array<QColor, 4> &ChartView::standardPalette()
{
    return standardChartPalette();
}

QColor ChartView::paletteColor(int index)
{
    return chartPaletteColor(index);
}

void ChartView::setAnimationsEnabled(bool enabled)
{
    g_animationsEnabled = enabled;
}

bool ChartView::animationsEnabled()
{
    return g_animationsEnabled;
}

ChartView::ChartView(const QRectF &frame, QWidget *parent, ChartDrawingModule::MakeDrawing makeDrawing)
    : UIView(frame, parent)
{
    m_settings.xAxis.labelFont = defaultChartFont();
    m_settings.leftAxis.labelFont = defaultChartFont();
    m_settings.rightAxis.labelFont = defaultChartFont();
    m_settings.legend.font = defaultChartFont();
    // Without a maker m_drawing stays null, and the read accessors fall back to empty results or
    // the range 0 to 1.
    if (makeDrawing)
        m_drawing.reset(makeDrawing(this, this, &m_settings));
    // The first build waits for a layout that gives a size, since rebuild does nothing while the
    // rect is empty.
    setNeedsLayout();
}

ChartView::~ChartView() = default;

ChartAxis &ChartView::xAxis()
{
    // The view cannot see changes made through the returned reference, so it marks itself dirty
    // first. Even a call that only reads leads to a rebuild check at the next layout, where the
    // settings comparison keeps an unchanged chart from being built again.
    settingsChanged();
    return m_settings.xAxis;
}

ChartAxis &ChartView::leftAxis()
{
    settingsChanged();
    return m_settings.leftAxis;
}

ChartAxis &ChartView::rightAxis()
{
    settingsChanged();
    return m_settings.rightAxis;
}

ChartLegend &ChartView::legend()
{
    settingsChanged();
    return m_settings.legend;
}

void ChartView::setViewPortOffsets(qreal left, qreal top, qreal right, qreal bottom)
{
    m_settings.viewPortOffsets = ChartOffsets {left, top, right, bottom};
    settingsChanged();
}

void ChartView::setExtraOffsets(qreal left, qreal top, qreal right, qreal bottom)
{
    m_settings.extraOffsets = {left, top, right, bottom};
    settingsChanged();
}

void ChartView::setDrawGridBackground(bool draw)
{
    m_settings.drawGridBackground = draw;
    settingsChanged();
}

void ChartView::setGridBackgroundColor(const QColor &color)
{
    m_settings.gridBackgroundColor = color;
    settingsChanged();
}

void ChartView::setDescriptionEnabled(bool enabled)
{
    m_settings.descriptionEnabled = enabled;
    settingsChanged();
}

void ChartView::setDescriptionText(const QString &text)
{
    m_settings.descriptionText = text;
    settingsChanged();
}

void ChartView::setDragEnabled(bool enabled)
{
    m_settings.dragEnabled = enabled;
    settingsChanged();
}

void ChartView::setScaleEnabled(bool enabled)
{
    m_settings.scaleEnabled = enabled;
    settingsChanged();
}

void ChartView::setPinchZoomEnabled(bool enabled)
{
    m_settings.pinchZoomEnabled = enabled;
    settingsChanged();
}

void ChartView::setData(ChartData data)
{
    m_settings.data = std::move(data);
    settingsChanged();
}

void ChartView::animateY(Duration duration)
{
    AnimationOptions options;
    options.curve = AnimationCurve::easeInOut();
    options.target = this;
    options.property = QStringLiteral("animateY");
    // The progress callback may outlive the view; the guarded pointer makes it return instead of
    // touching a destroyed object.
    QPointer<ChartView> self(this);
    // Without animations the growth takes no time, which also ends one still running.
    Animator::shared().animateProgress(g_animationsEnabled ? duration : Duration::zero(), options,
                                       [self](double progress) {
                                           if (!self)
                                               return;
                                           // The phase is stored before it is applied, so a view
                                           // that is still dirty keeps it for its next build.
                                           self->m_phaseY = progress;
                                           self->applyPhase();
                                       });
}

void ChartView::notifyDataSetChanged()
{
    m_dirty = true;
    // always forces a build even when size and settings are unchanged. With no drawing or no size
    // yet, the view only stays dirty.
    rebuild(true);
}

void ChartView::settingsChanged()
{
    m_dirty = true;
    // Several setters in a row lead to a single build at the next layout.
    setNeedsLayout();
}

void ChartView::layoutSubviews()
{
    if (m_drawing)
        m_drawing->setGeometry(rect());
    // The plot area follows the size: a chart built for another size is built again.
    if (m_dirty || rect().size() != m_builtSize)
        rebuild();
}

void ChartView::paintEvent(QPaintEvent *event)
{
    // Settings made since the last layout show in this picture, even when no turn of the run loop has
    // laid the chart out yet.
    buildIfNeeded();
    UIView::paintEvent(event);
}

void ChartView::buildIfNeeded() const
{
    // const_cast lets the const readers build on demand, so they report the current settings
    // instead of stale ones.
    if (m_dirty)
        const_cast<ChartView *>(this)->rebuild();
}

std::pair<double, double> ChartView::valueRange() const
{
    buildIfNeeded();
    return m_drawing ? m_drawing->valueRange() : std::pair(0.0, 1.0);
}

QStringList ChartView::valueTexts() const
{
    buildIfNeeded();
    return m_drawing ? m_drawing->valueTexts() : QStringList();
}

QList<QRectF> ChartView::valueLabelRects() const
{
    buildIfNeeded();
    return m_drawing ? m_drawing->valueLabelRects() : QList<QRectF>();
}

QStringList ChartView::xAxisLabels() const
{
    buildIfNeeded();
    return m_drawing ? m_drawing->xAxisLabels() : QStringList();
}

QList<QRectF> ChartView::xAxisLabelRects() const
{
    return m_drawing ? m_drawing->xAxisLabelRects(QRectF(rect())) : QList<QRectF>();
}

QStringList ChartView::legendLabels() const
{
    buildIfNeeded();
    return m_drawing ? m_drawing->legendLabels() : QStringList();
}

QRectF ChartView::plotArea() const
{
    buildIfNeeded();
    return m_drawing ? m_drawing->plotArea() : QRectF();
}

void ChartView::applyPhase()
{
    // A chart still to be built takes the phase when it is.
    if (m_dirty || !m_drawing)
        return;
    // Recording the phase shown lets rebuild tell whether an unchanged chart still needs a newer
    // phase.
    m_drawnPhaseY = m_phaseY;
    m_drawing->applyPhase(m_phaseY);
}

void ChartView::rebuild(bool always)
{
    // A chart is built for a size; none yet waits for the first layout that gives one.
    if (!m_drawing || rect().isEmpty()) {
        m_dirty = true;
        return;
    }
    m_dirty = false;
    // Settings are made anew each time a screen shows; building a drawing costs milliseconds, comparing
    // the settings microseconds.
    if (!always && m_buildCount > 0 && rect().size() == m_builtSize && m_settings == m_builtSettings) {
        if (m_drawnPhaseY != m_phaseY)
            applyPhase();
        return;
    }
    m_builtSize = rect().size();
    // Later calls compare against this copy, which also keeps alive the data the drawing points
    // into after equal data replaced m_settings.data.
    m_builtSettings = m_settings;
    ++m_buildCount;
    // The build takes the current phase itself, so no separate applyPhase is needed afterwards.
    m_drawnPhaseY = m_phaseY;
    m_drawing->build(m_builtSize, m_phaseY);
}

} // namespace velmorant::platform::uik
