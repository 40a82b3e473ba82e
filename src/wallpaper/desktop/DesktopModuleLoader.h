#pragma once

#include <memory>
#include <string>

#include "wallpaper/DesktopWallpaper.h"

namespace drivane {

// A desktop wallpaper setter that loads the real one from `modulePath` at its first use and hands every
// call on to it. A module that cannot be loaded fails that use with an error naming it.
std::unique_ptr<DesktopWallpaper> MakeDesktopWallpaperFromModule(std::string modulePath);

// Where the program's setter module lies: beside the program in the build tree, else in the library folder
// it is installed to, found from the program's own location.
std::string DesktopModulePath();

}  // namespace drivane
