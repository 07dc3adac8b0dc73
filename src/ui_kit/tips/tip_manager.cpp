/*
 * Builds each tip with the look passed in and keeps a weak pointer to it in one shared list, so a
 * screen can list or hide every tip on show. The dismiss handler set here takes the tip's entry
 * off the list before the caller's own handler runs. hideAllTips walks a copy of the list, because
 * each hide runs a handler that edits the list.
 */
#include "tip_manager.h"

#include "core/utils/localized_string.h"
#include "ui_kit/style/app_ui.h"

namespace velmorant {

namespace {
// Function-local static list of guarded pointers: an entry turns null by itself once its tip is
// deleted, and it is still counted here until the next dismissal prunes it.
QList<QPointer<PopTip>> &tips()
{
    static QList<QPointer<PopTip>> list;
    return list;
}
} // namespace

PopTip *TipManager::showTip(const std::optional<QString> &text, uik::UIView *container,
                            PopTip::Direction direction, uik::UIView *from, std::optional<double> duration,
                            bool dismissOnTapOutside, double delay, const uik::UIFont &font,
                            const QColor &bubbleColor, std::function<void()> action,
                            std::function<void()> dismissHandler)
{
    auto *tip = new PopTip();
    tip->font = font;
    tip->bubbleColor = bubbleColor;
    tip->padding = 10;
    tip->offset = 6;
    tip->edgeMargin = 6;
    tip->delaySeconds = delay;
    tip->shouldDismissOnTapOutside = dismissOnTapOutside;
    QPointer<PopTip> weak(tip);
    // Wraps the caller's handler: the list is cleaned first, so the caller's handler already sees
    // the list without this tip.
    tip->dismissHandler = [weak, handler = std::move(dismissHandler)] {
        tips().removeAll(weak);
        // A tip that is already gone from memory leaves a null entry: drop those too.
        tips().removeAll(QPointer<PopTip>());
        if (handler)
            handler();
    };
    if (action)
        tip->runActionAfter(delay - 0.5, std::move(action));
    // The anchor has to be set before show, which reads it.
    tip->setAnchor(from);
    // Without both a source view and a container the rectangle stays empty.
    const QRectF source = from && container ? from->convertRect(from->bounds(), container) : QRectF();
    const QString shown = text ? *text : getLocalizedString(QStringLiteral("Tip.Generic"));
    tips().append(weak);
    tip->show(shown, direction, 240, container, source, duration);
    return tip;
}

PopTip *TipManager::showTipWithText(const QString &text, uik::UIView *container, uik::UIView *from)
{
    // Always shown for 12 s with no delay and no dismissal on an outside tap.
    return showTip(text, container, PopTip::Direction::automatic, from, 12.0, false, 0,
                   AppUI::font(AppUI::fontNameBold(), 14), AppUI::color(AppUI::PaletteColor::tip));
}

PopTip *TipManager::showTipWithText(const QString &text, uik::UIView *container, uik::UIView *from,
                                    double delay, double duration)
{
    // A duration of 0 becomes no duration, so the tip stays until it is tapped; any other value is
    // passed on as it is.
    return showTip(text, container, PopTip::Direction::automatic, from,
                   duration == 0 ? std::nullopt : std::optional<double>(duration), false, delay,
                   AppUI::font(AppUI::fontNameBold(), 14), AppUI::color(AppUI::PaletteColor::tip));
}

QList<PopTip *> TipManager::visibleTips()
{
    QList<PopTip *> result;
    for (const auto &tip : tips()) {
        if (tip)
            result.append(tip.data());
    }
    return result;
}

void TipManager::hideAllTips()
{
    // Hiding a tip runs its handler, which edits the list: walk a copy.
    const auto copy = tips();
    for (const auto &tip : copy) {
        if (tip)
            tip->hide(false);
    }
    // Clears the list as well, so entries whose hide has not run the handler yet are dropped too.
    tips().clear();
}

} // namespace velmorant
