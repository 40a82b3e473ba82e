#pragma once

class QWidget;

namespace drivane {

// A control that changes its value with the mouse wheel takes the wheel only once the user has given it
// the focus (a click or Tab): scrolling over the window must not change an option in passing. Unfocused,
// the wheel goes on to the window. The control takes the focus by click and Tab, not by the wheel.
void WheelNeedsFocus(QWidget* control);

}  // namespace drivane
