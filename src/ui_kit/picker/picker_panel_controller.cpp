/*
 * Wraps a picker's panel in a view controller so the panel receives keys while it is up.
 * isDialog() compares the picker's current panel with this one's, and keyCommands() binds Escape
 * to the bar's Cancel and Return and Enter to its Done only while that holds. Both members are
 * QPointers, so once the picker or panel is destroyed the checks answer false.
 */
#include "picker_panel_controller.h"

#include "picker_text_field.h"
#include "platform/qtuikit/ui_bar_button_item.h"

namespace velmorant {

namespace uik = platform::uik;

PickerPanelController::PickerPanelController(PickerTextField &picker, uik::UIView *panel)
    : m_picker(&picker)
    , m_panel(panel)
{
    setView(panel);
}

bool PickerPanelController::isDialog() const
{
    // A panel sliding away after close() is no longer the picker's, so it answers false from then
    // on.
    return m_picker && m_panel && m_picker->panel() == m_panel;
}

std::vector<uik::UIKeyCommand> PickerPanelController::keyCommands()
{
    if (!isDialog())
        return {};
    std::vector<uik::UIKeyCommand> commands;
    const auto press = [](const std::shared_ptr<uik::UIBarButtonItem> &item) {
        return [item] {
            // Runs the same handler a tap on the bar item runs.
            item->sendAction();
        };
    };
    // The left item is Cancel, unless the owner hid it; Done answers once the bar shows it on the right.
    if (const auto cancel = m_picker->navigationItem().leftBarButtonItem(); cancel && cancel->isEnabled())
        commands.push_back({Qt::Key_Escape, press(cancel)});
    if (const auto done = m_picker->doneItem();
        done && done->isEnabled() && m_picker->navigationItem().rightBarButtonItem() == done) {
        commands.push_back({Qt::Key_Return, press(done)});
        commands.push_back({Qt::Key_Enter, press(done)});
    }
    return commands;
}

} // namespace velmorant
