#pragma once

#include "pop_tip.h"

#include <QList>
#include <QPointer>

namespace velmorant {

/// Builds tips with the app's look, shows them and keeps the list of tips on show so that a screen can
/// take them all away at once. Class-level operations only. Main thread only.
class TipManager
{
public:
    TipManager() = delete;

    /// Shows one tip: no text shows the text of "Tip.Generic"; no duration keeps it until tapped; the
    /// action runs half a second before the tip appears (at once for delays up to 0.5 s) unless the tip
    /// is dismissed first.
    static PopTip *showTip(const std::optional<QString> &text, uik::UIView *container,
                           PopTip::Direction direction, uik::UIView *from, std::optional<double> duration,
                           bool dismissOnTapOutside, double delay, const uik::UIFont &font,
                           const QColor &bubbleColor, std::function<void()> action = {},
                           std::function<void()> dismissHandler = {});
    /// The app's usual tip: bold 14 pt, the palette's tip colour, placed automatically, 12 s.
    static PopTip *showTipWithText(const QString &text, uik::UIView *container, uik::UIView *from);
    /// The usual tip with a delay and a duration, where a duration of 0 keeps it until tapped.
    static PopTip *showTipWithText(const QString &text, uik::UIView *container, uik::UIView *from,
                                   double delay, double duration);

    /// The tips shown and not yet dismissed, oldest first.
    static QList<PopTip *> visibleTips();
    /// Hides every tip on show and empties the list.
    static void hideAllTips();
};

} // namespace velmorant
