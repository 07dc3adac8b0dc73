/*
 * Attaches closures to controls, gesture recognizers, buttons and bar button items by storing them
 * as associated objects, then wires the object's action to find and run them. Sleeves are keyed by
 * their own address, so many can coexist, and their targets capture them weakly. The wrapper and
 * block helpers keep one closure per object under a fixed key, replacing any earlier one. Their
 * actions fetch the closure at tap time.
 */
#include "closure_sleeve.h"

namespace velmorant {

using namespace platform::uik;

namespace {
// Fixed keys of the single-holder attachments; their addresses are the keys.
const char targetClosureKey[] = "targetClosure";
char buttonBlockKey;
char buttonBlockEventsKey;
char itemBlockKey;

using ButtonBlock = std::function<void(UIControl &)>;
using ItemBlock = std::function<void(UIBarButtonItem &)>;
} // namespace

std::shared_ptr<ClosureSleeve> ClosureSleeve::attach(AssociatedObjects &object, std::function<void()> closure)
{
    auto sleeve = std::make_shared<ClosureSleeve>(std::move(closure));
    // The sleeve's own address is the key, so each attach adds an attachment instead of replacing
    // one. The object's attachment is the strong reference.
    object.setAssociatedObject(sleeve.get(), sleeve);
    return sleeve;
}

void ClosureSleeve::addTarget(UIControl &control, const std::shared_ptr<ClosureSleeve> &sleeve,
                              unsigned events)
{
    std::weak_ptr<ClosureSleeve> weak = sleeve;
    // The action holds only a weak reference. Once the attachment is gone, the lock fails and the
    // event does nothing.
    control.addAction(events, [weak](UIControl &) {
        if (auto s = weak.lock())
            s->invoke();
    });
}

std::shared_ptr<ClosureSleeve> ClosureSleeve::attach(UIControl &control, std::function<void()> closure,
                                                     unsigned events)
{
    auto sleeve = attach(static_cast<AssociatedObjects &>(control), std::move(closure));
    addTarget(control, sleeve, events);
    return sleeve;
}

std::shared_ptr<ClosureSleeve> ClosureSleeve::attach(UIGestureRecognizer &recognizer,
                                                     std::function<void()> closure)
{
    auto sleeve = attach(static_cast<AssociatedObjects &>(recognizer), std::move(closure));
    std::weak_ptr<ClosureSleeve> weak = sleeve;
    recognizer.addTarget([weak](UIGestureRecognizer &) {
        if (auto s = weak.lock())
            s->invoke();
    });
    return sleeve;
}

const void *UIBarButtonItemClosureWrapper::key()
{
    return targetClosureKey;
}

void setClosure(UIBarButtonItem &item, UIBarButtonItemClosureWrapper::Closure closure)
{
    item.setAssociatedObject(UIBarButtonItemClosureWrapper::key(),
                             std::make_shared<UIBarButtonItemClosureWrapper>(std::move(closure)));
    // The action looks the wrapper up on each tap, so a later setClosure changes what runs without
    // a new action.
    item.setAction([](UIBarButtonItem &tapped) { closureAction(tapped); });
}

void closureAction(UIBarButtonItem &item)
{
    // static_pointer_cast assumes whatever is stored under this key is a wrapper.
    auto wrapper = std::static_pointer_cast<UIBarButtonItemClosureWrapper>(
        item.associatedObject(UIBarButtonItemClosureWrapper::key()));
    if (wrapper && wrapper->closure)
        wrapper->closure(item);
}

std::shared_ptr<UIBarButtonItem> initWithSystemItemClosure(UIBarButtonItem::SystemItem systemItem,
                                                           UIBarButtonItemClosureWrapper::Closure closure)
{
    auto item = UIBarButtonItem::withSystemItem(systemItem);
    setClosure(*item, std::move(closure));
    return item;
}

std::shared_ptr<UIBarButtonItem> initWithImageClosure(const UIImage &image, UIBarButtonItem::Style style,
                                                      UIBarButtonItemClosureWrapper::Closure closure)
{
    auto item = UIBarButtonItem::withImage(image, style);
    setClosure(*item, std::move(closure));
    return item;
}

void setBlock(UIButton &button, std::function<void(UIControl &)> block, unsigned controlEvents)
{
    button.setAssociatedObject(&buttonBlockKey, std::make_shared<ButtonBlock>(std::move(block)));
    // The button is its own target once per event set, as adding the same target and action again is.
    auto events = std::static_pointer_cast<unsigned>(button.associatedObject(&buttonBlockEventsKey));
    // Example: with events 0b01 already stored, a call for 0b11 adds an action for 0b10 only and
    // stores 0b11. A second call for 0b01 adds nothing, so each event runs the block once.
    const unsigned already = events ? *events : 0u;
    const unsigned added = controlEvents & ~already;
    if (added) {
        button.addAction(added, [](UIControl &sender) { callActionBlock(static_cast<UIButton &>(sender)); });
        button.setAssociatedObject(&buttonBlockEventsKey, std::make_shared<unsigned>(already | added));
    }
}

void callActionBlock(UIButton &button)
{
    auto block = std::static_pointer_cast<ButtonBlock>(button.associatedObject(&buttonBlockKey));
    if (block && *block) {
        const ButtonBlock copy = *block; // the block may replace itself
        copy(button);
    }
}

void setBlock(UIBarButtonItem &item, std::function<void(UIBarButtonItem &)> block)
{
    item.setAssociatedObject(&itemBlockKey, std::make_shared<ItemBlock>(std::move(block)));
    // The action reads the block at tap time, so replacing the block needs no new action.
    item.setAction([](UIBarButtonItem &tapped) { callActionBlock(tapped); });
}

void callActionBlock(UIBarButtonItem &item)
{
    auto block = std::static_pointer_cast<ItemBlock>(item.associatedObject(&itemBlockKey));
    if (block && *block) {
        // Copied before the call, so the block can replace itself through setBlock while it runs.
        const ItemBlock copy = *block;
        copy(item);
    }
}

} // namespace velmorant
