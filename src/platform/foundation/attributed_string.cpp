#include "attributed_string.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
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
                return QString::number(qRound(number.toDouble())) + QStringLiteral("px");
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
    SafeTextDocument document;
    document.setHtml(withPixelFontSizes(html));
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

} // namespace velmorant::platform
