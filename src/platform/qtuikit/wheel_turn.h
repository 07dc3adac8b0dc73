#pragma once

class QWheelEvent;
class QWidget;

namespace velmorant::platform::uik {

/// Hands the wheel turn to the widget and, while it is ignored, on to each parent up to the window: Qt does
/// so itself only with a turn that came from the system, not with one sent by the app. Answers whether a
/// widget took it.
bool sendWheelTurn(QWidget *widget, const QWheelEvent &turn);

} // namespace velmorant::platform::uik
