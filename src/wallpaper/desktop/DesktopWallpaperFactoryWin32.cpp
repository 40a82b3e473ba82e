#include "wallpaper/desktop/DesktopWallpaperFactory.h"
#include "wallpaper/windows/WindowsDesktopWallpaper.h"

namespace drivane {

// The registry's three values and SystemParametersInfo.
std::unique_ptr<DesktopWallpaper> MakeDesktopWallpaper() {
    return MakeWindowsDesktopWallpaper();
}

}  // namespace drivane
