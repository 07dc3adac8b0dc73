#pragma once

#include "attributed_text.h"

#include <QRectF>
#include <QStringList>
#include <memory>

class QPainter;
class QTextDocument;

namespace velmorant::platform::uik {

/// Attributed text broken into the lines a label shows, as plain text is (LabelLines): no more lines than
/// allowed nor than the label holds whole, and the last one cut at its tail with an ellipsis when text is
/// left over or the line is wider than the label. The runs keep their attributes; the ellipsis takes those
/// of the letter before it.
class AttributedLabelLines
{
public:
    /// `maximumLines` 0 allows any number of lines; 1 never wraps.
    AttributedLabelLines(const AttributedText &text, const UIFont &font, const QColor &color,
                         Qt::Alignment alignment, const QRectF &rect, int maximumLines);
    ~AttributedLabelLines();
    AttributedLabelLines(const AttributedLabelLines &) = delete;
    AttributedLabelLines &operator=(const AttributedLabelLines &) = delete;

    /// The shown lines, as they are drawn.
    QStringList lines() const;
    /// From the top of the first line to the bottom of the last.
    qreal height() const { return m_height; }
    /// Draws the lines centred vertically in the label's rectangle, and nothing outside it.
    void draw(QPainter &painter) const;

private:
    QRectF m_rect;
    std::unique_ptr<QTextDocument> m_document;
    /// The lines drawn as the whole text lays them out: every shown line, or those above the cut one.
    int m_wholeLines = 0;
    /// The last shown line, cut and ended with the ellipsis; none when nothing is cut.
    std::unique_ptr<QTextDocument> m_cutLine;
    qreal m_cutLineTop = 0;
    qreal m_height = 0;
};

} // namespace velmorant::platform::uik
