#pragma once

#include "ui_view.h"

#include <QPointer>

namespace velmorant::platform::uik {

/// What a text control shows above the keyboard while it is being edited (its input accessory view). The
/// desktop has no keyboard on screen: the view lies along the bottom edge of the control's window, over
/// everything else there and as wide as the window, from the start of the editing to its end. The control
/// owns the view. Main thread only.
class InputAccessory final
{
public:
    explicit InputAccessory(QWidget &control);
    ~InputAccessory();
    InputAccessory(const InputAccessory &) = delete;
    InputAccessory &operator=(const InputAccessory &) = delete;

    UIView *view() const { return m_view; }
    /// Takes the view, deleting the one it replaces; shown at once while `editing`.
    void setView(UIView *view, bool editing);
    void editingBegan();
    void editingEnded();

private:
    void place();

    QWidget &m_control;
    QPointer<UIView> m_view;
    QPointer<QWidget> m_window;
};

} // namespace velmorant::platform::uik
