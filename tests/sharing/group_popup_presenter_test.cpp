/*
 * Tests how a shareable content group's pop-up appears as an alert with a picture, using the
 * dialogs fixture's screen and clock. The fixture installs an image lookup that answers only the
 * name "Picture", shows the root screen, and removes the lookup when it is torn down. groupWith
 * builds a group whose raw pop-up has the title "Winter", an optional text and an optional
 * background. The tests call showPopup and read the displayed alert, then run pending main-loop
 * work so the shade layer is added to the picture view. They end by tapping the button and
 * advancing the clock so the alert leaves and the completion runs.
 */
#include "platform/qtuikit/gradient_layer.h"
#include "sharing/themes/group_popup_presenter.h"
#include "sharing/themes/theme_images.h"
#include "support/gallery.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs_fixture.h"
#include "ui_kit/style/app_ui.h"

namespace velmorant::test {
namespace {

namespace uik = platform::uik;

/// The group pop-up as the screen kit shows it, with a picture for the name "Picture".
class GroupPopupDisplay : public DialogsTest
{
protected:
    GroupPopupDisplay()
    {
        // For the fixture's lifetime only "Picture" resolves, to a 300x200 solid blue image; any
        // other name gives no image.
        ThemeImages::setLookupForTesting([](const QString &name) -> std::optional<platform::Image> {
            if (name != u"Picture")
                return std::nullopt;
            QImage picture(300, 200, QImage::Format_ARGB32_Premultiplied);
            picture.fill(QColor(0x2a, 0x7a, 0xc9));
            return platform::Image(picture);
        });
        showRoot();
    }
    // An empty function clears the test lookup, so the replacement does not outlive the fixture.
    ~GroupPopupDisplay() override { ThemeImages::setLookupForTesting({}); }

    // text defaults to a short message, and passing nullopt gives a pop-up with no text; the
    // fourth raw pop-up field is the colour string #000000.
    static ShareableContentGroupFields groupWith(std::optional<RawBackground> background,
                                                 std::optional<QString> text
                                                 = QStringLiteral("Try the new theme"))
    {
        ShareableContentGroupFields group;
        group.name = QStringLiteral("g");
        group.rawPopup = RawPopup {QStringLiteral("Winter"), std::move(text), std::move(background),
                                   QStringLiteral("#000000")};
        return group;
    }
    std::shared_ptr<AlertViewControllerSwift> alert() const
    {
        // Null when nothing is displayed or the displayed controller is not an
        // AlertImageViewController.
        return std::dynamic_pointer_cast<AlertImageViewController>(displayed());
    }
};

TEST_F(GroupPopupDisplay, StylesTheAlertAndShadesItsPictureOnceItIsLaidOut)
{
    struct Case
    {
        const char *what;
        std::optional<RawBackground> background;
        bool titleShadow;
        bool uniformShade;
    };
    // A scrim gives a uniform half-black shade and no title shadow; the text shadow turned off, or
    // no background at all, also leaves the title without a shadow; a plain background gives a
    // title shadow and a gradient shade.
    const Case cases[] = {
        {"scrim", RawBackground {QStringLiteral("Picture"), {}, {}, {}, true}, false, true},
        {"no text shadow", RawBackground {QStringLiteral("Picture"), {}, {}, false, {}}, false, false},
        {"no background", std::nullopt, false, false},
        {"plain background", RawBackground {QStringLiteral("Picture"), {}, {}, {}, {}}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int completions = 0;
        // showPopup returns whether a pop-up was shown; the counter checks that the completion
        // runs exactly once.
        ASSERT_TRUE(groupWith(c.background).showPopup([&completions] { ++completions; }));
        auto shown = alert();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->titleLabel()->text(), QStringLiteral("Winter"));
        EXPECT_EQ(shown->titleLabel()->labelStyle(), AppUI::LabelStyle::shareableContent);
        EXPECT_EQ(shown->button()->buttonStyle(), AppUI::ButtonStyle::imageOverlay);
        EXPECT_EQ(shown->textLabel()->textColor(), QColor(Qt::white));
        EXPECT_EQ(shown->titleLabel()->layer().shadowOpacity > 0, c.titleShadow);
        if (c.titleShadow) {
            EXPECT_EQ(shown->titleLabel()->layer().shadowOffset, QPointF(1, 1));
        }
        // The shade waits for the next turn of the main loop.
        uik::UIImageView *picture = shown->imageView();
        EXPECT_TRUE(picture->sublayers().empty());
        // Once the queued main-loop work has run, the picture view holds exactly one shade layer.
        clock->runPending();
        ASSERT_EQ(picture->sublayers().size(), 1u);
        const std::shared_ptr<uik::CALayer> shade = picture->sublayers().front();
        const auto *gradient = dynamic_cast<const uik::CAGradientLayer *>(shade.get());
        // Only the scrim gives a plain layer; every other case gets a gradient.
        EXPECT_EQ(gradient == nullptr, c.uniformShade);
        if (c.uniformShade) {
            EXPECT_EQ(shade->backgroundColor(), QColor::fromRgbF(0, 0, 0, 0.5));
        }
        // The shade covers the picture in the picture view's own coordinates, starting at (0, 0).
        EXPECT_EQ(shade->frame(), QRectF(QPointF(0, 0), picture->frame().size()));
        // A gallery shot only for the gradient cases that keep the text shadow.
        if (c.background && c.background->isTextShadowVisible.value_or(true) && !c.uniformShade)
            writeGalleryShot(*shown->view(), QStringLiteral("group_popup"));

        waitForPopUpEntrance();
        ASSERT_TRUE(uik::drive::tap(*shown->button()));
        // One second on the clock lets the dismissal finish, after which the completion has run
        // and nothing is displayed.
        clock->advance(platform::seconds(1));
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(displayed());
    }
}

TEST_F(GroupPopupDisplay, TheWhiteTextsLieOnTheDarkenedPartOfThePicture)
{
    const QString longText = QStringLiteral("A new theme for the winter: your followers as snowflakes, in a word"
                                            " cloud of their own, ready to share with everyone");
    struct Case
    {
        const char *what;
        std::optional<RawBackground> background;
        QString text;
        qreal shaded; // the lower share of the picture that the shade darkens fully
    };
    // 0.42 matches the gradient's middle stop: from y 1.0 to 0.4, the stop at 0.7 lies at y = 1 -
    // 0.7 × 0.6 = 0.58, leaving the lower 0.42; the scrim darkens the whole picture.
    const Case cases[] = {
        {"gradient", RawBackground {QStringLiteral("Picture"), {}, {}, {}, {}}, QStringLiteral("Try it"), 0.42},
        {"gradient, long text", RawBackground {QStringLiteral("Picture"), {}, {}, {}, {}}, longText, 0.42},
        {"scrim", RawBackground {QStringLiteral("Picture"), {}, {}, {}, true}, longText, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(groupWith(c.background, c.text).showPopup({}));
        auto shown = alert();
        ASSERT_TRUE(shown);
        clock->runPending();
        waitForPopUpEntrance();
        uik::UIImageView *picture = shown->imageView();
        const QRectF bounds = picture->bounds();
        ASSERT_FALSE(picture->isHidden());
        // Maps a view's bounds into the picture's coordinates so they compare directly with the
        // picture's bounds.
        const auto within = [&](uik::UIView *view) { return view->convertRect(view->bounds(), picture); };
        // For 0.42 on a picture 100 points high, the dark part starts at 58.
        const qreal darkTop = bounds.height() * (1 - c.shaded);
        for (uik::UIView *view : {static_cast<uik::UIView *>(shown->textLabel()),
                                  static_cast<uik::UIView *>(shown->button())}) {
            // Half a point of slack allows for rounding in layout.
            EXPECT_GE(within(view).top(), darkTop - 0.5);
            EXPECT_LE(within(view).bottom(), bounds.bottom() + 0.5);
        }
        // The title, which has its own shadow, sits above the text and still on the picture.
        EXPECT_LE(within(shown->titleLabel()).bottom(), within(shown->textLabel()).top());
        EXPECT_GE(within(shown->titleLabel()).top(), bounds.top());
        // The whole text is shown, and the panel holds the whole picture.
        EXPECT_GE(shown->textLabel()->bounds().height(),
                  shown->textLabel()->sizeThatFits(QSizeF(shown->textLabel()->bounds().width(), 10000)).height());
        // The picture, mapped into the alert view, must lie wholly inside the view's bounds.
        EXPECT_TRUE(shown->view()->bounds().contains(picture->convertRect(bounds, shown->view())));
        if (c.text == longText && c.shaded < 1)
            writeGalleryShot(*shown->view(), QStringLiteral("group_popup_long_text"));
        ASSERT_TRUE(uik::drive::tap(*shown->button()));
        clock->advance(platform::seconds(1));
    }
}

TEST_F(GroupPopupDisplay, APopUpWithoutTextShowsAnEmptyWhiteText)
{
    ASSERT_TRUE(groupWith(std::nullopt, std::nullopt).showPopup({}));
    ASSERT_TRUE(alert());
    // A missing text gives the label an empty string, still styled white.
    EXPECT_EQ(alert()->textLabel()->text(), QString());
    EXPECT_EQ(alert()->textLabel()->textColor(), QColor(Qt::white));
}

TEST_F(GroupPopupDisplay, AGroupWithoutPopUpShowsNothingAndNeverCompletes)
{
    ShareableContentGroupFields group;
    group.name = QStringLiteral("g");
    int completions = 0;
    // A group without a raw pop-up shows nothing and returns false; settling the clock runs all
    // pending work and still the completion is never called.
    EXPECT_FALSE(group.showPopup([&completions] { ++completions; }));
    clock->settle();
    EXPECT_FALSE(displayed());
    EXPECT_EQ(completions, 0);
}

TEST_F(GroupPopupDisplay, TheShadeCoversThePictureInItsOwnCoordinates)
{
    // A picture view away from its parent's corner: the shade still starts at its own top-left corner.
    uik::UIImageView picture(QRectF(20, 40, 200, 100));
    // Adds the shade directly, without an alert; with no background a gradient is expected.
    group_popup::addPopupImageShade(*groupWith(std::nullopt).rawPopup, picture);
    ASSERT_EQ(picture.sublayers().size(), 1u);
    EXPECT_EQ(picture.sublayers().front()->frame(), QRectF(0, 0, 200, 100));
    const auto *gradient = dynamic_cast<const uik::CAGradientLayer *>(picture.sublayers().front().get());
    ASSERT_TRUE(gradient);
    // The gradient runs from the bottom middle, y 1.0, up to y 0.4, with stops at 0, 0.7 and 1
    // along that line.
    EXPECT_EQ(gradient->startPoint(), QPointF(0.5, 1.0));
    EXPECT_EQ(gradient->endPoint(), QPointF(0.5, 0.4));
    EXPECT_EQ(gradient->locations(), (std::vector<qreal> {0.0, 0.7, 1.0}));
}

} // namespace
} // namespace velmorant::test
