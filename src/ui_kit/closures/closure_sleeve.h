#pragma once

#include "platform/qtuikit/ui_bar_button_item.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_gesture_recognizer.h"

#include <functional>
#include <memory>

namespace velmorant {

/// A closure kept alive by the object it is attached to, each sleeve under a key of its own, so any number
/// can hang on one object. The caller then makes the sleeve a target of the object.
class ClosureSleeve
{
public:
    explicit ClosureSleeve(std::function<void()> closure)
        : closure(std::move(closure))
    {
    }
    std::function<void()> closure;
    void invoke()
    {
        if (closure)
            closure();
    }

    static std::shared_ptr<ClosureSleeve> attach(platform::uik::AssociatedObjects &object,
                                                 std::function<void()> closure);
    /// Attaches the sleeve to the control and makes it the target of the primary action.
    static std::shared_ptr<ClosureSleeve>
    attach(platform::uik::UIControl &control, std::function<void()> closure,
           unsigned events = platform::uik::UIControl::primaryActionTriggered);
    /// Attaches the sleeve to the recognizer and makes it one of its targets.
    static std::shared_ptr<ClosureSleeve> attach(platform::uik::UIGestureRecognizer &recognizer,
                                                 std::function<void()> closure);
    /// Makes the sleeve a target of the control for the events; the control holds it weakly (the
    /// attachment keeps it alive).
    static void addTarget(platform::uik::UIControl &control, const std::shared_ptr<ClosureSleeve> &sleeve,
                          unsigned events);
};

/// The closure of a newer bar button item, kept on the item under the "targetClosure" key.
class UIBarButtonItemClosureWrapper
{
public:
    using Closure = std::function<void(platform::uik::UIBarButtonItem &item)>;
    explicit UIBarButtonItemClosureWrapper(Closure closure)
        : closure(std::move(closure))
    {
    }
    Closure closure;

    /// The key the wrapper is kept under.
    static const void *key();
};

/// Bar button items whose action runs a closure with the item.
std::shared_ptr<platform::uik::UIBarButtonItem>
initWithSystemItemClosure(platform::uik::UIBarButtonItem::SystemItem systemItem,
                          UIBarButtonItemClosureWrapper::Closure closure);
std::shared_ptr<platform::uik::UIBarButtonItem>
initWithImageClosure(const platform::uik::UIImage &image, platform::uik::UIBarButtonItem::Style style,
                     UIBarButtonItemClosureWrapper::Closure closure);
/// Attaches a new wrapper to the item (replacing an earlier one) and routes the item's taps to it.
void setClosure(platform::uik::UIBarButtonItem &item, UIBarButtonItemClosureWrapper::Closure closure);
/// What a tap on such an item does: runs the attached wrapper's closure with the item; nothing without one.
void closureAction(platform::uik::UIBarButtonItem &item);

// The older classes' blocks: one per button or item, replaced by the next.

/// Keeps the block on the button and runs it for the events.
void setBlock(platform::uik::UIButton &button, std::function<void(platform::uik::UIControl &sender)> block,
              unsigned controlEvents);
/// Runs the button's block, if it has one.
void callActionBlock(platform::uik::UIButton &button);
void setBlock(platform::uik::UIBarButtonItem &item,
              std::function<void(platform::uik::UIBarButtonItem &)> block);
void callActionBlock(platform::uik::UIBarButtonItem &item);

} // namespace velmorant
