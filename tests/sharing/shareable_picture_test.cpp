/*
 * Tests the branding footer and media-text layout of ShareableContent. footerText breaks a name
 * into at most two lines, and footer() builds the footer's font, text, icon and rectangles from
 * the canvas size, footerPadding and the branding callable. picture() still renders when there is
 * no footer. mediaTextFont and mediaTextImage scale a start size to the canvas, then shrink it one
 * pixel at a time until the text fits a width. The two helpers build a solid red square icon and a
 * Branding whose name and icon are each optional.
 */
#include "platform/foundation/font_registry.h"
#include "sharing/wordcloud/shareable_content.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace velmorant;

namespace {

// Builds a solid red square in premultiplied ARGB and wraps it as a platform::Image, with 1 as the
// second argument.
platform::Image squareIcon(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return platform::Image(image, 1);
}

// A null name leaves appStoreName unset, which is how the nameless case gets no footer. The
// 300-pixel icon is larger than any footer draws it, so the tests below also check that footer()
// scales it.
ShareableContent::Branding brandingOf(const char *name, bool withIcon)
{
    ShareableContent::Branding b;
    if (name)
        b.appStoreName = QString::fromUtf8(name);
    if (withIcon)
        b.icon = squareIcon(300);
    return b;
}

} // namespace

TEST(ShareablePicture, FooterTextBreaksOnceAtTheMiddleSpaceOrTheFullWidthParenthesis)
{
    const struct
    {
        const char *name;
        const char *text;
    } cases[] = {
        {"One Two Three Four", "One Two\nThree Four"}, // three spaces: the second
        {"One Two Three", "One\nTwo Three"}, // two: the first
        {"One Two", "One\nTwo"},
        {"Name (Pro)", "Name\n(Pro"}, // broken: closing parentheses go
        {"Name\xEF\xBC\x88Pro\xEF\xBC\x89", "Name\nPro"}, // "Name（Pro）"
        {"Plain(1)", "Plain(1)"}, // not broken: kept whole
    };
    // The input name is streamed into each failure message so a failing row can be identified.
    for (const auto &c : cases)
        EXPECT_EQ(ShareableContent::footerText(QString::fromUtf8(c.name)), QString::fromUtf8(c.text))
            << c.name;
}

TEST(ShareablePicture, FooterSitsBottomRightWithItsIconAndScaledFont)
{
    // Both canvases are run: 1200 by 1200 when video is false and 900 by 720 when it is true.
    for (const bool video : {false, true}) {
        const QSizeF canvas = video ? QSizeF(900, 720) : QSizeF(1200, 1200);
        ShareableContent content(canvas);
        content.footerPadding = 20;
        // branding is a callable that footer() invokes itself, so each content gets a fresh
        // Branding.
        content.branding = [] {
            return brandingOf("Velmorant Pro", true);
        };
        const auto f = content.footer();
        ASSERT_TRUE(f);
        // The font size follows the canvas height: 38 at 1200, and 38 × 720 / 1200 = 22.8 at 720,
        // which becomes 23.
        EXPECT_EQ(f->font.pixelSize(), video ? 23 : 38); // 22.8 rounds up
        // QFontInfo may append a bracketed foundry to the family name, so only the text before "
        // [" is compared.
        EXPECT_EQ(QFontInfo(f->font).family().section(QStringLiteral(" ["), 0, 0),
                  QStringLiteral("Nimbus Sans Narrow"));
        EXPECT_EQ(f->text, QStringLiteral("Velmorant\nPro"));
        ASSERT_TRUE(f->image && f->imageRect);
        // The icon side is a tenth of the canvas height: 120 on the photo canvas and 72 on the
        // video canvas.
        const qreal side = canvas.height() / 10;
        EXPECT_EQ(f->image->size(), QSizeF(side, side));
        // The icon's right edge is the footer's, footerPadding from the canvas's right edge.
        EXPECT_EQ(f->rect.left() + f->imageRect->right(), canvas.width() - 20);
        EXPECT_EQ(f->rect.bottom(), canvas.height() - 20);
        // imageRect is in footer coordinates, and the icon starts 10 past the text's width.
        EXPECT_EQ(f->imageRect->left(), f->textRect.width() + 10);
        // Two lines shorter than the icon stand centred against it.
        ASSERT_LT(f->textRect.height(), side);
        // With a 120 icon and text 80 high, for example, the text's top is round(40 / 2) = 20.
        EXPECT_EQ(f->textRect.top(), std::round((side - f->textRect.height()) / 2));
        EXPECT_EQ(f->rect.height(), side);
    }

    // With footerPadding left unset, the footer's right edge lands 10 from the canvas's right
    // edge.
    ShareableContent oneLine(QSizeF(1200, 1200));
    oneLine.branding = [] {
        return brandingOf("Velmorant", true);
    };
    const auto f = oneLine.footer();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->textRect.top(), 0); // one line stands at the icon's top
    EXPECT_EQ(f->rect.right(), 1200 - 10);

    // Without an icon the footer is exactly the size of its text, and imageRect stays empty.
    ShareableContent textOnly(QSizeF(1200, 1200));
    textOnly.branding = [] {
        return brandingOf("Velmorant", false);
    };
    const auto t = textOnly.footer();
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->imageRect);
    EXPECT_EQ(t->rect.size(), t->textRect.size());

    // A branding with an icon but no name gives no footer at all, yet picture() still renders the
    // whole canvas, black at its centre.
    ShareableContent nameless(QSizeF(1200, 1200));
    nameless.branding = [] {
        return brandingOf(nullptr, true);
    };
    EXPECT_FALSE(nameless.footer());
    const auto picture = nameless.picture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->bitmap().size(), QSize(1200, 1200));
    EXPECT_EQ(picture->bitmap().pixelColor(600, 600), QColor(Qt::black));
}

// A width limit of 10000 never forces shrinking, so each row shows only the canvas scaling. 100 at
// height 1200 becomes 100 × 720 / 1200 = 60, and text with a glyph the theme font lacks starts at
// 80 and 48 and falls back to another family.
TEST(ShareablePicture, MediaTextScalesWithTheCanvasAndFallsBackForMissingGlyphs)
{
    const QString font = QStringLiteral("HelveticaNeue-CondensedBold");
    const struct
    {
        QSizeF canvas;
        const char *text;
        qreal pixelSize;
        const char *family;
    } cases[] = {
        {{1200, 1200}, "Happy", 100, "Nimbus Sans Narrow"},
        {{900, 720}, "Happy", 60, "Nimbus Sans Narrow"},
        {{1200, 1200}, "\xE3\x81\xB2!", 80, "DejaVu Sans"}, // "ひ": not in the theme font
        {{900, 720}, "\xE3\x81\xB2!", 48, "DejaVu Sans"},
    };
    for (const auto &c : cases) {
        ShareableContent content(c.canvas);
        const QString text = QString::fromUtf8(c.text);
        const QFont f = content.mediaTextFont(text, font, 10000, 100);
        EXPECT_EQ(f.pixelSize(), c.pixelSize) << c.text;
        EXPECT_TRUE(f.bold());
        EXPECT_EQ(QFontInfo(f).family().section(QStringLiteral(" ["), 0, 0), QString::fromLatin1(c.family));
        // The bitmap is the text's measured size with each side rounded up.
        const auto image = content.mediaTextImage(text, font, std::nullopt, 10000, 100);
        ASSERT_TRUE(image) << c.text;
        const QSizeF measured = QFontMetricsF(f).size(0, text);
        EXPECT_EQ(image->bitmap().size(),
                  QSize(int(std::ceil(measured.width())), int(std::ceil(measured.height()))));
    }
    ShareableContent content(QSizeF(1200, 1200));
    // Empty text yields no image.
    EXPECT_FALSE(content.mediaTextImage(QString(), font, std::nullopt, 480, 100));
}

TEST(ShareablePicture, MediaTextShrinksAPointAtATimeToTheFirstSizeThatFitsAndNeverBelowOne)
{
    const QString font = QStringLiteral("HelveticaNeue-CondensedBold");
    const QString text = QStringLiteral("Happy Valentine's Day");
    ShareableContent content(QSizeF(1200, 1200));
    const QFont shrunk = content.mediaTextFont(text, font, 480, 100);
    // Rebuilds the font that content uses, taken from the registry at a given pixel size and made
    // bold, so widths can be measured independently.
    const auto widthAt = [&](int px) {
        QFont f = *platform::FontRegistry::font(font, px);
        f.setBold(true);
        return QFontMetricsF(f).size(0, text).width();
    };
    ASSERT_LT(shrunk.pixelSize(), 100);
    // Together with the next check, this proves the chosen size is the largest that fits: it fits
    // at px and overflows at px + 1.
    EXPECT_LE(widthAt(shrunk.pixelSize()), 480);
    EXPECT_GT(widthAt(shrunk.pixelSize() + 1), 480);
    const auto image = content.mediaTextImage(text, font, QColor(Qt::yellow), 480, 100);
    ASSERT_TRUE(image);
    // One pixel is allowed over 480 because the bitmap's width is the measured width rounded up.
    EXPECT_LE(image->bitmap().width(), 481);

    // With a width of 0 nothing fits, and the shrinking stops at 1 rather than going to zero or
    // below.
    EXPECT_EQ(content.mediaTextFont(text, font, 0, 100).pixelSize(), 1);
    // A start size far beyond any picture still ends: the loop starts at most at 1000.
    EXPECT_EQ(content.mediaTextFont(text, font, 0, 1e9).pixelSize(), 1);
    // Even at the floor size an image is still produced.
    EXPECT_TRUE(content.mediaTextImage(text, font, std::nullopt, 0, 1e9));
}
