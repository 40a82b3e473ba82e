#pragma once

#include <string>

namespace drivane::test {

// How many windows whose WM_CLASS name is `resName` another client has taken in on the X display: a tray
// embeds an icon's window by reparenting it into its own, so it is no longer a child of the root window.
// -1 when the display cannot be opened. (Kept apart: Xlib's macros clash with Qt's and GoogleTest's names.)
int EmbeddedWindowsNamed(const std::string& display, const std::string& resName);

}  // namespace drivane::test
