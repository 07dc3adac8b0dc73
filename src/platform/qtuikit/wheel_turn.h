#pragma once

class QPoint;
class QWheelEvent;
class QWidget;

namespace velmorant::platform::uik {

/// Hands the wheel turn to the widget and, while it is ignored, on to each parent up to the window: Qt does
/// so itself only with a turn that came from the system, not with one sent by the app. Answers whether a
/// widget took it.
bool sendWheelTurn(QWidget *widget, const QWheelEvent &turn);

/// Marks the widget as floating over the content, as a tip or a floating button does: clicks on it stay its
/// own, but a wheel turn over it, or over anything inside it, goes once to what lies beneath every widget
/// so marked at that point, and up from there as `sendWheelTurn` hands it on.
void setFloatsOverContent(QWidget &widget);
bool floatsOverContent(const QWidget &widget);

/// The topmost widget at the point of the window (in its coordinates) that neither floats over the content
/// nor lies inside a widget that does, as a click would find it with the floating ones gone; the window
/// itself where nothing else is.
QWidget *contentAt(QWidget &window, const QPoint &point);

} // namespace velmorant::platform::uik
