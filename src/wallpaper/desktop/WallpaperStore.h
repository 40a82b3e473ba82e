#pragma once

#include <string>
#include <string_view>

#include "platform/Errors.h"

namespace drivane {

// The store fails with ERegistryException (platform/Errors.h): "Failed to create key <store file>" when the
// store's folder cannot be made, and "Failed to set data for '<value name>'" when the store exists but
// cannot be read back or replaced.

// The names under which the three desktop wallpaper values are stored.
inline constexpr std::string_view kWallpaperValue = "Wallpaper";
inline constexpr std::string_view kTileWallpaperValue = "TileWallpaper";
inline constexpr std::string_view kWallpaperStyleValue = "WallpaperStyle";

// The three values as they stand; a value never written is empty.
struct WallpaperValues {
    std::string wallpaper;
    std::string tileWallpaper;
    std::string wallpaperStyle;
};

// The per-user store of the desktop wallpaper values: a small text file of "Name=value" lines. A backslash
// in a value is written "\\" and a line break "\n", so any path, whatever bytes it holds, fits on one line.
// Lines the store does not know are kept when a value is written. Every call reads or replaces the file
// itself; nothing is cached.
class WallpaperStore {
public:
    explicit WallpaperStore(std::string path) : path_(std::move(path)) {}

    // <config folder>/desktop-wallpaper, read from the environment at each call.
    static std::string DefaultPath();

    const std::string& Path() const { return path_; }

    // Sets one value, creating the store (and its folder) when missing; the file is replaced atomically.
    // Throws ERegistryException as described above.
    void Set(std::string_view name, std::string_view value) const;

    // The values as they stand; a missing or unreadable store reads as empty values.
    WallpaperValues Read() const;

private:
    std::string path_;
};

}  // namespace drivane
