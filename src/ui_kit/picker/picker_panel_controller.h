#pragma once

#include "platform/qtuikit/ui_view_controller.h"

#include <QPointer>

namespace velmorant {

class PickerTextField;

/// The screen of a picker's panel while it is up: a child of the screen its field is on, so that the panel
/// is in front for the keys as it is for the eye. Escape does what the bar's Cancel does and Return what its
/// Done does, each while the bar shows it; no key reaches the screens beneath the panel.
class PickerPanelController final : public platform::uik::UIViewController
{
public:
    UIK_CLASS_NAME("PickerPanelController")

    /// The panel becomes its view.
    PickerPanelController(PickerTextField &picker, platform::uik::UIView *panel);

    /// Only while its panel is the picker's: a panel sliding away has left the keys.
    bool isDialog() const override;
    std::vector<platform::uik::UIKeyCommand> keyCommands() override;

private:
    QPointer<PickerTextField> m_picker;
    QPointer<platform::uik::UIView> m_panel;
};

} // namespace velmorant
