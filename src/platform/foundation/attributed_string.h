#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextDocumentFragment>
#include <memory>
#include <optional>

class QPainter;
class QTextDocument;
class QPointF;
class QSizeF;

namespace velmorant::platform {

enum class TextAlignment { left, center, right, justified, natural };

struct ParagraphStyle
{
    TextAlignment alignment = TextAlignment::natural;
    friend bool operator==(const ParagraphStyle &, const ParagraphStyle &) = default;
};

/// The attributes a run of text may carry. A font's size in points is its Qt pixel size when it has one
/// (the app's fonts do), else its point size.
struct TextAttributes
{
    std::optional<QFont> font;
    std::optional<QColor> foregroundColor;
    std::optional<ParagraphStyle> paragraphStyle;

    bool isEmpty() const { return !font && !foregroundColor && !paragraphStyle; }
};

/// Text with attributes over Qt's rich text. Positions and lengths count UTF-16 code units of
/// `string()`, in which paragraph breaks are "\n". Immutable and cheap to copy.
///
/// Rich text from outside is untrusted: the document that holds it loads nothing except images embedded
/// in the text (data: addresses) and the app's own Qt resources; links are kept as attributes and never
/// followed.
class AttributedString
{
public:
    AttributedString() = default;
    /// Plain text without attributes, kept exactly as given.
    explicit AttributedString(const QString &text);
    /// Reads HTML the way the phone's importer does, without fetching or reading anything it names.
    /// Only inline markup is kept (bold, italic, underline, line and paragraph breaks, links, spans and
    /// fonts with their colours and styles, embedded images, and divs), nested at most 32 deep; other
    /// elements become their text, and scripts, style sheets and titles go with their content. Only the
    /// first 100,000 UTF-16 units of the HTML are read.
    static AttributedString fromHtml(const QString &html);

    const QString &string() const { return m_text; }
    qsizetype length() const { return m_text.size(); }
    /// The attributes of the unit at `index`; none for plain text or an index outside the text.
    TextAttributes attributesAt(qsizetype index) const;
    /// The units from `start` on, `length` of them, with their attributes.
    AttributedString attributedSubstring(qsizetype start, qsizetype length) const;

    /// Draws the text with its top-left corner at `topLeft`, unwrapped except at its own line breaks.
    void draw(QPainter &painter, const QPointF &topLeft) const;
    /// The size `draw` covers.
    QSizeF size() const;
    /// A new document holding the text, for a text view to show. It keeps the import's safety: it loads
    /// nothing the text names (whatever the view that shows it would load), and its links stay attributes.
    std::unique_ptr<QTextDocument> toDocument() const;

private:
    explicit AttributedString(const QTextDocumentFragment &rich);

    QString m_text;
    std::optional<QTextDocumentFragment> m_rich; // none: plain text
};

} // namespace velmorant::platform
