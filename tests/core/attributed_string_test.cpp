/*
 * Tests turning HTML into attributed strings, and the trimming, substring and drawing helpers that
 * work on them. htmlWithDefaultAttributes wraps HTML in a div whose style carries the default
 * font, colour and alignment, and initWithHtml imports the result. Helpers unwrap the import
 * result, render text into a 200 × 200 transparent context and return its bitmap, find the painted
 * bounds, build 8 × 8 PNGs in memory and search a bitmap for an exact colour.
 */
#include "core/ui/attributed_string_utils.h"
#include "core/ui/image_utils.h"
#include "platform/images/graphics_context.h"
#include "support/temp_home.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QtMath>
#include <gtest/gtest.h>

using namespace velmorant;
using platform::GraphicsContext;
using platform::ParagraphStyle;
using platform::TextAlignment;

namespace {
AttributedString imported(const QString &html, const std::optional<TextAttributes> &defaults = std::nullopt)
{
    AttributedStringResult result = initWithHtml(html, defaults);
    // EXPECT does not stop here, so a failed import makes std::get throw std::bad_variant_access,
    // failing the test by exception.
    EXPECT_TRUE(std::holds_alternative<AttributedString>(result));
    return std::get<AttributedString>(result);
}

QFont appFont(const QString &family, int size)
{
    QFont font(family);
    // The size is given in pixels to match what the import tests read back from pixelSize().
    font.setPixelSize(size);
    return font;
}

/// The rectangle of the pixels that are not transparent.
QRect inkOf(const QImage &bitmap)
{
    // ink starts as a null rectangle, and uniting with a null rectangle yields the other one. An
    // image with no painted pixel therefore returns an invalid rectangle, which callers test with
    // isValid().
    QRect ink;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (qAlpha(bitmap.pixel(x, y)) > 0)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

/// What `text` draws into a transparent 200 × 200 context at scale 1.
QImage drawn(const AttributedString &text, QPointF point = QPointF(0, 0), qreal angle = 0)
{
    GraphicsContext::pushImageContext(QSizeF(200, 200), false, 1);
    drawAt(text, point, angle);
    // The bitmap is taken while the pushed context is current, before the pop that balances the
    // push.
    const QImage bitmap = GraphicsContext::currentImage()->bitmap();
    GraphicsContext::popImageContext();
    return bitmap;
}

QByteArray png(const QColor &color)
{
    // ARGB32 keeps the fill colour exact, which contains() depends on when it compares pixels.
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool contains(const QImage &bitmap, QRgb colour)
{
    // The comparison covers the whole ARGB value, alpha included, so only pixels of exactly that
    // colour match.
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixel(x, y) == colour)
                return true;
    return false;
}
} // namespace

TEST(HtmlDefaults, NoDeclarationsLeaveTheHtmlUnwrapped)
{
    const QString html = QStringLiteral("<b>Hi</b>");
    // Both no attributes and empty attributes return the HTML unchanged, with no div.
    EXPECT_EQ(htmlWithDefaultAttributes(html, std::nullopt), html);
    EXPECT_EQ(htmlWithDefaultAttributes(html, TextAttributes {}), html);
}

TEST(HtmlDefaults, FontColourAndAlignmentBecomeTheDivsStyle)
{
    TextAttributes attributes;
    attributes.font = appFont(QStringLiteral("HelveticaNeue"), 17);
    attributes.paragraphStyle = ParagraphStyle {TextAlignment::center};
    // The declarations come in a fixed order: family, then size with one decimal, then alignment.
    EXPECT_EQ(
        htmlWithDefaultAttributes(QStringLiteral("<b>Hi</b>"), attributes),
        QStringLiteral("<div style=\"font-family: 'HelveticaNeue'; font-size: 17.0; text-align: center\">"
                       "<b>Hi</b></div>"));

    QFont pointFont(QStringLiteral("Verdana"));
    pointFont.setPointSizeF(12.5);
    // A point size of 12.5 is also written as a plain number. The colour is written as upper-case
    // hex between size and alignment, and without a paragraph style no text-align appears.
    EXPECT_EQ(
        htmlWithDefaultAttributes(QStringLiteral("x"),
                                  TextAttributes {pointFont, QColor::fromRgbF(1, 0.5f, 0), {}}),
        QStringLiteral("<div style=\"font-family: 'Verdana'; font-size: 12.5; color: #FF7F00\">x</div>"));

    // Justified becomes the CSS word "justify", and natural falls back to left.
    const std::pair<TextAlignment, QString> alignments[] = {
        {TextAlignment::center, QStringLiteral("center")},
        {TextAlignment::right, QStringLiteral("right")},
        {TextAlignment::justified, QStringLiteral("justify")},
        {TextAlignment::left, QStringLiteral("left")},
        {TextAlignment::natural, QStringLiteral("left")},
    };
    for (const auto &[alignment, css] : alignments) {
        EXPECT_EQ(htmlWithDefaultAttributes(QStringLiteral("x"),
                                            TextAttributes {{}, {}, ParagraphStyle {alignment}}),
                  QStringLiteral("<div style=\"text-align: %1\">x</div>").arg(css));
    }
}

TEST(HtmlImport, DefaultsStyleTheTextAndItsOwnMarkupStays)
{
    TextAttributes attributes;
    attributes.font = appFont(QStringLiteral("DejaVu Sans"), 17);
    attributes.foregroundColor = QColor(255, 136, 0);
    attributes.paragraphStyle = ParagraphStyle {TextAlignment::center};
    const AttributedString text = imported(QStringLiteral("Hello <b>you</b><p>second</p>"), attributes);

    // The paragraph becomes a single "\n" after "Hello you".
    EXPECT_EQ(text.string(), QStringLiteral("Hello you\nsecond"));
    const TextAttributes first = text.attributesAt(0);
    ASSERT_TRUE(first.font);
    EXPECT_EQ(first.font->family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(first.font->pixelSize(), 17); // a bare CSS number is pixels, as on the phone
    EXPECT_EQ(first.foregroundColor, QColor(255, 136, 0));
    EXPECT_EQ(first.paragraphStyle, ParagraphStyle {TextAlignment::center});
    // Index 6 is the "y" of "you", inside the bold markup.
    EXPECT_EQ(text.attributesAt(6).font->weight(), QFont::Bold);
    // Index 12 lies in "second", after the break, so the default colour carries into the next
    // paragraph.
    EXPECT_EQ(text.attributesAt(12).foregroundColor, QColor(255, 136, 0));
}

TEST(HtmlImport, WithoutDefaultsTheHtmlIsReadAsItStands)
{
    const AttributedString text
        = imported(QStringLiteral("<p style=\"text-align: right\">font-size: 12 <i>x</i></p>"));
    EXPECT_EQ(text.string(), QStringLiteral("font-size: 12 x")); // text that looks like CSS stays text
    EXPECT_EQ(text.attributesAt(0).paragraphStyle, ParagraphStyle {TextAlignment::right});
    EXPECT_FALSE(text.attributesAt(0).foregroundColor);
    // Index 14 is the "x" inside the italic markup.
    EXPECT_TRUE(text.attributesAt(14).font->italic());
}

TEST(HtmlImport, LoadsNothingFromTheNetworkOrFilesButShowsEmbeddedImages)
{
    // Any attempt to fetch the stylesheet, background, remote image or link would reach this
    // listening server and be counted.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] { ++connections; });
    const QString remote = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());

    // The red PNG can be reached as an absolute path, as a file URL and as a relative name.
    const QString redFile = test::testHome() + QStringLiteral("/red.png");
    QFile file(redFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png(Qt::red));
    file.close();
    const QString greenData
        = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png(Qt::green).toBase64());

    const QString html
        = QStringLiteral(
              "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1/style.css\"></head>"
              "<body style=\"background-image: url(%1/back.png)\">"
              "<img src=\"%1/remote.png\" width=\"8\" height=\"8\"><img src=\"file://%2\"><img src=\"%2\">"
              "<img src=\"red.png\"><a href=\"%1/link\">link</a><img src=\"%3\"></body></html>")
              .arg(remote, redFile, greenData);

    QDir::setCurrent(test::testHome()); // so that a relative name would find the file if it were read
    const AttributedString text = imported(html);
    const QImage bitmap = drawn(text);
    // Processing events for a while gives any asynchronous fetch time to reach the server before
    // connections are counted.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    EXPECT_EQ(connections, 0);
    EXPECT_FALSE(server.hasPendingConnections());
    // No red means none of the file references was loaded. Green present shows that images are
    // drawn at all, so the missing red is not just missing images.
    EXPECT_FALSE(contains(bitmap, QColor(Qt::red).rgba()));
    EXPECT_TRUE(contains(bitmap, QColor(Qt::green).rgba())); // the embedded image is drawn
}

TEST(AttributedTrim, DropsWhiteSpaceAtBothEndsKeepingAttributesAndWholeCharacters)
{
    struct Case
    {
        QString text;
        QString expected;
    };
    // Text with nothing visible comes back whole. The emoji with its modifier stays intact,
    // no-break space and the line separator count as white space, and the inner "\r\n" stays.
    const Case cases[] = {
        {QStringLiteral("  \n"), QStringLiteral("  \n")}, // nothing visible: the whole text
        {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral(" \t Hi \U0001F44D\U0001F3FD there \n"),
         QStringLiteral("Hi \U0001F44D\U0001F3FD there")},
        {QStringLiteral("\n\U0001F600"), QStringLiteral("\U0001F600")},
        {QStringLiteral("\u00A0a\r\nb\u2028"), QStringLiteral("a\r\nb")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(trimmedAttributedString(AttributedString(c.text)).string(), c.expected)
            << c.text.toStdString();

    const AttributedString rich
        = imported(QStringLiteral("&nbsp;&nbsp;<span style=\"color: #FF0000\">red</span> &nbsp;"));
    const AttributedString trimmed = trimmedAttributedString(rich);
    EXPECT_EQ(trimmed.string(), QStringLiteral("red"));
    // The colour of the remaining text survives the trim.
    EXPECT_EQ(trimmed.attributesAt(0).foregroundColor, QColor(Qt::red));

    const AttributedString blank = trimmedAttributedString(imported(QStringLiteral("<b>&nbsp;</b><p> </p>")));
    EXPECT_TRUE(blank.attributesAt(0).isEmpty()); // plain text, without attributes
}

TEST(AttributedSubstring, CountsParagraphBreaksAsOneUnitAndKeepsTheirStyle)
{
    const AttributedString text
        = imported(QStringLiteral("<p>ab</p><p style=\"text-align: right\">c<b>d</b></p>"));
    // The paragraph break is one character at index 2, so index 3 is "c".
    ASSERT_EQ(text.string(), QStringLiteral("ab\ncd"));
    const AttributedString tail = text.attributedSubstring(3, 2);
    EXPECT_EQ(tail.string(), QStringLiteral("cd"));
    EXPECT_EQ(tail.attributesAt(0).paragraphStyle, ParagraphStyle {TextAlignment::right});
    EXPECT_EQ(tail.attributesAt(1).font->weight(), QFont::Bold);
    // A length past the end is cut to the text that is there.
    EXPECT_EQ(text.attributedSubstring(1, 100).string(), QStringLiteral("b\ncd"));
}

TEST(AttributedDraw, DoesNothingWithoutAContext)
{
    // This relies on no context having been left pushed by an earlier test.
    ASSERT_EQ(GraphicsContext::current(), nullptr);
    drawAt(AttributedString(QStringLiteral("Hello")), QPointF(10, 10), 1.0); // no crash, nothing to draw into
    EXPECT_EQ(GraphicsContext::current(), nullptr);
}

TEST(AttributedDraw, DrawsFromThePointTurnedClockwiseByTheAngle)
{
    const AttributedString text = imported(QStringLiteral("<span style=\"font-size: 20px\">MMMM</span>"));
    // At angle 0 the ink begins at or beyond the point, to its right and below it, and a single
    // line is wider than it is tall.
    const QRect straight = inkOf(drawn(text, QPointF(100, 100), 0));
    ASSERT_TRUE(straight.isValid());
    EXPECT_GE(straight.left(), 100);
    EXPECT_GE(straight.top(), 100);
    EXPECT_GT(straight.width(), straight.height());

    // A quarter turn clockwise: the line runs downwards, and its top side now faces right, so the ink
    // lies below the point and to its left.
    const QRect turned = inkOf(drawn(text, QPointF(100, 100), M_PI / 2));
    ASSERT_TRUE(turned.isValid());
    // Turned a quarter clockwise, the text starts at or below the point and runs downwards, so it
    // is taller than it is wide.
    EXPECT_GE(turned.top(), 100);
    EXPECT_LE(turned.right(), 100);
    EXPECT_GT(turned.height(), turned.width());
}
