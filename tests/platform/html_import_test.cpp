/*
 * Checks AttributedString::fromHtml, which flattens HTML to plain text and keeps a few inline
 * styles as attributes. Block and table markup give up their text. Scripts, styles and comments
 * vanish along with their content, while bold, colour, pixel size, underline and alignment can be
 * read back per character index. Further tests pin the bounds on nesting depth, input length and
 * font size. They also check that table fragments are drawn as ordinary text.
 */
#include "platform/foundation/attributed_string.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using velmorant::platform::AttributedString;

TEST(HtmlImport, KeepsOnlyInlineMarkupAndTheTextOfEverythingElse)
{
    // why is printed with a failing case so the message says which rule broke.
    struct Case
    {
        const char *why;
        QString html;
        QString text;
    };
    // Each html must flatten to exactly text. The lone < case shows that a < which starts no tag
    // stays as text, and that &lt; is decoded.
    const Case cases[] = {
        {"table", QStringLiteral("<table><tr><td>a</td><td>b</td></tr></table>"), QStringLiteral("ab")},
        {"headings and lists", QStringLiteral("<h1>T</h1><ul><li>one</li><LI>two</ul>"),
         QStringLiteral("Tonetwo")},
        {"script and style go with their content",
         QStringLiteral("<script>alert('<b>')</script><STYLE>p { color: red }</style>ok"),
         QStringLiteral("ok")},
        {"comments and declarations", QStringLiteral("<!DOCTYPE html>a<!-- <b>x</b> -->b<?xml?>"),
         QStringLiteral("ab")},
        {"a lone < is text", QStringLiteral("1 < 2 <3 &lt;4"), QStringLiteral("1 < 2 <3 <4")},
        {"a tag cut off at the end", QStringLiteral("a<table"), QStringLiteral("a")},
        {"a > inside a quoted attribute", QStringLiteral("<span title=\"a>b\" style='color: red'>c</span>"),
         QStringLiteral("c")},
        {"kept markup", QStringLiteral("<p><b>b</b><i>i</i><u>u</u><em>e</em><strong>s</strong></p>"),
         QStringLiteral("biues")},
        {"remote image", QStringLiteral("a<img src=\"http://127.0.0.1:9/x.png\">b"), QStringLiteral("ab")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AttributedString::fromHtml(c.html).string(), c.text) << c.why;

    // One run holding several styles. The onclick attribute is dropped, while the same span's
    // style is kept.
    const AttributedString styled = AttributedString::fromHtml(
        QStringLiteral("<div align=center><b>b</b><font color=\"#00ff00\">g</font>"
                       "<span onclick=\"x\" style=\"color: #FF0000; font-size: 20\">r</span>"
                       "<a href=\"https://example.com/\">l</a><br/><u>u</u></div>"));
    // <br/> becomes U+2028, a line separator inside the paragraph, so the indices are 0 b, 1 g, 2
    // r, 3 l, 4 the separator and 5 u.
    ASSERT_EQ(styled.string(), QStringLiteral("bgrl\u2028u"));
    EXPECT_EQ(styled.attributesAt(0).font->weight(), QFont::Bold);
    EXPECT_EQ(styled.attributesAt(1).foregroundColor, QColor(Qt::green));
    EXPECT_EQ(styled.attributesAt(2).foregroundColor, QColor(Qt::red));
    EXPECT_EQ(styled.attributesAt(2).font->pixelSize(), 20);
    EXPECT_TRUE(styled.attributesAt(3).font->underline()); // the link's look
    EXPECT_TRUE(styled.attributesAt(5).font->underline());
    // Alignment from the enclosing div reaches the first character through its paragraph style.
    EXPECT_EQ(styled.attributesAt(0).paragraphStyle->alignment, velmorant::platform::TextAlignment::center);
}

TEST(HtmlImport, NestedTableFragmentsAreLaidOutAndDrawnAsText)
{
    // Laid out as a table, this nesting took Qt half a minute to draw.
    const AttributedString text
        = AttributedString::fromHtml(QStringLiteral("</tr>x</td><td>b</td>").repeated(20));
    EXPECT_EQ(text.string(), QStringLiteral("xb").repeated(20));

    // Draws into a transparent image and looks for any pixel with alpha above 0, so the text must
    // really be drawn and not only laid out.
    QImage image(400, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    text.draw(painter, QPointF(0, 0));
    painter.end();
    bool inked = false;
    for (int y = 0; y < image.height() && !inked; ++y)
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = qAlpha(image.pixel(x, y)) > 0;
    EXPECT_TRUE(inked);
}

TEST(HtmlImport, NestingAndLengthAreBoundedAndTheTextOfDeepElementsStays)
{
    // True only when the character has a font and that font is bold; a character with no font
    // counts as not bold.
    const auto bold = [](const AttributedString &text, qsizetype index) {
        const auto font = text.attributesAt(index).font;
        return font && font->weight() == QFont::Bold;
    };

    // 32 kept levels; the colour of a 33rd is taken out with it, and the closing tags still match.
    const AttributedString deep = AttributedString::fromHtml(
        QStringLiteral("<span>").repeated(31) + QStringLiteral("<b>a<span style=\"color: #ff0000\">b</span>c</b>")
        + QStringLiteral("</span>").repeated(31) + QStringLiteral("d"));
    // The 31 spans plus b make the 32 kept levels. So a and c are bold, the inner span's colour is
    // dropped, and d, after every closing tag, is plain.
    ASSERT_EQ(deep.string(), QStringLiteral("abcd"));
    EXPECT_TRUE(bold(deep, 0));
    EXPECT_FALSE(deep.attributesAt(1).foregroundColor) << "beyond the nesting bound";
    EXPECT_TRUE(bold(deep, 2));
    EXPECT_FALSE(bold(deep, 3));

    // Far beyond the bound: the text inside is as deep as the bound, and what follows is outside again.
    const AttributedString deeper = AttributedString::fromHtml(
        QStringLiteral("<b>").repeated(12000) + u'x' + QStringLiteral("</b>").repeated(12000) + u'y');
    // 12,000 levels of b: x is bold from the kept levels. The 12,000 closing tags bring y back to
    // plain, so the openings that were not kept must leave no bold behind.
    ASSERT_EQ(deeper.string(), QStringLiteral("xy"));
    EXPECT_TRUE(bold(deeper, 0));
    EXPECT_FALSE(bold(deeper, 1));

    // Unclosed paragraphs follow one another, as Qt nests them, and do not count as nesting.
    const AttributedString paragraphs
        = AttributedString::fromHtml(QStringLiteral("<p>p").repeated(40) + QStringLiteral("<b>b</b>"));
    // Forty paragraphs give 39 breaks between them. The final b is still bold, so the paragraphs
    // did not use up the nesting bound.
    EXPECT_EQ(paragraphs.string().count(u'\n'), 39);
    EXPECT_TRUE(bold(paragraphs, paragraphs.length() - 1));

    // The first 100,000 units are read, and a character is not cut in two.
    EXPECT_EQ(AttributedString::fromHtml(QStringLiteral("<b>") + QString(150000, u'a')).length(), 99997);
    const QString emoji = QStringLiteral("\U0001F600");
    // 99,999 a's leave room for one more unit, but the emoji is a surrogate pair of two units, so
    // it is dropped whole.
    EXPECT_EQ(AttributedString::fromHtml(QString(99999, u'a') + emoji).string(), QString(99999, u'a'));
}

TEST(HtmlImport, ABareFontSizeBeyondAnyScreenIsTheLargestSize)
{
    // A value too long for any integer, 400 nines, and a fraction above the bound must all clamp
    // to 4096 pixels.
    for (const QString &size : {QStringLiteral("99999999999"),
                                QStringLiteral("9").repeated(400), QStringLiteral("5000.5")}) {
        const AttributedString text
            = AttributedString::fromHtml(QStringLiteral("<span style=\"font-size: %1\">x</span>").arg(size));
        ASSERT_TRUE(text.attributesAt(0).font) << size.toStdString();
        EXPECT_EQ(text.attributesAt(0).font->pixelSize(), 4096) << size.toStdString();
    }
}
