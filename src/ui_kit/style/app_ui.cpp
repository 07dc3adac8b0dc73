/*
 * Sets the app's shared look: palette colours read by name from the asset catalogue, a font for
 * each label style, name conversions for the style enums, and the bar backgrounds built at launch.
 * The enums convert through the name tables below by index. applicationDidFinishLaunching fills
 * the two file-level background images, the getters return them and resetForTesting empties them.
 * animateNumberLabel starts a chain of countingStepRun calls, each showing a value and scheduling
 * the next after the delay countingStep gives.
 */
#include "app_ui.h"

#include "keyboard_manager.h"
#include "platform/app/asset_catalog.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/string_format.h"
#include "platform/qtuikit/appearance.h"
#include "platform/qtuikit/ui_bar_button_item.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_text_field.h"
#include "platform/qtuikit/ui_text_view.h"

#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <array>
#include <cmath>

namespace velmorant {

namespace {

// Both stay empty until applicationDidFinishLaunching finds its texture, and resetForTesting
// empties them again.
std::optional<uik::UIImage> g_navigationBarBackground;
std::optional<uik::UIImage> g_toolbarBarBackground;

// Each table lists its enum's cases in declaration order, because index i is the raw value of case
// i both ways. If a case is added to an enum without a name here, rawValue throws
// std::out_of_range from at().
constexpr std::array paletteNames {
    "primary",   "primaryVariant", "primaryGradient", "onPrimary", "secondary",   "onSecondary", "surface",
    "onSurface", "onBackground",   "textGreen",       "textRed",   "buttonClose", "tip"};
constexpr std::array labelStyleNames {"standard",           "highlighted",     "title",
                                      "largeTitle",         "listItem",        "switchLabel",
                                      "switchLabelNeutral", "shareableContent"};
constexpr std::array buttonStyleNames {"standard", "variant", "secondary", "imageOverlay"};
constexpr std::array segmentedStyleNames {"standard", "neutral"};

// Scans the names in order and compares case-sensitively. For example, "title" matches index 2 and
// gives LabelStyle::title, while "Title", an empty string or an unknown name gives nullopt.
template<typename Enum, std::size_t N>
std::optional<Enum> fromRaw(const std::array<const char *, N> &names, const QString &raw)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (raw == QLatin1String(names[i]))
            return static_cast<Enum>(i);
    }
    return std::nullopt;
}

void countingStepRun(QPointer<uik::UILabel> label, const QString &text, qint64 value, qint64 end)
{
    if (!label)
        return;
    // The value is shown before the next step is worked out. When value reaches end, countingStep
    // gives none, so the end value is the last one shown.
    label->setText(platform::formatLocalized(text, {QLocale().toString(value)}));
    const auto step = AppUI::countingStep(value, end);
    if (!step)
        return;
    // The label may go with its screen before the count ends: the step checks for it.
    platform::Scheduler::shared().postAfter(
        platform::seconds(step->delaySeconds),
        [label, text, next = step->next, end] { countingStepRun(label, text, next, end); });
}

} // namespace

KeyboardManager &KeyboardManager::shared()
{
    // Built on the first call and kept for the rest of the program.
    static KeyboardManager manager;
    return manager;
}

uik::UIFont AppUI::font(const QString &name, qreal size)
{
    // An unknown name falls back to the system font at the same size.
    return uik::UIFont::named(name, size).value_or(uik::UIFont::systemFont(size));
}

bool AppUI::isPad()
{
    return uik::UIDevice::userInterfaceIdiom() == uik::UserInterfaceIdiom::pad;
}

uik::UIFont AppUI::fontMaskButton()
{
    return font(fontNameStandard(), 18);
}

QColor AppUI::shadowColor()
{
    static const QColor shadow(0, 46, 86);
    return shadow;
}

std::optional<uik::UIImage> AppUI::navigationBarBackground()
{
    return g_navigationBarBackground;
}

std::optional<uik::UIImage> AppUI::toolbarBarBackground()
{
    return g_toolbarBarBackground;
}

void AppUI::setToolbarBarBackground(std::optional<uik::UIImage> image)
{
    g_toolbarBarBackground = std::move(image);
}

QColor AppUI::color(PaletteColor color)
{
    QString name = rawValue(color);
    // For example, primaryGradient becomes "PrimaryGradient". Every table name is non-empty, so
    // index 0 exists.
    name[0] = name[0].toUpper();
    // A colour missing from the catalogue gives an invalid QColor rather than a default colour.
    return platform::AssetCatalog::color(name).value_or(QColor());
}

uik::UIFont AppUI::fontForLabelStyle(LabelStyle style)
{
    switch (style) {
    case LabelStyle::standard:
    case LabelStyle::listItem:
        return font(fontNameStandard(), 17);
    case LabelStyle::highlighted:
        return font(fontNameBold(), 17);
    case LabelStyle::title:
        return font(fontNameCondensedBold(), 19);
    case LabelStyle::largeTitle:
        return font(fontNameBold(), 24);
    case LabelStyle::switchLabel:
    case LabelStyle::switchLabelNeutral:
        return font(fontNameCondensedBold(), 17);
    case LabelStyle::shareableContent:
        return font(fontNameCondensedBold(), 48);
    }
    // Reached only for a value outside the enum's declared cases.
    return font(fontNameStandard(), 17);
}

QColor AppUI::disabledTitleColor(ButtonStyle style)
{
    QColor normal;
    switch (style) {
    case ButtonStyle::standard:
        normal = color(PaletteColor::onPrimary);
        break;
    case ButtonStyle::variant:
        normal = color(PaletteColor::primary);
        break;
    case ButtonStyle::secondary:
        normal = color(PaletteColor::onSecondary);
        break;
    case ButtonStyle::imageOverlay:
        normal = QColor(0x33, 0x33, 0x33);
        break;
    }
    // An invalid colour from the catalogue stays invalid instead of being given an alpha. For
    // example, imageOverlay gives grey 0x33 at alpha 0.8.
    if (normal.isValid())
        normal.setAlphaF(0.8f);
    return normal;
}

QString AppUI::rawValue(PaletteColor value)
{
    return QLatin1String(paletteNames.at(static_cast<std::size_t>(value)));
}

QString AppUI::rawValue(LabelStyle value)
{
    return QLatin1String(labelStyleNames.at(static_cast<std::size_t>(value)));
}

QString AppUI::rawValue(ButtonStyle value)
{
    return QLatin1String(buttonStyleNames.at(static_cast<std::size_t>(value)));
}

QString AppUI::rawValue(SegmentedControlStyle value)
{
    return QLatin1String(segmentedStyleNames.at(static_cast<std::size_t>(value)));
}

std::optional<AppUI::LabelStyle> AppUI::labelStyle(const QString &rawValue)
{
    return fromRaw<LabelStyle>(labelStyleNames, rawValue);
}

std::optional<AppUI::ButtonStyle> AppUI::buttonStyle(const QString &rawValue)
{
    return fromRaw<ButtonStyle>(buttonStyleNames, rawValue);
}

std::optional<AppUI::SegmentedControlStyle> AppUI::segmentedControlStyle(const QString &rawValue)
{
    return fromRaw<SegmentedControlStyle>(segmentedStyleNames, rawValue);
}

void AppUI::applicationDidFinishLaunching()
{
    const auto texture = uik::UIImage::named(QStringLiteral("MenuBarTexture"));
    // With no texture, the images and the appearance are left untouched, and so is the keyboard
    // manager.
    if (!texture)
        return;
    const QColor primary = color(PaletteColor::primary);
    const QColor gradient = color(PaletteColor::primaryGradient);
    // The two gradients run in opposite directions: the navigation bar goes from the gradient
    // colour at the top to primary at the bottom, and the toolbar goes from primary to the
    // gradient colour.
    g_navigationBarBackground = gradientImage(*texture, gradient, primary);
    g_toolbarBarBackground = gradientImage(*texture, primary, gradient);

    auto &appearance = uik::Appearance::shared();
    auto &navigation = appearance.navigationBar;
    // The optional was filled just above, so the dereference has a value. The empty argument gives
    // no cap insets.
    navigation.backgroundImage = g_navigationBarBackground->resizableImage({});
    navigation.titleColor = color(PaletteColor::onPrimary);
    navigation.tintColor = Qt::white;
    // The bar's shadow is a one-point white image: a white hairline.
    navigation.shadowColor = Qt::white;

    appearance.toolbar.backgroundImage = g_toolbarBarBackground->resizableImage({});
    appearance.toolbar.tintColor = Qt::white;

    // The tab bar shares the toolbar's image.
    appearance.tabBar.backgroundImage = g_toolbarBarBackground->resizableImage({});
    appearance.tabBar.tintColor = Qt::white;
    appearance.tabBar.unselectedItemTintColor = Qt::white;

    appearance.switchControl.onTintColor = primary;

    KeyboardManager::shared().setEnabled(true);
}

uik::UIImage AppUI::gradientImage(const uik::UIImage &texture, const QColor &first, const QColor &second)
{
    const QImage source = texture.image().bitmap();
    // An unreadable or empty texture is returned unchanged.
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return texture;
    // The result has the texture's pixel size but is given scale 1.0 at the end, whatever the
    // texture's own scale.
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    QLinearGradient gradient(0, 0, 0, source.height());
    gradient.setColorAt(0, first);
    gradient.setColorAt(1, second);
    painter.fillRect(result.rect(), gradient);
    // Screen mode only lightens, so the texture brightens the gradient by at most 19% opacity and
    // never darkens it.
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    painter.setOpacity(0.19);
    painter.drawImage(0, 0, source);
    painter.end();
    return uik::UIImage(std::move(result), 1.0);
}

StyledButton *AppUI::getOverlayButton()
{
    return makeOverlayButton(std::nullopt, color(PaletteColor::primary));
}

void AppUI::addToolbarToKeyboardWithTextControl(uik::UIView *control,
                                                std::function<void()> resignKeyboardAction)
{
    // A null control or a tablet gets no toolbar at all.
    if (uik::UIDevice::userInterfaceIdiom() == uik::UserInterfaceIdiom::pad || !control)
        return;
    auto *field = qobject_cast<uik::UITextField *>(control);
    auto *textView = qobject_cast<uik::UITextView *>(control);
    if (!field && !textView)
        return;
    auto *toolbar = new uik::UIToolbar();
    toolbar->appearance().barTintColor = QColor(0, 0, 0, 217); // black, translucent
    toolbar->appearance().backgroundImage.reset();
    toolbar->appearance().tintColor = Qt::white;
    auto flexible = uik::UIBarButtonItem::withSystemItem(uik::UIBarButtonItem::SystemItem::flexibleSpace);
    auto done = uik::UIBarButtonItem::withSystemItem(
        uik::UIBarButtonItem::SystemItem::done,
        [action = std::move(resignKeyboardAction)](uik::UIBarButtonItem &) {
            // An empty action makes Done do nothing.
            if (action)
                action();
        });
    toolbar->setItems({flexible, done});
    // The width is the screen's at the time of the call; the toolbar is not resized afterwards.
    toolbar->setFrame(QRectF(0, 0, uik::UIScreen::bounds().width(), 44));
    if (field)
        field->setInputAccessoryView(toolbar);
    else
        textView->setInputAccessoryView(toolbar);
}

std::optional<AppUI::CountingStep> AppUI::countingStep(qint64 startValue, qint64 endValue)
{
    // Nothing to count when start already meets or passes end, including a count downwards.
    if (startValue >= endValue)
        return std::nullopt;
    const qint64 d = endValue - startValue;
    // Each of the last ten values comes one at a time, and the delay grows as the end nears: with
    // 10 left it is 11³ × 0.00005 ≈ 0.067 s, and with 1 left it is 20³ × 0.00005 = 0.4 s.
    if (d <= 10) {
        const double k = static_cast<double>(21 - d);
        return CountingStep {startValue + 1, k * k * k * 0.00005};
    }
    // A long count moves in steps of a fiftieth of the end value, every 0.05 s, but never past the
    // last ten values. For example, 0 to 1000 steps by min(20, 990) = 20. A negative or small end
    // gives a step below 1, which is raised to 1.
    qint64 step = std::min(endValue / 50, d - 10);
    if (step < 1)
        step = 1;
    return CountingStep {startValue + step, 0.05};
}

void AppUI::animateNumberLabel(uik::UILabel *label, const QString &text, qint64 startValue, qint64 endValue)
{
    // The QPointer lets each scheduled step find that the label has been destroyed and stop the
    // chain.
    countingStepRun(QPointer<uik::UILabel>(label), text, startValue, endValue);
}

void AppUI::resetForTesting()
{
    // The uik::Appearance values set at launch are left as they are.
    g_navigationBarBackground.reset();
    g_toolbarBarBackground.reset();
    KeyboardManager::shared().setEnabled(false);
}

} // namespace velmorant
