/*
 * Checks the app's styled controls against fixed expectations. Buttons get background, title and
 * border colours from named styles, plus a default bold font, insets and a preferred 120 by 44
 * size, and long titles shrink to fit. It also checks disabled dimming, circular and shadowed
 * buttons, and the two overlay-button factories, including where the image sits in each reading
 * direction. Labels take fonts and colours from styles and handle HTML that is malformed, rich or
 * points at remote content. Segmented controls are styled and tint segment images. Each test
 * builds its own controls under the UIKit fixture.
 */
#include "core/utils/localized_string.h"
#include "support/http_test_server.h"
#include "support/scoped_localization.h"
#include "support/title_ink.h"
#include "support/uikit_fixture.h"
#include "ui_kit/controls/styled_button.h"
#include "ui_kit/controls/styled_label.h"
#include "ui_kit/controls/styled_segmented_control.h"

#include <QGuiApplication>

using namespace velmorant;
using P = AppUI::PaletteColor;
using Attribute = uik::LayoutConstraint::Attribute;

namespace {

QColor palette(P color)
{
    // Shorthand so expectations read as palette entries rather than raw colours.
    return AppUI::color(color);
}

// Takes the colour by value and replaces its alpha outright rather than multiplying it. For
// example, faded(white, 0.6) is white at alpha 0.6 even though the imageOverlay background starts
// at 0.75.
QColor faded(QColor color, double alpha)
{
    // setAlphaF takes a float, hence the cast from the double used throughout the cases.
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// Collects the view's active constraints on one attribute whose priority is at least 1000. The
// 749-priority preferred-size constraints are left out, so only the required ones that fix the
// size are counted.
std::vector<std::shared_ptr<uik::LayoutConstraint>> active(const uik::UIView &view, Attribute attribute)
{
    std::vector<std::shared_ptr<uik::LayoutConstraint>> found;
    for (const auto &c : view.constraints()) {
        if (c->active && c->firstAttribute == attribute && c->priority >= 1000)
            found.push_back(c);
    }
    return found;
}

class StyledControlsTest : public test::UIKitTest
{
};

TEST_F(StyledControlsTest, ButtonStylesColourBackgroundTitleAndDisabledTitle)
{
    // One row per style name. A borderWidth of 0 means the border colour is not checked for that
    // style.
    struct Case
    {
        const char *name;
        QColor background;
        QColor title;
        QColor disabledTitle;
        double borderWidth;
    };
    const QColor dark(0x33, 0x33, 0x33);
    // The disabled title colour is always the normal title colour at alpha 0.8. The variant swaps
    // primary and onPrimary and is the only row with a border.
    const Case cases[] = {
        {"standard", palette(P::primary), palette(P::onPrimary), faded(palette(P::onPrimary), 0.8), 0},
        {"variant", palette(P::onPrimary), palette(P::primary), faded(palette(P::primary), 0.8), 2},
        {"secondary", palette(P::secondary), palette(P::onSecondary), faded(palette(P::onSecondary), 0.8), 0},
        {"imageOverlay", faded(Qt::white, 0.75), dark, faded(dark, 0.8), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StyledButton button;
        // The style is set by its string name. The IB getter must then read back the same name.
        button.setButtonStyle(QString::fromLatin1(c.name));
        EXPECT_EQ(button.buttonStyleIB(), QLatin1String(c.name));
        EXPECT_EQ(button.backgroundColor(), c.background);
        EXPECT_EQ(button.titleColorForState(uik::UIControl::normal), c.title);
        EXPECT_EQ(button.titleColorForState(uik::UIControl::disabled), c.disabledTitle);
        EXPECT_EQ(button.borderWidth(), c.borderWidth);
        // Only bordered styles have a meaningful border colour, and here that colour is primary.
        if (c.borderWidth > 0) {
            EXPECT_EQ(button.layer().borderColor, palette(P::primary));
        }
    }
}

TEST_F(StyledControlsTest, AButtonFromCodeIsStandardBoldWithItsPreferredSize)
{
    StyledButton button;
    EXPECT_EQ(button.buttonStyle(), AppUI::ButtonStyle::standard);
    EXPECT_EQ(button.titleFont().fontName(), QStringLiteral("HelveticaNeue-Bold"));
    EXPECT_EQ(button.titleFont().pointSize(), 18);
    EXPECT_EQ(button.contentEdgeInsets(), (uik::EdgeInsets {0, 10, 0, 10}));
    EXPECT_EQ(button.layer().cornerRadius, 10);
    // A button made from code starts at its preferred size. The loop below counts constraints at
    // priority 749 that carry the width 120 or the height 44.
    EXPECT_EQ(button.frame().size(), QSizeF(120, 44));
    int preferred = 0;
    for (const auto &c : button.constraints()) {
        if (c->priority == 749
            && ((c->firstAttribute == Attribute::width && c->constant == 120)
                || (c->firstAttribute == Attribute::height && c->constant == 44)))
            ++preferred;
    }
    EXPECT_EQ(preferred, 2);
}

TEST_F(StyledControlsTest, ALongLocalizedTitleShrinksToStayInsideTheButton)
{
    // Switches the app to German with a two-key string table, so getLocalizedString returns the
    // texts given here.
    test::ScopedLocalization texts(
        {QStringLiteral("de")},
        {{QStringLiteral("de"), QStringLiteral("Velmorant"),
          test::tableTexts({{"Short", "OK"}, {"Long", "Jetzt aktualisieren und weitermachen"}})}});
    // The Short title fits in the button at 18 points, while the Long one is wider than the space
    // inside the insets.
    for (const char *key : {"Short", "Long"}) {
        SCOPED_TRACE(key);
        StyledButton button;
        const QString title = getLocalizedString(QString::fromLatin1(key));
        button.setTitle(title);
        const QRect ink = test::titleInk(button);
        ASSERT_FALSE(ink.isEmpty()) << "the title shows";
        // Within the content insets, 10 points on either side.
        EXPECT_GE(ink.left(), 10);
        EXPECT_LE(ink.right(), button.width() - 10);
        // The title's width at the unshrunk 18-point font is compared with 100, which is the
        // 120-point button less its two 10-point insets.
        const qreal full = QFontMetricsF(button.titleFont().qfont()).horizontalAdvance(title);
        if (full <= 100) {
            EXPECT_EQ(button.displayedTitleFont().pointSize(), 18) << "a title that fits keeps its size";
        } else {
            EXPECT_LT(button.displayedTitleFont().pointSize(), 18);
            // The shrunk size must not fall below the proportional scale. For example, a full
            // width of 250 gives floor(18 * 100 / 250) = 7, so at least 7 points.
            EXPECT_GE(button.displayedTitleFont().pointSize(), std::floor(18 * 100 / full));
            // Shrinking only changes the drawn font: the intrinsic width is still the full title
            // plus the 20 points of insets.
            EXPECT_GE(button.intrinsicContentSize().width(), full + 20)
                << "it still asks for its whole width";
        }
    }
}

// The two setters treat an unknown name differently. setButtonStyle ignores it and keeps variant,
// while setButtonStyleIB falls back to standard.
TEST_F(StyledControlsTest, StyleNamesOlderFormKeepsTheStyleStoryboardFormFallsBack)
{
    StyledButton button;
    button.setButtonStyle(QStringLiteral("variant"));
    button.setButtonStyle(QStringLiteral("nonsense"));
    EXPECT_EQ(button.buttonStyle(), AppUI::ButtonStyle::variant);
    button.setButtonStyleIB(QStringLiteral("nonsense"));
    EXPECT_EQ(button.buttonStyle(), AppUI::ButtonStyle::standard);
    // Back to standard keeps the variant's border.
    EXPECT_EQ(button.borderWidth(), 2);
    // The background does follow the fallback to standard, unlike the border.
    EXPECT_EQ(button.backgroundColor(), palette(P::primary));
}

TEST_F(StyledControlsTest, DisablingDimsOnlyTheStylesOwnBackground)
{
    // The default standard style dims its primary background to alpha 0.6 when disabled and
    // restores it when enabled again.
    StyledButton button;
    button.setEnabled(false);
    EXPECT_EQ(button.backgroundColor(), faded(palette(P::primary), 0.6));
    button.setEnabled(true);
    EXPECT_EQ(button.backgroundColor(), palette(P::primary));

    StyledButton overlay;
    // The overlay's white at 0.75 becomes white at 0.6, so the disabled alpha replaces the style's
    // own alpha.
    overlay.setButtonStyle(AppUI::ButtonStyle::imageOverlay);
    overlay.setEnabled(false);
    EXPECT_EQ(overlay.backgroundColor(), faded(Qt::white, 0.6));

    StyledButton custom;
    // A background set explicitly is not the style's own, so neither disabling nor enabling
    // touches it.
    custom.setBackgroundColor(Qt::darkGreen);
    custom.setEnabled(false);
    EXPECT_EQ(custom.backgroundColor(), QColor(Qt::darkGreen));
    custom.setEnabled(true);
    EXPECT_EQ(custom.backgroundColor(), QColor(Qt::darkGreen));
}

TEST_F(StyledControlsTest, ANewDiameterReplacesTheCircleConstraints)
{
    Roundedbutton button;
    // A diameter of 0 creates no width constraint.
    button.setCircularButtonDiameter(0);
    EXPECT_EQ(button.roundWidthAnchorConstraint(), nullptr);
    button.setCircularButtonDiameter(40);
    // The second diameter must replace the first. Exactly one required width and one required
    // height constraint must remain, the size is 56 square, and the corner radius is half the
    // diameter, 28.
    button.setCircularButtonDiameter(56);
    EXPECT_EQ(button.frame().size(), QSizeF(56, 56));
    EXPECT_EQ(button.cornerRadius(), 28);
    EXPECT_EQ(button.contentEdgeInsets(), uik::EdgeInsets {});
    const auto widths = active(button, Attribute::width);
    const auto heights = active(button, Attribute::height);
    ASSERT_EQ(widths.size(), 1u);
    ASSERT_EQ(heights.size(), 1u);
    EXPECT_EQ(widths[0]->constant, 56);
    // The height constraint left active must be the one the button keeps as
    // roundHeightAnchorConstraint.
    EXPECT_EQ(heights[0], button.roundHeightAnchorConstraint());
}

TEST_F(StyledControlsTest, ShadowOnAndOff)
{
    Roundedbutton button;
    // The shadow is off by default, with opacity 0.
    EXPECT_EQ(button.layer().shadowOpacity, 0);
    button.setIsShadowVisible(true);
    EXPECT_EQ(button.layer().shadowColor, QColor(0, 46, 86));
    EXPECT_EQ(button.layer().shadowOpacity, 0.67);
    EXPECT_EQ(button.layer().shadowOffset, QPointF(0, 2));
    EXPECT_EQ(button.layer().shadowRadius, 1);
    // Turning the shadow off sets the opacity back to 0 and must leave no graphics effect on the
    // widget.
    button.setIsShadowVisible(false);
    EXPECT_EQ(button.layer().shadowOpacity, 0);
    EXPECT_EQ(button.graphicsEffect(), nullptr);
}

TEST_F(StyledControlsTest, OverlayButtonsCircularOrTitled)
{
    // getOverlayButton returns a 56-point circle with a one-point white border and a shadow. The
    // caller owns it, hence the unique_ptr.
    std::unique_ptr<StyledButton> round(AppUI::getOverlayButton());
    EXPECT_EQ(round->frame().size(), QSizeF(56, 56));
    EXPECT_EQ(round->cornerRadius(), 28);
    EXPECT_EQ(round->backgroundColor(), palette(P::primary));
    EXPECT_EQ(round->borderWidth(), 1);
    EXPECT_EQ(round->borderColor(), QColor(Qt::white));
    EXPECT_TRUE(round->isShadowVisible());

    // The titled overlay is 56 high with the same 28 radius, but it has no round width constraint,
    // so its width follows the title. The title inset of -10/+10 shifts the title within
    // asymmetric 24/14 content insets.
    std::unique_ptr<StyledButton> titled(AppUI::makeOverlayButton(QStringLiteral("Share"), Qt::darkRed));
    EXPECT_EQ(titled->frame().height(), 56);
    EXPECT_EQ(titled->cornerRadius(), 28);
    EXPECT_EQ(titled->titleFont().pointSize(), 21);
    EXPECT_EQ(titled->titleForState(uik::UIControl::normal), QStringLiteral("Share"));
    EXPECT_EQ(titled->contentEdgeInsets(), (uik::EdgeInsets {0, 24, 0, 14}));
    EXPECT_EQ(titled->titleEdgeInsets(), (uik::EdgeInsets {0, -10, 0, 10}));
    EXPECT_EQ(titled->backgroundColor(), QColor(Qt::darkRed));
    EXPECT_EQ(titled->roundWidthAnchorConstraint(), nullptr);
}

TEST_F(StyledControlsTest, AnImageOnATitledOverlayButtonFollowsTheTitleInTheReadingDirection)
{
    QImage bitmap(24, 24, QImage::Format_ARGB32);
    bitmap.fill(Qt::white);
    // The layout direction is application-wide, so each pass sets it before building its button.
    for (const Qt::LayoutDirection reading : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(reading == Qt::LeftToRight ? "left to right" : "right to left");
        QGuiApplication::setLayoutDirection(reading);
        std::unique_ptr<StyledButton> button(AppUI::makeOverlayButton(QStringLiteral("Share"), Qt::darkRed));
        button->setImage(uik::UIImage(bitmap));
        // sizeToFit lays out the image and title before their rects are compared.
        button->sizeToFit();
        const qreal image = button->imageRect().center().x();
        const qreal title = button->titleRect().center().x();
        if (reading == Qt::LeftToRight)
            EXPECT_GT(image, title) << "on the title's right";
        else
            EXPECT_LT(image, title) << "on the title's left";
    }
    // The direction is reset because it outlives this test and would affect later ones.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);

    // A button of the app's own keeps its image first, on the left.
    StyledButton plain;
    plain.setTitle(QStringLiteral("Share"));
    plain.setImage(uik::UIImage(bitmap));
    plain.sizeToFit();
    EXPECT_LT(plain.imageRect().center().x(), plain.titleRect().center().x());
}

TEST_F(StyledControlsTest, LabelStylesSetFontAndColour)
{
    struct Case
    {
        AppUI::LabelStyle style;
        const char *font;
        qreal size;
        QColor color;
    };
    using S = AppUI::LabelStyle;
    // Each style is applied through its raw string value, which checks that rawValue and
    // setLabelStyleIB round-trip.
    const Case cases[] = {
        {S::standard, "HelveticaNeue", 17, palette(P::onBackground)},
        {S::highlighted, "HelveticaNeue-Bold", 17, palette(P::primaryVariant)},
        {S::title, "HelveticaNeue-CondensedBold", 19, palette(P::primaryVariant)},
        {S::largeTitle, "HelveticaNeue-Bold", 24, palette(P::primary)},
        {S::listItem, "HelveticaNeue", 17, palette(P::onBackground)},
        {S::switchLabel, "HelveticaNeue-CondensedBold", 17, palette(P::primaryVariant)},
        {S::switchLabelNeutral, "HelveticaNeue-CondensedBold", 17, palette(P::onSecondary)},
        {S::shareableContent, "HelveticaNeue-CondensedBold", 48, QColor(Qt::white)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(AppUI::rawValue(c.style).toStdString());
        StyledLabel label;
        label.setLabelStyleIB(AppUI::rawValue(c.style));
        EXPECT_EQ(label.labelStyle(), c.style);
        EXPECT_EQ(label.font().fontName(), QLatin1String(c.font));
        EXPECT_EQ(label.font().pointSize(), c.size);
        EXPECT_EQ(label.textColor(), c.color);
    }
    StyledLabel label;
    // The name "Title" is not read as the title style here and falls back to standard.
    label.setLabelStyleIB(QStringLiteral("Title"));
    EXPECT_EQ(label.labelStyle(), AppUI::LabelStyle::standard);
}

TEST_F(StyledControlsTest, TextWithoutAClosingTagIsShownLiterally)
{
    // None of these strings has a closing tag, so each stays plain text exactly as given, with no
    // attributed text.
    for (const QString &text :
         {QStringLiteral("<b>bold"), QStringLiteral("a &amp; b"), QStringLiteral("x<y and y>z")}) {
        StyledLabel label(QRectF(0, 0, 200, 30));
        label.setHtml(text);
        EXPECT_EQ(label.text(), text);
        EXPECT_FALSE(label.attributedText());
    }
    StyledLabel label;
    // With a closing tag the text becomes rich. Surrounding whitespace and the newline are
    // trimmed, giving "bold text".
    label.setHtml(QStringLiteral("  <b>bold</b> text \n"));
    ASSERT_TRUE(label.attributedText());
    EXPECT_EQ(label.attributedText()->string(), QStringLiteral("bold text"));
    // nullopt clears both the rich and the plain text.
    label.setHtml(std::nullopt);
    EXPECT_FALSE(label.attributedText());
    EXPECT_EQ(label.text(), QString());
}

TEST_F(StyledControlsTest, RichTextTakesTheLabelsFontAndColourAgainWhenTheStyleChanges)
{
    StyledLabel label;
    // Rich text starts in the standard style's colour, onBackground.
    label.setHtml(QStringLiteral("Hello <i>there</i>"));
    ASSERT_TRUE(label.attributedText());
    EXPECT_EQ(label.attributedText()->attributesAt(0).foregroundColor, palette(P::onBackground));
    // Changing the style re-applies its colour and font to the existing rich text. largeTitle
    // gives primary and a font pixel size of 24.
    label.setLabelStyle(AppUI::LabelStyle::largeTitle);
    ASSERT_TRUE(label.attributedText());
    const auto attributes = label.attributedText()->attributesAt(0);
    EXPECT_EQ(attributes.foregroundColor, palette(P::primary));
    ASSERT_TRUE(attributes.font);
    EXPECT_EQ(attributes.font->pixelSize(), 24);
}

TEST_F(StyledControlsTest, RichTextFromOutsideFetchesNothing)
{
    // A local HTTP server records requests. The image source and the link both point at it.
    test::HttpTestServer server;
    const QString html = QStringLiteral("<p>Hi <img src=\"%1\"/> <a href=\"%2\">link</a></p>")
                             .arg(server.url(QStringLiteral("/pixel.png")).toString(),
                                  server.url(QStringLiteral("/page")).toString());
    StyledLabel label(QRectF(0, 0, 300, 40));
    label.setHtml(html);
    label.show();
    (void)label.grab();
    // The predicate never succeeds, so this simply pumps events for the full 300 ms, giving any
    // load time to start.
    test::processEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    // Showing and painting the label must not have fetched the image or the link. The link's text
    // still appears.
    EXPECT_TRUE(server.requests().isEmpty());
    ASSERT_TRUE(label.attributedText());
    EXPECT_TRUE(label.attributedText()->string().contains(QStringLiteral("link")));
}

TEST_F(StyledControlsTest, SegmentedControlStylesAndImageTint)
{
    // Two empty segments. The standard style has an onPrimary background, a primary selected tint
    // and a two-point border.
    StyledSegmentedControl control({QString(), QString()});
    control.setFrame(QRectF(0, 0, 120, 32));
    EXPECT_EQ(control.backgroundColor(), palette(P::onPrimary));
    EXPECT_EQ(control.selectedSegmentTintColor(), palette(P::primary));
    EXPECT_EQ(control.layer().borderWidth, 2);
    control.setControlStyleIB(QStringLiteral("neutral"));
    EXPECT_EQ(control.selectedSegmentTintColor(), palette(P::onSecondary));
    EXPECT_EQ(control.layer().borderColor, palette(P::onSecondary));
    // An unknown style name falls back to standard.
    control.setControlStyleIB(QStringLiteral("other"));
    EXPECT_EQ(control.controlStyle(), AppUI::SegmentedControlStyle::standard);

    // A 2 x 2 black mark: drawn in the background colour on the selected segment, the tint elsewhere.
    QImage mark(2, 2, QImage::Format_ARGB32);
    mark.fill(Qt::black);
    // The pixel at (1,1) is fully transparent and must stay transparent after tinting.
    mark.setPixel(1, 1, qRgba(0, 0, 0, 0));
    control.setImage(uik::UIImage(mark), 0);
    control.setImage(uik::UIImage(mark), 1);
    control.setSelectedSegmentIndex(1);
    // With segment 1 selected, its image is drawn in the background colour (onPrimary) and the
    // other segment's in the tint (primary).
    const QImage selected = control.renderedImageForSegment(1)->image().bitmap();
    const QImage other = control.renderedImageForSegment(0)->image().bitmap();
    EXPECT_EQ(QColor(selected.pixel(0, 0)).rgb(), palette(P::onPrimary).rgb());
    EXPECT_EQ(QColor(other.pixel(0, 0)).rgb(), palette(P::primary).rgb());
    EXPECT_EQ(qAlpha(other.pixel(1, 1)), 0);
    // Re-selecting segment 0 re-renders it in the background colour.
    control.setSelectedSegmentIndex(0);
    EXPECT_EQ(QColor(control.renderedImageForSegment(0)->image().bitmap().pixel(0, 0)).rgb(),
              palette(P::onPrimary).rgb());
}

} // namespace
