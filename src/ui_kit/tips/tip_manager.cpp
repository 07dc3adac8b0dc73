#include "tip_manager.h"

#include "core/utils/localized_string.h"
#include "platform/dispatch/scheduler.h"
#include "ui_kit/style/app_ui.h"

#include <algorithm>

namespace velmorant {

namespace {
QList<QPointer<PopTip>> &tips()
{
    static QList<QPointer<PopTip>> list;
    return list;
}

bool &hidingAll()
{
    static bool hiding = false;
    return hiding;
}

bool isOnShow(const QPointer<PopTip> &tip)
{
    return tip && tip->hasAppeared() && !tip->isDismissed();
}

// Tips point at controls near one another (the collage button sits just above the link tab): one bubble
// at a time, so that none covers another. The others wait, oldest first, for the one on show to go.
bool noneOnShow()
{
    return std::none_of(tips().cbegin(), tips().cend(), isOnShow);
}

void letAWaitingTipAppear()
{
    if (hidingAll())
        return;
    const auto copy = tips();
    for (const auto &tip : copy) {
        if (!noneOnShow())
            return;
        if (tip && tip->isWaiting())
            tip->appearIfWaiting();
    }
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
    tip->dismissHandler = [weak, handler = std::move(dismissHandler)] {
        tips().removeAll(weak);
        // A tip that is already gone from memory leaves a null entry: drop those too.
        tips().removeAll(QPointer<PopTip>());
        if (handler)
            handler();
        letAWaitingTipAppear();
    };
    tip->mayAppear = noneOnShow;
    // A tip can also go with its container, without being hidden: the next one must not wait for it. Its
    // container is being torn down then, so the next one is placed on the next turn.
    tip->destroyedOnShow = [] {
        if (std::any_of(tips().cbegin(), tips().cend(), [](const auto &t) { return t && t->isWaiting(); }))
            platform::MainQueue::async(letAWaitingTipAppear);
    };
    if (action)
        tip->runActionAfter(delay - 0.5, std::move(action));
    tip->setAnchor(from);
    const QRectF source = from && container ? from->convertRect(from->bounds(), container) : QRectF();
    const QString shown = text ? *text : getLocalizedString(QStringLiteral("Tip.Generic"));
    tips().append(weak);
    tip->show(shown, direction, 240, container, source, duration);
    return tip;
}

PopTip *TipManager::showTipWithText(const QString &text, uik::UIView *container, uik::UIView *from)
{
    return showTip(text, container, PopTip::Direction::automatic, from, 12.0, false, 0,
                   AppUI::font(AppUI::fontNameBold(), 14), AppUI::color(AppUI::PaletteColor::tip));
}

PopTip *TipManager::showTipWithText(const QString &text, uik::UIView *container, uik::UIView *from,
                                    double delay, double duration)
{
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
    // Hiding a tip runs its handler, which edits the list: walk a copy. None of the waiting tips is let on
    // screen on the way.
    const auto copy = tips();
    hidingAll() = true;
    for (const auto &tip : copy) {
        if (tip)
            tip->hide(false);
    }
    hidingAll() = false;
    tips().clear();
}

} // namespace velmorant
