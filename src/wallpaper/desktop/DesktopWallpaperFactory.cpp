#include "wallpaper/desktop/DesktopWallpaperFactory.h"

#include "wallpaper/desktop/DesktopModuleLoader.h"

namespace drivane {

std::unique_ptr<DesktopWallpaper> MakeDesktopWallpaper() {
    // The setter is loaded at the first change (DesktopModule.h says why).
    return MakeDesktopWallpaperFromModule(DesktopModulePath());
}

}  // namespace drivane
