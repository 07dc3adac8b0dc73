#pragma once

#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_text_view.h"
#include "platform/qtuikit/ui_view.h"

#include <functional>
#include <memory>

namespace velmorant::dialog_parts {

namespace uik = platform::uik;

/// A pop-up's content whose owner lays it out: each layout pass hands `layout` the current width.
class ContentView : public uik::UIView
{
public:
    using uik::UIView::UIView;
    std::function<void(qreal)> layout;

protected:
    void layoutSubviews() override;
};

/// The root of a pop-up: it gives its first subview its whole area.
class FillingView : public uik::UIView
{
public:
    using uik::UIView::UIView;

protected:
    void layoutSubviews() override;
};

/// A pop-up's title: centred, on as many lines as it needs.
uik::UILabel *titleLabel();

/// A pop-up's body text: centred, on as many lines as it needs.
uik::UILabel *textLabel();
/// An address to be copied (a page's, a mail box's): centred, wrapped over the lines it needs, selectable by
/// a drag or a double-click, never edited.
uik::UITextView *addressView();

/// An older dialog's text: white on its dark panel, centred, on as many lines as it needs.
uik::UILabel *darkPanelLabel(qreal fontSize);

/// The round button of a pop-up's main action, its title on the primary colour; round for the given height.
/// It is the pop-up's default button: Return presses it.
uik::UIButton *primaryButton(qreal height);

/// A tap on the button calls the owner's action while the owner lives; the button does not keep it alive.
template<class Owner, class Base>
void onTap(uik::UIButton *button, const std::shared_ptr<Owner> &owner, void (Base::*action)())
{
    button->addAction(
        uik::UIControl::primaryActionTriggered,
        [weak = std::weak_ptr<Owner>(owner), action](uik::UIControl &) {
            if (auto strong = weak.lock())
                (strong.get()->*action)();
        },
        button);
}

} // namespace velmorant::dialog_parts
