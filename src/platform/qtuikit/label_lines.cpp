#include "label_lines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace velmorant::platform::uik {

LabelLines::LabelLines(const QString &text, const QFont &font, qreal width, int maximumLines)
    : m_font(font)
{
    const QFontMetricsF metrics(font);
    m_lineHeight = metrics.height();
    m_lineSpacing = metrics.lineSpacing();
    const qreal lineWidth = std::max<qreal>(width, 1);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Where each shown line starts in the text, so that the last one can take in whatever is left over.
    QList<qsizetype> starts;
    bool leftOver = false;
    qsizetype paragraphStart = 0;
    const QStringList paragraphs = text.split(u'\n');
    for (const QString &paragraph : paragraphs) {
        if (maximumLines > 0 && m_lines.size() == maximumLines) {
            leftOver = true;
            break;
        }
        if (paragraph.isEmpty()) {
            starts.append(paragraphStart);
            m_lines.append(QString());
        } else {
            QTextLayout layout(paragraph, font);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                if (maximumLines > 0 && m_lines.size() == maximumLines) {
                    leftOver = true;
                    break;
                }
                line.setLineWidth(lineWidth);
                starts.append(paragraphStart + line.textStart());
                m_lines.append(paragraph.mid(line.textStart(), line.textLength()));
            }
            layout.endLayout();
        }
        if (leftOver)
            break;
        paragraphStart += paragraph.size() + 1;
    }
    // Line breaks and blanks alone after the last line are no text left over: a short text followed by
    // line breaks, to stand at the top of its label, shows no ellipsis.
    if (leftOver && !m_lines.isEmpty() && !text.mid(paragraphStart).trimmed().isEmpty()) {
        QString rest = text.mid(starts.last()).simplified();
        m_lines.last() = metrics.elidedText(rest, Qt::ElideRight, lineWidth);
    }
    for (QString &line : m_lines) {
        // A wrapped line keeps the blank it broke at; it takes no room.
        while (line.endsWith(u' '))
            line.chop(1);
        m_width = std::max(m_width, metrics.horizontalAdvance(line));
    }
}

LabelLines LabelLines::fitting(const QString &text, const QFont &font, const QRectF &rect, int maximumLines)
{
    const QFontMetricsF metrics(font);
    // n lines take (n - 1) spacings and one line's height.
    const int whole
        = std::max(1, int(std::floor((rect.height() - metrics.height()) / metrics.lineSpacing() + 1e-6)) + 1);
    return LabelLines(text, font, rect.width(), maximumLines > 0 ? std::min(maximumLines, whole) : whole);
}

qreal LabelLines::height() const
{
    return m_lines.isEmpty() ? 0 : (m_lines.size() - 1) * m_lineSpacing + m_lineHeight;
}

void LabelLines::draw(QPainter &painter, const QRectF &rect, Qt::Alignment alignment) const
{
    painter.setFont(m_font);
    qreal top = rect.top() + std::round((rect.height() - height()) / 2);
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    for (const QString &line : m_lines) {
        painter.drawText(QRectF(rect.left(), top, rect.width(), m_lineHeight), int(horizontal | Qt::AlignTop),
                         line);
        top += m_lineSpacing;
    }
}

} // namespace velmorant::platform::uik
