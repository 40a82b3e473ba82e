#pragma once

// The desktop wallpaper setter lives in a module of its own (drivane-desktop.so), which the program loads at
// the first change: the setter's desktop libraries (GIO and its D-Bus and settings, Xlib's RandR and XRes)
// then stay out of a program that waits in the tray. This is the module's one entry point.

namespace drivane {
class DesktopWallpaper;
}

// A new Linux desktop wallpaper setter, owned by the caller.
extern "C" drivane::DesktopWallpaper* DrivaneMakeDesktopWallpaper();
using MakeDesktopWallpaperEntry = drivane::DesktopWallpaper* (*)();
inline constexpr const char* kMakeDesktopWallpaperEntry = "DrivaneMakeDesktopWallpaper";
