#pragma once

#include <memory>
#include <string>

#include "wallpaper/DesktopWallpaper.h"

namespace drivane {

// The desktop wallpaper setter on Linux: the three values (wallpaper file, tiling, style) live in a small
// per-user store under the config folder; a refresh hands them to every desktop found running.
std::unique_ptr<DesktopWallpaper> MakeLinuxDesktopWallpaper();

}  // namespace drivane
