/*
 * Turns default text attributes into CSS and wraps HTML in a styled div before importing it. It
 * also trims surrounding white space from attributed text and draws text rotated in the current
 * graphics context. cssDeclarations builds the declarations from the font, colour and paragraph
 * style. Its helpers decimal and cssAlignment format the values.
 */
#include "attributed_string_utils.h"

#include "color.h"
#include "platform/images/graphics_context.h"

#include <QLocale>
#include <QPainter>
#include <QStringList>
#include <QtMath>

namespace velmorant {

namespace {
/// A decimal number that always shows a fraction: 17 → "17.0", 12.5 → "12.5".
QString decimal(qreal value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Exponent forms such as "1e+21" already read as numbers and are left alone.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString cssAlignment(platform::TextAlignment alignment)
{
    switch (alignment) {
    case platform::TextAlignment::center:
        return QStringLiteral("center");
    case platform::TextAlignment::right:
        return QStringLiteral("right");
    case platform::TextAlignment::justified:
        return QStringLiteral("justify");
    default:
        // Natural and any other alignments fall back to left.
        return QStringLiteral("left");
    }
}

QStringList cssDeclarations(const TextAttributes &attributes)
{
    QStringList declarations;
    if (const auto &font = attributes.font) {
        declarations << QStringLiteral("font-family: '") + font->family() + QLatin1Char('\'');
        // A font set in points reports a pixel size of -1, so the point size is used then. A
        // 13-point font gives "font-size: 13.0", written without a unit.
        const qreal size = font->pixelSize() > 0 ? font->pixelSize() : font->pointSizeF();
        declarations << QStringLiteral("font-size: ") + decimal(size);
    }
    if (attributes.foregroundColor)
        declarations << QStringLiteral("color: ") + hexString(*attributes.foregroundColor);
    if (attributes.paragraphStyle)
        declarations << QStringLiteral("text-align: ") + cssAlignment(attributes.paragraphStyle->alignment);
    return declarations;
}
} // namespace

QString htmlWithDefaultAttributes(const QString &html, const std::optional<TextAttributes> &defaultAttributes)
{
    const QStringList declarations = defaultAttributes ? cssDeclarations(*defaultAttributes) : QStringList();
    if (declarations.isEmpty())
        return html;
    // Colour red and centred give: <div style="color: #FF0000; text-align: center">html</div>.
    return QStringLiteral("<div style=\"") + declarations.join(QStringLiteral("; ")) + QStringLiteral("\">")
        + html + QStringLiteral("</div>");
}

AttributedStringResult initWithHtml(const QString &html,
                                    const std::optional<TextAttributes> &defaultAttributes)
{
    return AttributedString::fromHtml(htmlWithDefaultAttributes(html, defaultAttributes));
}

AttributedString trimmedAttributedString(const AttributedString &text)
{
    const QString &units = text.string();
    qsizetype first = 0;
    while (first < units.size() && units[first].isSpace())
        ++first;
    // An empty or all-white-space text lands here, and its attributes are dropped.
    if (first == units.size())
        return AttributedString(units);
    qsizetype last = units.size() - 1;
    // No bound check is needed: a non-space character exists at or after first.
    while (units[last].isSpace())
        --last;
    return text.attributedSubstring(first, last - first + 1);
}

void drawAt(const AttributedString &text, const QPointF &point, qreal angle)
{
    QPainter *painter = platform::GraphicsContext::current();
    if (!painter)
        return;
    // save/restore keeps the translation and rotation from leaking into later drawing on the
    // shared painter.
    painter->save();
    painter->translate(point);
    // QPainter rotates in degrees, and positive angles turn clockwise in its y-down coordinates.
    painter->rotate(qRadiansToDegrees(angle));
    text.draw(*painter, QPointF(0, 0));
    painter->restore();
}

} // namespace velmorant
