#pragma once

#include "platform/Clock.h"
#include "platform/StartAtLogin.h"
#include "wallpaper/ActiveDesktop.h"
#include "wallpaper/DesktopWallpaper.h"

namespace drivane {

// What the main window needs from outside itself, so that tests can stand in for the clock, the desktop
// and the system's start at login. The objects must outlive the window.
struct FormServices {
    Clock& clock;
    DesktopWallpaper& desktop;
    ActiveDesktop& activeDesktop;
    StartAtLogin& startAtLogin;
};

}  // namespace drivane
