#pragma once

#include <memory>

#include "wallpaper/DesktopWallpaper.h"

namespace drivane {

// The desktop wallpaper setter of the system Drivane is built for; CMake picks the one file per system that
// defines it (DesktopWallpaperFactory.cpp on Linux, DesktopWallpaperFactoryWin32.cpp on Windows).
std::unique_ptr<DesktopWallpaper> MakeDesktopWallpaper();

}  // namespace drivane
