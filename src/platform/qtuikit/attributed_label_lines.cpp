#include "attributed_label_lines.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>
#include <optional>

namespace velmorant::platform::uik {

namespace {
const QString kEllipsis(QChar(0x2026));

/// One line of a laid-out document, counted over all its blocks.
struct DocumentLine
{
    QTextLine line;
    QString blockText;
    qsizetype blockPosition = 0;
    qreal top = 0;

    qsizetype start() const { return blockPosition + line.textStart(); }
    qsizetype end() const { return start() + line.textLength(); }
    QString text() const
    {
        QString text = blockText.mid(line.textStart(), line.textLength());
        // A wrapped line keeps the blank it broke at; it is not shown.
        while (text.endsWith(u' '))
            text.chop(1);
        return text;
    }
};

std::optional<DocumentLine> lineAt(const QTextDocument &document, int index)
{
    if (index < 0)
        return std::nullopt;
    int seen = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        const int count = layout ? layout->lineCount() : 0;
        if (index < seen + count) {
            const QRectF box = document.documentLayout()->blockBoundingRect(block);
            const QTextLine line = layout->lineAt(index - seen);
            return DocumentLine {line, block.text(), block.position(), box.top() + line.y()};
        }
        seen += count;
    }
    return std::nullopt;
}

/// The lines of the laid-out document (the document's own count is of its blocks).
int lineCount(const QTextDocument &document)
{
    document.size(); // lays it out
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        count += block.layout() ? block.layout()->lineCount() : 0;
    return count;
}

/// The text from the position on, as one line: its line breaks become blanks.
AttributedText runOn(const AttributedText &text, qsizetype from)
{
    AttributedText line;
    const AttributedText rest = text.mid(from, text.length() - from);
    for (const AttributedText::Run &run : rest.runs()) {
        QString part = rest.string().mid(run.start, run.length);
        for (QChar &c : part) {
            if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = u' ';
        }
        line.append(part, run.attributes);
    }
    return line;
}

/// The first `length` units of the line, without the blanks they end with, and the ellipsis.
AttributedText cutWithEllipsis(const AttributedText &line, qsizetype length)
{
    while (length > 0 && line.string().at(length - 1).isSpace())
        --length;
    AttributedText cut = line.mid(0, length);
    cut.append(kEllipsis, line.attributesAt(std::max<qsizetype>(length - 1, 0)));
    return cut;
}
} // namespace

AttributedLabelLines::AttributedLabelLines(const AttributedText &text, const UIFont &font, const QColor &color,
                                           Qt::Alignment alignment, const QRectF &rect, int maximumLines)
    : m_rect(rect)
    , m_document(text.document(font, color, alignment, rect.width(), maximumLines != 1))
{
    const int count = lineCount(*m_document);
    int shown = maximumLines > 0 ? std::min(maximumLines, count) : count;
    while (shown > 1 && heightOfLines(*m_document, shown) > rect.height())
        --shown;
    m_wholeLines = shown;
    m_height = heightOfLines(*m_document, shown);
    const std::optional<DocumentLine> last = lineAt(*m_document, shown - 1);
    if (!last)
        return;
    // Line breaks and blanks alone after the last line are no text left over, as for plain text.
    const bool leftOver = !text.string().mid(last->end()).trimmed().isEmpty();
    const bool tooWide = last->line.naturalTextWidth() > rect.width();
    if (!leftOver && !tooWide)
        return;

    // The last line takes in as much of the rest as fits before the ellipsis.
    const AttributedText rest = runOn(text, last->start());
    const auto restDocument = rest.document(font, color, alignment, std::nullopt, false);
    restDocument->idealWidth(); // lays it out
    const QTextLayout *restLayout = restDocument->begin().layout();
    const qreal room = rect.width() - QFontMetricsF(font.qfont()).horizontalAdvance(kEllipsis);
    int cut = room > 0 ? restLayout->lineAt(0).xToCursor(room, QTextLine::CursorBetweenCharacters) : 0;
    for (;;) {
        m_cutLine = cutWithEllipsis(rest, cut).document(font, color, alignment, rect.width(), false);
        // The ellipsis may be wider in the letters' own font, bold for one.
        if (cut <= 0 || m_cutLine->idealWidth() <= rect.width())
            break;
        cut = restLayout->previousCursorPosition(cut);
    }
    m_wholeLines = shown - 1;
    m_cutLineTop = last->top;
}

AttributedLabelLines::~AttributedLabelLines() = default;

QStringList AttributedLabelLines::lines() const
{
    QStringList lines;
    for (int i = 0; i < m_wholeLines; ++i) {
        if (const std::optional<DocumentLine> line = lineAt(*m_document, i))
            lines.append(line->text());
    }
    if (m_cutLine)
        lines.append(m_cutLine->toPlainText());
    return lines;
}

void AttributedLabelLines::draw(QPainter &painter) const
{
    const qreal top = m_rect.top() + std::round((m_rect.height() - m_height) / 2);
    painter.save();
    painter.setClipRect(m_rect.intersected(QRectF(m_rect.left(), top, m_rect.width(), m_height)),
                        Qt::IntersectClip);
    painter.translate(m_rect.left(), top);
    if (m_wholeLines > 0) {
        painter.save();
        painter.setClipRect(QRectF(0, 0, m_rect.width(), heightOfLines(*m_document, m_wholeLines)),
                            Qt::IntersectClip);
        m_document->drawContents(&painter);
        painter.restore();
    }
    if (m_cutLine) {
        painter.translate(0, m_cutLineTop);
        m_cutLine->drawContents(&painter);
    }
    painter.restore();
}

} // namespace velmorant::platform::uik
