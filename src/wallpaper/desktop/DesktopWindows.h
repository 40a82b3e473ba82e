#pragma once

#include <string>
#include <vector>

#include "wallpaper/desktop/DesktopBackend.h"

namespace drivane {

// The windows that draw a desktop over the X root window of `display` (":1"): viewable windows of type
// _NET_WM_WINDOW_TYPE_DESKTOP that cover a whole monitor, top-level or managed by the window manager. A small
// desktop-type window (a system monitor pinned to the desktop) hides no wallpaper and is left out. Empty
// when the display cannot be opened.
std::vector<DesktopWindow> FindDesktopWindows(const std::string& display);

}  // namespace drivane
