/*
 * Shapes a line of text once at a 256-pixel reference size and stores its metrics, glyph positions
 * and ink boxes divided by that size, so that any pixel size is a single multiplication. make does
 * the shaping through QTextLayout. glyphRects and draw only scale the stored values: the
 * rectangles are relative to the line's top-left corner, and the drawing starts from a baseline
 * placed at the ascent.
 */
#include "text_shape.h"

#include "platform/foundation/font_registry.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

namespace velmorant {

namespace {
// Large enough that rounding in the font engine is far below a pixel once scaled down.
constexpr qreal referenceSize = 256;
} // namespace

std::shared_ptr<const TextShape> TextShape::make(const QString &text, const QString &fontName)
{
    const auto font = platform::FontRegistry::font(fontName, referenceSize);
    if (!font)
        return nullptr;
    auto shape = std::make_shared<TextShape>();
    shape->m_text = text;
    shape->m_fontName = fontName;

    QTextLayout layout(text, *font);
    QTextOption option;
    // Design metrics and no wrapping keep one unhinted line whose advances scale linearly with
    // size.
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // Without a valid line the shape keeps zero size and no runs, so it measures empty and draws
    // nothing.
    if (!line.isValid())
        return shape;
    line.setPosition(QPointF(0, 0));
    constexpr qreal k = 1 / referenceSize;
    shape->m_width = line.naturalTextWidth() * k;
    shape->m_ascent = line.ascent() * k;
    shape->m_height = (line.ascent() + line.descent()) * k;
    const qreal baseline = line.ascent();
    for (const QGlyphRun &glyphRun : line.glyphRuns()) {
        Run run;
        run.font = glyphRun.rawFont();
        run.glyphs = glyphRun.glyphIndexes();
        const QList<QPointF> positions = glyphRun.positions();
        run.positions.reserve(positions.size());
        run.boxes.reserve(positions.size());
        for (qsizetype i = 0; i < positions.size(); ++i) {
            // Glyph run positions are on the baseline of a line placed at y 0.
            const QPointF p(positions[i].x(), positions[i].y() - baseline);
            run.positions.append(p * k);
            const QRectF box = run.font.boundingRect(run.glyphs[i]);
            if (box.isEmpty())
                continue;
            // Adding the baseline back moves the box from baseline coordinates to coordinates from
            // the line's top-left corner.
            run.boxes.push_back(QRectF((p.x() + box.x()) * k, (p.y() + baseline + box.y()) * k,
                                       box.width() * k, box.height() * k));
        }
        shape->m_runs.push_back(std::move(run));
    }
    return shape;
}

std::vector<QRectF> TextShape::glyphRects(qreal pixelSize) const
{
    std::vector<QRectF> rects;
    for (const Run &run : m_runs) {
        for (const QRectF &b : run.boxes)
            rects.emplace_back(b.x() * pixelSize, b.y() * pixelSize, b.width() * pixelSize,
                               b.height() * pixelSize);
    }
    return rects;
}

void TextShape::draw(QPainter &painter, const QPointF &topLeft, qreal pixelSize) const
{
    if (pixelSize <= 0)
        return;
    // Example: at pixelSize 64 with an ascent of 0.9 per unit, the baseline lies 57.6 below
    // topLeft.
    const QPointF baseline = topLeft + QPointF(0, m_ascent * pixelSize);
    for (const Run &run : m_runs) {
        QRawFont font = run.font;
        // The run's font is copied and resized on each call, so the stored reference-size font is
        // never changed.
        font.setPixelSize(pixelSize);
        QList<QPointF> positions;
        positions.reserve(run.positions.size());
        for (const QPointF &p : run.positions)
            positions.append(p * pixelSize);
        QGlyphRun glyphs;
        glyphs.setRawFont(font);
        glyphs.setGlyphIndexes(run.glyphs);
        glyphs.setPositions(positions);
        painter.drawGlyphRun(baseline, glyphs);
    }
}

} // namespace velmorant
