#include "attributed_string.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace velmorant::platform {

namespace {

/// A rich-text document that resolves what its text names (images, style sheets) only from the text
/// itself (data: addresses) and from the app's Qt resources. Anything else gets nothing, and a refused
/// image gets a transparent pixel: given nothing, Qt's image handler would open the named file itself.
class SafeTextDocument final : public QTextDocument
{
public:
    SafeTextDocument()
    {
        setUndoRedoEnabled(false);
        setDocumentMargin(0);
    }

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        const std::optional<QByteArray> bytes = embeddedBytes(name);
        QVariant value;
        if (type == QTextDocument::ImageResource) {
            QImage image = bytes ? QImage::fromData(*bytes) : QImage();
            value = image.isNull() ? refusedImage() : image;
        } else {
            value = bytes.value_or(QByteArray());
        }
        addResource(type, name, value);
        return value;
    }

private:
    static std::optional<QByteArray> embeddedBytes(const QUrl &url)
    {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("data"))
            return dataUrlPayload(url);
        QString resource;
        if (scheme == QLatin1String("qrc"))
            resource = QLatin1Char(':') + url.path();
        else if (scheme.isEmpty() && url.path().startsWith(QLatin1String(":/")))
            resource = url.path();
        if (resource.isEmpty())
            return std::nullopt;
        QFile file(resource);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    static std::optional<QByteArray> dataUrlPayload(const QUrl &url)
    {
        const QByteArray encoded = url.toEncoded(QUrl::RemoveScheme);
        const qsizetype comma = encoded.indexOf(',');
        if (comma < 0)
            return std::nullopt;
        const QByteArray payload = QByteArray::fromPercentEncoding(encoded.mid(comma + 1));
        const bool base64
            = QByteArray::fromPercentEncoding(encoded.left(comma)).toLower().endsWith(";base64");
        return base64 ? QByteArray::fromBase64(payload) : payload;
    }

    static QImage refusedImage()
    {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }
};

/// The markup that rich text from outside may keep: inline styling, line and paragraph breaks, links,
/// and images embedded in the text. Qt lays out other markup (tables above all) in time that grows
/// exponentially with some nestings, so the rest is taken out and only its text stays. "div" is the
/// wrapper that carries default attributes.
bool isKeptTag(QStringView name)
{
    static const QStringList kept {
        QStringLiteral("b"),    QStringLiteral("strong"), QStringLiteral("i"),   QStringLiteral("em"),
        QStringLiteral("u"),    QStringLiteral("br"),     QStringLiteral("p"),   QStringLiteral("a"),
        QStringLiteral("span"), QStringLiteral("font"),   QStringLiteral("img"), QStringLiteral("div"),
    };
    return kept.contains(name);
}

bool isKeptAttribute(QStringView tag, QStringView attribute)
{
    if (attribute == u"style")
        return true;
    if (tag == u"a")
        return attribute == u"href";
    if (tag == u"font")
        return attribute == u"color" || attribute == u"face" || attribute == u"size";
    if (tag == u"p" || tag == u"div")
        return attribute == u"align";
    if (tag == u"img")
        return attribute == u"src" || attribute == u"width" || attribute == u"height";
    return false;
}

/// Kept elements that hold nothing and are never closed.
bool isVoidTag(QStringView name)
{
    return name == u"br" || name == u"img";
}

/// Qt's parser takes time that grows with the number of elements times their nesting (50,000 nested
/// ones took minutes), so kept elements nest at most this deep. Deeper elements are taken out like markup
/// that is not kept, and only their text stays.
constexpr qsizetype MaxKeptDepth = 32;

/// The kept elements that are open at a point of the text, nested the way Qt's parser nests them, and
/// the opening tags taken out for the bound whose closing tags are still to come.
class KeptNesting
{
public:
    /// Whether the opening tag stays.
    bool open(const QString &name)
    {
        if (isVoidTag(name))
            return true;
        if (name == u"p") {
            // A paragraph closes the paragraph it would otherwise be part of, and what is open in that.
            for (qsizetype i = m_open.size() - 1; i >= 0; --i) {
                if (m_open[i] == u"p" || m_open[i] == u"div") {
                    if (m_open[i] == u"p")
                        m_open.resize(i);
                    break;
                }
            }
        }
        if (m_open.size() >= MaxKeptDepth) {
            ++m_removed[name];
            return false;
        }
        m_open.append(name);
        return true;
    }

    /// Whether the closing tag stays: it does unless it closes an opening tag that was taken out. One that
    /// closes nothing stays too; Qt's parser passes over it.
    bool close(const QString &name)
    {
        if (const auto removed = m_removed.find(name); removed != m_removed.end() && *removed > 0) {
            --*removed;
            return false;
        }
        if (const qsizetype i = m_open.lastIndexOf(name); i >= 0)
            m_open.resize(i);
        return true;
    }

private:
    QStringList m_open;
    QHash<QString, qsizetype> m_removed;
};

/// Elements whose content is no text for the reader: it goes with them.
bool dropsContent(QStringView name)
{
    return name == u"script" || name == u"style" || name == u"title";
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

QString escapedAttributeValue(QString value)
{
    return value.replace(u'"', QStringLiteral("&quot;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
}

/// `html` with only the kept markup, in one pass. Text and character references stay as they are.
QString withInlineMarkupOnly(const QString &html)
{
    const qsizetype n = html.size();
    QString result;
    result.reserve(n);
    KeptNesting nesting;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype open = html.indexOf(u'<', i);
        if (open < 0) {
            result += QStringView(html).mid(i);
            break;
        }
        result += QStringView(html).mid(i, open - i);
        i = open + 1;
        if (QStringView(html).mid(open).startsWith(u"<!--")) {
            const qsizetype end = html.indexOf(QStringLiteral("-->"), open + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        if (i < n && (html[i] == u'!' || html[i] == u'?')) { // declarations, processing instructions
            const qsizetype end = html.indexOf(u'>', i);
            i = end < 0 ? n : end + 1;
            continue;
        }
        const bool closing = i < n && html[i] == u'/';
        const qsizetype nameStart = closing ? i + 1 : i;
        if (nameStart >= n || !isAsciiLetter(html[nameStart])) {
            result += QStringLiteral("&lt;");
            continue;
        }
        qsizetype j = nameStart;
        while (j < n && (html[j].isLetterOrNumber() || html[j] == u'-' || html[j] == u':'))
            ++j;
        const QString name = html.mid(nameStart, j - nameStart).toLower();

        // The attributes, up to the ">" that ends the tag (one inside quotes does not).
        QList<std::pair<QString, QString>> attributes;
        while (j < n && html[j] != u'>') {
            if (html[j].isSpace() || html[j] == u'/') {
                ++j;
                continue;
            }
            const qsizetype attributeStart = j;
            while (j < n && !html[j].isSpace() && html[j] != u'=' && html[j] != u'>' && html[j] != u'/')
                ++j;
            QString attribute = html.mid(attributeStart, j - attributeStart).toLower();
            QString value;
            while (j < n && html[j].isSpace())
                ++j;
            if (j < n && html[j] == u'=') {
                ++j;
                while (j < n && html[j].isSpace())
                    ++j;
                if (j < n && (html[j] == u'"' || html[j] == u'\'')) {
                    const QChar quote = html[j];
                    const qsizetype end = html.indexOf(quote, j + 1);
                    const qsizetype stop = end < 0 ? n : end;
                    value = html.mid(j + 1, stop - j - 1);
                    j = end < 0 ? n : end + 1;
                } else {
                    const qsizetype valueStart = j;
                    while (j < n && !html[j].isSpace() && html[j] != u'>')
                        ++j;
                    value = html.mid(valueStart, j - valueStart);
                }
            }
            if (!attribute.isEmpty())
                attributes.append({std::move(attribute), std::move(value)});
        }
        i = j < n ? j + 1 : n; // a tag cut off by the end of the text is dropped

        if (!closing && dropsContent(name)) {
            const qsizetype end = html.indexOf(QStringLiteral("</") + name, i, Qt::CaseInsensitive);
            const qsizetype close = end < 0 ? -1 : html.indexOf(u'>', end);
            i = close < 0 ? n : close + 1;
            continue;
        }
        if (!isKeptTag(name))
            continue;
        if (closing) {
            if (nesting.close(name))
                result += QStringLiteral("</") + name + u'>';
            continue;
        }
        QString tag = u'<' + name;
        bool embeddedImage = false;
        for (const auto &[attribute, value] : attributes) {
            if (!isKeptAttribute(name, attribute))
                continue;
            if (attribute == u"src") {
                embeddedImage = value.trimmed().startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
                if (!embeddedImage)
                    continue;
            }
            tag += u' ' + attribute + QStringLiteral("=\"") + escapedAttributeValue(value) + u'"';
        }
        if ((name == u"img" && !embeddedImage) || !nesting.open(name))
            continue;
        result += tag + u'>';
    }
    return result;
}

/// `text` with each match's `group` replaced by `transform` of it.
template<typename Transform>
QString replaceEach(const QString &text, const QRegularExpression &expression, int group, Transform transform)
{
    QString result;
    qsizetype done = 0;
    for (const QRegularExpressionMatch &match : expression.globalMatch(text)) {
        result += QStringView(text).mid(done, match.capturedStart(group) - done);
        result += transform(match.captured(group));
        done = match.capturedEnd(group);
    }
    result += QStringView(text).mid(done);
    return result;
}

/// HTML beyond this many units is left out.
constexpr qsizetype MaxHtmlLength = 100000;

/// Larger bare font sizes are read as this many pixels; Qt keeps pixel sizes as whole numbers.
constexpr double MaxFontPixels = 4096;

/// The phone's importer reads HTML in quirks mode, where a bare number in font-size means CSS pixels;
/// Qt drops such a declaration, and reads whole pixels only. The app's point sizes are Qt pixel sizes,
/// so the number becomes whole pixels. Only style attributes inside tags are touched, never the text
/// between them.
QString withPixelFontSizes(const QString &html)
{
    static const QRegularExpression tag(QStringLiteral(R"(<[A-Za-z][^>]*>)"));
    static const QRegularExpression style(QStringLiteral(R"(\bstyle\s*=\s*("[^"]*"|'[^']*'))"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bareSize(
        QStringLiteral(R"(\bfont-size\s*:\s*([0-9]*\.?[0-9]+)(?=\s*(?:;|!|["']|$)))"),
        QRegularExpression::CaseInsensitiveOption);

    return replaceEach(html, tag, 0, [](const QString &tagText) {
        return replaceEach(tagText, style, 1, [](const QString &value) {
            return replaceEach(value, bareSize, 1, [](const QString &number) {
                return QString::number(qRound(std::min(number.toDouble(), MaxFontPixels)))
                    + QStringLiteral("px");
            });
        });
    });
}

std::unique_ptr<QTextDocument> documentOf(const QTextDocumentFragment &fragment)
{
    auto document = std::make_unique<SafeTextDocument>();
    QTextCursor(document.get()).insertFragment(fragment);
    return document;
}

/// The document's characters with its structural marks (paragraph separators, frame boundaries) as
/// "\n", one unit each, so that positions in the text are positions in the document.
QString unitsOf(const QTextDocument &document)
{
    QString text = document.toRawText();
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c.unicode() == 0xfdd0 || c.unicode() == 0xfdd1)
            c = QLatin1Char('\n');
    }
    return text;
}

std::optional<ParagraphStyle> paragraphStyleOf(const QTextBlockFormat &format)
{
    if (!format.hasProperty(QTextFormat::BlockAlignment))
        return std::nullopt;
    const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignJustify)
        return ParagraphStyle {TextAlignment::justified};
    if (horizontal & Qt::AlignHCenter)
        return ParagraphStyle {TextAlignment::center};
    if (horizontal & Qt::AlignRight)
        return ParagraphStyle {TextAlignment::right};
    if (horizontal & Qt::AlignLeft)
        return ParagraphStyle {TextAlignment::left};
    return ParagraphStyle {TextAlignment::natural};
}

} // namespace

AttributedString::AttributedString(const QString &text)
    : m_text(text)
{
}

AttributedString::AttributedString(const QTextDocumentFragment &rich)
    : m_text(unitsOf(*documentOf(rich)))
    , m_rich(rich)
{
}

AttributedString AttributedString::fromHtml(const QString &html)
{
    // Qt reads and lays out text in time that grows with its length, on the thread that shows it.
    qsizetype length = std::min(html.size(), MaxHtmlLength);
    if (length < html.size() && length > 0 && html[length - 1].isHighSurrogate())
        --length; // a character is kept whole or not at all
    SafeTextDocument document;
    document.setHtml(withPixelFontSizes(withInlineMarkupOnly(html.first(length))));
    return AttributedString(QTextDocumentFragment(&document));
}

TextAttributes AttributedString::attributesAt(qsizetype index) const
{
    if (!m_rich || index < 0 || index >= m_text.size())
        return {};
    const auto document = documentOf(*m_rich);
    const int position = int(index);
    const QTextBlock block = document->findBlock(position);
    QTextCharFormat format = block.charFormat();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().contains(position)) {
            format = it.fragment().charFormat();
            break;
        }
    }
    TextAttributes attributes;
    if (const QFont font = format.font(); font.resolveMask() != 0)
        attributes.font = font;
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        attributes.foregroundColor = format.foreground().color();
    attributes.paragraphStyle = paragraphStyleOf(block.blockFormat());
    return attributes;
}

AttributedString AttributedString::attributedSubstring(qsizetype start, qsizetype length) const
{
    start = qBound(qsizetype(0), start, m_text.size());
    length = qBound(qsizetype(0), length, m_text.size() - start);
    if (!m_rich)
        return AttributedString(m_text.mid(start, length));
    const auto source = documentOf(*m_rich);
    QTextCursor cursor(source.get());
    cursor.setPosition(int(start));
    cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
    const auto part = documentOf(cursor.selection());
    // A selection that starts inside a paragraph leaves the paragraph's style behind; every unit keeps
    // the style of the paragraph it came from.
    QTextBlock from = source->findBlock(int(start));
    for (QTextBlock to = part->begin(); to.isValid() && from.isValid(); to = to.next(), from = from.next())
        QTextCursor(to).setBlockFormat(from.blockFormat());
    return AttributedString(QTextDocumentFragment(part.get()));
}

void AttributedString::draw(QPainter &painter, const QPointF &topLeft) const
{
    const auto document = m_rich ? documentOf(*m_rich) : std::make_unique<SafeTextDocument>();
    if (!m_rich)
        QTextCursor(document.get()).insertText(m_text);
    painter.save();
    painter.translate(topLeft);
    document->drawContents(&painter);
    painter.restore();
}

std::unique_ptr<QTextDocument> AttributedString::toDocument() const
{
    auto document = m_rich ? documentOf(*m_rich) : std::make_unique<SafeTextDocument>();
    if (!m_rich)
        QTextCursor(document.get()).insertText(m_text);
    return document;
}

QSizeF AttributedString::size() const
{
    const auto document = m_rich ? documentOf(*m_rich) : std::make_unique<SafeTextDocument>();
    if (!m_rich)
        QTextCursor(document.get()).insertText(m_text);
    return document->size();
}

} // namespace velmorant::platform
