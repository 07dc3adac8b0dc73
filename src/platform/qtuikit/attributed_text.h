#pragma once

#include "ui_font.h"

#include <QColor>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTextDocument;

namespace velmorant::platform::uik {

/// What a run of text may set; what it leaves unset comes from the view that shows it.
struct TextRunAttributes
{
    // Initialised members, so that a run may name only what it sets: {.foregroundColor = red}.
    std::optional<UIFont> font {};
    std::optional<QColor> foregroundColor {};
    /// Bold or regular weight over whichever font the run ends up with.
    std::optional<bool> bold {};

    friend bool operator==(const TextRunAttributes &, const TextRunAttributes &) = default;
};

/// Plain text with attributes over ranges of it, as labels show it: the text is never read as markup,
/// whatever it holds. Positions and lengths count UTF-16 units. A value; cheap to build in a cell.
class AttributedText
{
public:
    struct Run
    {
        qsizetype start = 0;
        qsizetype length = 0;
        TextRunAttributes attributes;

        friend bool operator==(const Run &, const Run &) = default;
    };

    AttributedText() = default;
    explicit AttributedText(const QString &string, const TextRunAttributes &attributes = {});

    const QString &string() const { return m_string; }
    qsizetype length() const { return m_string.size(); }
    /// Sets each attribute given over the range and keeps the others; the range is cut to the text.
    void addAttributes(const TextRunAttributes &attributes, qsizetype start, qsizetype length);
    /// The part of the text in the range (cut to the text), with its attributes.
    AttributedText mid(qsizetype start, qsizetype length) const;
    /// Adds the string at the end, with the attributes given.
    void append(const QString &string, const TextRunAttributes &attributes);
    /// The attributes of the unit at the index; none outside the text.
    TextRunAttributes attributesAt(qsizetype index) const;
    /// The runs in order, each as long as its attributes stay the same; none for an empty text.
    const std::vector<Run> &runs() const { return m_runs; }

    /// A document of the text, in the font and colour of the view for what the runs leave unset, aligned
    /// within the width (none: as wide as its longest line) and wrapped to it when asked. It loads nothing,
    /// and holds the text as plain text.
    std::unique_ptr<QTextDocument> document(const UIFont &font, const QColor &color, Qt::Alignment alignment,
                                            std::optional<qreal> width, bool wraps) const;

private:
    void splitAt(qsizetype position);
    void mergeEqualNeighbours();

    QString m_string;
    std::vector<Run> m_runs;
};

/// The height of the first `lines` lines of a laid-out document (all of them for 0).
qreal heightOfLines(const QTextDocument &document, int lines);

} // namespace velmorant::platform::uik
