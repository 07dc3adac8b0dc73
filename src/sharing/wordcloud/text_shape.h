#pragma once

#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class QPainter;

namespace velmorant {

/// One line of text in one of the app's fonts, shaped once and scaled to any pixel size: the fonts are
/// used unhinted, so advances, glyph boxes and line metrics grow linearly with the size, and the box the
/// layout measures, the glyph rectangles it keeps free and the ink the drawing puts down agree at every
/// size. Immutable; shared between copies of a word.
class TextShape
{
public:
    /// The shape of `text` in the font the registry names `fontName`; none for a name it does not know.
    static std::shared_ptr<const TextShape> make(const QString &text, const QString &fontName);

    const QString &text() const { return m_text; }
    const QString &fontName() const { return m_fontName; }
    /// The size of the text's line (advance width, ascent plus descent) at `pixelSize`, not rounded.
    QSizeF size(qreal pixelSize) const { return {m_width * pixelSize, m_height * pixelSize}; }
    qreal ascent(qreal pixelSize) const { return m_ascent * pixelSize; }
    /// The glyphs' bounding rectangles at `pixelSize`, relative to the top-left corner of the line, y down.
    /// Glyphs without ink (spaces) have none.
    std::vector<QRectF> glyphRects(qreal pixelSize) const;
    /// Draws the line with its top-left corner at `topLeft` in the painter's pen colour.
    void draw(QPainter &painter, const QPointF &topLeft, qreal pixelSize) const;

private:
    struct Run
    {
        QRawFont font; // at the reference size
        QList<quint32> glyphs;
        QList<QPointF> positions; // per unit of pixel size, baseline at y 0
        std::vector<QRectF> boxes; // per unit of pixel size, relative to the line's top-left corner
    };

    QString m_text;
    QString m_fontName;
    qreal m_width = 0; // all per unit of pixel size
    qreal m_height = 0;
    qreal m_ascent = 0;
    std::vector<Run> m_runs;
};

} // namespace velmorant
