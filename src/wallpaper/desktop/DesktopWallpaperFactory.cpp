#include "wallpaper/desktop/DesktopWallpaperFactory.h"

#include "wallpaper/desktop/LinuxDesktopWallpaper.h"

namespace drivane {

std::unique_ptr<DesktopWallpaper> MakeDesktopWallpaper() {
    return MakeLinuxDesktopWallpaper();
}

}  // namespace drivane
