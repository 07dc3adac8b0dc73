/*
 * Tests AppUI's styling helpers: a counting animation on a label, the appearance applied at launch
 * from a texture in the asset catalogue, the gradient images behind the bars, the Done toolbar
 * over the keyboard, and reading styles back from raw strings. The fixture resets AppUI before and
 * after each test and clears the catalogue root afterwards, so one test's launch does not leak
 * into the next. The count helper drives the animation on the fixture's virtual clock until no
 * timers remain, recording each text with the time it first appeared.
 */
#include "platform/app/asset_catalog.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_tab_bar_controller.h"
#include "platform/qtuikit/ui_text_field.h"
#include "platform/qtuikit/ui_text_view.h"
#include "support/uikit_fixture.h"
#include "ui_kit/controls/styled_button.h"
#include "ui_kit/style/app_ui.h"
#include "ui_kit/style/keyboard_manager.h"

#include <QLocale>
#include <QTemporaryDir>

using namespace velmorant;
using namespace std::chrono_literals;

namespace {

class StyleTest : public test::UIKitTest
{
protected:
    StyleTest() { AppUI::resetForTesting(); }
    ~StyleTest() override
    {
        AppUI::resetForTesting();
        // Tests that point the catalogue at an empty folder would otherwise leave it there for
        // later tests.
        platform::AssetCatalog::setRootForTesting(QString());
    }

    /// Counts on a label and notes each text with the virtual time it appeared at, in milliseconds.
    QList<std::pair<QString, qint64>> count(qint64 start, qint64 end,
                                            const QString &format = QStringLiteral("%@"))
    {
        uik::UILabel label;
        QList<std::pair<QString, qint64>> seen;
        const auto t0 = clock->monotonicNow();
        // Only a change of text is recorded, so each time is the moment a text first appeared.
        auto note = [&] {
            if (seen.isEmpty() || seen.back().first != label.text())
                seen.append({label.text(), (clock->monotonicNow() - t0).count()});
        };
        AppUI::animateNumberLabel(&label, format, start, end);
        // The starting text is set before the clock moves, at time 0.
        note();
        // Stepping 1 ms at a time means a step due at a fractional time shows at the next whole
        // millisecond.
        while (clock->pendingCount() > 0) {
            clock->advance(1ms);
            note();
        }
        return seen;
    }
};

TEST_F(StyleTest, CountingFromZeroToFiveSlowsDownTowardsTheEnd)
{
    // With d the distance left, the delay is (21 - d)³ × 0.05 ms: d = 5 gives 16³ × 0.05 = 204.8
    // ms, seen at 205, and then 17³ × 0.05 = 245.65 ms brings the total to 451.
    const auto seen = count(0, 5, QStringLiteral("%@ followers"));
    // Delays of 16³ to 20³ times 0.05 ms, on a clock that counts whole milliseconds.
    const QList<std::pair<QString, qint64>> expected {{"0 followers", 0},    {"1 followers", 205},
                                                      {"2 followers", 451},  {"3 followers", 743},
                                                      {"4 followers", 1086}, {"5 followers", 1486}};
    EXPECT_EQ(seen, expected);
}

TEST_F(StyleTest, CountingFromZeroToAThousandStepsByTwentyThenSlowsForTheLastTen)
{
    const auto seen = count(0, 1000);
    QStringList texts;
    for (const auto &entry : seen)
        texts << entry.first;
    QStringList expected;
    // Numbers as the current locale writes them ("1,000" in English).
    for (int v = 0; v <= 980; v += 20)
        expected << QLocale().toString(v);
    for (int v = 990; v <= 1000; ++v)
        expected << QLocale().toString(v);
    // Comparing the joined strings prints both sequences whole when they differ.
    EXPECT_EQ(texts.join(u' ').toStdString(), expected.join(u' ').toStdString());
    // 49 steps of 50 ms reach 980 at 2450 ms; the step to 990 also takes 50 ms.
    ASSERT_EQ(seen.size(), expected.size());
    EXPECT_EQ(seen[49].second, 2450);
    EXPECT_EQ(seen[50].second, 2500);
    // Then ten slowing steps: (21 - d)³ × 0.05 ms for d = 10 down to 1.
    qint64 at = 2500;
    for (int d = 10; d >= 1; --d) {
        at += platform::seconds((21 - d) * (21 - d) * (21 - d) * 0.00005).count();
        // seen[51] is 991, when d was 10, and seen[60] is 1000.
        EXPECT_EQ(seen[60 - d + 1].second, at) << "at d = " << d;
    }
}

TEST_F(StyleTest, CountingFromAValueNotBelowTheEndShowsItAndStops)
{
    // Equal ends and a start above the end both show only the start.
    for (const auto &[start, end] : {std::pair<qint64, qint64> {7, 7}, {9, 3}}) {
        const auto seen = count(start, end);
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].first, QString::number(start));
    }
}

TEST_F(StyleTest, CountingStopsWithItsLabel)
{
    auto *label = new uik::UILabel();
    AppUI::animateNumberLabel(label, QStringLiteral("%@"), 0, 1000);
    clock->advance(100ms);
    // Two 50 ms steps of 20 reach 40 at 100 ms.
    EXPECT_EQ(label->text(), QStringLiteral("40"));
    delete label;
    clock->settle(); // a step after the label went must not touch it (ASan)
    // No step is left waiting, so the animation ended rather than rescheduling itself.
    EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST_F(StyleTest, WithoutTheTextureLaunchingChangesNothing)
{
    QTemporaryDir empty;
    // An empty folder means the texture cannot be found.
    platform::AssetCatalog::setRootForTesting(empty.path());
    AppUI::applicationDidFinishLaunching();
    const uik::Appearance defaults;
    EXPECT_FALSE(uik::Appearance::shared().navigationBar.backgroundImage);
    EXPECT_EQ(uik::Appearance::shared().navigationBar.titleColor, defaults.navigationBar.titleColor);
    EXPECT_EQ(uik::Appearance::shared().switchControl.onTintColor, defaults.switchControl.onTintColor);
    EXPECT_FALSE(AppUI::navigationBarBackground());
    EXPECT_FALSE(AppUI::toolbarBarBackground());
    // Without the texture, launch leaves every appearance default, makes no bar backgrounds and
    // does not enable the keyboard manager.
    EXPECT_FALSE(KeyboardManager::shared().isEnabled());
}

TEST_F(StyleTest, LaunchingSetsTheBarsSwitchesAndKeyboardManager)
{
    AppUI::applicationDidFinishLaunching();
    const auto &look = uik::Appearance::shared();
    ASSERT_TRUE(look.navigationBar.backgroundImage);
    ASSERT_TRUE(look.toolbar.backgroundImage);
    EXPECT_EQ(look.navigationBar.titleColor, AppUI::color(AppUI::PaletteColor::onPrimary));
    EXPECT_EQ(look.navigationBar.tintColor, QColor(Qt::white));
    EXPECT_EQ(look.tabBar.tintColor, QColor(Qt::white));
    EXPECT_EQ(look.tabBar.unselectedItemTintColor, QColor(Qt::white));
    EXPECT_EQ(look.switchControl.onTintColor, AppUI::color(AppUI::PaletteColor::primary));
    EXPECT_TRUE(KeyboardManager::shared().isEnabled());
    // The navigation bar runs light to dark, the toolbar the other way.
    const QImage nav = AppUI::navigationBarBackground()->image().bitmap();
    const QImage bar = AppUI::toolbarBarBackground()->image().bitmap();
    // Sampling rows 1 and height - 2 keeps clear of the edge pixels. A higher gray value at the
    // top means a lighter top.
    EXPECT_GT(qGray(nav.pixel(1, 1)), qGray(nav.pixel(1, nav.height() - 2)));
    EXPECT_LT(qGray(bar.pixel(1, 1)), qGray(bar.pixel(1, bar.height() - 2)));
}

TEST_F(StyleTest, TabBarsShowTheToolbarGradientStretchedOverTheirHeight)
{
    AppUI::applicationDidFinishLaunching();
    const QImage gradient = AppUI::toolbarBarBackground()->image().bitmap();
    ASSERT_FALSE(gradient.isNull());

    uik::UITabBar bar;
    // Matching the gradient's width leaves only the height scaled, from the gradient's height to
    // 49.
    bar.setFrame(QRectF(0, 0, gradient.width(), 49));
    QImage drawn(bar.size(), QImage::Format_ARGB32);
    // Magenta makes any unpainted pixels pull the row averages away from the gradient.
    drawn.fill(Qt::magenta);
    bar.render(&drawn);
    const auto meanRow = [](const QImage &image, int y) {
        qint64 r = 0, g = 0, b = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
        }
        const qint64 n = image.width();
        return QColor(int(r / n), int(g / n), int(b / n));
    };
    // A tolerance of 8 per channel allows for the blending that scaling introduces.
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8
            && std::abs(a.blue() - b.blue()) <= 8;
    };
    // Each row of the bar is the gradient's row at the same height, the gradient squeezed to the bar.
    for (const int y : {2, drawn.height() / 2, drawn.height() - 2}) {
        SCOPED_TRACE(y);
        // Maps the centre of bar row y to a gradient row, (y + 0.5) × H / h in integers. For
        // example, with a 98-row gradient, y = 2 maps to 5 × 98 / 98, which is row 5.
        const int source = (2 * y + 1) * gradient.height() / (2 * drawn.height());
        EXPECT_TRUE(near(meanRow(drawn, y), meanRow(gradient, source)))
            << meanRow(drawn, y).name().toStdString() << " vs "
            << meanRow(gradient, source).name().toStdString();
    }
    const QColor top = meanRow(drawn, 2), bottom = meanRow(drawn, drawn.height() - 2);
    // A summed channel difference above 40 between top and bottom rules out a single flat colour.
    EXPECT_GT(std::abs(top.red() - bottom.red()) + std::abs(top.green() - bottom.green())
                  + std::abs(top.blue() - bottom.blue()),
              40)
        << "a flat bar";
}

TEST_F(StyleTest, GradientImageBlendsTheTextureInScreenModeAtLowOpacity)
{
    // A 1 x 3 texture: black (screen leaves the gradient), white (lifts it by 19 %), transparent.
    QImage texture(1, 3, QImage::Format_ARGB32);
    texture.setPixel(0, 0, qRgba(0, 0, 0, 255));
    texture.setPixel(0, 1, qRgba(255, 255, 255, 255));
    texture.setPixel(0, 2, qRgba(0, 0, 0, 0));
    // The gradient runs from (200, 0, 0) at the top to (0, 0, 200) at the bottom, about (100, 0,
    // 100) in the middle row.
    const QImage out
        = AppUI::gradientImage(uik::UIImage(texture), QColor(200, 0, 0), QColor(0, 0, 200)).image().bitmap();
    ASSERT_EQ(out.size(), QSize(1, 3));
    const QColor top = out.pixelColor(0, 0);
    const QColor middle = out.pixelColor(0, 1);
    const QColor bottom = out.pixelColor(0, 2);
    EXPECT_GT(top.red(), 150);
    EXPECT_LT(top.blue(), 60);
    EXPECT_GT(bottom.blue(), 150);
    EXPECT_LT(bottom.red(), 60);
    // Screen with white at 0.19: each channel c becomes c + 0.19 (255 - c).
    EXPECT_NEAR(middle.green(), 48, 3);
    EXPECT_NEAR(middle.red(), 129, 3);
    // No pixels: the texture comes back as it is.
    EXPECT_TRUE(AppUI::gradientImage(uik::UIImage(), Qt::red, Qt::blue).isNull());
}

TEST_F(StyleTest, KeyboardToolbarForTextFieldsAndTextViewsOnAPhone)
{
    int done = 0;
    uik::UILabel label;
    // A label is not a text control, and a null control is ignored, so neither gets a toolbar.
    AppUI::addToolbarToKeyboardWithTextControl(&label, [&] { ++done; });
    AppUI::addToolbarToKeyboardWithTextControl(nullptr, [&] { ++done; });
    EXPECT_EQ(label.findChildren<uik::UIToolbar *>().size(), 0);
    {
        // With the pad profile, no accessory view is added to either control.
        uik::UIDevice::setProfile(uik::DeviceProfile::pad());
        uik::UITextField field;
        uik::UITextView view;
        AppUI::addToolbarToKeyboardWithTextControl(&field, [&] { ++done; });
        AppUI::addToolbarToKeyboardWithTextControl(&view, [&] { ++done; });
        EXPECT_EQ(field.inputAccessoryView(), nullptr);
        EXPECT_EQ(view.inputAccessoryView(), nullptr);
        // The phone profile is restored so the rest of the test runs as a phone.
        uik::UIDevice::setProfile(uik::DeviceProfile::phone());
    }

    auto *field = new uik::UITextField();
    auto *view = new uik::UITextView();
    place(*field);
    place(*view, QRectF(20, 200, 300, 120));
    const QRectF window = this->window->bounds();
    // The Done item ends the editing, as the screens' actions do.
    AppUI::addToolbarToKeyboardWithTextControl(field, [&] {
        ++done;
        field->resignFirstResponder();
    });
    AppUI::addToolbarToKeyboardWithTextControl(view, [&] {
        ++done;
        view->resignFirstResponder();
    });
    // A text field reports editing through isEditing, and a text view through being first
    // responder.
    const struct
    {
        const char *kind;
        std::function<bool()> begin;
        std::function<bool()> editing;
        uik::UIView *toolbar;
    } rows[] = {
        {"text field", [&] { return field->becomeFirstResponder(); }, [&] { return field->isEditing(); },
         field->inputAccessoryView()},
        {"text view", [&] { return view->becomeFirstResponder(); }, [&] { return view->isFirstResponder(); },
         view->inputAccessoryView()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.kind);
        auto *toolbar = qobject_cast<uik::UIToolbar *>(row.toolbar);
        ASSERT_NE(toolbar, nullptr);
        EXPECT_FALSE(toolbar->isVisible()) << "nothing is edited yet";
        ASSERT_TRUE(row.begin());
        ASSERT_TRUE(toolbar->isVisible());
        // The toolbar is 44 points high and spans the window's width along its bottom edge.
        EXPECT_EQ(toolbar->frame(), QRectF(0, window.height() - 44, window.width(), 44))
            << "along the bottom of the window";
        const auto items = toolbar->itemViews();
        // Two items, with the last one being Done, whose tap runs the control's callback once.
        ASSERT_EQ(items.size(), 2u);
        const int before = done;
        ASSERT_TRUE(uik::drive::tap(*items.back()->item()));
        EXPECT_EQ(done, before + 1);
        EXPECT_FALSE(row.editing());
        // Ending the editing hides the toolbar again.
        EXPECT_FALSE(toolbar->isVisible());
    }
    // A wider window: the toolbar follows its width.
    ASSERT_TRUE(view->becomeFirstResponder());
    // Resizing the window while editing moves the toolbar to 700 - 44 = 656 and widens it to 500.
    this->window->setFrame(QRectF(0, 0, 500, 700));
    EXPECT_EQ(view->inputAccessoryView()->frame(), QRectF(0, 700 - 44, 500, 44));
}

TEST_F(StyleTest, RawValuesReadBackExactly)
{
    EXPECT_EQ(AppUI::labelStyle(QStringLiteral("largeTitle")), AppUI::LabelStyle::largeTitle);
    EXPECT_EQ(AppUI::buttonStyle(QStringLiteral("imageOverlay")), AppUI::ButtonStyle::imageOverlay);
    EXPECT_EQ(AppUI::segmentedControlStyle(QStringLiteral("neutral")), AppUI::SegmentedControlStyle::neutral);
    // Lookups are exact: a change of case, an empty string or a trailing space all give no value.
    for (const QString &unknown :
         {QStringLiteral("LargeTitle"), QStringLiteral(""), QStringLiteral("standard ")}) {
        EXPECT_FALSE(AppUI::labelStyle(unknown));
        EXPECT_FALSE(AppUI::buttonStyle(unknown));
        EXPECT_FALSE(AppUI::segmentedControlStyle(unknown));
    }
    // Every palette colour is in the bundle's catalogue.
    for (int i = 0; i <= int(AppUI::PaletteColor::tip); ++i)
        EXPECT_TRUE(AppUI::color(AppUI::PaletteColor(i)).isValid())
            << AppUI::rawValue(AppUI::PaletteColor(i)).toStdString();
}

} // namespace
