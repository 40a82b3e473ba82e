#pragma once

#include "platform/Clock.h"
#include "wallpaper/ActiveDesktop.h"
#include "wallpaper/DesktopWallpaper.h"

namespace drivane {

// What the main window needs from outside itself, so that tests can stand in for the clock and the
// desktop. The objects must outlive the window.
struct FormServices {
    Clock& clock;
    DesktopWallpaper& desktop;
    ActiveDesktop& activeDesktop;
};

}  // namespace drivane
