#pragma once

#include "platform/qtuikit/ui_font.h"
#include "platform/qtuikit/ui_image.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

namespace velmorant::platform::uik {
class UILabel;
class UIView;
} // namespace velmorant::platform::uik

namespace velmorant {

namespace uik = platform::uik;

class StyledButton;

/// The one place that fixes the app's look: font names and the font of every label style, the named
/// palette colours (from the asset catalogue), the style enumerations of the styled controls, the bars'
/// look set once at launch, the overlay button, the keyboard toolbar and the counting animation.
/// Class-level members only. Main thread only.
class AppUI
{
public:
    enum class PaletteColor : quint8 {
        primary,
        primaryVariant,
        primaryGradient,
        onPrimary,
        secondary,
        onSecondary,
        surface,
        onSurface,
        onBackground,
        textGreen,
        textRed,
        buttonClose,
        tip
    };
    enum class LabelStyle : quint8 {
        standard,
        highlighted,
        title,
        largeTitle,
        listItem,
        switchLabel,
        switchLabelNeutral,
        shareableContent
    };
    enum class ButtonStyle : quint8 { standard, variant, secondary, imageOverlay };
    enum class SegmentedControlStyle : quint8 { standard, neutral };

    AppUI() = delete;

    static QString fontNameStandard() { return QStringLiteral("HelveticaNeue"); }
    static QString fontNameBold() { return QStringLiteral("HelveticaNeue-Bold"); }
    static QString fontNameCondensedBold() { return QStringLiteral("HelveticaNeue-CondensedBold"); }
    static QString fontNameLight() { return QStringLiteral("HelveticaNeue-Light"); }
    static uik::UIFont fontMaskButton();
    /// A font of the registry; every name used here is one of the four above, which the registry knows.
    static uik::UIFont font(const QString &name, qreal size);
    /// Whether the device is a tablet, whose screens show a list and its detail side by side.
    static bool isPad();

    static QColor textHighlightedColor() { return color(PaletteColor::primaryVariant); }
    /// The shadow of styled buttons: red 0, green 46, blue 86, opaque.
    static QColor shadowColor();
    static std::optional<uik::UIImage> navigationBarBackground();
    static std::optional<uik::UIImage> toolbarBarBackground();
    static void setToolbarBarBackground(std::optional<uik::UIImage> image);

    /// The colour of the asset catalogue named after the case with its first letter upper-cased, read
    /// anew on every call; an invalid colour when the catalogue lacks it.
    static QColor color(PaletteColor color);
    static uik::UIFont fontForLabelStyle(LabelStyle style);
    /// The title colour of a disabled button: the style's normal title colour at opacity 0.8.
    static QColor disabledTitleColor(ButtonStyle style);

    // Raw values: each case's name; reading one back is exact and case-sensitive.
    static QString rawValue(PaletteColor value);
    static QString rawValue(LabelStyle value);
    static QString rawValue(ButtonStyle value);
    static QString rawValue(SegmentedControlStyle value);
    static std::optional<LabelStyle> labelStyle(const QString &rawValue);
    static std::optional<ButtonStyle> buttonStyle(const QString &rawValue);
    static std::optional<SegmentedControlStyle> segmentedControlStyle(const QString &rawValue);

    /// The launch set-up of the bars, switches and the keyboard-avoidance manager. Without the bundle
    /// image "MenuBarTexture" it changes nothing at all.
    static void applicationDidFinishLaunching();
    /// The texture tinted by a top-to-bottom gradient of the two colours: the gradient, then the texture
    /// over it in screen mode at opacity 0.19. The texture itself when no image can be made.
    static uik::UIImage gradientImage(const uik::UIImage &texture, const QColor &first, const QColor &second);

    /// A new floating button, circular when it has no title (defined with the styled controls).
    static StyledButton *makeOverlayButton(const std::optional<QString> &title, const QColor &background);
    static StyledButton *getOverlayButton();

    /// Gives a text field or text view a keyboard toolbar with a Done item that runs the action, shown
    /// while the control is being edited; nothing on a tablet, for no control, or for any other control.
    static void addToolbarToKeyboardWithTextControl(uik::UIView *control,
                                                    std::function<void()> resignKeyboardAction);

    /// Counts the label up from start to end, one step at a time on the main queue: the format's "%@"
    /// shows the value. Stops with the label.
    static void animateNumberLabel(uik::UILabel *label, const QString &text, qint64 startValue,
                                   qint64 endValue);
    /// The next value and the delay before it, or none when the count is done.
    struct CountingStep
    {
        qint64 next;
        double delaySeconds;
    };
    static std::optional<CountingStep> countingStep(qint64 startValue, qint64 endValue);

    /// Forgets the launch images (tests).
    static void resetForTesting();
};

} // namespace velmorant
