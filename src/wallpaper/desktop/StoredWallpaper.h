#pragma once

#include <optional>
#include <string>

#include "wallpaper/StretchMode.h"
#include "wallpaper/desktop/WallpaperStore.h"

namespace drivane::stored_wallpaper {

// The Linux setter's half that keeps the three values in the per-user store and reaches no desktop: the
// program runs it without loading the desktop half (DesktopModule.h).

// Stores the path when it names an existing .bmp file; false (nothing stored) otherwise.
bool SetFile(const std::string& path);
void SetTile(bool tile);
void SetStretch(bool stretch, StretchMode mode);
// The stored values when they name a picture a desktop could show; nothing otherwise.
std::optional<WallpaperValues> Showable();

}  // namespace drivane::stored_wallpaper
