/*
 * Exports the unmangled symbol that dlsym looks up, releasing the setter to its caller.
 */
#include "wallpaper/desktop/DesktopModule.h"

#include "wallpaper/desktop/LinuxDesktopWallpaper.h"

extern "C" __attribute__((visibility("default"))) drivane::DesktopWallpaper* DrivaneMakeDesktopWallpaper() {
    return drivane::MakeLinuxDesktopWallpaper().release();
}
