#pragma once

#include <QFont>
#include <QList>
#include <QString>

class QPainter;
class QRectF;

namespace velmorant::platform::uik {

/// Plain text broken into the lines a label shows, as a phone's label does: wrapped at word boundaries
/// (inside a word only when it is wider than the line), at most as many lines as allowed, and the last one
/// cut with an ellipsis when text is left over. A line break in the text starts a new line.
class LabelLines
{
public:
    /// `maximumLines` 0 allows any number of lines.
    LabelLines(const QString &text, const QFont &font, qreal width, int maximumLines);

    /// The lines of a label of that height: no more than it holds whole (one at least), so that no line is
    /// drawn cut.
    static LabelLines fitting(const QString &text, const QFont &font, const QRectF &rect, int maximumLines);

    const QList<QString> &lines() const { return m_lines; }
    /// From the top of the first line to the bottom of the last.
    qreal height() const;
    /// The widest line's width.
    qreal width() const { return m_width; }

    /// Draws the lines centred vertically in the rectangle, each aligned as the flags say.
    void draw(QPainter &painter, const QRectF &rect, Qt::Alignment alignment) const;

private:
    QFont m_font;
    QList<QString> m_lines;
    qreal m_width = 0;
    qreal m_lineHeight = 0;
    qreal m_lineSpacing = 0;
};

} // namespace velmorant::platform::uik
