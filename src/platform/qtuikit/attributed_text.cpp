/*
 * Keeps a string together with an ordered list of runs that cover it end to end, each run holding
 * the attributes of its range. The constructor, append and addAttributes keep the runs contiguous,
 * and mergeEqualNeighbours fuses neighbours with equal attributes after each change. addAttributes
 * first splits runs at the range's edges, then overwrites only the attributes given. document
 * turns the runs into a QTextDocument by inserting each run's characters with its own character
 * format, and heightOfLines measures the laid-out lines of such a document.
 */
#include "attributed_text.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace velmorant::platform::uik {

AttributedText::AttributedText(const QString &string, const TextRunAttributes &attributes)
    : m_string(string)
{
    // An empty string gets no runs, so a zero-length run is never created.
    if (!m_string.isEmpty())
        m_runs.push_back(Run {0, m_string.size(), attributes});
}

// Cuts the run that strictly contains the position into two with the same attributes, e.g. {0, 10}
// split at 4 gives {0, 4} and {4, 6}; a position on a run boundary, at 0, at the end or outside
// the text changes nothing.
void AttributedText::splitAt(qsizetype position)
{
    for (auto it = m_runs.begin(); it != m_runs.end(); ++it) {
        if (position > it->start && position < it->start + it->length) {
            Run tail {position, it->start + it->length - position, it->attributes};
            it->length = position - it->start;
            // The insert may invalidate the iterator, so the loop returns at once.
            m_runs.insert(it + 1, tail);
            return;
        }
    }
}

// Since the runs are contiguous, adding the lengths is enough: {0, 4, A} and {4, 6, A} become {0,
// 10, A}.
void AttributedText::mergeEqualNeighbours()
{
    std::vector<Run> merged;
    for (const Run &run : m_runs) {
        if (!merged.empty() && merged.back().attributes == run.attributes)
            merged.back().length += run.length;
        else
            merged.push_back(run);
    }
    m_runs = std::move(merged);
}

void AttributedText::addAttributes(const TextRunAttributes &attributes, qsizetype start, qsizetype length)
{
    // A negative length counts as 0 and the range is clipped to the text: with 10 units, start -3
    // and length 5 give start 0 and end 2.
    const qsizetype end = std::clamp(start + std::max(length, qsizetype(0)), qsizetype(0), m_string.size());
    start = std::clamp(start, qsizetype(0), end);
    if (start == end)
        return;
    // After both splits, a run boundary lies at start and at end, so each run is either wholly
    // inside the range or wholly outside it.
    splitAt(start);
    splitAt(end);
    for (Run &run : m_runs) {
        if (run.start < start || run.start >= end)
            continue;
        // Only attributes set in the argument overwrite, so this can set attributes but never
        // clear one.
        if (attributes.font)
            run.attributes.font = attributes.font;
        if (attributes.foregroundColor)
            run.attributes.foregroundColor = attributes.foregroundColor;
        // bold is tested for being set, not for being true, so a given false still makes the range
        // regular weight.
        if (attributes.bold)
            run.attributes.bold = attributes.bold;
    }
    // Writing attributes may make neighbouring runs equal.
    mergeEqualNeighbours();
}

AttributedText AttributedText::mid(qsizetype start, qsizetype length) const
{
    const qsizetype end = std::clamp(start + std::max(length, qsizetype(0)), qsizetype(0), m_string.size());
    start = std::clamp(start, qsizetype(0), end);
    AttributedText part;
    part.m_string = m_string.mid(start, end - start);
    // Each run is cut to [start, end) and shifted by -start: runs {0, 4, A} and {4, 6, B} with
    // mid(2, 5) give {0, 2, A} and {2, 3, B}.
    for (const Run &run : m_runs) {
        const qsizetype from = std::max(run.start, start);
        const qsizetype to = std::min(run.start + run.length, end);
        if (from < to)
            part.m_runs.push_back(Run {from - start, to - from, run.attributes});
    }
    return part;
}

void AttributedText::append(const QString &string, const TextRunAttributes &attributes)
{
    if (string.isEmpty())
        return;
    // The run starts at the old length, so it must be pushed before the string grows.
    m_runs.push_back(Run {m_string.size(), string.size(), attributes});
    m_string += string;
    mergeEqualNeighbours();
}

// Linear search; an index outside the text returns attributes with nothing set.
TextRunAttributes AttributedText::attributesAt(qsizetype index) const
{
    for (const Run &run : m_runs) {
        if (index >= run.start && index < run.start + run.length)
            return run.attributes;
    }
    return {};
}

std::unique_ptr<QTextDocument> AttributedText::document(const UIFont &font, const QColor &color,
                                                        Qt::Alignment alignment, std::optional<qreal> width,
                                                        bool wraps) const
{
    auto document = std::make_unique<QTextDocument>();
    // With no margin, the text starts at the document's top-left instead of inset by Qt's default
    // margin.
    document->setDocumentMargin(0);
    document->setDefaultFont(font.qfont());
    // Only the horizontal bits reach the text option; vertical placement is left to the caller.
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    // Word boundaries come first, but a word wider than the width still breaks anywhere.
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    document->setDefaultTextOption(option);
    QTextCursor cursor(document.get());
    for (const Run &run : m_runs) {
        QTextCharFormat format;
        // The run's font replaces every font property of the default; bold is applied afterwards,
        // so it overrides that font's weight too.
        if (run.attributes.font)
            format.setFont(run.attributes.font->qfont(), QTextCharFormat::FontPropertiesAll);
        if (run.attributes.bold)
            format.setFontWeight(*run.attributes.bold ? QFont::Bold : QFont::Normal);
        format.setForeground(run.attributes.foregroundColor.value_or(color));
        // insertText takes the characters as they are: nothing in them is read as markup.
        cursor.insertText(m_string.mid(run.start, run.length), format);
    }
    // Without a width, the text width stays unset, and lines never wrap; a negative width is
    // clamped to 0.
    if (width)
        document->setTextWidth(std::max<qreal>(0, *width));
    return document;
}

// Walks blocks and their lines, and the bottom of a line is its block's top plus the line's y and
// height. For 2 lines with a 16-high line at block top 0 and another at block top 16, the result
// is 32. Fewer lines than asked give the bottom of the last one, and none gives 0.
qreal heightOfLines(const QTextDocument &document, int lines)
{
    if (lines <= 0)
        return document.size().height();
    int seen = 0;
    qreal bottom = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF box = document.documentLayout()->blockBoundingRect(block);
        const QTextLayout *layout = block.layout();
        // A block without a layout contributes no lines.
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            bottom = box.top() + line.y() + line.height();
            if (++seen == lines)
                return bottom;
        }
    }
    return bottom;
}

} // namespace velmorant::platform::uik
