#pragma once

#include <memory>
#include <string>

#include "wallpaper/DesktopWallpaper.h"

namespace drivane {

class DesktopSettingsCalls;

// The desktop wallpaper setter on Windows: the three values under HKEY_CURRENT_USER\Control Panel\desktop,
// then SystemParametersInfo(SPI_SETDESKWALLPAPER) so that the shell redraws the desktop from them and
// tells the other top-level windows. With the system's calls, or with others in their place
// (DesktopSettingsCalls.h).
std::unique_ptr<DesktopWallpaper> MakeWindowsDesktopWallpaper();
std::unique_ptr<DesktopWallpaper> MakeWindowsDesktopWallpaper(std::shared_ptr<DesktopSettingsCalls> calls);

}  // namespace drivane
